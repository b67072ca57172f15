#include <gtest/gtest.h>

#include <cstring>

#include "FilterFixtures.h"
#include "rayfile/FilterHistory.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFilter.h"
#include "support/Fakes.h"

namespace {
// What the filter panel and the histogram window were told, in order.
class RecordingHistoryView final : public IFilterHistoryView {
public:
    void WriteFilterState(const FilterState& step) override { panel.push_back(step); }
    void SetHistogram(const FluxHistogram* histogram, int32_t fileType) override {
        histograms.push_back(histogram);
        types.push_back(fileType);
    }
    std::vector<FilterState> panel;
    std::vector<const FluxHistogram*> histograms;
    std::vector<int32_t> types;
};

void ExpectSameStep(const FilterState& a, const FilterState& b) {
    EXPECT_TRUE(FilterStatesEqual(a, b));
    EXPECT_EQ(a.resultRayCount, b.resultRayCount);
    EXPECT_EQ(a.resultFlux, b.resultFlux);
}
}  // namespace

TEST(FilterHistory, UndoAndRedoShowStoredStepsWithoutChangingThem) {
    FilteredDocument doc(2000, 5000, 3);
    RecordingHistoryView view;
    doc.file.SetHistoryView(&view);
    const std::deque<FilterState> stored = doc.file.history;
    const std::vector<float> shownAtStep2 = [&] {
        FilteredDocument other(2000, 5000, 2);
        return other.ShownX();
    }();

    ASSERT_TRUE(doc.file.Undo());
    ASSERT_TRUE(doc.file.Undo());
    EXPECT_EQ(doc.file.currentStep, 1);
    ExpectSameStep(doc.file.currentFilter, stored[0]);
    ASSERT_TRUE(doc.file.Redo());
    EXPECT_EQ(doc.file.currentStep, 2);
    EXPECT_EQ(doc.ShownX(), shownAtStep2);
    ExpectSameStep(doc.file.currentFilter, stored[1]);

    // The history keeps three steps, each with the statistics of its first run.
    ASSERT_EQ(doc.file.history.size(), 3u);
    for (size_t i = 0; i < 3; ++i) ExpectSameStep(doc.file.history[i], stored[i]);

    // The panel and the histogram window followed every move.
    ASSERT_EQ(view.panel.size(), 3u);
    ExpectSameStep(view.panel[0], stored[1]);
    ExpectSameStep(view.panel[1], stored[0]);
    ExpectSameStep(view.panel[2], stored[1]);
    EXPECT_EQ(view.histograms,
              (std::vector<const FluxHistogram*>{doc.file.histograms[2].get(), doc.file.histograms[1].get(),
                                                 doc.file.histograms[2].get()}));
    EXPECT_EQ(view.types[0], int32_t(RayFileZemax));
}

TEST(FilterHistory, UndoToTheFileShowsItUnfilteredAndKeepsTheSteps) {
    FilteredDocument doc(2000, 5000, 1);
    RecordingHistoryView view;
    doc.file.SetHistoryView(&view);
    const std::vector<float> loadedDisplay = [&] {
        FilteredDocument fresh(2000, 5000, 0);
        return fresh.ShownX();
    }();
    ASSERT_FALSE(doc.file.saved);
    ASSERT_TRUE(doc.file.Undo());
    EXPECT_EQ(doc.file.currentStep, 0);
    EXPECT_EQ(doc.ShownX(), loadedDisplay);
    EXPECT_TRUE(doc.file.saved);
    EXPECT_EQ(doc.file.history.size(), 1u);
    ASSERT_EQ(view.panel.size(), 1u);
    EXPECT_EQ(view.panel[0].flags, 0);
    EXPECT_EQ(view.histograms[0], doc.file.histograms[0].get());
    // The far field is the file's again.
    EXPECT_EQ(0, std::memcmp(doc.file.farField.cells.get(), doc.file.farFieldSaved.cells.get(),
                             doc.file.farField.grid.Cells() * sizeof(double)));
    EXPECT_FALSE(doc.file.Undo());
    ASSERT_TRUE(doc.file.Redo());
    EXPECT_EQ(doc.file.currentStep, 1);
    EXPECT_FALSE(doc.file.Redo());
}

TEST(FilterHistory, ReloadShowsTheDisplaySetOfTheLoad) {
    // 1,800 rays with a budget of 1,000 are all kept, every second one shown:
    // a reload shows those again, not the first half of the file.
    FilteredDocument doc(1800, 1000, 2);
    FilteredDocument fresh(1800, 1000, 0);
    ASSERT_EQ(fresh.file.decimationStep, 2);
    ASSERT_TRUE(doc.file.Reload(true));
    EXPECT_EQ(doc.ShownX(), fresh.ShownX());
    EXPECT_EQ(doc.file.shownRayCount, fresh.file.shownRayCount);
    EXPECT_EQ(doc.file.chosenRuleRayCount, 0) << "the linear rule, as the load showed them";
    // Dropping the history forgets every step and its histogram.
    EXPECT_TRUE(doc.file.history.empty());
    EXPECT_EQ(doc.file.currentStep, 0);
    for (int i = 1; i < kHistogramSlots; ++i) EXPECT_FALSE(doc.file.histograms[size_t(i)]) << i;
    EXPECT_TRUE(doc.file.histograms[0]);
    EXPECT_FALSE(doc.file.Undo());
    EXPECT_FALSE(doc.file.Redo());
    EXPECT_EQ(doc.file.currentFilter.flags, StepsOfEveryKind()[1].step.flags);

    // A statistics-only document holds no rays to show.
    DATFile statistics;
    ASSERT_TRUE(statistics.Load(doc.path, 0));
    EXPECT_FALSE(statistics.Reload(true));
}

TEST(FilterHistory, StepPreview) {
    // All rays in memory and fewer than 5,000: every passing ray is shown.
    FilteredDocument doc(3000, 5000, 2);
    const FilterState step1 = doc.file.history[0];
    auto preview = doc.file.BuildStepPreview(1);
    ASSERT_TRUE(preview);
    EXPECT_EQ(int32_t(preview->count), step1.resultRayCount);
    const CFilterPredicate predicate(step1, doc.file.histograms[0].get());
    for (int64_t i = 0; i < preview->count; ++i) {
        bool found = false;
        for (const Ray& r : doc.rays)
            if (r.x == preview->rays[size_t(i)].x && predicate.Passes(r)) found = true;
        ASSERT_TRUE(found) << i;
    }
    // The document is left as it was.
    EXPECT_EQ(doc.file.currentStep, 2);
    EXPECT_EQ(doc.file.history.size(), 2u);

    // A step that passes no ray has no preview, whatever is shown.
    FilterState nothing;
    nothing.flags = BoxFilter;
    nothing.boxCenter[0] = 1e6f;
    ASSERT_TRUE(doc.file.ApplyFilter(&nothing, false));
    ASSERT_TRUE(doc.file.Undo());
    EXPECT_FALSE(doc.file.BuildStepPreview(3));
    EXPECT_FALSE(doc.file.BuildStepPreview(0));
    EXPECT_FALSE(doc.file.BuildStepPreview(4));
}

TEST(FilterHistory, PreviewOfALargeFileHoldsAtMostItsLimit) {
    FilteredDocument doc(12000, 20000, 0);
    FilterState all;
    all.flags = PlaneFilter;
    all.planeNormal[2] = 0;
    ASSERT_TRUE(doc.file.ApplyFilter(&all, false));
    auto preview = doc.file.BuildStepPreview(1);
    ASSERT_TRUE(preview);
    EXPECT_LE(int32_t(preview->count), kStepPreviewRays);
    EXPECT_GT(int32_t(preview->count), kStepPreviewRays / 2);
}
