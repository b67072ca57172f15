#include "rayfile/SlicedPass.h"

#include <algorithm>
#include <thread>

#include "core/LargeArrays.h"

void TSliceSums::Append(const TSliceSums& later) {
    rays += later.rays;
    if (invalidRays == 0) firstInvalid = later.firstInvalid;
    invalidRays += later.invalidRays;
    flux += later.flux;
    farFieldFlux += later.farFieldFlux;
    for (int k = 0; k < 3; ++k) fluxVector[k] += later.fluxVector[k];
    bounds.Merge(later.bounds);
    for (int i = 0; i < kHistogramBins; ++i) {
        binCount[i] += later.binCount[i];
        binFlux[i] += later.binFlux[i];
    }
}

void TSliceSums::TakeBins(const FluxHistogram& histogram) {
    for (int i = 0; i < kHistogramBins; ++i) {
        binCount[i] = histogram[size_t(i)].count;
        binFlux[i] = histogram[size_t(i)].fluxSum;
    }
}

void TSliceSums::GiveBins(FluxHistogram& histogram) const {
    for (int i = 0; i < kHistogramBins; ++i) {
        histogram[size_t(i)].count = binCount[i];
        histogram[size_t(i)].fluxSum = binFlux[i];
    }
}

CSlicedPass::CSlicedPass(FarField* farField, CWorkerPool* pool, const TSliceSums& start)
    : farField_(farField && farField->cells ? farField : nullptr), pool_(pool), closed_(start) {
    if (!farField_) return;
    cells_ = uint32_t(farField_->grid.Cells());
    // Ranges of a power of two slots, so a shift tells a slot's range.
    const uint32_t slots = cells_ + 2;
    const uint32_t threads = std::min<uint32_t>(uint32_t(pool_ ? pool_->Helpers() : 0) + 1, kMaxRanges);
    while ((slots - 1) >> rangeShift_ >= threads) ++rangeShift_;
    ranges_ = ((slots - 1) >> rangeShift_) + 1;
}

TSliceSums CSlicedPass::Totals() const {
    TSliceSums totals = closed_;
    if (next_ % int64_t(kSliceRays) != 0) totals.Append(open_);
    return totals;
}

void CSlicedPass::SortByRange(size_t segment) {
    // A counting sort on the counts the sink took: stable, so each range
    // keeps its rays in file order. Entries without a slot go to one more
    // range that nobody gathers.
    const Segment& seg = segments_[segment];
    uint32_t* starts = rangeStarts_.data() + segment * (ranges_ + 2);
    uint32_t counted = 0;
    for (uint32_t r = 0; r < ranges_; ++r) counted += starts[r + 1];
    starts[ranges_ + 1] = uint32_t(seg.end - seg.begin) - counted;
    for (uint32_t r = 0; r <= ranges_; ++r) starts[r + 1] += starts[r];
    uint32_t next[kMaxRanges + 1];
    std::copy(starts, starts + ranges_ + 1, next);
    const TFarFieldEntry* entries = entries_.get();
    TFarFieldEntry* sorted = sorted_.get() + seg.begin;
    for (size_t i = seg.begin; i < seg.end; ++i) {
        const uint32_t slot = entries[i].slot;
        sorted[next[slot == kNoFarFieldSlot ? ranges_ : slot >> rangeShift_]++] = entries[i];
    }
}

void CSlicedPass::GatherRange(uint32_t range) {
    double* cells = farField_->cells.get();
    for (size_t s = 0; s < segments_.size(); ++s) {
        const uint32_t* starts = rangeStarts_.data() + s * (ranges_ + 2);
        const TFarFieldEntry* sorted = sorted_.get() + segments_[s].begin;
        for (uint32_t j = starts[range]; j < starts[range + 1]; ++j) {
            const uint32_t slot = sorted[j].slot;
            if (slot < cells_)
                cells[slot] += sorted[j].flux;
            else
                caps_[slot - cells_] += sorted[j].flux;
        }
    }
}

void CSlicedPass::Run(const Ray* rays, size_t count, const MeasureRays& measure, const FollowRays& follow) {
    if (count == 0) return;
    // Cut the batch where the slices of the file begin.
    segments_.clear();
    for (size_t begin = 0; begin < count;) {
        const int64_t index = next_ + int64_t(begin);
        const size_t toSliceEnd = kSliceRays - size_t(index % int64_t(kSliceRays));
        const size_t end = std::min(count, begin + toSliceEnd);
        Segment segment;
        segment.index = segments_.size();
        segment.begin = begin;
        segment.end = end;
        segment.closesSlice = end - begin == toSliceEnd;
        segments_.push_back(segment);
        begin = end;
    }
    // The first segment goes on with the slice the last batch left open.
    segmentSums_.assign(segments_.size(), TSliceSums());
    segmentSums_[0] = next_ % int64_t(kSliceRays) != 0 ? open_ : TSliceSums();
    if (farField_) {
        if (entryCapacity_ < count) {
            entries_.reset(new TFarFieldEntry[count]);
            sorted_.reset(new TFarFieldEntry[count]);
            AdviseHugePages(entries_.get(), count * sizeof(TFarFieldEntry));
            AdviseHugePages(sorted_.get(), count * sizeof(TFarFieldEntry));
            entryCapacity_ = count;
        }
        rangeStarts_.resize(segments_.size() * (ranges_ + 2));
    }
    auto measureSegment = [&](size_t s) {
        // The counts stay on this thread's stack while the rays are counted:
        // beside the counts of the neighbouring segments they would share
        // cache lines with other threads.
        uint32_t counts[kMaxRanges + 1] = {};
        TFarFieldSink sink;
        if (farField_) {
            sink.entries_ = entries_.get();
            sink.counts_ = counts;
            sink.shift_ = rangeShift_;
        }
        measure(rays, segments_[s], segmentSums_[s], sink);
        if (!farField_) return;
        uint32_t* starts = rangeStarts_.data() + s * (ranges_ + 2);
        starts[0] = 0;
        std::copy(counts, counts + ranges_, starts + 1);
        SortByRange(s);
    };
    // One run of the pool for the batch: the segments are handed out first,
    // then the ranges of the far field, each of which waits until every
    // segment is sorted (they are all taken by then, so the wait is short).
    // One run instead of two halves the threads' meetings per batch.
    const size_t segmentCount = segments_.size();
    const size_t gatherCount = farField_ ? ranges_ : 0;
    if (segmentCapacity_ < segmentCount) {
        segmentMeasured_.reset(new std::atomic<bool>[segmentCount]);
        segmentCapacity_ = segmentCount;
    }
    for (size_t t = 0; t < segmentCount; ++t) segmentMeasured_[t].store(false, std::memory_order_relaxed);
    measuredSegments_.store(0, std::memory_order_relaxed);
    auto allMeasured = [&] {
        while (measuredSegments_.load(std::memory_order_acquire) < segmentCount) std::this_thread::yield();
    };
    if (farField_) {
        caps_[0] = farField_->bottomCap;
        caps_[1] = farField_->topCap;
    }
    // The calling thread follows the measured segments in order whenever it
    // is between tasks, and waits for the rest once no task is left.
    const std::thread::id caller = std::this_thread::get_id();
    size_t followed = 0;
    auto followMeasured = [&](bool wait) {
        while (follow && followed < segmentCount) {
            if (!segmentMeasured_[followed].load(std::memory_order_acquire)) {
                if (!wait) return;
                std::this_thread::yield();
                continue;
            }
            follow(segments_[followed]);
            ++followed;
        }
    };
    auto task = [&](size_t t) {
        if (t < segmentCount) {
            measureSegment(t);
            segmentMeasured_[t].store(true, std::memory_order_release);
            measuredSegments_.fetch_add(1, std::memory_order_release);
            if (std::this_thread::get_id() == caller) followMeasured(false);
        } else {
            allMeasured();
            GatherRange(uint32_t(t - segmentCount));
        }
    };
    if (pool_) {
        pool_->Run(segmentCount + gatherCount, task, [&] { followMeasured(true); });
    } else {
        for (size_t t = 0; t < segmentCount + gatherCount; ++t) task(t);
    }
    if (farField_) {
        farField_->bottomCap = caps_[0];
        farField_->topCap = caps_[1];
    }

    for (size_t s = 0; s < segments_.size(); ++s) {
        if (segments_[s].closesSlice)
            closed_.Append(segmentSums_[s]);
        else
            open_ = segmentSums_[s];  // only the last segment can be left open
    }
    next_ += int64_t(count);
}
