// What a ray document does for the view without drawing: rebuilding the rays
// on display under another length rule or scale, reading a range of rays
// straight from the file, and the extents that seed a far field.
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

// Yields of LoadRange while it builds the vertex pairs: often enough to keep
// the window alive, rarely enough not to cost more than the work.
constexpr int64_t kRangeRaysPerYield = 16384;

// Extent of one axis; 0 while the bounds hold no ray (they still stand at
// their running start values), so that nobody turns -2 * FLT_MAX into a size.
double Extent(float low, float high) { return high >= low ? double(high) - double(low) : 0.0; }
}  // namespace

void IFile::SetRayLengthMode(bool linear) {
    if (linear == linearRayLengths || shownRayCount <= 0 || !displayRays) return;
    PassGuard guard(*this);
    if (!guard) return;
    auto rebuilt = BuildRayVertexData(displayRays.get(), size_t(shownRayCount), linear, 1.0f);
    if (!rebuilt) return;
    linearRayLengths = linear;
    vertexBuffer = std::move(rebuilt);
}

void IFile::AdjustRayLengthScale(float delta) {
    if (shownRayCount <= 0 || !displayRays) return;
    PassGuard guard(*this);
    if (!guard) return;
    float scale = static_cast<float>(double(rayLengthScale) + double(delta));
    if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
    // Scaled lengths always follow the linear rule, whatever rule is chosen.
    auto rebuilt = BuildRayVertexData(displayRays.get(), size_t(shownRayCount), true, scale);
    if (!rebuilt) return;
    rayLengthScale = scale;
    vertexBuffer = std::move(rebuilt);
}

std::unique_ptr<IVertexData> IFile::LoadRange(int64_t first, int64_t count) {
    PassGuard guard(*this);
    if (!guard) return nullptr;
    const int64_t total = rayCount;
    if (first < 0 || first > total) {
        ShowError(BadStartRayText);
        return nullptr;
    }
    if (count < 0) {
        ShowError(BadRayCountText);
        return nullptr;
    }
    const int64_t limit = RenderedRayBudget.load() / 2;
    if (count > limit) {
        ShowError(MaximalRangeText + std::to_string(limit));
        return nullptr;
    }
    const int64_t k = std::min(count, total - first);

    RayFileLayout layout;
    if (!ReadRayFileLayout(path, RayFileType(fileType), layout, false)) return nullptr;

    auto rays = TryAllocateZeroed<Ray>(k);
    auto positions = TryAllocateZeroed<float>(k * kFloatsPerRay);
    auto colors = TryAllocateZeroed<float>(k * kFloatsPerRay);
    if (k > 0 && (!rays || !positions || !colors)) {
        ShowError(NotEnoughMemoryText);
        return nullptr;
    }

    int64_t collected = 0;
    if (k > 0) {
        // A short file leaves the missing rays zero: pairs at the origin.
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

    const RayAppearance appearance = Appearance();
    for (int64_t done = 0; done < k; done += kRangeRaysPerYield) {
        const int64_t block = std::min(kRangeRaysPerYield, k - done);
        appearance.FillVertexPairs(rays.get() + done, size_t(block), true, 1.0f,
                                   positions.get() + done * kFloatsPerRay, colors.get() + done * kFloatsPerRay);
        if (progress) progress->Yield();
    }
    rays.reset();
    auto data = Factory().CreateRayBuffer(std::move(positions), std::move(colors), uint32_t(k), useVbo);
    if (!data) ShowError(NotEnoughMemoryText);
    return data;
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
