#include "rayfile/StatisticsPass.h"

#include <algorithm>
#include <cmath>
#include <memory>

CStatisticsPass::CStatisticsPass(bool full, FarField* farField, FluxHistogram* histogram, CWorkerPool* pool)
    : full_(full),
      farField_(farField && farField->cells ? farField : nullptr),
      histogram_(full ? histogram : nullptr),
      mapper_(farField_ ? farField_->grid : FarFieldGrid()),
      sliced_(farField_, pool, StartingSums(farField_, histogram_)) {}

TSliceSums CStatisticsPass::StartingSums(const FarField* farField, const FluxHistogram* histogram) {
    TSliceSums start;
    if (farField) start.farFieldFlux = farField->flux;
    if (histogram) start.TakeBins(*histogram);
    return start;
}

namespace {
// The running sums of one block of rays, in locals of their own so that
// they stay in registers: sums carried through memory wait for their own
// stores. One copy of the loop for each kind of pass keeps the tests of the
// kind out of it.
template <bool kFull, bool kFarField>
[[gnu::noinline]] void MeasureBlock(const Ray* rays, size_t first, size_t count, const int32_t* cells,
                                    const CSlicedPass& sliced, bool histogram, int64_t batchFirst, TSliceSums& s,
                                    TFarFieldSink& sink) {
    double flux = s.flux, farFieldFlux = s.farFieldFlux;
    float vector0 = s.fluxVector[0], vector1 = s.fluxVector[1], vector2 = s.fluxVector[2];
    for (size_t k = 0; k < count; ++k) {
        const Ray& ray = rays[k];
        const size_t i = first + k;
        if (!IsFiniteRay(ray)) [[unlikely]] {
            if (s.invalidRays++ == 0) s.firstInvalid = batchFirst + int64_t(i);
            continue;
        }
        flux += ray.flux;
        bool skipped = false;
        if (kFarField) {
            const uint32_t slot = sliced.SlotOf(cells[k]);
            skipped = slot == kNoFarFieldSlot;
            if (!skipped) [[likely]] {
                sink.Put(slot, ray.flux);
                farFieldFlux += ray.flux;
            }
        }
        if (kFull) {
            s.bounds.Add(ray);
            if (histogram) s.AddToBin(HistogramBinIndex(ray.flux), ray.flux);
        } else if (!skipped) {
            vector0 += ray.flux * ray.l;
            vector1 += ray.flux * ray.m;
            vector2 += ray.flux * ray.n;
        }
    }
    s.flux = flux;
    s.farFieldFlux = farFieldFlux;
    s.fluxVector[0] = vector0, s.fluxVector[1] = vector1, s.fluxVector[2] = vector2;
}
}  // namespace

void CStatisticsPass::Measure(const Ray* rays, const TSegment& segment, TSliceSums& sums, TFarFieldSink& sink) const {
    // A local copy keeps the running sums off the cache lines that
    // neighbouring slices write.
    TSliceSums s = sums;
    // The cells of a block of rays at once, several at a time.
    constexpr size_t kBlock = 512;
    int32_t cells[kBlock];
    const bool farField = sink.Active(), histogram = histogram_ != nullptr;
    for (size_t block = segment.begin; block < segment.end; block += kBlock) {
        const size_t count = std::min(segment.end, block + kBlock) - block;
        const Ray* blockRays = rays + (block - segment.begin);
        if (farField) mapper_.CellsOf(blockRays, count, cells);
        if (full_ && farField)
            MeasureBlock<true, true>(blockRays, block, count, cells, sliced_, histogram, batchFirst_, s, sink);
        else if (full_)
            MeasureBlock<true, false>(blockRays, block, count, cells, sliced_, histogram, batchFirst_, s, sink);
        else if (farField)
            MeasureBlock<false, true>(blockRays, block, count, cells, sliced_, histogram, batchFirst_, s, sink);
        else
            MeasureBlock<false, false>(blockRays, block, count, cells, sliced_, histogram, batchFirst_, s, sink);
    }
    s.rays += int64_t(segment.end - segment.begin);
    sums = s;
}

void CStatisticsPass::Add(const Ray* rays, size_t count) {
    if (count == 0) return;
    batchFirst_ = sliced_.RaysSeen();
    sliced_.Run(rays, count, [this](const Ray* r, const TSegment& segment, TSliceSums& sums, TFarFieldSink& sink) {
        Measure(r + segment.begin, segment, sums, sink);
    });
    TakeTotals();
}

bool CStatisticsPass::AddRead(const CRecordReader& reader, size_t count) {
    if (count == 0) return true;
    batchFirst_ = sliced_.RaysSeen();
    sliced_.Run(nullptr, count, [&](const Ray*, const TSegment& segment, TSliceSums& sums, TFarFieldSink& sink) {
        // One slice's rays at most, read into the measuring thread's own
        // buffer: the copy out of the page cache lands in its cache, where
        // the measuring finds it, and no fresh pages are cleared for it.
        thread_local std::unique_ptr<char[]> buffer;
        thread_local size_t capacity = 0;
        const size_t rays = segment.end - segment.begin;
        const size_t bytes = reader.BufferBytes(std::max(rays, CSlicedPass::kSliceRays));
        if (capacity < bytes) {
            buffer.reset(new char[bytes]);
            capacity = bytes;
        }
        // A segment that cannot be read adds nothing: the pass fails.
        if (const Ray* read = reader.Read(batchFirst_ + int64_t(segment.begin), rays, buffer.get()))
            Measure(read, segment, sums, sink);
    });
    TakeTotals();
    return !reader.Failed();
}

void CStatisticsPass::TakeTotals() {
    const TSliceSums totals = sliced_.Totals();
    result_.fluxSum = totals.flux;
    result_.rays = totals.rays;
    result_.invalidRays = totals.invalidRays;
    result_.firstInvalid = totals.firstInvalid;
    result_.bounds = totals.bounds;
    for (int k = 0; k < 3; ++k) result_.fluxVector[k] = totals.fluxVector[k];
    if (farField_) farField_->flux = totals.farFieldFlux;
    if (histogram_) totals.GiveBins(*histogram_);
}
