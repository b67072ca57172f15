#include "rayfile/StatisticsPass.h"

#include <algorithm>
#include <cmath>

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
[[gnu::noinline]] void MeasureBlock(const Ray* rays, size_t begin, size_t end, const int32_t* cells, const CSlicedPass& sliced,
                  bool histogram, int64_t batchFirst, TSliceSums& s, TFarFieldSink& sink) {
    double flux = s.flux, farFieldFlux = s.farFieldFlux;
    float vector0 = s.fluxVector[0], vector1 = s.fluxVector[1], vector2 = s.fluxVector[2];
    for (size_t i = begin; i < end; ++i) {
        const Ray& ray = rays[i];
        if (!IsFiniteRay(ray)) [[unlikely]] {
            if (s.invalidRays++ == 0) s.firstInvalid = batchFirst + int64_t(i);
            continue;
        }
        flux += ray.flux;
        bool skipped = false;
        if (kFarField) {
            const uint32_t slot = sliced.SlotOf(cells[i - begin]);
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
        const size_t end = std::min(segment.end, block + kBlock);
        if (farField) mapper_.CellsOf(rays + block, end - block, cells);
        if (full_ && farField)
            MeasureBlock<true, true>(rays, block, end, cells, sliced_, histogram, batchFirst_, s, sink);
        else if (full_)
            MeasureBlock<true, false>(rays, block, end, cells, sliced_, histogram, batchFirst_, s, sink);
        else if (farField)
            MeasureBlock<false, true>(rays, block, end, cells, sliced_, histogram, batchFirst_, s, sink);
        else
            MeasureBlock<false, false>(rays, block, end, cells, sliced_, histogram, batchFirst_, s, sink);
    }
    s.rays += int64_t(segment.end - segment.begin);
    sums = s;
}

void CStatisticsPass::Add(const Ray* rays, size_t count) {
    if (count == 0) return;
    batchFirst_ = sliced_.RaysSeen();
    sliced_.Run(rays, count, [this](const Ray* r, const TSegment& segment, TSliceSums& sums, TFarFieldSink& sink) {
        Measure(r, segment, sums, sink);
    });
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
