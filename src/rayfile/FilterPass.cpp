#include "rayfile/FilterPass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <new>
#include <utility>

#include "core/LargeArrays.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {
// The buffers of the last pass, for the next one: one pass's worth at most
// is kept.
CKeptArray<uint32_t> keptPassing;
CKeptArray<char> keptReadBuffer;
}  // namespace

CFilterPass::CFilterPass(const CFilterPredicate& predicate, int64_t placementPeriod, bool preview, CWorkerPool* pool)
    : predicate_(predicate),
      period_(std::max<int64_t>(placementPeriod, 0)),
      preview_(preview),
      pool_(pool),
      sliced_(std::make_unique<CSlicedPass>(nullptr, pool)) {
    BeginCall();
}

CFilterPass::~CFilterPass() {
    keptPassing.Keep(std::move(passing_), passingCapacity_);
    keptReadBuffer.Keep(std::move(readBuffer_), readBytes_);
}

void CFilterPass::GatherStatistics(FilterState* results, FarField* farField, FluxHistogram* histogram) {
    results_ = results;
    farField_ = results && farField && farField->cells ? farField : nullptr;
    if (farField_) mapper_.emplace(farField_->grid);
    histogram_ = results ? histogram : nullptr;
    // The sums go on from what the results hold.
    TSliceSums start;
    if (results_) {
        start.rays = results_->resultRayCount;
        start.flux = results_->resultFlux;
        RayBounds& b = start.bounds;
        b.minX = results_->resultMin[0], b.minY = results_->resultMin[1], b.minZ = results_->resultMin[2];
        b.maxX = results_->resultMax[0], b.maxY = results_->resultMax[1], b.maxZ = results_->resultMax[2];
        b.minFlux = results_->resultMinFlux;
        b.maxFlux = results_->resultMaxFlux;
    }
    if (farField_) start.farFieldFlux = farField_->flux;
    if (histogram_) start.TakeBins(*histogram_);
    sliced_ = std::make_unique<CSlicedPass>(farField_, pool_, start);
}

namespace {
// Rays a filter pass looks at together: their tests, then their cells, then their sums.
constexpr size_t kPassingBlock = 512;

#if defined(__x86_64__)
// The running bounds of rays, kept as RayBounds::Add keeps them, in the
// lanes of two registers: x, y and z in the first, the flux in the last
// lane of the second. Spilt to memory, eight bounds carried one by one would
// each wait for its own store at every ray.
class TLaneBounds {
public:
    explicit TLaneBounds(const RayBounds& b)
        : lowXyz_(_mm_setr_ps(b.minX, b.minY, b.minZ, 0.0f)),
          highXyz_(_mm_setr_ps(b.maxX, b.maxY, b.maxZ, 0.0f)),
          lowFlux_(_mm_set1_ps(b.minFlux)),
          highFlux_(_mm_set1_ps(b.maxFlux)) {}
    void Add(const Ray& ray) {
        // x y z l, and l m n flux: both loads stay inside the record.
        const __m128 xyz = _mm_loadu_ps(&ray.x), flux = _mm_loadu_ps(&ray.l);
        // MINPS and MAXPS take the second operand unless the first is below
        // (above) it: a bound moves only for a value beyond it, as in
        // RayBounds::Add, and never for NaN.
        lowXyz_ = _mm_min_ps(xyz, lowXyz_);
        highXyz_ = _mm_max_ps(xyz, highXyz_);
        lowFlux_ = _mm_min_ps(flux, lowFlux_);
        highFlux_ = _mm_max_ps(flux, highFlux_);
    }
    void Into(RayBounds& b) const {
        alignas(16) float low[4], high[4], lowFlux[4], highFlux[4];
        _mm_store_ps(low, lowXyz_);
        _mm_store_ps(high, highXyz_);
        _mm_store_ps(lowFlux, lowFlux_);
        _mm_store_ps(highFlux, highFlux_);
        b.minX = low[0], b.minY = low[1], b.minZ = low[2], b.minFlux = lowFlux[3];
        b.maxX = high[0], b.maxY = high[1], b.maxZ = high[2], b.maxFlux = highFlux[3];
    }

private:
    __m128 lowXyz_, highXyz_, lowFlux_, highFlux_;
};
#else
class TLaneBounds {
public:
    explicit TLaneBounds(const RayBounds& b) : bounds_(b) {}
    void Add(const Ray& ray) { bounds_.Add(ray); }
    void Into(RayBounds& b) const { b = bounds_; }

private:
    RayBounds bounds_;
};
#endif

// The sums of the passing rays of one block, in locals of their own so that
// they stay in registers: sums carried through memory wait for their own
// stores. The loop calls nothing (a call, even one rarely made, sends them
// to memory), so the histogram's bins are found before it. One copy of the
// loop for each kind of pass keeps the tests of the kind out of it.
template <bool kFarField, bool kHistogram>
[[gnu::noinline]] void MeasurePassing(const Ray* rays, const uint32_t* passing, size_t count, const int32_t* cells,
                                      const CSlicedPass& sliced, TSliceSums& s, TFarFieldSink& farFieldSink) {
    int16_t bins[kPassingBlock];
    if (kHistogram) {
        // HistogramBinIndex, with its table looked up once.
        const HistogramBinade* binades = HistogramBinades().data();
        for (size_t j = 0; j < count; ++j) {
            const float rayFlux = rays[passing[j]].flux;
            const uint32_t bits = std::bit_cast<uint32_t>(rayFlux);
            const HistogramBinade& b = binades[bits >> 23];
            if (!b.usable) [[unlikely]]
                bins[j] = int16_t(HistogramBinIndexByDecade(rayFlux));
            else bins[j] = bits >= b.firstAbove ? b.above : b.below;
        }
    }
    double flux = s.flux, farFieldFlux = s.farFieldFlux;
    TLaneBounds bounds(s.bounds);
    TFarFieldSink sink = farFieldSink;
    for (size_t j = 0; j < count; ++j) {
        const Ray& ray = rays[passing[j]];
        flux += ray.flux;
        bounds.Add(ray);
        if (kFarField) {
            const uint32_t slot = sliced.SlotOf(cells[j]);
            if (slot != kNoFarFieldSlot) [[likely]] {
                sink.Put(slot, ray.flux);
                farFieldFlux += ray.flux;
            }
        }
        if (kHistogram) s.AddToBin(bins[j], ray.flux);
    }
    farFieldSink = sink;
    s.rays += int64_t(count);
    s.flux = flux;
    s.farFieldFlux = farFieldFlux;
    bounds.Into(s.bounds);
}
}  // namespace

void CFilterPass::Measure(const Ray* rays, const TSegment& segment, TSliceSums& sums, TFarFieldSink& sink) {
    uint32_t* passing = passing_.get() + segment.begin;
    uint32_t passed = 0;
    const size_t size = segment.end - segment.begin;
    if (!results_) {
        passingCount_[segment.index] = predicate_.Select(rays, uint32_t(size), 0, passing);
        return;
    }
    // A local copy keeps the running sums off the cache lines that
    // neighbouring slices write.
    TSliceSums s = sums;
    // Block by block: the passing rays first, then their cells several at a
    // time (from a copy of their directions side by side), then their sums.
    constexpr size_t kBlock = kPassingBlock;
    int32_t cells[kBlock];
    float directions[kBlock * 4];
    for (size_t block = 0; block < size; block += kBlock) {
        const size_t end = std::min(size, block + kBlock);
        const uint32_t first = passed;
        passed += predicate_.Select(rays + block, uint32_t(end - block), uint32_t(block), passing + first);
        const size_t count = passed - first;
        if (count == 0) continue;
        if (sink.Active()) {
            if (count == end - block) {
                // Every ray passed: their records hold the directions side by side.
                mapper_->CellsOf(rays + block, count, cells);
            } else {
                for (size_t j = 0; j < count; ++j) {
                    const Ray& ray = rays[passing[first + j]];
                    float* d = directions + 4 * j;
                    d[0] = ray.l, d[1] = ray.m, d[2] = ray.n, d[3] = ray.flux;
                }
                mapper_->CellsOf(directions, 4, count, cells);
            }
            if (histogram_) MeasurePassing<true, true>(rays, passing + first, count, cells, *sliced_, s, sink);
            else MeasurePassing<true, false>(rays, passing + first, count, cells, *sliced_, s, sink);
        } else if (histogram_) {
            MeasurePassing<false, true>(rays, passing + first, count, cells, *sliced_, s, sink);
        } else {
            MeasurePassing<false, false>(rays, passing + first, count, cells, *sliced_, s, sink);
        }
    }
    passingCount_[segment.index] = passed;
    sums = s;
}

template <bool kCopy>
bool CFilterPass::Place(const TSegment& segment, TDisplayCursor& at) const {
    const size_t count = passingCount_[segment.index];
    size_t from = 0;
    if (restartEvery_ > 0) {
        // The counter restarts before the first passing ray at or past each
        // restart within the segment.
        const uint32_t* passing = passing_.get() + segment.begin;
        const int64_t begin = batchFirst_ + int64_t(segment.begin), end = batchFirst_ + int64_t(segment.end);
        for (int64_t restart = (begin + restartEvery_ - 1) / restartEvery_ * restartEvery_; restart < end;
             restart += restartEvery_) {
            const size_t split = size_t(std::lower_bound(passing + from, passing + count, uint32_t(restart - begin)) -
                                        passing);
            if (!PlaceRange<kCopy>(segment, from, split, at)) return false;
            at.counter = period_ - 1;
            from = split;
        }
    }
    return PlaceRange<kCopy>(segment, from, count, at);
}

template <bool kCopy>
bool CFilterPass::PlaceRange(const TSegment& segment, size_t from, size_t count, TDisplayCursor& at) const {
    const TFilterDisplay& d = *display_;
    const Ray* rays = segmentRays_[segment.index];
    const uint32_t* passing = passing_.get() + segment.begin;
    for (size_t p = from; p < count;) {
        if (!d.spare || at.spareCount >= d.spareCapacity) {
            // No room to spare: a preview needs nothing more of a full
            // display, nor a pass anything at all. Otherwise only the ray
            // that brings the counter to the period is placed; the passing
            // rays before it are only counted.
            if (at.shown >= d.capacity) return !preview_;
            const int64_t left = int64_t(count - p);
            if (at.counter >= period_ || at.counter + left < period_) {
                at.counter += left;
                return true;
            }
            p += size_t(period_ - at.counter - 1);
            if (kCopy) d.rays[at.shown] = rays[passing[p]];
            ++at.shown, ++p;
            at.counter = 0;
            continue;
        }
        const size_t ray = p++;
        if (++at.counter != period_) {
            if (kCopy) d.spare[at.spareCount] = rays[passing[ray]];
            ++at.spareCount;
            continue;
        }
        if (at.shown >= d.capacity) {
            if (preview_) return false;
            continue;
        }
        if (kCopy) d.rays[at.shown] = rays[passing[ray]];
        ++at.shown;
        at.counter = 0;
    }
    return true;
}

bool CFilterPass::Display(const TSegment& segment) {
    TFilterDisplay& d = *display_;
    TDisplayCursor at{counter_, d.shown, d.spareCount, true};
    cursors_[segment.index] = at;
    const bool more = Place<false>(segment, at);
    counter_ = at.counter, d.shown = at.shown, d.spareCount = at.spareCount;
    return more;
}

void CFilterPass::CopyDisplayed(const TSegment& segment) const {
    TDisplayCursor at = cursors_[segment.index];
    if (at.placed) Place<true>(segment, at);
}

void CFilterPass::WriteResults() {
    const TSliceSums totals = sliced_->Totals();
    results_->resultFlux = totals.flux;
    results_->resultRayCount = static_cast<int32_t>(std::min<int64_t>(totals.rays, INT32_MAX));
    const RayBounds& b = totals.bounds;
    results_->resultMin[0] = b.minX, results_->resultMin[1] = b.minY, results_->resultMin[2] = b.minZ;
    results_->resultMax[0] = b.maxX, results_->resultMax[1] = b.maxY, results_->resultMax[2] = b.maxZ;
    results_->resultMinFlux = b.minFlux;
    results_->resultMaxFlux = b.maxFlux;
    if (farField_) farField_->flux = totals.farFieldFlux;
    if (histogram_) totals.GiveBins(*histogram_);
}

bool CFilterPass::Run(const Ray* rays, size_t count) {
    return RunSegments(count, [rays](const TSegment& segment) { return rays + segment.begin; });
}

bool CFilterPass::RunRead(const CRecordReader& reader, int64_t first, size_t count) {
    const size_t bytes = reader.BufferBytes(count);
    if (readBytes_ < bytes && !(readBuffer_ = keptReadBuffer.Take(bytes, readBytes_))) {
        // Not zeroed: each measuring thread touches the pages of its own segments.
        readBuffer_.reset(new (std::nothrow) char[bytes]);
        readBytes_ = readBuffer_ ? bytes : 0;
        if (!readBuffer_) {
            ShowError(NotEnoughMemoryText);
            return false;
        }
    }
    return RunSegments(
        count,
        [&](const TSegment& segment) {
            // Each segment in a place of its own, where the display finds its
            // rays once it is measured. A segment that cannot be read passes no
            // ray; the reader tells the pass failed.
            return reader.Read(first + int64_t(segment.begin), segment.end - segment.begin,
                               readBuffer_.get() + reader.BufferBytes(segment.begin));
        },
        [&reader] { reader.YieldWhileWaiting(); });
}

bool CFilterPass::RunSegments(size_t count, const std::function<const Ray*(const TSegment&)>& raysOf,
                              const std::function<void()>& whileWaiting) {
    if (count == 0) return true;
    if (passingCapacity_ < count && !(passing_ = keptPassing.Take(count, passingCapacity_))) {
        // Not zeroed: each measuring thread writes its own segments.
        passing_.reset(new uint32_t[count]);
        passingCapacity_ = count;
    }
    const size_t segments = CSlicedPass::MaxSegments(count);
    if (passingCount_.size() < segments) {
        passingCount_.resize(segments);
        segmentRays_.resize(segments);
        cursors_.resize(segments);
    }
    batchFirst_ = sliced_->RaysSeen();
    bool more = true;
    // The calling thread works out in file order where each segment's rays
    // go on display; the rays are then copied there on any thread, from
    // buffers the measuring threads filled.
    CSlicedPass::FollowRays display, copy;
    if (display_) {
        const TFilterDisplay& d = *display_;
        const bool saturated = d.shown >= d.capacity && (!d.spare || d.spareCount >= d.spareCapacity);
        // Once nothing more can go on display, only a preview looks further
        // (it stops at the next passing ray).
        if (preview_ || !saturated) {
            display = [&](const TSegment& segment) {
                if (more) more = Display(segment);
                else cursors_[segment.index].placed = false;
            };
            copy = [this](const TSegment& segment) { CopyDisplayed(segment); };
        }
    }
    sliced_->Run(
        nullptr, count,
        [&](const Ray*, const TSegment& segment, TSliceSums& sums, TFarFieldSink& sink) {
            const Ray* rays = raysOf(segment);
            segmentRays_[segment.index] = rays;
            if (rays) Measure(rays, segment, sums, sink);
            else passingCount_[segment.index] = 0;
        },
        display, copy, whileWaiting);
    if (results_) WriteResults();
    return more;
}

void FillDisplayFromSpare(TFilterDisplay& display) {
    const int64_t room = int64_t(display.capacity) - display.shown;
    const int64_t n = display.spareCount;
    if (room <= 0 || n == 0) return;
    int64_t stride = 1;
    if (n > room) {
        stride = n / room;
        if (stride == 1) stride = 3;
    }
    for (int64_t i = 0; i < n && display.shown < display.capacity; i += stride) display.Place(display.spare[i]);
}

void FillPreviewFromSpare(TFilterDisplay& display) {
    const int64_t room = int64_t(display.capacity) - display.shown;
    const int64_t n = display.spareCount;
    if (room <= 0 || n == 0) return;
    const int64_t step = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(float(n) / float(room))));
    for (int64_t i = 0; i < n && display.shown < display.capacity; i += step) display.Place(display.spare[i]);
}
