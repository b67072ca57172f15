#pragma once
// One filter pass over batches of rays: which rays pass a step, the
// statistics of those that do (count, flux, bounds, far field, histogram) and
// the subset of them that goes on display.
//
// The tests and the sums of a batch are worked out on a worker pool, cut
// into slices of the file as SlicedPass.h tells, so the statistics are the
// same on every run and for every way the rays are cut into batches (the
// rays in memory and the file streamed again agree). The display follows the
// passing rays one by one in file order on the calling thread.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFilter.h"
#include "rayfile/RayStream.h"
#include "rayfile/SlicedPass.h"
#include "core/WorkerPool.h"

// Below this many rays a pass costs less than starting the pool's threads.
constexpr int64_t kRaysWorthThreads = 65536;

// Where a pass puts the rays it shows: placed rays are copied to `rays`;
// passing rays that are not placed at once may wait in `spare`.
struct TFilterDisplay {
    TFilterDisplay(Ray* rays, int32_t capacity, Ray* spare)
        : rays(rays), capacity(capacity), spare(spare), spareCapacity(capacity) {}

    Ray* rays = nullptr;
    int32_t capacity = 0;  // rays the display holds at most
    Ray* spare = nullptr;  // may be null
    int32_t spareCapacity = 0;
    int32_t shown = 0;  // rays placed so far
    int32_t spareCount = 0;

    // Appends `ray`; the caller checks room.
    void Place(const Ray& ray) { rays[shown++] = ray; }
};

class CFilterPass {
public:
    // A passing ray is placed on display once every `placementPeriod`
    // passing rays (the others wait in the spare buffer while it has room);
    // a period of 0 places only the first. A preview stops as soon as its
    // display is full; a filter pass goes on gathering statistics.
    CFilterPass(const CFilterPredicate& predicate, int64_t placementPeriod, bool preview, CWorkerPool* pool);
    // Leaves its buffers to the next pass.
    ~CFilterPass();
    CFilterPass(const CFilterPass&) = delete;
    CFilterPass& operator=(const CFilterPass&) = delete;

    // The statistics are gathered only when `results` is given; its result
    // fields are added to. `farField` and `histogram` may be null. Call it
    // before the first Run.
    void GatherStatistics(FilterState* results, FarField* farField, FluxHistogram* histogram);
    void SetDisplay(TFilterDisplay* display) { display_ = display; }

    // Starts a new call: the placement counter restarts.
    void BeginCall() { counter_ = period_ - 1; }
    // The counter also restarts at every ray of the file whose index is a
    // multiple of `rays` (0: never): for batches that each stand for
    // several calls of `rays` rays.
    void RestartEvery(int64_t rays) { restartEvery_ = std::max<int64_t>(rays, 0); }
    // Runs the next rays of the file (in file order, from its first ray on)
    // through the step, continuing the current call. The results, far field
    // and histogram hold every ray run so far when it returns. False when a
    // preview's display is full (nothing more need be fed).
    bool Run(const Ray* rays, size_t count);
    // The same for the next `count` rays of a binary file, from its ray
    // `first` on, which the measuring threads read themselves through
    // `reader`, each the segments it measures, into a buffer of the pass
    // that holds them until the display has taken its rays. Also false when
    // memory for that buffer is short (told to the user); a read that fails
    // the reader tells.
    bool RunRead(const CRecordReader& reader, int64_t first, size_t count);

private:
    bool RunSegments(size_t count, const std::function<const Ray*(const TSegment&)>& raysOf,
                     const std::function<void()>& whileWaiting = {});
    // `rays` holds the segment's rays, from its first on.
    void Measure(const Ray* rays, const TSegment& segment, TSliceSums& sums, TFarFieldSink& sink);
    // Where the display stands before the passing rays of a segment: all
    // that the place of each of them depends on.
    struct TDisplayCursor {
        int64_t counter = 0;
        int32_t shown = 0;
        int32_t spareCount = 0;
        bool placed = false;  // false: the segment puts nothing on display
    };
    // Goes through the passing rays of a segment from `at` as they go on
    // display, and copies them there when asked to; false when a preview
    // needs no more.
    template <bool kCopy>
    bool Place(const TSegment& segment, TDisplayCursor& at) const;
    // The same for the passing rays from..to - 1 of the segment (counted
    // among its passing rays).
    template <bool kCopy>
    bool PlaceRange(const TSegment& segment, size_t from, size_t to, TDisplayCursor& at) const;
    // Notes where the segment's rays go and moves the display on past them;
    // false when a preview needs no more.
    bool Display(const TSegment& segment);
    // Copies the rays the segment puts on display to their places.
    void CopyDisplayed(const TSegment& segment) const;
    void WriteResults();

    const CFilterPredicate& predicate_;
    int64_t period_;
    bool preview_;
    CWorkerPool* pool_;
    FilterState* results_ = nullptr;
    FarField* farField_ = nullptr;
    std::optional<CFarFieldMapper> mapper_;
    FluxHistogram* histogram_ = nullptr;
    std::unique_ptr<CSlicedPass> sliced_;
    TFilterDisplay* display_ = nullptr;
    int64_t counter_ = 0;
    int64_t restartEvery_ = 0;
    int64_t batchFirst_ = 0;  // file index of the first ray of the batch
    // Per segment of a batch: its rays, and from its first ray's place on,
    // the passing rays (counted from the segment's first).
    std::vector<const Ray*> segmentRays_;
    std::unique_ptr<uint32_t[]> passing_;
    size_t passingCapacity_ = 0;
    std::vector<uint32_t> passingCount_;
    std::vector<TDisplayCursor> cursors_;
    std::unique_ptr<char[]> readBuffer_;
    size_t readBytes_ = 0;
};

// Fills the room left on a filter step's display from its spare rays (they
// are shown with the linear length rule): all of them when they fit, else
// every stride-th, stride = spare / room, where a stride of 1 becomes 3 (so
// that the rays come from the whole spare set rather than from its first
// part).
void FillDisplayFromSpare(TFilterDisplay& display);
// The same for a preview: every b-th spare ray, b = ceil(spare / room) (at
// least 1), which never overfills the room.
void FillPreviewFromSpare(TFilterDisplay& display);
