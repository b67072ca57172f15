#include "rayfile/FilterPass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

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
      pool_(pool),
      sliced_(std::make_unique<CSlicedPass>(nullptr, pool)) {
    BeginCall();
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

void CFilterPass::Measure(const Ray* rays, size_t begin, size_t end, TSliceSums& sums, TFarFieldSink& sink) {
    if (!results_) {
        for (size_t i = begin; i < end; ++i) passes_[i] = predicate_.Passes(rays[i]);
        return;
    }
    // A local copy keeps the running sums in registers and off the cache
    // lines that neighbouring slices write.
    TSliceSums s = sums;
    for (size_t i = begin; i < end; ++i) {
        const Ray& ray = rays[i];
        const bool passes = predicate_.Passes(ray);
        passes_[i] = passes;
        if (!passes) {
            if (sink.Active()) sink.PutNowhere(i);
            continue;
        }
        ++s.rays;
        s.flux += ray.flux;
        s.bounds.Add(ray);
        if (sink.Active()) {
            const uint32_t slot = sliced_->SlotOf(mapper_->CellOf(ray));
            if (slot == kNoFarFieldSlot) {
                sink.PutNowhere(i);
            } else {
                sink.Put(i, slot, ray.flux);
                s.farFieldFlux += ray.flux;
            }
        }
        if (histogram_) s.AddToBin(HistogramBinIndex(ray.flux), ray.flux);
    }
    sums = s;
}

bool CFilterPass::Display(const Ray* rays, size_t count) {
    TFilterDisplay& d = *display_;
    const uint8_t* passes = passes_.data();
    for (size_t i = 0; i < count;) {
        const bool spareHasRoom = d.spare && d.spareCount < d.spareCapacity;
        // Without room in the spare buffer, only the ray that brings the
        // counter to the period is placed: eight rays whose passing ones
        // cannot get there are counted at once (a pass flag is 0 or 1).
        if (!spareHasRoom && i + 8 <= count) {
            uint64_t flags;
            std::memcpy(&flags, passes + i, sizeof flags);
            const int64_t passing = std::popcount(flags);
            const bool displayFull = d.shown >= d.capacity;
            if (passing == 0 || (!displayFull && (counter_ >= period_ || counter_ + passing < period_))) {
                counter_ += passing;
                i += 8;
                continue;
            }
        }
        if (!passes[i]) {
            ++i;
            continue;
        }
        ++counter_;
        if (spareHasRoom && counter_ != period_) {
            d.spare[d.spareCount++] = rays[i++];
            continue;
        }
        if (d.shown >= d.capacity) {
            // A preview needs no more rays; a full display with a full spare
            // buffer takes none of the rest.
            if (preview_) return false;
            if (!spareHasRoom) return true;
            ++i;
            continue;
        }
        if (counter_ == period_) {
            d.Place(rays[i], appearance_, linearLengths_);
            counter_ = 0;
        }
        ++i;
    }
    return true;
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
    if (count == 0) return true;
    if (passes_.size() < count) passes_.resize(count);
    bool more = true;
    std::function<void()> display;
    if (display_) {
        const TFilterDisplay& d = *display_;
        const bool saturated = d.shown >= d.capacity && (!d.spare || d.spareCount >= d.spareCapacity);
        // Once nothing more can go on display, only a preview looks further
        // (it stops at the next passing ray).
        if (preview_ || !saturated) display = [&] { more = Display(rays, count); };
    }
    sliced_->Run(
        rays, count,
        [this](const Ray* r, size_t begin, size_t end, TSliceSums& sums, TFarFieldSink& sink) {
            Measure(r, begin, end, sums, sink);
        },
        display);
    if (results_) WriteResults();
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
