// What a ray document does for the view without drawing: reading a range of
// rays straight from the file, and the extents that seed a far field.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/LargeArrays.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayStream.h"
#include "core/Settings.h"

namespace {
const char* const BadStartRayText = "Bad start ray number.";
const char* const BadRayCountText = "Bad ray count.";
const char* const MaximalRangeText = "The maximal number of rays you can read is ";

// Extent of one axis; 0 while the bounds hold no ray (they still stand at
// their running start values), so that nobody turns -2 * FLT_MAX into a size.
double Extent(float low, float high) { return high >= low ? double(high) - double(low) : 0.0; }
}  // namespace

std::optional<RaySample> IFile::LoadRange(int64_t first, int64_t count) {
    PassGuard guard(*this);
    if (!guard) return std::nullopt;
    const int64_t total = rayCount;
    if (first < 0 || first > total) {
        ShowError(BadStartRayText);
        return std::nullopt;
    }
    if (count < 0) {
        ShowError(BadRayCountText);
        return std::nullopt;
    }
    const int64_t limit = RenderedRayBudget.load() / 2;
    if (count > limit) {
        ShowError(MaximalRangeText + std::to_string(limit));
        return std::nullopt;
    }
    const int64_t k = std::min(count, total - first);

    RayFileLayout layout;
    if (!ReadRayFileLayout(path, RayFileType(fileType), layout, false)) return std::nullopt;

    auto rays = TryAllocateZeroed<Ray>(k);
    if (k > 0 && !rays) {
        ShowError(NotEnoughMemoryText);
        return std::nullopt;
    }

    int64_t collected = 0;
    if (k > 0) {
        // A short file leaves the missing rays zero: shown at the origin.
        StreamRayFile(
            layout, path, progress,
            [&](const Ray* batch, size_t n, int64_t) {
                const int64_t take = std::min<int64_t>(int64_t(n), k - collected);
                std::copy(batch, batch + take, rays.get() + collected);
                collected += take;
                return collected < k;
            },
            first);
    }
    RaySample sample;
    sample.rays = std::move(rays);
    sample.count = k;
    return sample;
}

std::array<double, 6> IFile::GetViewExtent() const {
    if (currentStep > 0 && size_t(currentStep) <= history.size()) {
        const FilterState& step = history[size_t(currentStep - 1)];
        const double dx = Extent(step.resultMin[0], step.resultMax[0]);
        const double dy = Extent(step.resultMin[1], step.resultMax[1]);
        const double dz = Extent(step.resultMin[2], step.resultMax[2]);
        return {step.resultFlux, 1.25 * dx, 1.25 * dy, 1.25 * dz, dx, dy};
    }
    const double dx = Extent(minX, maxX), dy = Extent(minY, maxY), dz = Extent(minZ, maxZ);
    return {totalFlux, 1.25 * dx, 1.25 * dy, 1.25 * dz, dx, dy};
}
