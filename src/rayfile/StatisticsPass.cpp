#include "rayfile/StatisticsPass.h"

#include <algorithm>
#include <thread>

namespace {
// Big enough that handing a slice to a thread costs little against the
// arc tangent, arc cosine and square root of each of its rays.
constexpr size_t kSliceRays = 8192;
}  // namespace

CStatisticsPass::CStatisticsPass(bool full, FarField* farField, FluxHistogram* histogram, CWorkerPool* pool)
    : full_(full),
      farField_(farField),
      histogram_(histogram),
      pool_(pool),
      mapper_(farField ? farField->grid : FarFieldGrid()) {}

void CStatisticsPass::Measure(const Ray* rays, Slice& slice) {
    for (size_t i = slice.begin; i < slice.end; ++i) {
        const Ray& ray = rays[i];
        targets_[i] = mapper_.CellOf(ray);
        if (full_) {
            slice.bounds.Add(ray);
            bins_[i] = static_cast<int8_t>(HistogramBinIndex(ray.flux));
        }
    }
}

void CStatisticsPass::Merge(const Ray* rays, const Slice& slice) {
    double fluxSum = result_.fluxSum;
    for (size_t i = slice.begin; i < slice.end; ++i) {
        const Ray& ray = rays[i];
        fluxSum += ray.flux;
        if (farField_) farField_->Add(targets_[i], ray.flux);
        if (full_) {
            if (histogram_ && bins_[i] >= 0) {
                HistogramBin& bin = (*histogram_)[size_t(bins_[i])];
                ++bin.count;
                bin.fluxSum += ray.flux;
            }
        } else if (targets_[i] != FarFieldSkip) {
            result_.fluxVector[0] += ray.flux * ray.l;
            result_.fluxVector[1] += ray.flux * ray.m;
            result_.fluxVector[2] += ray.flux * ray.n;
        }
    }
    result_.fluxSum = fluxSum;
    if (full_) result_.bounds.Merge(slice.bounds);
}

void CStatisticsPass::Add(const Ray* rays, size_t count) {
    if (count == 0) return;
    if (targets_.size() < count) {
        targets_.resize(count);
        if (full_) bins_.resize(count);
    }
    const size_t sliceCount = (count + kSliceRays - 1) / kSliceRays;
    if (sliceCapacity_ < sliceCount) {
        slices_.reset(new Slice[sliceCount]);
        sliceCapacity_ = sliceCount;
    }
    for (size_t s = 0; s < sliceCount; ++s) {
        Slice& slice = slices_[s];
        slice.begin = s * kSliceRays;
        slice.end = std::min(count, (s + 1) * kSliceRays);
        slice.bounds = RayBounds();
        slice.measured.store(false, std::memory_order_relaxed);
    }
    auto measure = [&](size_t s) {
        Measure(rays, slices_[s]);
        slices_[s].measured.store(true, std::memory_order_release);
    };
    // The merge follows the measuring slice by slice; helpers take slices in
    // order, so the wait for the next one is short.
    auto merge = [&] {
        for (size_t s = 0; s < sliceCount; ++s) {
            while (!slices_[s].measured.load(std::memory_order_acquire)) std::this_thread::yield();
            Merge(rays, slices_[s]);
        }
    };
    if (pool_) {
        pool_->RunBeside(sliceCount, measure, merge);
    } else {
        for (size_t s = 0; s < sliceCount; ++s) measure(s);
        merge();
    }
    result_.rays += static_cast<int64_t>(count);
}
