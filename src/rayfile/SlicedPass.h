#pragma once
// The sums of a pass over the rays of a file, spread over worker threads and
// still the same on every run, for every number of threads and for every way
// the rays are cut into batches (chunks of a stream, slices of the rays held
// in memory): a file streamed again and the same rays in memory agree.
//
// The rays are cut into slices by their index in the file: slice s holds the
// rays s * kSliceRays up to (s + 1) * kSliceRays. Each slice is summed on its
// own, ray by ray in file order, and the slices' sums are added up in slice
// order; a slice cut by the end of a batch goes on with the next batch from
// the sums it had. The far-field cells are gathered in plain file order
// instead: the measuring threads note each ray's cell, and the calling
// thread (or one measuring thread at a time, while the caller waits beside
// them) adds the rays to their cells segment by segment in file order as
// the segments are measured, so no cell depends on the slicing or on the
// threads at all (one thread adding costs less processor time than sorting
// the rays for several).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "rayfile/RayStatistics.h"
#include "core/WorkerPool.h"

// What a pass adds up over the rays it counts.
struct TSliceSums {
    int64_t rays = 0;           // every record, the ones that are not finite too
    int64_t invalidRays = 0;    // records that are not finite (IsFiniteRay)
    int64_t firstInvalid = -1;  // file index of the first of them
    double flux = 0;
    double farFieldFlux = 0;  // of the rays that reached the far field
    float fluxVector[3] = {0, 0, 0};
    RayBounds bounds;
    uint32_t binCount[kHistogramBins] = {};
    double binFlux[kHistogramBins] = {};

    void AddToBin(int bin, float rayFlux) {
        if (bin < 0) return;
        ++binCount[bin];
        binFlux[bin] += rayFlux;
    }
    // Adds the sums of the rays that come after these.
    void Append(const TSliceSums& later);
    // The histogram's counts and sums, and back.
    void TakeBins(const FluxHistogram& histogram);
    void GiveBins(FluxHistogram& histogram) const;
};

// Where a ray's flux goes in the far field: a cell, one of the caps (the
// slots after the cells), or nowhere.
struct TFarFieldEntry {
    uint32_t slot;
    float flux;
};
constexpr uint32_t kNoFarFieldSlot = UINT32_MAX;

// Takes the far-field slots of the rays a measuring loop sees that reach the
// far field, in file order; the other rays need not be told. Only those rays
// are kept, one after the other, so that the gathering thread reads no entry
// that adds nothing and takes no branch on whether a ray got anywhere (a
// filter passing half the rays at random would mispredict it for every ray).
class TFarFieldSink {
public:
    bool Active() const { return entries_ != nullptr; }
    // The next ray of the segment, in file order, that reaches a slot.
    void Put(uint32_t slot, float flux) { entries_[count_++] = {slot, flux}; }
    // The same for several rays at once: they are written from Next() on,
    // and Added(n) keeps n of them.
    TFarFieldEntry* Next() const { return entries_ + count_; }
    void Added(size_t n) { count_ += n; }

private:
    friend class CSlicedPass;
    TFarFieldEntry* entries_ = nullptr;
    size_t count_ = 0;
};

// A run of consecutive rays of a batch that lie in one slice of the file.
struct TSegment {
    size_t index = 0;           // of the segment in its batch, from 0
    size_t begin = 0, end = 0;  // rays of the batch
};

class CSlicedPass {
public:
    // Small enough that a batch of a chunk's rays makes work for every
    // thread, big enough that a slice's own sums cost nothing beside it.
    static constexpr size_t kSliceRays = 8192;

    // Measures the rays of a segment in file order into `sums`, and puts the
    // far-field slot of each of them into the sink when it is active (the
    // pass has a far field).
    using MeasureRays =
        std::function<void(const Ray* rays, const TSegment& segment, TSliceSums& sums, TFarFieldSink& sink)>;

    // The far field's cells and caps gather the flux of every entry (null: no
    // far field); the sums start from `start`. `pool` may be null: all on the caller.
    CSlicedPass(FarField* farField, CWorkerPool* pool, const TSliceSums& start = TSliceSums());
    // Leaves its far-field entries to the next pass.
    ~CSlicedPass();
    CSlicedPass(const CSlicedPass&) = delete;
    CSlicedPass& operator=(const CSlicedPass&) = delete;

    // The slot of a FarFieldTarget of the pass's grid.
    uint32_t SlotOf(int32_t target) const {
        if (target >= 0) return uint32_t(target);
        if (target == FarFieldBottomCap) return cells_;
        if (target == FarFieldTopCap) return cells_ + 1;
        return kNoFarFieldSlot;
    }

    // Looks at the measured rays of a segment on the calling thread.
    using FollowRays = std::function<void(const TSegment& segment)>;

    // Segments a batch of `count` rays is cut into, at most.
    static size_t MaxSegments(size_t count) { return count / kSliceRays + 2; }

    // The next `count` rays of the file: `measure` runs on the pool's threads;
    // the far field gathers the entries of each measured segment, and then
    // `follow` (may be empty) gets it, in file order on the calling thread,
    // each as soon as it is measured: between the tasks the calling thread
    // takes, so that it keeps pace with the measuring. `finish` (may be
    // empty) then gets each followed segment on any of the threads, mostly
    // on the helpers once the segments are all handed out to be measured:
    // work that needs what `follow` worked out in order but not the order
    // itself. Returns when all is done.
    // With `whileWaiting` (a pass whose measuring threads read the rays, and
    // a read may stall) and a pool with helpers, the calling thread measures
    // nothing: it runs `whileWaiting` every kWaitingCallMs until the batch is
    // followed, and the far field and `follow` take the segments on the
    // measuring threads, one thread at a time, still in file order.
    void Run(const Ray* rays, size_t count, const MeasureRays& measure, const FollowRays& follow = {},
             const FollowRays& finish = {}, const std::function<void()>& whileWaiting = {});
    static constexpr int kWaitingCallMs = 50;
    // The sums of every ray so far, the open slice's included.
    TSliceSums Totals() const;
    int64_t RaysSeen() const { return next_; }

private:
    struct Segment : TSegment {
        bool closesSlice = false;
        size_t entries = 0;  // far-field entries from `begin` on
    };
    void GatherSegment(const Segment& segment);

    FarField* farField_;
    CWorkerPool* pool_;
    uint32_t cells_ = 0;
    int64_t next_ = 0;   // file index of the next ray
    TSliceSums closed_;  // every finished slice, in order
    TSliceSums open_;    // the slice the last batch ended in
    std::vector<Segment> segments_;
    std::vector<TSliceSums> segmentSums_;
    // As measured, each segment's from its first ray's place on. Not zeroed
    // when allocated: the measuring threads touch their own pages.
    std::unique_ptr<TFarFieldEntry[]> entries_;
    size_t entryCapacity_ = 0;
    double caps_[2] = {0, 0};  // bottom and top, while a batch is gathered
    std::unique_ptr<std::atomic<bool>[]> segmentMeasured_;
    std::unique_ptr<std::atomic<bool>[]> segmentMet_;
    size_t segmentCapacity_ = 0;
    // Wakes a calling thread that waits beside the measuring threads.
    std::mutex waitMutex_;
    std::condition_variable batchDone_;
};
