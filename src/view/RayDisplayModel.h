#pragma once
// How the view shows a ray document: the draw mode, the viewport, the filter
// page being edited, the ray-length rule and scale the user chose, and the
// vertex buffer built from the rays the document has on display. The data
// set keeps one beside its document and view/gl/RayDisplayGl.h draws with
// it; the document itself holds only its rays, statistics and history.
//
// The buffer follows the document: Update builds it again whenever the
// document's rays on display changed (a load, a filter step, undo, redo,
// reload, a trace), so every pass only hands its rays over.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/VertexData.h"

class IFile;
struct Ray;
struct RayAppearance;
struct RaySample;

struct RayDisplayModel {
    int32_t displayMode = 1;  // 1 rays as lines, 2 points, 4 coloured points
    int32_t viewportWidth = 0, viewportHeight = 0;
    // The filter panel's page on show: its handles or outlines are drawn.
    bool positionPageActive = false, directionPageActive = false, intensityPageActive = false, planePageActive = false;
    // The raytrace geometry is drawn with the rays.
    bool showGeometry = false;
    // How far the view stands from the rays: the document's scene radius
    // when the data set takes the document, then as the user zooms.
    float zoomExtent = 0;

    // The rule that SetRayLengthMode last built the display with (true:
    // linear) and the length scale of AdjustRayLengthScale. Neither is reset
    // by loading, filtering or reloading.
    bool linearRayLengths = true;
    float rayLengthScale = 1.0f;

    // The vertex data of the rays on display; null while none are shown.
    std::unique_ptr<IVertexData> vertexBuffer;
    // GL buffer objects for the vertex data (the card has them).
    bool useVbo = false;
    // Where vertex data comes from; null: the process-wide factory.
    IVertexDataFactory* vertexFactory = nullptr;
    // The document's display revision the buffer was built from.
    uint64_t builtRevision = 0;

    // Bits 1 position, 2 direction, 4 intensity, 8 plane.
    void SetFilterPage(int pageBits) {
        positionPageActive = (pageBits & 1) != 0;
        directionPageActive = (pageBits & 2) != 0;
        intensityPageActive = (pageBits & 4) != 0;
        planePageActive = (pageBits & 8) != 0;
    }

    IVertexDataFactory& Factory() const { return vertexFactory ? *vertexFactory : VertexDataFactory(); }

    // Builds the buffer again when the rays `file` has on display changed
    // since the last build: the rays the pass chose take the chosen length
    // rule, the others the linear rule, all unscaled. No rays on display
    // leave no buffer; a buffer that cannot be had neither (the memory
    // message shown once).
    void Update(const IFile& file);
    // Rebuilds the rays on display with the linear or the per-decade rule.
    // Nothing changes when the rule is already in use, no rays are shown, a
    // pass on the document runs, or the new buffer cannot be had (memory
    // message shown).
    void SetRayLengthMode(const IFile& file, bool linear);
    // Changes the length scale by `delta` (a result of 0 or less, or NaN,
    // becomes 1) and rebuilds the rays on display with the linear rule times
    // the scale. Same refusals as SetRayLengthMode; a refused rebuild keeps
    // the old scale.
    void AdjustRayLengthScale(const IFile& file, float delta);
    // Vertex data of a sample the document handed over (a range read from
    // the file, a step preview), under this display's length rule, unscaled.
    // Null (and the memory message shown) when it cannot be had.
    std::unique_ptr<IVertexData> BuildSample(const IFile& file, const RaySample& sample) const;
};

// Fills the two blocks of the ray form (6 floats a ray each): the start
// point in black, the end point start + length * direction in the flux
// colour, the length by `appearance` under the linear or the per-decade rule
// times `scale`.
void FillRayVertexPairs(const RayAppearance& appearance, const Ray* rays, size_t count, bool linear, float scale,
                        float* positions, float* colors);
// Vertex data of `count` rays through `factory`: the first `chosenCount`
// with the length rule `linear`, the others with the linear rule, all times
// `scale`. Null (and the memory message shown) when it cannot be had.
std::unique_ptr<IVertexData> BuildRayVertexData(const RayAppearance& appearance, const Ray* rays, size_t count,
                                                size_t chosenCount, bool linear, float scale,
                                                IVertexDataFactory& factory, bool useVbo);
