#include "rayfile/FilterPass.h"

#include <algorithm>
#include <cmath>

namespace {
// Big enough that handing a slice to a thread costs little against the tests
// and far-field cells of its rays.
constexpr size_t kSliceRays = 8192;
}  // namespace

void TFilterDisplay::Place(const Ray& ray, const RayAppearance& appearance, bool linearLengths) {
    const size_t at = size_t(shown) * kFloatsPerRay;
    appearance.FillVertexPairs(&ray, 1, linearLengths, 1.0f, positions + at, colors + at);
    if (rays) rays[shown] = ray;
    ++shown;
}

CFilterPass::CFilterPass(const CFilterPredicate& predicate, const RayAppearance& appearance, bool linearLengths,
                         int64_t placementPeriod, bool preview, CWorkerPool* pool)
    : predicate_(predicate),
      appearance_(appearance),
      linearLengths_(linearLengths),
      period_(std::max<int64_t>(placementPeriod, 0)),
      preview_(preview),
      pool_(pool) {
    BeginCall();
}

void CFilterPass::GatherStatistics(FilterState* results, FarField* farField, FluxHistogram* histogram) {
    results_ = results;
    farField_ = farField && farField->cells ? farField : nullptr;
    if (farField_) mapper_.emplace(farField_->grid);
    histogram_ = histogram;
}

void CFilterPass::Measure(const Ray* rays, Slice& slice) {
    const bool statistics = results_ != nullptr;
    for (size_t i = slice.begin; i < slice.end; ++i) {
        const Ray& ray = rays[i];
        const bool passes = predicate_.Passes(ray);
        passes_[i] = passes;
        if (!passes || !statistics) continue;
        slice.bounds.Add(ray);
        if (mapper_) targets_[i] = mapper_->CellOf(ray);
        if (histogram_) bins_[i] = static_cast<int8_t>(HistogramBinIndex(ray.flux));
    }
}

bool CFilterPass::Run(const Ray* rays, size_t count) {
    if (count == 0) return true;
    if (passes_.size() < count) {
        passes_.resize(count);
        targets_.resize(count);
        bins_.resize(count);
    }
    const size_t sliceCount = (count + kSliceRays - 1) / kSliceRays;
    slices_.assign(sliceCount, Slice());
    for (size_t s = 0; s < sliceCount; ++s) {
        slices_[s].begin = s * kSliceRays;
        slices_[s].end = std::min(count, (s + 1) * kSliceRays);
    }
    auto measure = [&](size_t s) { Measure(rays, slices_[s]); };
    if (pool_ && sliceCount > 1)
        pool_->Run(sliceCount, measure);
    else
        for (size_t s = 0; s < sliceCount; ++s) measure(s);

    // In file order: the sums see their terms in the same order whatever the
    // batches, and the display counter runs ray by ray.
    double flux = results_ ? results_->resultFlux : 0.0;
    int64_t passed = 0;
    bool more = true;
    for (size_t i = 0; i < count; ++i) {
        if (!passes_[i]) continue;
        const Ray& ray = rays[i];
        if (results_) {
            ++passed;
            flux += ray.flux;
            if (farField_) farField_->Add(targets_[i], ray.flux);
            if (histogram_ && bins_[i] >= 0) {
                HistogramBin& bin = (*histogram_)[size_t(bins_[i])];
                ++bin.count;
                bin.fluxSum += ray.flux;
            }
        }
        if (!display_) continue;
        ++counter_;
        TFilterDisplay& d = *display_;
        if (d.spare && d.spareCount < d.spareCapacity && counter_ != period_) {
            d.spare[d.spareCount++] = ray;
            continue;
        }
        if (d.shown >= d.capacity) {
            if (preview_) {
                more = false;
                break;
            }
            continue;
        }
        if (counter_ == period_) {
            d.Place(ray, appearance_, linearLengths_);
            counter_ = 0;
        }
    }
    if (results_) {
        for (const Slice& slice : slices_) bounds_.Merge(slice.bounds);
        results_->resultFlux = flux;
        results_->resultRayCount = static_cast<int32_t>(std::min<int64_t>(results_->resultRayCount + passed, INT32_MAX));
        results_->resultMin[0] = std::min(results_->resultMin[0], bounds_.minX);
        results_->resultMin[1] = std::min(results_->resultMin[1], bounds_.minY);
        results_->resultMin[2] = std::min(results_->resultMin[2], bounds_.minZ);
        results_->resultMax[0] = std::max(results_->resultMax[0], bounds_.maxX);
        results_->resultMax[1] = std::max(results_->resultMax[1], bounds_.maxY);
        results_->resultMax[2] = std::max(results_->resultMax[2], bounds_.maxZ);
        results_->resultMinFlux = std::min(results_->resultMinFlux, bounds_.minFlux);
        results_->resultMaxFlux = std::max(results_->resultMaxFlux, bounds_.maxFlux);
    }
    return more;
}

void FillDisplayFromSpare(TFilterDisplay& display, const RayAppearance& appearance) {
    const int64_t room = int64_t(display.capacity) - display.shown;
    const int64_t n = display.spareCount;
    if (room <= 0 || n == 0) return;
    int64_t stride = 1;
    if (n > room) {
        stride = n / room;
        if (stride == 1) stride = 3;
    }
    for (int64_t i = 0; i < n && display.shown < display.capacity; i += stride)
        display.Place(display.spare[i], appearance, true);
}

void FillPreviewFromSpare(TFilterDisplay& display, const RayAppearance& appearance) {
    const int64_t room = int64_t(display.capacity) - display.shown;
    const int64_t n = display.spareCount;
    if (room <= 0 || n == 0) return;
    const int64_t step = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(float(n) / float(room))));
    for (int64_t i = 0; i < n && display.shown < display.capacity; i += step)
        display.Place(display.spare[i], appearance, true);
}
