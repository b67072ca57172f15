#pragma once
// The widgets drawn into the 3D scene around the data: the axis triad with
// its polar grid, the outlines of the direction and plane filters, the
// pulsing arrows beside the far field's cutting plane, and the handles of
// the box and sphere filters with their pick names and drags. The view owns
// one of each; every call needs its GL context current.
#include <memory>

#include "view/SceneWidgets.h"

class IFilterPanel;
class OutlineFont;
struct GLUquadric;

// A GLU quadric that frees itself.
struct QuadricDeleter {
    void operator()(GLUquadric* quadric) const;
};
using QuadricHolder = std::unique_ptr<GLUquadric, QuadricDeleter>;
QuadricHolder MakeQuadric();

class CAxisTriad {
public:
    // The font (not owned) labels the axes and the grid; null draws no labels.
    explicit CAxisTriad(OutlineFont* font);

    // Three coloured arrows +X, +Y, +Z from the model-view origin, each
    // `length` long, with the polar grid when `showGrid` is set.
    void Draw();
    // Rings, spokes and degree labels of radius R in the z = 0 plane.
    void DrawPolarGrid(float radius);

    float length = 1.0f;
    bool showGrid = false;
    OutlineFont* font = nullptr;

private:
    CircleTable circle_;
    QuadricHolder shafts_[3];  // x, y, z
    QuadricHolder heads_[3];
};

// The outline of the filter being edited on the panel's Direction or Plane page.
class FilterRegionGizmo : public FilterRegionState {
public:
    FilterRegionGizmo();
    QuadricHolder arrowShaft, arrowHead, cone;
};

// The pyramid or cone of the direction filter, or the plane of the plane
// filter, with an arrow along the direction or normal, R = 1.5 * size. Reads
// the angles, plane position and switches from the panel.
void DrawFilterRegions(FilterRegionGizmo& gizmo, IFilterPanel& panel);
// Two arrows at (-|a|, a/4, 0) and (|a|, a/4, 0) pointing at each other, of
// a size that follows b, their alpha pulsing with PulsingArrowState (which
// this advances by FrameTime; it also keeps the view animating).
void DrawPulsingArrows(FilterRegionGizmo& gizmo, float a, float b);

// The box filter's outline and handles.
class MoveGizmo : public MoveGizmoState {
public:
    MoveGizmo();
    // The box's twelve edges in red, then, over everything (the depth buffer
    // is cleared), the six handles under their pick names.
    void Draw();
    // One drag event at (x, y) after a movement of (dx, dy) pixels (old minus
    // new), window pixels with y from the top: moves or grows the box along
    // the selected handles through the panel. `sceneExtent` sizes the step.
    void Drag(int x, int y, int dx, int dy, float sceneExtent, IFilterPanel& panel);

private:
    QuadricHolder shafts_[3];
    QuadricHolder heads_[3];
};

// The sphere filter's wireframe and handles.
class SphereGizmo : public SphereGizmoState {
public:
    SphereGizmo();
    // In colour (r, g, b, a); the wireframe sphere only with `withSphere`
    // (the pick pass leaves it out).
    void Draw(float r, float g, float b, float a, bool withSphere);
    // As MoveGizmo::Drag, along the first selected arrow only.
    void Drag(int x, int y, int dx, int dy, float sceneExtent, IFilterPanel& panel);

    QuadricHolder sphere;

private:
    QuadricHolder shafts_[3];
    QuadricHolder heads_[3];
};

// One drag of the sphere radius: larger when the mouse moves away from the
// centre on screen, smaller (not below 0) when it comes closer; the radius
// goes into the panel's radius field.
void DragFilterRadius(SphereGizmo& gizmo, int x, int y, int dx, int dy, float sceneExtent, IFilterPanel& panel);
