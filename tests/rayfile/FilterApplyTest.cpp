/*
 * Tests of applying filter steps to ray file documents and of the filter pass underneath. The step
 * results, histograms and far field must agree bit for bit in several cases: a document holding
 * every ray against one holding a thinned set that streams the file again, any thread count, and
 * any batch size. The helpers load a document, build a box step the tests expect no ray to reach,
 * compare every result field of two steps, and check that displayed rays pass the step. Other
 * tests cover the step history (undo, a full history, refusals, nested passes), buffers kept
 * between passes, and how passing rays are placed on the display or spared.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "FilterFixtures.h"
#include "core/LargeArrays.h"
#include "rayfile/FilterPass.h"
#include "rayfile/FilterSteps.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFilter.h"
#include "support/Fakes.h"

namespace {
// Loads with EXPECT rather than ASSERT, so a failed load is recorded and the document is still
// returned. A budget above the file's ray count keeps every ray in memory; a smaller one makes the
// document thin its rays.
std::unique_ptr<IFile> Loaded(RayFileType type, const std::string& path, int budget) {
    auto file = CreateRayFileDocument(type);
    EXPECT_TRUE(file->Load(path, budget));
    return file;
}

// A box step centred 1000 units out along x with half size 1 on each axis; the tests expect it to
// pass no ray.
FilterState FarAwayBox() {
    FilterState s;
    s.flags = BoxFilter;
    s.boxCenter[0] = 1000;
    s.boxHalfSize[0] = s.boxHalfSize[1] = s.boxHalfSize[2] = 1;
    return s;
}

// Exact equality on every result field; the min and max arrays are compared by memcmp, so a
// difference in bits alone, such as -0 against +0, counts as a mismatch.
void ExpectSameResults(const FilterState& a, const FilterState& b) {
    EXPECT_EQ(a.resultRayCount, b.resultRayCount);
    EXPECT_EQ(a.resultFlux, b.resultFlux);
    EXPECT_EQ(a.resultPercent, b.resultPercent);
    EXPECT_EQ(0, std::memcmp(a.resultMin, b.resultMin, sizeof a.resultMin));
    EXPECT_EQ(0, std::memcmp(a.resultMax, b.resultMax, sizeof a.resultMax));
    EXPECT_EQ(a.resultMinFlux, b.resultMinFlux);
    EXPECT_EQ(a.resultMaxFlux, b.resultMaxFlux);
}

// The rays on display are rays of the step.
void ExpectDisplayOfStep(const IFile& file, const CFilterPredicate& predicate) {
    // The shown rays are a prefix of the display buffer and the rays placed by the rule are a
    // prefix of those shown. An ASSERT failing here returns only from this helper, not from the
    // calling test.
    ASSERT_LE(file.shownRayCount, file.displayRayCount);
    ASSERT_LE(file.chosenRuleRayCount, file.shownRayCount);
    for (int32_t i = 0; i < file.shownRayCount; ++i) ASSERT_TRUE(predicate.Passes(file.displayRays[size_t(i)])) << i;
}
}  // namespace

// The step statistics must not depend on whether the document holds every
// ray (pass in memory) or a thinned set (the file is streamed again).
TEST(FilterApply, InMemoryAndStreamedPassesAgreeForEveryFormat) {
    TempDir dir;
    RecordingMessages messages;
    const std::vector<Ray> source = SpreadRays(3000);
    // The summed flux is written as the file's header total flux.
    double sum = 0;
    for (const Ray& r : source) sum += r.flux;
    for (RayFileType type : kEveryFormat) {
        SCOPED_TRACE(FindRayFormat(type)->name);
        const std::string path = dir.File(std::string("rays") + FindRayFormat(type)->extension);
        WriteBytes(path, FormatFileBytes(type, source, float(sum)));
        // The rays as the format stores them, read back, so the reference loop below uses stored
        // values rather than the source rays.
        const std::vector<Ray> rays = RaysOfFile(type, path);
        ASSERT_EQ(rays.size(), source.size());
        // 10000 exceeds the 3000 rays, so this document holds all of them; the budget of 300
        // forces thinning, as the two ASSERTs below confirm.
        auto whole = Loaded(type, path, 10000);
        auto thinned = Loaded(type, path, 300);
        ASSERT_EQ(whole->loadedRayCount, whole->rayCount);
        ASSERT_LT(thinned->loadedRayCount, thinned->rayCount);

        for (const NamedStep& named : StepsOfEveryKind()) {
            SCOPED_TRACE(named.name);
            ASSERT_TRUE(whole->ApplyFilter(&named.step, false));
            ASSERT_TRUE(thinned->ApplyFilter(&named.step, false));
            // The step just applied is the last history entry.
            const FilterState& a = whole->history.back();
            const FilterState& b = thinned->history.back();
            ExpectSameResults(a, b);

            // And both are the truth: within rounding of a plain loop.
            const CFilterPredicate predicate(named.step, whole->histograms[0].get());
            int32_t count = 0;
            double flux = 0;
            for (const Ray& r : rays)
                if (predicate.Passes(r)) ++count, flux += r.flux;
            EXPECT_EQ(a.resultRayCount, count);
            // A relative tolerance, because this plain loop adds the fluxes in a different order
            // from the pass's slices.
            EXPECT_NEAR(a.resultFlux, flux, 1e-12 * flux);
            // Each step must pass some rays and reject some, or the comparison would prove little.
            EXPECT_GT(count, 0);
            EXPECT_LT(count, int32_t(rays.size()));
            // The percent is the passing flux over the document's total flux.
            EXPECT_DOUBLE_EQ(a.resultPercent, flux / whole->totalFlux * 100.0);

            // The histogram of the current step sits in the slot numbered by currentStep.
            const FluxHistogram& ha = *whole->histograms[size_t(whole->currentStep)];
            const FluxHistogram& hb = *thinned->histograms[size_t(thinned->currentStep)];
            for (int i = 0; i < kHistogramBins; ++i) {
                EXPECT_EQ(ha[size_t(i)].count, hb[size_t(i)].count);
                EXPECT_EQ(ha[size_t(i)].fluxSum, hb[size_t(i)].fluxSum);
                EXPECT_EQ(ha[size_t(i)].fluxPercent, hb[size_t(i)].fluxPercent);
            }
            // The grids are checked first so that the memcmp below covers the same number of cells
            // in both.
            ASSERT_EQ(whole->farField.grid, thinned->farField.grid);
            EXPECT_EQ(0, std::memcmp(whole->farField.cells.get(), thinned->farField.cells.get(),
                                     whole->farField.grid.Cells() * sizeof(double)));
            ExpectDisplayOfStep(*whole, predicate);
            ExpectDisplayOfStep(*thinned, predicate);
            // Applying a step marks the document unsaved.
            EXPECT_FALSE(whole->saved);
        }
    }
    // No message may have been raised by any load or step.
    EXPECT_TRUE(messages.Texts().empty());
}

// A LightTools file of more than one text chunk: streamed again, its rays
// come in batches cut where the text chunks end, in memory in one batch. The
// sums go by slices of the file, so the two still agree bit for bit.
TEST(FilterApply, StreamedBatchesCutElsewhereGiveTheSameStatisticsAsTheRaysInMemory) {
    TempDir dir;
    RecordingMessages messages;
    const std::vector<Ray> source = SpreadRays(120000, 5);
    const std::string path = dir.File("long.txt");
    WriteBytes(path, FormatFileBytes(RayFileLightTools, source, 1.0f));
    // The test only makes sense if the file is longer than one text chunk, so that streaming cuts
    // it into batches.
    ASSERT_GT(FileLength(path), int64_t(TextChunkBytes)) << "the file must stream in more than one chunk";
    // 200000 exceeds the 120000 rays written, so this document holds every ray; 1000 forces the
    // streamed path.
    auto whole = Loaded(RayFileLightTools, path, 200000);
    auto thinned = Loaded(RayFileLightTools, path, 1000);
    ASSERT_EQ(whole->loadedRayCount, whole->rayCount);
    ASSERT_LT(thinned->loadedRayCount, thinned->rayCount);
    for (const NamedStep& named : StepsOfEveryKind()) {
        // Only the two named steps run on this long file.
        if (std::string(named.name) != "minimum percent" && std::string(named.name) != "box, cone and plane") continue;
        SCOPED_TRACE(named.name);
        ASSERT_TRUE(whole->ApplyFilter(&named.step, false));
        ASSERT_TRUE(thinned->ApplyFilter(&named.step, false));
        ExpectSameResults(whole->history.back(), thinned->history.back());
        const FluxHistogram& ha = *whole->histograms[size_t(whole->currentStep)];
        const FluxHistogram& hb = *thinned->histograms[size_t(thinned->currentStep)];
        for (int i = 0; i < kHistogramBins; ++i) EXPECT_EQ(ha[size_t(i)].fluxSum, hb[size_t(i)].fluxSum);
        // The far-field flux is compared exactly, not within rounding.
        EXPECT_EQ(whole->farField.flux, thinned->farField.flux);
        EXPECT_EQ(0, std::memcmp(whole->farField.cells.get(), thinned->farField.cells.get(),
                                 whole->farField.grid.Cells() * sizeof(double)));
        // Passes this long run on worker threads, the display's included.
        const CFilterPredicate predicate(named.step, whole->histograms[0].get());
        ExpectDisplayOfStep(*whole, predicate);
        ExpectDisplayOfStep(*thinned, predicate);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(FilterApply, StepThatPassesNoRayKeepsTheFileBoundsAndShowsNothing) {
    // 200 rays, budget 1000, no prebuilt steps, header flux 0.
    FilteredDocument doc(200, 1000, 0, 0.0f);  // header flux 0 too
    DATFile& file = doc.file;
    const FilterState step = FarAwayBox();
    ASSERT_TRUE(file.ApplyFilter(&step, false));
    const FilterState& result = file.history.back();
    EXPECT_EQ(result.resultRayCount, 0);
    EXPECT_EQ(result.resultFlux, 0.0);
    EXPECT_EQ(result.resultPercent, 0.0);
    // With no ray passing, the result bounds fall back to the file's own bounds rather than
    // staying at some empty-range value.
    EXPECT_EQ(result.resultMin[0], file.minX);
    EXPECT_EQ(result.resultMax[2], file.maxZ);
    EXPECT_EQ(result.resultMinFlux, file.minFlux);
    EXPECT_EQ(result.resultMaxFlux, file.maxFlux);
    EXPECT_EQ(file.shownRayCount, 0);
    // Histogram slot 1 holds the first step's histogram; every bin must show 0 percent.
    for (const HistogramBin& bin : *file.histograms[1]) EXPECT_EQ(bin.fluxPercent, 0.0);
    for (size_t i = 0; i < file.farField.grid.Cells(); ++i) ASSERT_EQ(file.farField.cells[i], 0.0) << i;

    // A step that passes rays of a file whose header claims no flux: 0 %.
    FilterState everything;
    everything.flags = PlaneFilter;
    everything.planeNormal[2] = 0;  // every ray lies "on" a plane without normal
    ASSERT_TRUE(file.ApplyFilter(&everything, false));
    // Every one of the 200 rays passes.
    EXPECT_EQ(file.history.back().resultRayCount, 200);
    // With a header flux of 0 the percent is 0 rather than the result of dividing by zero.
    EXPECT_EQ(file.history.back().resultPercent, 0.0);
}

// Passes hand their large buffers on to the next pass; once no document is
// open they serve nothing and must not stay with the program.
TEST(FilterApply, BuffersKeptForTheNextPassGoWithTheLastDocument) {
    // 3000 rays under a budget of 300, so each step streams the file and uses the large buffers.
    auto first = std::make_unique<FilteredDocument>(3000, 300);  // thinned: each step streams the file
    auto second = std::make_unique<FilteredDocument>(3000, 300);
    ASSERT_TRUE(first->file.ApplyFilter(&StepsOfEveryKind()[1].step, false));
    // Bytes the passes keep for reuse by the next pass, at least the size of 3000 rays after one
    // streamed step.
    const size_t kept = KeptArrayBytes();
    EXPECT_GE(kept, 3000 * sizeof(Ray)) << "the records read and the spare rays";
    first.reset();
    EXPECT_EQ(KeptArrayBytes(), kept) << "another document is still open";
    ASSERT_TRUE(second->file.ApplyFilter(&StepsOfEveryKind()[1].step, false));
    second.reset();
    // Closing the last open document releases every kept buffer.
    EXPECT_EQ(KeptArrayBytes(), 0u);
}

TEST(FilterApply, EmptyOrRepeatedStepOnAnEmptyHistoryDoesNothing) {
    FilteredDocument doc(100, 1000);
    DATFile& file = doc.file;
    const FilterState empty;
    // A default step is refused while the history is empty, which leaves the history empty and the
    // document still saved.
    EXPECT_FALSE(file.ApplyFilter(&empty, false));
    EXPECT_TRUE(file.history.empty());
    EXPECT_TRUE(file.saved);

    // After a reload the last step is still the current filter: applying it
    // again to the emptied history does nothing.
    const FilterState box = StepsOfEveryKind()[0].step;
    ASSERT_TRUE(file.ApplyFilter(&box, false));
    // Reload(true) empties the history.
    ASSERT_TRUE(file.Reload(true));
    EXPECT_FALSE(file.ApplyFilter(&box, false));
    // The refused step leaves currentStep at 0.
    EXPECT_EQ(file.currentStep, 0);

    // Once the history holds a step, an empty step is a step that passes all.
    ASSERT_TRUE(file.ApplyFilter(&StepsOfEveryKind()[1].step, false));
    // With one step in the history the default step is accepted and passes all 100 rays, making it
    // step 2.
    ASSERT_TRUE(file.ApplyFilter(&empty, false));
    EXPECT_EQ(file.currentStep, 2);
    EXPECT_EQ(file.history.back().resultRayCount, 100);
}

TEST(FilterApply, NewStepAfterUndoDropsTheLaterSteps) {
    // The third argument prebuilds three steps, so two undos bring currentStep from 3 to 1.
    FilteredDocument doc(500, 1000, 3);
    DATFile& file = doc.file;
    const auto steps = StepsOfEveryKind();
    ASSERT_TRUE(file.Undo());
    ASSERT_TRUE(file.Undo());
    ASSERT_EQ(file.currentStep, 1);
    // Applying a step from step 1 truncates the history to the one kept step plus this new one.
    ASSERT_TRUE(file.ApplyFilter(&steps[5].step, false));
    EXPECT_EQ(file.currentStep, 2);
    ASSERT_EQ(file.history.size(), 2u);
    EXPECT_EQ(file.history[1].flags, steps[5].step.flags);
    // Slot 2 now holds the new step's histogram and slot 3, of a dropped step, is cleared; the
    // vector itself keeps its kHistogramSlots entries.
    EXPECT_TRUE(file.histograms[2]);
    EXPECT_FALSE(file.histograms[3]);
    EXPECT_EQ(file.histograms.size(), size_t(kHistogramSlots));
    // Nothing is left to redo after the truncation.
    EXPECT_FALSE(file.Redo());
}

TEST(FilterApply, RefusalsLeaveTheDocumentAsItWas) {
    FilteredDocument doc(100, 1000, 1);
    DATFile& file = doc.file;
    // Copies of the state before the refused steps, compared at the end.
    const FilterState before = file.history.back();
    const int32_t shown = file.shownRayCount;

    struct Case {
        const char* name;
        float minPercent;
        const char* message;
    };
    // A minimum percent of 0, above 100 or NaN is refused, each with the same message text as the
    // code emits.
    for (const Case& c :
         {Case{"0 %", 0.0f, "Invalid min procent nummer"}, Case{"150 %", 150.0f, "Invalid min procent nummer"},
          Case{"NaN %", std::nanf(""), "Invalid min procent nummer"}}) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        FilterState step;
        step.flags = IntensityProcentFilter;
        step.minPercent = c.minPercent;
        EXPECT_FALSE(file.ApplyFilter(&step, false));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        // The refusal is shown with the caption "Error".
        ASSERT_EQ(messages.Messages()[0].caption, "Error");
    }
    {
        RecordingMessages messages;
        // With the ray file deleted the step cannot run and fails with the open-file message.
        std::remove(doc.path.c_str());
        EXPECT_FALSE(file.ApplyFilter(&StepsOfEveryKind()[2].step, false));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Can not open file for filtering"});
    }
    // None of the refusals changed the history, the current step, the display count or the last
    // step's results.
    EXPECT_EQ(file.history.size(), 1u);
    EXPECT_EQ(file.currentStep, 1);
    EXPECT_EQ(file.shownRayCount, shown);
    ExpectSameResults(file.history.back(), before);
}

TEST(FilterApply, FullHistoryMakesRoomByDroppingItsOldestStep) {
    FilteredDocument doc(20, 1000);
    DATFile& file = doc.file;
    FilterState step;
    step.flags = IntensityIntervalFilter;
    // An interval end of 1e9 keeps the steps from rejecting rays, so each one is accepted.
    step.intervalEnd = 1e9f;
    // kHistogramSlots + 2 steps are applied, with intervalStart 0 up to kHistogramSlots + 1.
    for (int i = 0; i < kHistogramSlots + 2; ++i) {
        step.intervalStart = float(i);  // tells the steps apart
        ASSERT_TRUE(file.ApplyFilter(&step, false)) << i;
    }
    // The history holds at most kHistogramSlots - 1 steps, slot 0 being the unfiltered histogram;
    // of kHistogramSlots + 2 steps the oldest three are dropped, so the front step is the one with
    // intervalStart 3.
    EXPECT_EQ(file.history.size(), size_t(kHistogramSlots - 1));
    EXPECT_EQ(file.currentStep, kHistogramSlots - 1);
    EXPECT_EQ(file.history.front().intervalStart, 3.0f);
    EXPECT_EQ(file.history.back().intervalStart, float(kHistogramSlots + 1));
    EXPECT_EQ(file.histograms.size(), size_t(kHistogramSlots));
    // Every histogram slot is filled after the shift.
    for (int i = 0; i < kHistogramSlots; ++i) EXPECT_TRUE(file.histograms[size_t(i)]) << i;
}

TEST(FilterApply, SecondPassIsRefusedWhileTheFilterRuns) {
    // 10000 holds all 3000 rays in memory; 300 makes each pass stream the file.
    for (int budget : {10000, 300}) {  // in memory, then streamed
        SCOPED_TRACE(budget);
        FilteredDocument doc(3000, budget, 1);
        DATFile& file = doc.file;
        int refused = 0;
        ReentrantProgress progress;
        // Runs each time the pass yields to the progress object, standing in for event-loop input
        // during the pass.
        progress.onYield = [&] {
            // What clicks in the event loop would try meanwhile.
            EXPECT_TRUE(file.IsPassRunning());
            const FilterState other = StepsOfEveryKind()[3].step;
            // Each of the five calls counts as refused when it returns false.
            refused += !file.ApplyFilter(&other, false);
            refused += !file.Undo();
            refused += !file.Reload(true);
            refused += !file.BuildStepPreview(1);
            refused += !file.Load(doc.path, 10);
        };
        file.SetProgress(&progress);
        RecordingMessages messages;
        ASSERT_TRUE(file.ApplyFilter(&StepsOfEveryKind()[1].step, false));
        // At least five refusals means the pass yielded at least once; a multiple of five means
        // every call in every yield was refused.
        EXPECT_GE(refused, 5);
        EXPECT_EQ(refused % 5, 0) << "every nested pass is refused";
        // Only the outer step is recorded.
        EXPECT_EQ(file.currentStep, 2);
        EXPECT_EQ(file.history.size(), 2u);
        EXPECT_TRUE(messages.Texts().empty());
    }
}

TEST(FilterApply, SpareRaysFillTheRoomLeftOnDisplay) {
    // Spare ray i has x == i, so the picked rays can be read back from x.
    std::vector<Ray> spare(10);
    for (int i = 0; i < 10; ++i) spare[size_t(i)].x = float(i);
    struct Case {
        const char* name;
        int capacity, alreadyShown, spareCount;
        std::vector<float> taken;
    };
    // Each case gives the display capacity, the rays already shown, the spare count, and the x of
    // the spare rays expected to be taken, in order; the stride follows from those counts as the
    // case names say, and with no room nothing is taken.
    const Case cases[] = {
        {"all fit", 12, 2, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"stride 1 becomes 3", 8, 0, 10, {0, 3, 6, 9}},
        {"stride 2", 5, 0, 10, {0, 2, 4, 6, 8}},
        {"no room", 4, 4, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Ray> shown(size_t(c.capacity));
        TFilterDisplay display(shown.data(), c.capacity, spare.data());
        display.shown = c.alreadyShown;
        display.spareCount = c.spareCount;
        FillDisplayFromSpare(display);
        std::vector<float> taken;
        // Only the rays added by the fill, after the ones already shown, are collected.
        for (int i = c.alreadyShown; i < display.shown; ++i) taken.push_back(shown[size_t(i)].x);
        EXPECT_EQ(taken, c.taken);
    }

    // A large fill.
    std::vector<Ray> many(50000);
    for (size_t i = 0; i < many.size(); ++i) many[i].x = float(i), many[i].flux = 1.0f;
    const size_t capacity = 30000;
    std::vector<Ray> shown(capacity);
    TFilterDisplay display(shown.data(), int32_t(capacity), many.data());
    display.spareCount = int32_t(many.size());
    FillDisplayFromSpare(display);
    // 50000 spare rays into 30000 free places gives a stride of 3: indexes 0, 3, up to 49998,
    // which is 16667 rays.
    ASSERT_EQ(display.shown, 16667) << "stride 1 becomes 3";
    for (int i = 0; i < display.shown; ++i) ASSERT_EQ(shown[size_t(i)].x, float(3 * i)) << i;
}

// The display takes the passing rays one by one in file order, whatever
// shortcuts the pass takes through runs of rays that cannot be placed: the
// rays placed and spared are those of the rule applied ray by ray.
TEST(FilterApply, DisplayTakesTheRaysOfThePlainRule) {
    const std::vector<Ray> rays = SpreadRays(60000, 8);
    FilterState step;
    step.flags = SphereFilter | SphereFilterNegated;
    step.sphereRadius = 9;  // passes about two rays in three
    // No histogram is passed, since a sphere step needs none.
    const CFilterPredicate predicate(step, nullptr);
    struct Case {
        const char* name;
        int capacity;
        int64_t period;
        bool spare, preview, restartEachBatch;
        int spareCapacity = 0;  // 0: as large as the display
    };
    // A spare capacity of 0 means the spare buffer is as large as the display; each case gives
    // capacity, period and whether spare, preview and per-batch restarts are used.
    const Case cases[] = {
        {"spare fills, then every third", 1000, 3, true, false, false},
        {"long period", 200, 50, true, false, false},
        {"no spare buffer", 500, 7, false, false, false},
        {"period 0 places only the first", 300, 0, true, false, false},
        {"display fills before the end", 50, 2, true, false, false},
        {"counter restarts with each batch", 400, 40, true, false, true},
        {"preview stops once full", 100, 20, true, true, false},
        // Placing to the end of the rays, across every segment and batch end.
        {"every second ray to the end", 30000, 2, false, false, false},
        {"small spare buffer, every seventh to the end", 8000, 7, true, false, false, 10},
    };
    // Two worker threads, so the pass may split batches across threads while the display must
    // still follow file order.
    CWorkerPool pool(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t batch = 7777;
        // The rule, ray by ray.
        std::vector<float> expectShown, expectSpare;
        bool expectStopped = false;
        // The counter starts at period - 1 so the first passing ray reaches period and is placed.
        // With period 3: the first ray is placed and the counter reset to 0, the next two count 1
        // and 2 and go to the spare buffer while it has room, and the third is placed again.
        int64_t counter = c.period - 1;
        for (size_t first = 0; first < rays.size() && !expectStopped; first += batch) {
            // With restarts every batch the counter goes back to period - 1 at the start of each
            // batch of 7777 rays, as BeginCall does for the pass.
            if (c.restartEachBatch) counter = c.period - 1;
            for (size_t i = first; i < std::min(rays.size(), first + batch); ++i) {
                if (!predicate.Passes(rays[i])) continue;
                ++counter;
                const size_t spareCapacity = size_t(c.spareCapacity ? c.spareCapacity : c.capacity);
                // A ray off the period goes to the spare buffer while it has room; once the spare
                // is full such rays are dropped.
                if (c.spare && expectSpare.size() < spareCapacity && counter != c.period) {
                    expectSpare.push_back(rays[i].x);
                    continue;
                }
                // Once the display is full, a preview stops the run; otherwise the remaining rays
                // can only be spared, since the counter is no longer reset.
                if (expectShown.size() >= size_t(c.capacity)) {
                    if (c.preview) {
                        expectStopped = true;
                        break;
                    }
                    continue;
                }
                // With period 0 the counter reaches 0 only for the first passing ray and then
                // keeps growing, so only that ray is placed.
                if (counter == c.period) {
                    expectShown.push_back(rays[i].x);
                    counter = 0;
                }
            }
        }
        // The pass.
        std::vector<Ray> shown(size_t(c.capacity)), spare(size_t(c.capacity));
        TFilterDisplay display(shown.data(), c.capacity, c.spare ? spare.data() : nullptr);
        // Overrides the spare capacity, which otherwise equals the display capacity.
        if (c.spareCapacity) display.spareCapacity = c.spareCapacity;
        CFilterPass pass(predicate, c.period, c.preview, &pool);
        pass.SetDisplay(&display);
        bool stopped = false;
        for (size_t first = 0; first < rays.size() && !stopped; first += batch) {
            if (c.restartEachBatch) pass.BeginCall();
            // Run returns false once it stops, which only a preview with a full display does here.
            stopped = !pass.Run(rays.data() + first, std::min(batch, rays.size() - first));
        }
        EXPECT_EQ(stopped, expectStopped);
        std::vector<float> gotShown, gotSpare;
        for (int i = 0; i < display.shown; ++i) gotShown.push_back(shown[size_t(i)].x);
        for (int i = 0; i < display.spareCount; ++i) gotSpare.push_back(spare[size_t(i)].x);
        EXPECT_EQ(gotShown, expectShown);
        EXPECT_EQ(gotSpare, expectSpare);
        // The restart-every variant applies only to cases restarting each batch that are not
        // previews.
        if (!c.restartEachBatch || c.preview) continue;
        // Restarts every `batch` rays of the file, in batches cut elsewhere.
        TFilterDisplay again(shown.data(), c.capacity, c.spare ? spare.data() : nullptr);
        if (c.spareCapacity) again.spareCapacity = c.spareCapacity;
        CFilterPass restarting(predicate, c.period, false, &pool);
        restarting.SetDisplay(&again);
        // Restarts the counter every 7777 rays of the file while the calls bring 20000 rays each,
        // so restarts fall inside calls; the result must match the per-batch restarts above.
        restarting.RestartEvery(int64_t(batch));
        for (size_t first = 0; first < rays.size(); first += 20000)
            restarting.Run(rays.data() + first, std::min<size_t>(20000, rays.size() - first));
        gotShown.clear(), gotSpare.clear();
        for (int i = 0; i < again.shown; ++i) gotShown.push_back(shown[size_t(i)].x);
        for (int i = 0; i < again.spareCount; ++i) gotSpare.push_back(spare[size_t(i)].x);
        EXPECT_EQ(gotShown, expectShown);
        EXPECT_EQ(gotSpare, expectSpare);
    }
}

// The pass sums slices of the file on worker threads and adds the slices up
// in order: threads and batch sizes change nothing, bit for bit. The far
// field is gathered in plain file order and equals a plain loop exactly.
TEST(FilterApply, PassResultsDoNotDependOnThreadsOrBatches) {
    const std::vector<Ray> rays = SpreadRays(150000, 3);
    const FarFieldGrid grid = FarFieldGrid::FromSteps(5.0, 5.0);
    for (const NamedStep& named : StepsOfEveryKind()) {
        SCOPED_TRACE(named.name);
        const CFilterPredicate predicate(named.step, nullptr);
        struct Outcome {
            FilterState results;
            FarField field;
            std::unique_ptr<FluxHistogram> histogram = CreateHistogram();
            std::vector<float> shown;
        };
        // One full pass: fresh far field, display of 1000 with a spare buffer of 1000, period 3,
        // the rays fed in calls of `batch` rays, then the spare folded into the display.
        auto run = [&](CWorkerPool* pool, size_t batch) {
            Outcome out;
            out.field.Allocate(grid);
            std::vector<Ray> shown(1000), spare(1000);
            TFilterDisplay display(shown.data(), 1000, spare.data());
            CFilterPass pass(predicate, 3, false, pool);
            pass.GatherStatistics(&out.results, &out.field, out.histogram.get());
            pass.SetDisplay(&display);
            for (size_t done = 0; done < rays.size(); done += batch)
                pass.Run(rays.data() + done, std::min(batch, rays.size() - done));
            FillDisplayFromSpare(display);
            for (int i = 0; i < display.shown; ++i) out.shown.push_back(shown[size_t(i)].x);
            return out;
        };
        CWorkerPool pool(3);
        // The reference: no worker pool and all rays in one call.
        const Outcome alone = run(nullptr, rays.size());
        FarField plain;
        ASSERT_TRUE(plain.Allocate(grid));
        double plainFlux = 0;
        for (const Ray& ray : rays)
            if (predicate.Passes(ray)) plain.Accumulate(ray), plainFlux += ray.flux;
        // The far field must equal the plain loop bit for bit, while the total fluxes only agree
        // within rounding, since the pass sums by slices.
        EXPECT_EQ(0, std::memcmp(alone.field.cells.get(), plain.cells.get(), grid.Cells() * sizeof(double)));
        EXPECT_NEAR(alone.results.resultFlux, plainFlux, 1e-12 * plainFlux);
        EXPECT_NEAR(alone.field.flux, plain.flux, 1e-12 * plain.flux);
        // The whole file in one call, a batch smaller than a slice, and a batch that is no
        // multiple of one.
        for (size_t batch : {rays.size(), size_t(8191), size_t(100000)}) {
            const Outcome other = run(&pool, batch);
            ExpectSameResults(alone.results, other.results);
            EXPECT_EQ(alone.field.flux, other.field.flux);
            EXPECT_EQ(0, std::memcmp(alone.field.cells.get(), other.field.cells.get(), grid.Cells() * sizeof(double)));
            for (int i = 0; i < kHistogramBins; ++i)
                EXPECT_EQ((*alone.histogram)[size_t(i)].fluxSum, (*other.histogram)[size_t(i)].fluxSum);
            EXPECT_EQ(alone.shown, other.shown);
        }
    }
}

// Loads and filters of the same file must keep giving the same bits: the
// passing rays of each slice of 8192 rays of the file are summed in file
// order from zero, and the slices are added in order. A plain loop over each
// slice, written out here, pins that order.
TEST(FilterApply, PassSumsFollowTheSlicesOfTheFile) {
    // Three full slices and 777 rays more, so the last slice is partial.
    const std::vector<Ray> rays = SpreadRays(int(3 * CSlicedPass::kSliceRays + 777), 5);
    const FarFieldGrid grid = FarFieldGrid::FromSteps(5.0, 5.0);
    for (const NamedStep& named : StepsOfEveryKind()) {
        SCOPED_TRACE(named.name);
        const CFilterPredicate predicate(named.step, nullptr);
        // Totals across slices; each slice's own sums start at zero and are added to these in
        // order.
        double flux = 0, farFieldFlux = 0, binFlux[kHistogramBins] = {};
        for (size_t begin = 0; begin < rays.size(); begin += CSlicedPass::kSliceRays) {
            double sliceFlux = 0, sliceFarField = 0, sliceBins[kHistogramBins] = {};
            for (size_t i = begin; i < std::min(rays.size(), begin + CSlicedPass::kSliceRays); ++i) {
                if (!predicate.Passes(rays[i])) continue;
                sliceFlux += rays[i].flux;
                // Only rays mapped to a far-field cell add to the far-field flux.
                if (FarFieldCellOf(grid, rays[i]) != FarFieldSkip) sliceFarField += rays[i].flux;
                const int bin = HistogramBinIndex(rays[i].flux);
                // A negative bin index means the flux falls in no bin.
                if (bin >= 0) sliceBins[bin] += rays[i].flux;
            }
            flux += sliceFlux;
            farFieldFlux += sliceFarField;
            for (int b = 0; b < kHistogramBins; ++b) binFlux[b] += sliceBins[b];
        }
        // No helper threads, then three.
        for (int helpers : {0, 3}) {
            CWorkerPool pool(helpers);
            FilterState results;
            FarField field;
            ASSERT_TRUE(field.Allocate(grid));
            auto histogram = CreateHistogram();
            CFilterPass pass(predicate, 3, false, &pool);
            pass.GatherStatistics(&results, &field, histogram.get());
            // Calls of 10000 rays do not line up with the 8192-ray slices, so the pass must carry
            // a slice across calls to keep these sums exact.
            for (size_t done = 0; done < rays.size(); done += 10000)
                pass.Run(rays.data() + done, std::min<size_t>(10000, rays.size() - done));
            EXPECT_EQ(results.resultFlux, flux);
            EXPECT_EQ(field.flux, farFieldFlux);
            for (int b = 0; b < kHistogramBins; ++b) EXPECT_EQ((*histogram)[size_t(b)].fluxSum, binFlux[b]) << b;
        }
    }
}

// A binary file streamed again is read by the measuring threads themselves,
// in calls of a chunk's records as the reader thread cut it: the display's
// counter restarts at the same rays, and the sums, histogram and far field
// agree bit for bit with the rays in memory, for records of either width.
TEST(FilterApply, RecordsReadByTheMeasuringThreadsKeepTheCallsOfTheStream) {
    TempDir dir;
    RecordingMessages messages;
    // Two full chunks of records and a partial third.
    const std::vector<Ray> source = SpreadRays(2 * RecordsPerChunk + 12345, 4);
    double sum = 0;
    for (const Ray& r : source) sum += r.flux;
    FilterState step;
    step.flags = SphereFilter | SphereFilterNegated;
    step.sphereRadius = 9;  // passes about two rays in three
    // Both binary formats, whose records differ in width.
    for (RayFileType type : {RayFileZemax, RayFileSpeos}) {
        SCOPED_TRACE(FindRayFormat(type)->name);
        const std::string path = dir.File(std::string("rays") + FindRayFormat(type)->extension);
        WriteBytes(path, FormatFileBytes(type, source, float(sum)));
        const std::vector<Ray> rays = RaysOfFile(type, path);
        ASSERT_EQ(rays.size(), source.size());
        // A budget of the file's exact ray count keeps every ray; 20000 makes the document thin
        // its rays.
        auto whole = Loaded(type, path, int(rays.size()));
        auto thinned = Loaded(type, path, 20000);
        ASSERT_EQ(whole->loadedRayCount, whole->rayCount);
        ASSERT_LT(thinned->loadedRayCount, thinned->rayCount);
        // The display size and placement period the thinned document chose, reused below to
        // rebuild its display from the rays in memory.
        const int32_t capacity = thinned->displayRayCount;
        const int64_t period = thinned->decimationStep;
        // A period above 1 shows the document really thinned its display.
        ASSERT_GT(period, 1);

        ASSERT_TRUE(whole->ApplyFilter(&step, false));
        ASSERT_TRUE(thinned->ApplyFilter(&step, false));
        ExpectSameResults(whole->history.back(), thinned->history.back());
        const FluxHistogram& ha = *whole->histograms[size_t(whole->currentStep)];
        const FluxHistogram& hb = *thinned->histograms[size_t(thinned->currentStep)];
        for (int i = 0; i < kHistogramBins; ++i) {
            EXPECT_EQ(ha[size_t(i)].count, hb[size_t(i)].count);
            EXPECT_EQ(ha[size_t(i)].fluxSum, hb[size_t(i)].fluxSum);
        }
        EXPECT_EQ(whole->farField.flux, thinned->farField.flux);
        EXPECT_EQ(0, std::memcmp(whole->farField.cells.get(), thinned->farField.cells.get(),
                                 whole->farField.grid.Cells() * sizeof(double)));

        // The display of the rays in memory, run in the stream's calls.
        const CFilterPredicate predicate(step, thinned->histograms[0].get());
        std::vector<Ray> shown(static_cast<size_t>(capacity)), spare(static_cast<size_t>(capacity));
        TFilterDisplay display(shown.data(), capacity, spare.data());
        CWorkerPool pool(2);
        CFilterPass pass(predicate, period, false, &pool);
        pass.SetDisplay(&display);
        // One call per chunk of records with a restart at each, as the streamed document's calls
        // were cut.
        for (size_t first = 0; first < rays.size(); first += size_t(RecordsPerChunk)) {
            pass.BeginCall();
            pass.Run(rays.data() + first, std::min(size_t(RecordsPerChunk), rays.size() - first));
        }
        // The rays placed by the rule, before the spare rays fill the rest.
        const int32_t placed = display.shown;
        FillDisplayFromSpare(display);
        ASSERT_EQ(thinned->shownRayCount, display.shown);
        // The document's count of rule-placed rays matches the count before the fill, its shown
        // count matches the count after it, and its display bytes match the rebuilt display.
        EXPECT_EQ(thinned->chosenRuleRayCount, placed);
        EXPECT_EQ(0, std::memcmp(thinned->displayRays.get(), shown.data(), size_t(display.shown) * sizeof(Ray)));
    }
    EXPECT_TRUE(messages.Texts().empty());
}

// The pass's sums, bounds and histogram, bit for bit, against a loop that
// takes the passing rays one by one and adds the slices of the file in
// order, on rays whose bounds include zeros of both signs in either order.
TEST(FilterApply, PassSumsAndBoundsAreThoseOfTheRaysOneByOne) {
    std::vector<Ray> rays = SpreadRays(60000, 5);
    // x at least zero and y at most zero; runs where zeros of either sign,
    // the first of them not in the first of eight lanes, are the bound.
    for (Ray& ray : rays) ray.x = std::fabs(ray.x), ray.y = -std::fabs(ray.y);
    // Rays 20000 to 20399: the sign of zero flips every three indexes, every third x is a zero, y
    // is a zero where i % 5 == 2, and flux is a zero where i % 4 == 1; the other values stay clear
    // of zero.
    for (size_t i = 20000; i < 20400; ++i) {
        const float zero = (i / 3) % 2 ? 0.0f : -0.0f;
        rays[i].x = i % 3 == 0 ? zero : 1.0f + float(i % 7);
        rays[i].y = i % 5 == 2 ? -zero : -1.0f - float(i % 5);
        rays[i].flux = i % 4 == 1 ? zero : rays[i].flux;
    }
    // Rays from 33001 on, an odd start, carry zeros of both signs in z and flux.
    for (size_t i = 33001; i < 33100; ++i) {
        rays[i].z = i % 2 ? 0.0f : -0.0f;
        rays[i].flux = i % 3 ? -0.0f : 0.0f;
    }
    const FarFieldGrid grid = FarFieldGrid::FromSteps(5.0, 5.0);
    const CFarFieldMapper mapper(grid);
    std::vector<NamedStep> steps = StepsOfEveryKind();
    // A default step, expected to pass every ray, is added to the steps of every kind.
    steps.push_back({"every ray", FilterState()});
    for (const NamedStep& named : steps) {
        SCOPED_TRACE(named.name);
        const CFilterPredicate predicate(named.step, nullptr);
        // One by one, slice by slice.
        double flux = 0, farFieldFlux = 0;
        int32_t passed = 0;
        // The reference bounds, built ray by ray over the passing rays in file order.
        RayBounds bounds;
        std::vector<double> binFlux(kHistogramBins, 0.0);
        std::vector<uint32_t> binCount(kHistogramBins, 0);
        for (size_t slice = 0; slice < rays.size(); slice += CSlicedPass::kSliceRays) {
            double sliceFlux = 0, sliceFarField = 0;
            std::vector<double> sliceBins(kHistogramBins, 0.0);
            for (size_t i = slice; i < std::min(rays.size(), slice + CSlicedPass::kSliceRays); ++i) {
                const Ray& ray = rays[i];
                if (!predicate.Passes(ray)) continue;
                ++passed;
                sliceFlux += ray.flux;
                bounds.Add(ray);
                const int32_t target = mapper.CellOf(ray.l, ray.m, ray.n, ray.flux);
                // Only a cell index or one of the two caps adds to the far-field flux; other
                // negative codes from the mapper do not.
                if (target >= 0 || target == FarFieldBottomCap || target == FarFieldTopCap) sliceFarField += ray.flux;
                if (const int bin = HistogramBinIndex(ray.flux); bin >= 0)
                    ++binCount[size_t(bin)], sliceBins[size_t(bin)] += ray.flux;
            }
            flux += sliceFlux;
            farFieldFlux += sliceFarField;
            for (int b = 0; b < kHistogramBins; ++b) binFlux[size_t(b)] += sliceBins[size_t(b)];
        }
        // Without a pool, then with three helpers; the unique_ptr deletes the pool made here, and
        // deleting null does nothing.
        for (CWorkerPool* pool : {static_cast<CWorkerPool*>(nullptr), new CWorkerPool(3)}) {
            std::unique_ptr<CWorkerPool> owned(pool);
            FilterState results;
            // The results are reset before the pass gathers into them.
            ResetFilterResults(results);
            FarField field;
            ASSERT_TRUE(field.Allocate(grid));
            auto histogram = CreateHistogram();
            CFilterPass pass(predicate, 1, false, pool);
            pass.GatherStatistics(&results, &field, histogram.get());
            // Calls of 7000 rays, cut across the slice ends.
            for (size_t done = 0; done < rays.size(); done += 7000)
                pass.Run(rays.data() + done, std::min<size_t>(7000, rays.size() - done));
            EXPECT_EQ(results.resultRayCount, passed);
            // bit_cast compares the raw bits, so the sums must match exactly and the zero bounds
            // must keep the sign the one-by-one loop gives them.
            EXPECT_EQ(std::bit_cast<uint64_t>(results.resultFlux), std::bit_cast<uint64_t>(flux));
            EXPECT_EQ(std::bit_cast<uint64_t>(field.flux), std::bit_cast<uint64_t>(farFieldFlux));
            const float expected[8] = {bounds.minX, bounds.minY, bounds.minZ, bounds.minFlux,
                                       bounds.maxX, bounds.maxY, bounds.maxZ, bounds.maxFlux};
            const float got[8] = {results.resultMin[0],  results.resultMin[1], results.resultMin[2],
                                  results.resultMinFlux, results.resultMax[0], results.resultMax[1],
                                  results.resultMax[2],  results.resultMaxFlux};
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(std::bit_cast<uint32_t>(got[k]), std::bit_cast<uint32_t>(expected[k])) << "bound " << k;
            for (int b = 0; b < kHistogramBins; ++b) {
                EXPECT_EQ((*histogram)[size_t(b)].count, binCount[size_t(b)]);
                EXPECT_EQ(std::bit_cast<uint64_t>((*histogram)[size_t(b)].fluxSum),
                          std::bit_cast<uint64_t>(binFlux[size_t(b)]));
            }
        }
    }
}
