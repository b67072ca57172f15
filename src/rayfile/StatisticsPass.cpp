#include "rayfile/StatisticsPass.h"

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

void CStatisticsPass::Measure(const Ray* rays, const TSegment& segment, TSliceSums& sums, TFarFieldSink& sink) const {
    const size_t begin = segment.begin, end = segment.end;
    // A local copy keeps the running sums in registers and off the cache
    // lines that neighbouring slices write.
    TSliceSums s = sums;
    for (size_t i = begin; i < end; ++i) {
        const Ray& ray = rays[i];
        if (!IsFiniteRay(ray)) [[unlikely]] {
            if (sink.Active()) sink.PutNowhere(i);
            if (s.invalidRays++ == 0) s.firstInvalid = batchFirst_ + int64_t(i);
            continue;
        }
        s.flux += ray.flux;
        bool skipped = false;
        if (sink.Active()) {
            const uint32_t slot = sliced_.SlotOf(mapper_.CellOfFinite(ray.l, ray.m, ray.n));
            skipped = slot == kNoFarFieldSlot;
            if (skipped) {
                sink.PutNowhere(i);
            } else {
                sink.Put(i, slot, ray.flux);
                s.farFieldFlux += ray.flux;
            }
        }
        if (full_) {
            s.bounds.Add(ray);
            if (histogram_) s.AddToBin(HistogramBinIndex(ray.flux), ray.flux);
        } else if (!skipped) {
            s.fluxVector[0] += ray.flux * ray.l;
            s.fluxVector[1] += ray.flux * ray.m;
            s.fluxVector[2] += ray.flux * ray.n;
        }
    }
    s.rays += int64_t(end - begin);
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
