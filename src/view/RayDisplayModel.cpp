/*
 * Turns rays into GL-ready vertex pairs and keeps the view's ray buffer in step with its document.
 * Update compares the document's display revision with the one last built, and rebuilds only when
 * they differ. SetRayLengthMode and AdjustRayLengthScale each rebuild all shown rays at once. On
 * success they store the document's revision, so the next Update keeps their buffer. BuildSample
 * uses the same builder for rays the document hands over without replacing the shown buffer.
 */
#include "view/RayDisplayModel.h"

#include <algorithm>
#include <cmath>

#include "core/LargeArrays.h"
#include "core/UserInterface.h"
#include "rayfile/RayFileDocument.h"

void FillRayVertexPairs(const RayAppearance& appearance, const Ray* rays, size_t count, bool linear, float scale,
                        float* positions, float* colors) {
    for (size_t i = 0; i < count; ++i) {
        const Ray& r = rays[i];
        // The length is taken in double and times the scale before it moves the end point along
        // (l, m, n).
        const double length = double(appearance.Length(r.flux, linear)) * double(scale);
        float* p = positions + i * kFloatsPerRay;
        float* c = colors + i * kFloatsPerRay;
        p[0] = r.x;
        p[1] = r.y;
        p[2] = r.z;
        p[3] = static_cast<float>(r.x + length * r.l);
        p[4] = static_cast<float>(r.y + length * r.m);
        p[5] = static_cast<float>(r.z + length * r.n);
        // A ray without a usable direction or length shows as its start point
        // rather than sending NaN to the view's bounds and buffers.
        if (!std::isfinite(p[3]) || !std::isfinite(p[4]) || !std::isfinite(p[5])) std::copy(p, p + 3, p + 3);
        const ColorRGBA color = appearance.Color(r.flux);
        // The start vertex is black; only the end vertex takes the flux colour.
        c[0] = c[1] = c[2] = 0.0f;
        c[3] = color.red;
        c[4] = color.green;
        c[5] = color.blue;
    }
}

std::unique_ptr<IVertexData> BuildRayVertexData(const RayAppearance& appearance, const Ray* rays, size_t count,
                                                size_t chosenCount, bool linear, float scale,
                                                IVertexDataFactory& factory, bool useVbo) {
    auto positions = TryAllocate<float>(int64_t(count) * kFloatsPerRay);
    auto colors = TryAllocate<float>(int64_t(count) * kFloatsPerRay);
    // An empty ray set is not a failure whatever the allocations give; only a missing block for
    // real rays stops the build.
    if (count > 0 && (!positions || !colors)) {
        ShowError(NotEnoughMemoryText);
        return nullptr;
    }
    // With 1000 rays and a chosen count of 1500 all 1000 take `linear`, and the second fill runs
    // over 0 rays.
    const size_t chosen = std::min(chosenCount, count);
    FillRayVertexPairs(appearance, rays, chosen, linear, scale, positions.get(), colors.get());
    // The rays after the chosen ones always take the linear rule, here written after the chosen
    // block in both arrays.
    FillRayVertexPairs(appearance, rays + chosen, count - chosen, true, scale, positions.get() + chosen * kFloatsPerRay,
                       colors.get() + chosen * kFloatsPerRay);
    auto data = factory.CreateRayBuffer(std::move(positions), std::move(colors), uint32_t(count), useVbo);
    if (!data) ShowError(NotEnoughMemoryText);
    return data;
}

void RayDisplayModel::Update(const IFile& file) {
    if (builtRevision == file.DisplayRevision()) return;
    // Whatever comes of it, this revision is dealt with: a failed build is
    // told once, not at every frame.
    builtRevision = file.DisplayRevision();
    // The old buffer is freed before the new one is allocated, so the two are never held together.
    vertexBuffer.reset();
    if (file.ShownRayCount() <= 0 || !file.DisplayRays()) return;
    // A negative chosen count counts as 0, so every ray takes the linear rule.
    vertexBuffer = BuildRayVertexData(file.Appearance(), file.DisplayRays(), size_t(file.ShownRayCount()),
                                      size_t(std::max(file.ChosenRuleRayCount(), 0)), linearRayLengths, 1.0f, Factory(),
                                      useVbo);
}

void RayDisplayModel::SetRayLengthMode(const IFile& file, bool linear) {
    if (linear == linearRayLengths || file.ShownRayCount() <= 0 || !file.DisplayRays() || file.IsPassRunning()) return;
    const size_t count = size_t(file.ShownRayCount());
    // Passing `count` twice gives every shown ray the new rule, not only the chosen ones as in
    // Update.
    auto rebuilt = BuildRayVertexData(file.Appearance(), file.DisplayRays(), count, count, linear, 1.0f, Factory(),
                                      useVbo);
    if (!rebuilt) return;
    linearRayLengths = linear;
    vertexBuffer = std::move(rebuilt);
    // Storing the revision keeps the next Update from rebuilding over this buffer with the chosen
    // split.
    builtRevision = file.DisplayRevision();
}

void RayDisplayModel::AdjustRayLengthScale(const IFile& file, float delta) {
    if (file.ShownRayCount() <= 0 || !file.DisplayRays() || file.IsPassRunning()) return;
    // With a scale of 1 and a delta of -1.5 the sum is -0.5, which the next line turns back into
    // 1.
    float scale = static_cast<float>(double(rayLengthScale) + double(delta));
    // NaN fails `scale > 0`, so it also falls back to 1.
    if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
    // Scaled lengths always follow the linear rule, whatever rule is chosen.
    const size_t count = size_t(file.ShownRayCount());
    auto rebuilt = BuildRayVertexData(file.Appearance(), file.DisplayRays(), count, count, true, scale, Factory(),
                                      useVbo);
    if (!rebuilt) return;
    rayLengthScale = scale;
    vertexBuffer = std::move(rebuilt);
    builtRevision = file.DisplayRevision();
}

std::unique_ptr<IVertexData> RayDisplayModel::BuildSample(const IFile& file, const RaySample& sample) const {
    // A sample is built with scale 1, whatever rayLengthScale holds.
    return BuildRayVertexData(file.Appearance(), sample.rays.get(), size_t(sample.count),
                              size_t(std::max<int64_t>(sample.chosenRuleCount, 0)), linearRayLengths, 1.0f, Factory(),
                              useVbo);
}
