#pragma once
// Keeps the filter panel and the histogram window on the filter step on
// show: after a filter, an undo or redo, a reload, a switch of data set and
// the close of the last one. Undo and redo tell it through the document's
// history view; everything else it notices by comparing what is on show
// with what it wrote last, each time the main window updates its commands.
#include <cstdint>
#include <optional>

#include "rayfile/FilterHistory.h"

class CHistogram;
class CRayFilter;
class DataSet;

class CFilterStepFollower : public IFilterHistoryView {
public:
    CFilterStepFollower(CRayFilter& panel, CHistogram& histogram) : panel_(panel), histogram_(histogram) {}

    // Writes panel and histogram when the data set, its step, its history
    // or its histogram changed since the last call; none: the histogram
    // shows no data.
    void Follow(DataSet* current);
    // The panel and histogram already show the data set's step ("Filter"
    // wrote them itself).
    void Shown(DataSet* current);

    // IFilterHistoryView: undo and redo of the document on show.
    void WriteFilterState(const FilterState& step) override;
    void SetHistogram(const FluxHistogram* histogram, int32_t fileType) override;

private:
    struct Key {
        const DataSet* dataSet = nullptr;
        int32_t id = -1, kind = 0, step = -1;
        size_t historySize = 0;
        const void* histogram = nullptr;
        bool operator==(const Key&) const = default;
    };
    static Key KeyOf(DataSet* current);

    CRayFilter& panel_;
    CHistogram& histogram_;
    std::optional<Key> shown_;
    bool writtenByHistory_ = false;
};
