// Moving through a document's filter history: undo, redo, reload of the
// unfiltered rays, and the small preview of one step.
#include "rayfile/FilterHistory.h"

#include <algorithm>
#include <new>
#include <optional>

#include "rayfile/FilterPass.h"
#include "rayfile/ChunkReader.h"
#include "rayfile/FilterSteps.h"

const char* const ReloadingDataText = "Reloading data";

bool IFile::Undo() {
    if (currentStep <= 0 || IsPassRunning()) return false;
    const int32_t target = currentStep - 1;
    busy = true;
    const bool shown = target == 0 ? Reload(false) : ShowStep(history[size_t(target - 1)], true);
    busy = false;
    if (!shown) return false;
    currentStep = target;
    if (historyView_) {
        historyView_->WriteFilterState(target == 0 ? FilterState() : history[size_t(target - 1)]);
        historyView_->SetHistogram(histograms[size_t(target)].get(), fileType);
    }
    return true;
}

bool IFile::Redo() {
    if (currentStep >= int32_t(history.size()) || IsPassRunning()) return false;
    const int32_t target = currentStep + 1;
    busy = true;
    const bool shown = ShowStep(history[size_t(target - 1)], true);
    busy = false;
    if (!shown) return false;
    currentStep = target;
    if (historyView_) {
        historyView_->WriteFilterState(history[size_t(target - 1)]);
        historyView_->SetHistogram(histograms[size_t(target)].get(), fileType);
    }
    return true;
}

bool IFile::Reload(bool dropHistory) {
    PassGuard guard(*this);
    if (!guard || !loadedRays || !displayRays) return false;
    // The display set of the load: every ray in memory when the file was
    // thinned, else every decimationStep-th ray of the file.
    const int64_t stride = loadedRayCount > displayRayCount ? std::max(decimationStep, 1) : 1;
    auto shownRays = TryAllocateZeroed<Ray>(displayRayCount);
    if (!shownRays) {
        ShowError(NotEnoughMemoryText);
        return false;
    }
    if (loadingOverlay) loadingOverlay->ShowLoadingOverlay(ReloadingDataText, true);
    const ScopeExit hideOverlay([this] {
        if (loadingOverlay) loadingOverlay->HideLoadingOverlay();
    });
    int64_t shown = 0;
    for (int64_t i = 0; i < loadedRayCount && shown < displayRayCount; i += stride)
        if (IsFiniteRay(loadedRays[size_t(i)])) shownRays[size_t(shown++)] = loadedRays[size_t(i)];

    displayRays = std::move(shownRays);
    shownRayCount = int32_t(shown);
    // As loading showed them: the linear length rule, unscaled.
    chosenRuleRayCount = 0;
    DisplayChanged();
    if (progress) {
        progress->SetProgress(1.0);
        progress->Yield();
    }
    if (dropHistory) ClearFilterSteps(*this);
    ::ComputeFarField(farField, farFieldSaved, true, false, false);
    farFieldValid = true;
    saved = true;
    return true;
}

std::optional<RaySample> IFile::BuildStepPreview(int step) {
    PassGuard guard(*this);
    if (!guard || step < 1 || step > int(history.size()) || !loadedRays) return std::nullopt;
    auto rays = TryAllocateZeroed<Ray>(kStepPreviewRays);
    auto spare = TryAllocateZeroed<Ray>(kStepPreviewRays);
    if (!rays || !spare) {
        ShowError(NotEnoughMemoryText);
        return std::nullopt;
    }
    const FilterState& filter = history[size_t(step - 1)];
    if (!HasValidMinPercent(filter)) return std::nullopt;
    const CFilterPredicate predicate(filter, histograms.empty() ? nullptr : histograms[0].get());
    // One ray in (rays / 5,000) passing rays goes straight on; k more for a
    // thinned file, whose rays in memory are already one in k.
    const int64_t period = int64_t(std::max(decimationStep, 1)) * (rayCount / kStepPreviewRays);
    std::optional<CWorkerPool> pool;
    if (loadedRayCount >= kRaysWorthThreads) pool.emplace(CWorkerPool::DefaultHelpers());
    CFilterPass pass(predicate, period, true, pool ? &*pool : nullptr);
    TFilterDisplay display(rays.get(), kStepPreviewRays, spare.get());
    pass.SetDisplay(&display);
    constexpr size_t kBatch = size_t(RecordsPerChunk);
    for (size_t done = 0; done < size_t(loadedRayCount);) {
        const size_t count = std::min(kBatch, size_t(loadedRayCount) - done);
        if (!pass.Run(loadedRays.get() + done, count)) break;
        done += count;
        if (progress) progress->Yield();
    }
    // Placed rays take the view's chosen length rule, the spare ones the linear rule.
    const int32_t placed = display.shown;
    FillPreviewFromSpare(display);
    if (display.shown == 0) return std::nullopt;
    RaySample sample;
    sample.rays = std::move(rays);
    sample.count = display.shown;
    sample.chosenRuleCount = placed;
    return sample;
}
