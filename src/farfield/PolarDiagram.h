#pragma once
// The polar diagram of a far field: up to five C-plane pairs drawn as closed
// outlines over five rings and 24 spokes, gamma 0 (the nadir) at the bottom.
// This is the arithmetic the drawing follows (scale, projection box, grid,
// label texts and their pixels, the curve points in diagram units); the GL
// drawing is in farfield/gl/FarFieldDrawing.h.
//
// Diagram units: the shorter side of the viewport spans -12000..12000; a curve
// point at the scale lies at 10000, the rings at 2000..10000.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "farfield/FernVertex.h"
#include "core/ColorScheme.h"

// One visible C-plane pair phi / phi + 180 of a far-field document, kept in the
// document's list of plane curves and drawn by its diagram.
struct PlaneCurve {
    int32_t kind = 1;  // always 1
    float angle = 0;   // degrees: the C angle phi of the pair
    // The closed outline, 2 x Ng points: gamma 0..180 in plane phi, then back
    // up in plane phi + 180. The vector's size is the vertex count.
    std::vector<FernVertex> vertices;
    float maxRadius = 0;   // largest distance of a vertex from the origin
    float colorLevel = 0;  // position in the diagram's colour scheme, 0..1

    int32_t VertexCount() const { return static_cast<int32_t>(vertices.size()); }
};

// A text of the diagram and the window pixel it is written at (y from the bottom).
struct DiagramLabel {
    std::string text;  // Latin-1
    int x = 0;
    int y = 0;
};

// A point of the diagram plane in diagram units.
struct DiagramPoint {
    float x = 0;
    float y = 0;
};

// The orthographic box of the diagram, as glOrtho takes it.
struct DiagramProjection {
    double left = 0, right = 0, bottom = 0, top = 0;
    double nearZ = 30000, farZ = -30000;
};

class CPolarDiagram {
public:
    static constexpr int32_t kMaxCurveCount = 5;
    static constexpr int kTableSize = 201;  // one circle in 200 steps, the last entry repeats the first
    static constexpr int kSpokeCount = 25;  // 24 spokes, the last closing on the first
    static constexpr float kRingRadii[5] = {2000, 4000, 6000, 8000, 10000};
    static constexpr float kOuterRadius = 10000;

    CPolarDiagram();

    // The list belongs to the document and must outlive every later call;
    // null means no list.
    void SetCurves(const std::vector<PlaneCurve>* curves) { curves_ = curves; }
    const std::vector<PlaneCurve>* Curves() const { return curves_; }
    void SetViewportSize(int32_t width, int32_t height);
    int32_t ViewportWidth() const { return viewportWidth_; }
    int32_t ViewportHeight() const { return viewportHeight_; }

    // 10000 while no list has been set; otherwise the truncated largest
    // maximum radius of the listed curves (0 for an empty list).
    int32_t GetMaxRadius() const;

    // The scale from the largest radius r: the first decimal digit of r raised
    // by one (9 becomes 10) times the power of ten of its place, so 347 gives
    // 400 and 1000 gives 2000; r <= 0 gives 1. Also fixes the projection box.
    void SetScale(int32_t r);
    float GetScale() const { return scale_; }
    static float ScaleFor(int32_t r);

    // The box for the current viewport: -12000..12000 on the shorter side,
    // near 30000, far -30000. A viewport side below 1 counts as 1, so the box
    // never collapses.
    DiagramProjection GetProjection() const;

    // The first curves of the list, at most kMaxCurveCount; empty without a list.
    std::span<const PlaneCurve> CurvesToDraw() const;
    // The closed outline of a curve in the drawing plane, in diagram units:
    // the plane pair turned so that phi points right and gamma 0 down, every
    // point scaled by 10000 / scale. Empty before the first SetScale.
    std::vector<DiagramPoint> CurvePoints(const PlaneCurve& curve) const;
    ColorRGBA CurveColor(const PlaneCurve& curve) const;

    float SinTable(int i) const { return sinTable_[i]; }
    float CosTable(int i) const { return cosTable_[i]; }

    // Spoke k (k = 0..24) from its inner to its outer end, diagram units.
    void Spoke(int k, DiagramPoint& inner, DiagramPoint& outer) const;
    // The 24 gamma labels ("0\xB0" at the bottom, "180\xB0" at the top), on a
    // circle of min(width, height) / 2.2 pixels about the viewport centre.
    std::vector<DiagramLabel> SpokeLabels() const;
    // The four labels "%d [cd/klm]" of rings 2 to 5, right of the vertical
    // spoke above the centre, each 6 pixels above its ring. Where the
    // outermost would reach the "180\xB0" label (a viewport whose shorter
    // side is below about 450 pixels), each stands as far below its ring
    // instead.
    std::vector<DiagramLabel> RingLabels() const;
    // Pixels per em of the font the labels are written in (the view's
    // second bitmap font).
    static constexpr int kLabelFontPixels = 11;

private:
    void BuildSinCosTables();

    float scale_ = 0;
    int32_t viewportWidth_ = 0;
    int32_t viewportHeight_ = 0;
    CColorScheme colorScheme_;
    const std::vector<PlaneCurve>* curves_ = nullptr;
    std::array<float, kTableSize> sinTable_{};
    std::array<float, kTableSize> cosTable_{};
};
