#pragma once
// The scene widgets without GL: the circle table and layout of the polar
// grid, the outline of the pyramid direction filter, the pulsing-arrow
// animation, and the state and drag rules of the two position-filter gizmos.
// The GL layer (view/gl/SceneWidgetsGl.h) draws them and turns mouse
// positions into scene rays for the drags.
#include <array>
#include <string>
#include <vector>

#include "geometry/Vector.h"

class IFilterPanel;

// ---- axis triad and polar grid ---------------------------------------------

constexpr int kCircleSteps = 200;

// sin and cos of 200 equal steps around the circle, the angle summed in
// single precision; entry 200 repeats entry 0.
struct CircleTable {
    std::array<float, kCircleSteps + 1> sine{};
    std::array<float, kCircleSteps + 1> cosine{};
};
CircleTable BuildCircleTable();

struct LineSegment3f {
    Vector3f from, to;
};

struct PolarGridLabel {
    float x = 0, y = 0;  // in the z = 0 plane
    int degrees = 0;     // shown as the number and the degree sign
};

// The polar grid of radius R in the z = 0 plane: five rings (R/5 apart,
// summed in single precision), 25 spokes every 15 degrees from R/5 out to R
// (the 25th repeats the first), and 23 labels 15..345 degrees at 1.15 R.
struct PolarGridLayout {
    std::array<float, 5> ringRadii{};
    std::vector<LineSegment3f> spokes;
    std::vector<PolarGridLabel> labels;
};
PolarGridLayout LayoutPolarGrid(float radius);
// "15\xB0": the Latin-1 text of a grid label.
std::string PolarGridLabelText(int degrees);

// ---- filter regions ----------------------------------------------------------

// The bits of FilterRegionGizmo::pageCode: the filter panel's selected page.
enum FilterPageCode : int { PositionPage = 1, DirectionPage = 2, IntensityPage = 4, PlanePage = 8 };

// What the panel writes for the outline of the direction or plane filter.
struct FilterRegionState {
    float size = 0;                                                 // 1.5 times the scene extent of the data set
    int pageCode = 0;                                               // FilterPageCode of the panel's selected page
    double horizontalAngle = 0, verticalAngle = 0;                  // degrees
    double pyramidHorizontalOffset = 0, pyramidVerticalOffset = 0;  // degrees
    double coneAngle = 0;                                           // degrees
};

// The outline of a pyramid filter of direction (H, V) and offsets (a, b) on
// the sphere of radius R: two arcs of constant gamma, two of constant C (30
// lines each), and, unless a is 180 or b is 90 exactly, the four lines from
// the origin to its corners.
std::vector<LineSegment3f> PyramidOutline(float horizontal, float vertical, float horizontalOffset,
                                          float verticalOffset, float radius);

// ---- pulsing arrows ------------------------------------------------------------

// The alpha of the arrows beside the far field's cutting plane: it rises
// from 0 to 1 and falls back, accelerating towards the middle; both turning
// points are reached exactly.
struct PulseAnimation {
    float alpha = 0;
    float speed = 0;
    bool rising = true;
    // One frame of `frameSeconds`.
    void Advance(float frameSeconds);
};
extern PulseAnimation PulsingArrowState;

// ---- position-filter gizmos ------------------------------------------------

// Pick names of the handles in GL selection mode (0 is nothing).
enum GizmoPickName : int {
    PickNothing = 0,
    PickBoxArrowX = 1,
    PickBoxArrowY = 2,
    PickBoxArrowZ = 3,
    PickBoxSquareXY = 4,
    PickBoxSquareYZ = 5,
    PickBoxSquareXZ = 6,
    PickSphereArrowX = 7,
    PickSphereArrowY = 8,
    PickSphereArrowZ = 9,
};

// The box filter's handles: arrows move the box along an axis, squares grow
// or shrink its half extent along one.
struct MoveGizmoState {
    float size = 1.0f;  // 1.5 times the scene radius, set before each draw
    // In pick-name order 1..6: x, y, z arrow, xy, yz, xz square.
    std::array<bool, 6> selected{};
    double center[3] = {0, 0, 0};    // written by the filter panel
    double halfSize[3] = {0, 0, 0};  // written by the filter panel

    // Selects the handle of that pick name alone; any other name clears all.
    void SelectHandle(int pickName);
    bool HasSelection() const;
    bool IsSelected(int pickName) const;
};

// The sphere filter's handles: three arrows that move its centre.
struct SphereGizmoState {
    float size = 1.0f;
    std::array<bool, 3> selected{};  // pick names 7, 8, 9
    double center[3] = {0, 0, 0};
    double radius = 0;

    void SelectHandle(int pickName);
    bool HasSelection() const;
    bool IsSelected(int pickName) const;
};

// The direction of a drag in the scene: the start of the pick ray at the
// mouse now minus the one at the mouse before, made unit (its length taken
// in single precision). False, and nothing to move, when the mouse did not
// move in the scene or the rays are not finite.
bool DragDirection(const Vector4d& previousOrigin, const Vector4d& currentOrigin, Vector3d& direction);
// How far one drag event moves: half the scene extent per second of frame.
double DragStep(float sceneExtent, float frameSeconds);
// +1 when the drag direction makes at most 90 degrees with the axis, else -1.
int AxisSign(const Vector3d& direction, int axis);

// Moves (arrows) or grows (squares) the box along every selected handle's
// axis by sign * step, in the order x arrow, xy square, y arrow, yz square,
// z arrow, xz square.
void DragBox(const MoveGizmoState& gizmo, const Vector3d& direction, double step, IFilterPanel& panel);
// Moves the sphere along the first selected arrow of x, y, z.
void DragSphere(const SphereGizmoState& gizmo, const Vector3d& direction, double step, IFilterPanel& panel);
// The radius after a drag: larger when the mouse moved away from the
// sphere centre's window position (x, y from the top, depth), smaller when
// it came closer, never below 0. (dx, dy) is the last movement, old minus new.
double DraggedRadius(double radius, const Vector3d& centreInWindow, int x, int y, int dx, int dy, double step);
// The sphere-radius field's text for a radius: "%.4f", C locale.
std::string SphereRadiusText(double radius);
