#pragma once
// What undo and redo tell the windows that follow the filter history. The
// GUI installs its filter panel and histogram window behind this interface
// (IFile::SetHistoryView); tests install a recording fake.
#include <cstdint>

#include "rayfile/Ray.h"
#include "rayfile/RayStatistics.h"

class IFilterHistoryView {
public:
    virtual ~IFilterHistoryView() = default;
    // The filter panel shows every parameter of the step now on show (a
    // default step for the unfiltered file).
    virtual void WriteFilterState(const FilterState& step) = 0;
    // The histogram window shows the histogram of the step now on show.
    virtual void SetHistogram(const FluxHistogram* histogram, int32_t fileType) = 0;
};

// Rays of a step preview at most.
constexpr int32_t kStepPreviewRays = 5000;
