#include "rayfile/StatisticsPass.h"

#include <algorithm>

namespace {
// Big enough that handing a slice to a thread costs little against the
// arc tangent, arc cosine and square root of each of its rays.
constexpr size_t kSliceRays = 8192;
const FarFieldGrid kNoGrid;
}  // namespace

CStatisticsPass::CStatisticsPass(bool full, FarField* farField, FluxHistogram* histogram, CWorkerPool* pool)
    : full_(full), farField_(farField), histogram_(histogram), pool_(pool) {}

void CStatisticsPass::Measure(const Ray* rays, Slice& slice) {
    const FarFieldGrid& grid = farField_ ? farField_->grid : kNoGrid;
    for (size_t i = slice.begin; i < slice.end; ++i) {
        const Ray& ray = rays[i];
        targets_[i] = FarFieldCellOf(grid, ray);
        if (full_) {
            slice.bounds.Add(ray);
            bins_[i] = static_cast<int8_t>(HistogramBinIndex(ray.flux));
        }
    }
}

void CStatisticsPass::Add(const Ray* rays, size_t count) {
    if (count == 0) return;
    if (targets_.size() < count) {
        targets_.resize(count);
        if (full_) bins_.resize(count);
    }
    const size_t sliceCount = (count + kSliceRays - 1) / kSliceRays;
    slices_.assign(sliceCount, Slice());
    for (size_t s = 0; s < sliceCount; ++s) {
        slices_[s].begin = s * kSliceRays;
        slices_[s].end = std::min(count, (s + 1) * kSliceRays);
    }
    auto measure = [&](size_t s) { Measure(rays, slices_[s]); };
    if (pool_)
        pool_->Run(sliceCount, measure);
    else
        for (size_t s = 0; s < sliceCount; ++s) measure(s);

    // The merge: every running sum takes its terms in file order.
    double fluxSum = result_.fluxSum;
    for (size_t i = 0; i < count; ++i) {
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
    result_.rays += static_cast<int64_t>(count);
    if (full_)
        for (const Slice& slice : slices_) result_.bounds.Merge(slice.bounds);
}
