#pragma once
// The bookkeeping of a document's filter history shared by applying,
// undoing, reloading and exporting steps.
#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "core/LargeArrays.h"
#include "rayfile/RayFileDocument.h"

extern const char* const CanNotOpenForFilteringText;
extern const char* const InvalidMinPercentText;
extern const char* const FilteringDataText;
extern const char* const ReloadingDataText;

// Step 0 is the file itself, so the 128 histogram entries leave room for 127.
constexpr int kMaxFilterSteps = kHistogramSlots - 1;

// The result fields of a step back at their start values (running extrema
// at FLT_MAX and the lowest float, sums at 0).
void ResetFilterResults(FilterState& step);
// `flux` as a percentage of `referenceFlux`; 0 when the reference is 0 or not
// finite.
double FluxPercent(double flux, double referenceFlux);

// Appends `step` with its histogram after the current step, which it
// replaces as current: the steps after the current one are dropped first,
// and when the history is full its oldest step makes room.
void AppendFilterStep(IFile& file, const FilterState& step, std::unique_ptr<FluxHistogram> histogram);
// Forgets every step (and its histogram); the file itself stays step 0.
void ClearFilterSteps(IFile& file);

// Runs `action` when the scope ends, however it ends.
template <typename Action>
class ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action action_;
};
