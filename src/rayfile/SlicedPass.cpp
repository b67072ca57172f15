#include "rayfile/SlicedPass.h"

#include <algorithm>
#include <chrono>
#include <mutex>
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

namespace {
// The far-field entries of the last pass, for the next one: one batch's
// worth at most is kept.
CKeptArray<TFarFieldEntry> keptEntries;
}  // namespace

CSlicedPass::~CSlicedPass() { keptEntries.Keep(std::move(entries_), entryCapacity_); }

CSlicedPass::CSlicedPass(FarField* farField, CWorkerPool* pool, const TSliceSums& start)
    : farField_(farField && farField->cells ? farField : nullptr), pool_(pool), closed_(start) {
    if (farField_) cells_ = uint32_t(farField_->grid.Cells());
}

TSliceSums CSlicedPass::Totals() const {
    TSliceSums totals = closed_;
    if (next_ % int64_t(kSliceRays) != 0) totals.Append(open_);
    return totals;
}

void CSlicedPass::GatherSegment(const Segment& segment) {
    double* cells = farField_->cells.get();
    const TFarFieldEntry* entries = entries_.get() + segment.begin;
    const uint32_t cellCount = cells_;
    for (size_t i = 0; i < segment.entries; ++i) {
        const uint32_t slot = entries[i].slot;
        if (slot < cellCount) [[likely]]
            cells[slot] += entries[i].flux;
        else caps_[slot - cellCount] += entries[i].flux;
    }
}

void CSlicedPass::Run(const Ray* rays, size_t count, const MeasureRays& measure, const FollowRays& follow,
                      const FollowRays& finish, const std::function<void()>& whileWaiting) {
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
    if (farField_ && entryCapacity_ < count) {
        entries_ = keptEntries.Take(count, entryCapacity_);
        if (!entries_) {
            entries_.reset(new TFarFieldEntry[count]);
            AdviseHugePages(entries_.get(), count * sizeof(TFarFieldEntry));
            entryCapacity_ = count;
        }
    }
    const size_t segmentCount = segments_.size();
    if (segmentCapacity_ < segmentCount) {
        segmentMeasured_.reset(new std::atomic<bool>[segmentCount]);
        segmentMet_.reset(new std::atomic<bool>[segmentCount]);
        segmentCapacity_ = segmentCount;
    }
    for (size_t t = 0; t < segmentCount; ++t) {
        segmentMeasured_[t].store(false, std::memory_order_relaxed);
        segmentMet_[t].store(false, std::memory_order_relaxed);
    }
    if (farField_) {
        caps_[0] = farField_->bottomCap;
        caps_[1] = farField_->topCap;
    }
    // The calling thread takes the measured segments in order whenever it is
    // between tasks, and waits for the rest once no task is left.
    const bool followed = farField_ || follow || finish;
    const std::thread::id caller = std::this_thread::get_id();
    size_t taken = 0;
    // A segment is finished by whichever comes second: the thread that has
    // taken the segment (the calling thread, or the baton's holder below),
    // or the thread with its finishing task.
    // Neither waits for the other.
    auto meet = [&](size_t s) {
        if (segmentMet_[s].exchange(true, std::memory_order_acq_rel)) finish(segments_[s]);
    };
    auto takeMeasured = [&](bool wait) {
        while (followed && taken < segmentCount) {
            if (!segmentMeasured_[taken].load(std::memory_order_acquire)) {
                if (!wait) return;
                std::this_thread::yield();
                continue;
            }
            if (farField_) GatherSegment(segments_[taken]);
            if (follow) follow(segments_[taken]);
            if (finish) meet(taken);
            ++taken;
        }
    };
    // Beside a calling thread that waits, the measuring threads take the
    // measured segments in order themselves: whichever holds the baton
    // gathers and follows every measured segment that is next, so no thread
    // wakes for a segment, and the caller wakes once the batch is done.
    const bool beside = whileWaiting && pool_ && pool_->Helpers() > 0;
    std::atomic<bool> baton{false};
    std::atomic<size_t> inOrder{0};  // segments taken
    auto takeInOrder = [&] {
        for (;;) {
            if (baton.exchange(true, std::memory_order_seq_cst)) return;  // its holder sees this segment
            size_t next = inOrder.load(std::memory_order_relaxed);
            for (; next < segmentCount && segmentMeasured_[next].load(std::memory_order_seq_cst); ++next) {
                if (farField_) GatherSegment(segments_[next]);
                if (follow) follow(segments_[next]);
                if (finish) meet(next);
            }
            inOrder.store(next, std::memory_order_release);
            baton.store(false, std::memory_order_seq_cst);
            if (next == segmentCount) {
                { const std::lock_guard<std::mutex> lock(waitMutex_); }
                batchDone_.notify_one();
                return;
            }
            // Measured while the baton was held: its thread left it here.
            if (!segmentMeasured_[next].load(std::memory_order_seq_cst)) return;
        }
    };
    auto task = [&](size_t s) {
        if (s >= segmentCount) {
            meet(s - segmentCount);
            return;
        }
        TFarFieldSink sink;
        if (farField_) sink.entries_ = entries_.get() + segments_[s].begin;
        measure(rays, segments_[s], segmentSums_[s], sink);
        segments_[s].entries = sink.count_;
        if (beside) {
            segmentMeasured_[s].store(true, std::memory_order_seq_cst);
            takeInOrder();
            return;
        }
        segmentMeasured_[s].store(true, std::memory_order_release);
        if (std::this_thread::get_id() == caller) takeMeasured(false);
    };
    const size_t tasks = finish ? 2 * segmentCount : segmentCount;
    if (beside) {
        pool_->RunBeside(tasks, task, [&] {
            const auto interval = std::chrono::milliseconds(kWaitingCallMs);
            std::unique_lock<std::mutex> lock(waitMutex_);
            while (!batchDone_.wait_for(lock, interval,
                                        [&] { return inOrder.load(std::memory_order_acquire) == segmentCount; })) {
                lock.unlock();
                whileWaiting();
                lock.lock();
            }
        });
    } else if (pool_) {
        pool_->Run(tasks, task, [&] { takeMeasured(true); });
    } else {
        for (size_t t = 0; t < tasks; ++t) task(t);
    }
    if (farField_) {
        farField_->bottomCap = caps_[0];
        farField_->topCap = caps_[1];
    }

    for (size_t s = 0; s < segments_.size(); ++s) {
        if (segments_[s].closesSlice) closed_.Append(segmentSums_[s]);
        else open_ = segmentSums_[s];  // only the last segment can be left open
    }
    next_ += int64_t(count);
}
