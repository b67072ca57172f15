// Applying a filter step to a ray document: the pass over every ray of the
// file, then the step's statistics, histogram, far field and display set.
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "rayfile/FilterPass.h"
#include "core/LargeArrays.h"
#include "core/PathParts.h"
#include "rayfile/FilterSteps.h"
#include "core/InputFile.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayStream.h"
#include "rayfile/StatisticsPass.h"

const char* const CanNotOpenForFilteringText = "Can not open file for filtering";
const char* const InvalidMinPercentText = "Invalid min procent nummer";
const char* const FilteringDataText = "Filtering data from ";

namespace {
// Rays of the file held in memory that one slice of the in-memory pass
// covers between two yields to the event loop.
constexpr size_t kMemoryBatchRays = size_t(RecordsPerChunk);
// Chunks of records the measuring threads read in one batch of a file
// streamed again.
constexpr size_t kChunksPerReadBatch = 4;

// Rays as they come, or null when memory is short: `new Ray[n]` would set
// every member of every ray on the calling thread before the pass could
// begin, faulting in pages that a display filled in part never needs.
std::unique_ptr<Ray[]> TryAllocateUnsetRays(int64_t count) {
    const size_t bytes = size_t(std::max<int64_t>(count, 0)) * sizeof(Ray);
    return std::unique_ptr<Ray[]>(static_cast<Ray*>(Ray::operator new[](bytes, std::nothrow)));
}

// The spare rays of the last step, for the next one: its pass would
// otherwise spend on clearing fresh pages for them about what it spends on
// copying them there.
CKeptArray<Ray> keptSpare;

std::unique_ptr<Ray[]> TakeSpareRays(int64_t count) {
    size_t capacity = 0;
    if (auto kept = keptSpare.Take(size_t(std::max<int64_t>(count, 0)), capacity)) return kept;
    return TryAllocateUnsetRays(count);
}

void KeepSpareRays(std::unique_ptr<Ray[]> spare, int64_t capacity) {
    keptSpare.Keep(std::move(spare), size_t(std::max<int64_t>(capacity, 0)));
}

// A binary file streamed again is read by the measuring threads themselves;
// LightTools text goes through the reader thread, which parses it.
bool ReadsRecordsItself(RayFileType type) { return !IsTextFormat(type); }

}  // namespace

void AppendFilterStep(IFile& file, const FilterState& step, std::unique_ptr<FluxHistogram> histogram) {
    const size_t current = size_t(std::clamp<int32_t>(file.currentStep, 0, int32_t(file.history.size())));
    file.history.erase(file.history.begin() + std::ptrdiff_t(current), file.history.end());
    for (size_t i = current + 1; i < file.histograms.size(); ++i) file.histograms[i].reset();
    if (file.history.size() >= size_t(kMaxFilterSteps)) {
        // The list has no entry for a 128th step: the oldest step goes (its
        // histogram with it) and every later one moves down by one.
        file.history.pop_front();
        file.histograms.erase(file.histograms.begin() + 1);
        file.histograms.emplace_back();
    }
    file.history.push_back(step);
    file.currentStep = int32_t(file.history.size());
    file.histograms[size_t(file.currentStep)] = std::move(histogram);
}

void ClearFilterSteps(IFile& file) {
    for (size_t i = 1; i < file.histograms.size(); ++i) file.histograms[i].reset();
    file.history.clear();
    file.currentStep = 0;
}

void ResetFilterResults(FilterState& step) {
    const FilterState fresh;
    step.resultFlux = fresh.resultFlux;
    step.resultPercent = fresh.resultPercent;
    std::copy(fresh.resultMin, fresh.resultMin + 3, step.resultMin);
    std::copy(fresh.resultMax, fresh.resultMax + 3, step.resultMax);
    step.resultMinFlux = fresh.resultMinFlux;
    step.resultMaxFlux = fresh.resultMaxFlux;
    step.resultRayCount = fresh.resultRayCount;
}

double FluxPercent(double flux, double referenceFlux) {
    // A file whose header claims no flux gives 0 %, not NaN or infinity.
    if (referenceFlux == 0.0 || !std::isfinite(referenceFlux)) return 0.0;
    return flux / referenceFlux * 100.0;
}

bool IFile::ApplyFilter(const FilterState* step, bool force) {
    if (!step) return false;
    // With an empty history a step equal to the one last applied (or one
    // that filters nothing) would show what is shown already.
    if (!force && history.empty() && (step->flags == 0 || FilterStatesEqual(*step, currentFilter))) return false;
    return ShowStep(*step, force);
}

bool IFile::ShowStep(const FilterState& step, bool force) {
    PassGuard guard(*this);
    if (!guard) return false;
    // A document loaded for statistics only has nothing to show.
    if (!displayRays || !loadedRays) return false;

    CInputFile file;
    if (!file.Open(path)) {
        ShowError(CanNotOpenForFilteringText);
        return false;
    }
    file.Close();
    if (!HasValidMinPercent(step)) {
        ShowError(InvalidMinPercentText);
        return false;
    }

    // Everything the pass fills is staged: the document changes only once
    // the pass has seen every ray.
    FilterState result = step;
    ResetFilterResults(result);
    FarField field;
    std::unique_ptr<FluxHistogram> histogram;
    const int64_t capacity = displayRayCount;
    // Not zeroed: only what the pass fills is ever read, and the pages of a
    // display it does not fill are never touched.
    auto shownRays = TryAllocateUnsetRays(capacity);
    auto spare = TakeSpareRays(capacity);
    const FarFieldGrid grid = farField.cells ? farField.grid : FarFieldGrid::FromSettings();
    if (!shownRays || !spare || !field.Allocate(grid) || (!force && !(histogram = CreateHistogram()))) {
        ShowError(NotEnoughMemoryText);
        return false;
    }

    const CFilterPredicate predicate(step, histograms.empty() ? nullptr : histograms[0].get());
    std::optional<CWorkerPool> pool;
    // Rays streamed again that the measuring threads read themselves leave
    // the reader thread's core to one more of them.
    const bool streamedRecords = !(loadedRays && rayCount == loadedRayCount) &&
                                 ReadsRecordsItself(RayFileType(fileType));
    if (rayCount >= kRaysWorthThreads) pool.emplace(CWorkerPool::DefaultHelpers() + (streamedRecords ? 1 : 0));
    CFilterPass pass(predicate, std::max(decimationStep, 1), false, pool ? &*pool : nullptr);
    pass.GatherStatistics(&result, &field, histogram.get());
    TFilterDisplay display(shownRays.get(), displayRayCount, spare.get());
    pass.SetDisplay(&display);

    if (loadingOverlay) loadingOverlay->ShowLoadingOverlay(FilteringDataText + FileNameOf(path), true);
    const ScopeExit hideOverlay([this] {
        if (loadingOverlay) loadingOverlay->HideLoadingOverlay();
    });
    const bool whole = FeedEveryRay(
        [&](const Ray* rays, size_t count, bool newCall) {
            if (newCall) pass.BeginCall();
            pass.Run(rays, count);
        },
        [&](const CRecordReader& reader, int64_t first, size_t count) {
            pass.BeginCall();
            pass.RestartEvery(RecordsPerChunk);
            return pass.RunRead(reader, first, count);
        });
    // Statistics of part of the file would be shown as if they were the
    // step's; the reader has told the user what went wrong.
    if (!whole) return false;
    // The rays placed by the pass take the view's chosen length rule, those
    // filled in from the spare ones the linear rule.
    const int32_t placed = display.shown;
    FillDisplayFromSpare(display);
    KeepSpareRays(std::move(spare), capacity);

    // Commit.
    if (!force) {
        if (result.resultRayCount == 0) {
            // No ray passed: the step keeps the file's bounds and no flux.
            result.resultMin[0] = minX, result.resultMin[1] = minY, result.resultMin[2] = minZ;
            result.resultMax[0] = maxX, result.resultMax[1] = maxY, result.resultMax[2] = maxZ;
            result.resultMinFlux = minFlux;
            result.resultMaxFlux = maxFlux;
            result.resultFlux = 0.0;
        }
        result.resultPercent = FluxPercent(result.resultFlux, totalFlux);
        ComputeHistogramPercentages(histogram.get(), result.resultFlux, result.resultRayCount);
        AppendFilterStep(*this, result, std::move(histogram));
    }
    currentFilter = result;
    std::swap(displayRays, shownRays);
    shownRayCount = display.shown;
    chosenRuleRayCount = placed;
    DisplayChanged();
    ::ComputeFarField(field, farFieldSaved, false, false, IsDirectionOnlyFilter(result.flags));
    farField = std::move(field);
    farFieldValid = true;
    saved = false;
    return true;
}

bool IFile::FeedEveryRay(const std::function<void(const Ray*, size_t, bool)>& feed,
                         const std::function<bool(const CRecordReader&, int64_t, size_t)>& read) {
    if (loadedRays && rayCount == loadedRayCount) {
        // One call over the rays in memory, cut into slices only to let the
        // event loop run between them.
        for (size_t done = 0; done < size_t(loadedRayCount);) {
            const size_t count = std::min(kMemoryBatchRays, size_t(loadedRayCount) - done);
            feed(loadedRays.get() + done, count, false);
            done += count;
            if (progress) {
                progress->SetProgress(double(done) / double(loadedRayCount));
                progress->Yield();
            }
        }
        if (progress) progress->SetProgress(1.0);
        return true;
    }
    RayFileLayout layout;
    if (!ReadRayFileLayout(path, RayFileType(fileType), layout, false)) return false;
    // Each batch stands for several calls of the reader, a chunk's records
    // each, as the stream's are: fewer batches, each of which waits for its
    // slowest slice.
    if (read && ReadsRecordsItself(layout.type))
        return StreamRecordBatches(layout, path, progress, read, kChunksPerReadBatch * size_t(RecordsPerChunk)) ==
               StreamResult::Complete;
    return StreamRayFile(layout, path, progress, [&](const Ray* rays, size_t count, int64_t) {
               feed(rays, count, true);
               return true;
           }) == StreamResult::Complete;
}

bool IFile::GatherFarField(const FarFieldGrid& grid, FarField& out) {
    PassGuard guard(*this);
    if (!guard) return false;
    const FilterState& step = GetCurrentFilter();
    const bool filtered = step.flags != 0;
    // The unfiltered field is gathered in any case: a direction-only step
    // takes its cells from it.
    FarField all, saved, ofStep;
    if (!all.Allocate(grid) || !saved.Allocate(grid) || (filtered && !ofStep.Allocate(grid))) {
        ShowError(NotEnoughMemoryText);
        return false;
    }
    std::optional<CWorkerPool> pool;
    if (rayCount >= kRaysWorthThreads) pool.emplace(CWorkerPool::DefaultHelpers());
    CWorkerPool* workers = pool ? &*pool : nullptr;
    CStatisticsPass wholeFile(false, &all, nullptr, workers);
    const CFilterPredicate predicate(step, histograms.empty() ? nullptr : histograms[0].get());
    CFilterPass stepPass(predicate, 1, false, workers);
    FilterState stepResults = step;
    ResetFilterResults(stepResults);
    if (filtered) stepPass.GatherStatistics(&stepResults, &ofStep, nullptr);
    const bool whole = FeedEveryRay([&](const Ray* rays, size_t count, bool) {
        wholeFile.Add(rays, count);
        if (filtered) stepPass.Run(rays, count);
    });
    if (!whole) return false;
    ::ComputeFarField(all, saved, false, true, false);
    if (!filtered) {
        out = std::move(all);
        return true;
    }
    ::ComputeFarField(ofStep, saved, false, false, IsDirectionOnlyFilter(step.flags));
    out = std::move(ofStep);
    return true;
}
