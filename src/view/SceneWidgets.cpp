/*
 * Computes the GL-free geometry and state of the scene widgets: a closed sine/cosine table, the
 * polar grid's rings, spokes and labels, the pyramid filter outline, and the pulsing-arrow alpha.
 * The box and sphere gizmo states map pick names to selection flags. The drag helpers work in
 * sequence: DragDirection turns two pick-ray origins into a unit direction, DragStep sizes the
 * move, and AxisSign reads each selected axis's sign from that direction. DragBox and DragSphere
 * then call the matching IFilterPanel edits. PulsingArrowState is the one shared animation,
 * advanced once per frame.
 */
#include "view/SceneWidgets.h"

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "farfield/SphericalCoordinates.h"
#include "view/FilterPanel.h"

PulseAnimation PulsingArrowState;

namespace {
// The angles are built as float steps of this double constant, so drift builds up the same way as
// in the table comments in the header.
constexpr double kTwoPi = 2 * kPi;

Vector3f PointOf(const FernVertex& v) { return {v.x, v.y, v.z}; }

// One arc of the pyramid outline: `steps` lines from (c0, g0) going down by
// (dc, dg) per step, the angles summed in single precision.
void AddArc(std::vector<LineSegment3f>& lines, float c, float g, float dc, float dg, float radius) {
    // Always 30 lines per arc; PyramidOutline's reserve of 124 counts on this (4 arcs x 30 plus 4
    // corner lines).
    for (int i = 0; i < 30; ++i) {
        // Each segment ends where the next begins, so the arc is one unbroken polyline even though
        // the angles are summed in float.
        const float nextC = c - dc, nextG = g - dg;
        lines.push_back(
            {PointOf(SphericalToCartesian(c, g, radius)), PointOf(SphericalToCartesian(nextC, nextG, radius))});
        c = nextC;
        g = nextG;
    }
}
}  // namespace

CircleTable BuildCircleTable() {
    CircleTable table;
    // For 200 steps the step is 2π/200 ≈ 0.0314 rad, rounded to float once and then added
    // repeatedly.
    const float step = static_cast<float>(kTwoPi / kCircleSteps);
    float angle = 0;
    for (int i = 0; i < kCircleSteps; ++i) {
        table.sine[size_t(i)] = std::sin(angle);
        table.cosine[size_t(i)] = std::cos(angle);
        angle = angle + step;
    }
    // The extra entry copies entry 0 instead of computing sin/cos of the summed angle, so a loop
    // drawn over all 201 entries closes exactly despite float drift.
    table.sine[kCircleSteps] = table.sine[0];
    table.cosine[kCircleSteps] = table.cosine[0];
    return table;
}

PolarGridLayout LayoutPolarGrid(float radius) {
    PolarGridLayout grid;
    // With radius 10 the rings sit at 2, 4, 6, 8, 10, and the spokes start at the first ring.
    const float first = radius / 5;
    grid.ringRadii[0] = first;
    for (size_t k = 1; k < grid.ringRadii.size(); ++k) grid.ringRadii[k] = grid.ringRadii[k - 1] + first;

    const float step = static_cast<float>(kTwoPi / 24);
    float angle = 0;
    // 25 spokes at 15° steps; the last lands at 360° on top of the first.
    for (int n = 0; n < 25; ++n) {
        const float c = std::cos(angle), s = std::sin(angle);
        grid.spokes.push_back({{c * first, s * first, 0}, {c * radius, s * radius, 0}});
        angle = angle + step;
    }
    // 0 and 360 degrees would stand on the +x axis label.
    const float labelRadius = radius * 1.15f;
    angle = 0;
    // n = 0 and n = 24 (0° and 360°) are skipped, so 23 labels remain: 15, 30, … 345.
    for (int n = 0; n <= 24; ++n) {
        if (n >= 1 && n <= 23)
            grid.labels.push_back({std::cos(angle) * labelRadius, std::sin(angle) * labelRadius, n * 15});
        angle = angle + step;
    }
    return grid;
}

std::string PolarGridLabelText(int degrees) { return FormatInCLocale("%d\xB0", degrees); }

std::vector<LineSegment3f> PyramidOutline(float h, float v, float a, float b, float radius) {
    std::vector<LineSegment3f> lines;
    lines.reserve(124);
    // The first two arcs hold gamma at v ± b and walk C from h + a down by a/15 for 30 steps,
    // ending at h − a. The next two hold C at h ± a and walk gamma from v + b down to v − b.
    AddArc(lines, h + a, v + b, a / 15, 0, radius);
    AddArc(lines, h + a, v - b, a / 15, 0, radius);
    AddArc(lines, h + a, v + b, 0, b / 15, radius);
    AddArc(lines, h - a, v + b, 0, b / 15, radius);
    // A full turn or a half sphere has no corners to show.
    if (a != 180.0f && b != 90.0f) {
        const Vector3f origin{0, 0, 0};
        for (const float c : {h + a, h - a})
            for (const float g : {v + b, v - b}) lines.push_back({origin, PointOf(SphericalToCartesian(c, g, radius))});
    }
    return lines;
}

void PulseAnimation::Advance(float frameSeconds) {
    // NaN, infinite or negative frame times count as a frame of 0, so the speed and alpha stay
    // unchanged.
    if (!std::isfinite(frameSeconds) || frameSeconds < 0) frameSeconds = 0;
    const float f = 0.44f * frameSeconds;
    const bool towardsMiddle = rising ? alpha < 0.5f : alpha > 0.5f;
    // Before the middle the speed gains f each frame; past it the speed loses f/1.3. At 60 fps, f
    // ≈ 0.0073, so the first rising frame takes alpha from 0 to about 0.0073.
    speed = towardsMiddle ? speed + f : speed - f / 1.3f;
    // If the loss would make the speed negative, adding f back leaves it positive (speed − f/1.3 +
    // f > 0 for any speed ≥ 0), so alpha keeps moving and still reaches the end.
    if (speed < 0) speed += f;
    if (rising) {
        alpha += speed;
        // Snapping to exactly 1 (and below to exactly 0) and zeroing the speed restarts each
        // half-cycle from rest.
        if (alpha >= 1) {
            alpha = 1;
            speed = 0;
            rising = false;
        }
    } else {
        alpha -= speed;
        if (alpha <= 0) {
            alpha = 0;
            speed = 0;
            rising = true;
        }
    }
}

// ---- gizmos --------------------------------------------------------------------

namespace {
// The flag index of a box pick name: the flags run x arrow, xy square,
// y arrow, yz square, z arrow, xz square.
int BoxFlagIndex(int pickName) {
    switch (pickName) {
        case PickBoxArrowX: return 0;
        case PickBoxSquareXY: return 1;
        case PickBoxArrowY: return 2;
        case PickBoxSquareYZ: return 3;
        case PickBoxArrowZ: return 4;
        case PickBoxSquareXZ: return 5;
        default: return -1;
    }
}
}  // namespace

void MoveGizmoState::SelectHandle(int pickName) {
    // Clearing first means at most one handle is selected. An unknown pick name, including
    // PickNothing, leaves none selected.
    selected.fill(false);
    const int index = BoxFlagIndex(pickName);
    if (index >= 0) selected[size_t(index)] = true;
}

bool MoveGizmoState::HasSelection() const {
    return std::any_of(selected.begin(), selected.end(), [](bool s) { return s; });
}

bool MoveGizmoState::IsSelected(int pickName) const {
    const int index = BoxFlagIndex(pickName);
    return index >= 0 && selected[size_t(index)];
}

void SphereGizmoState::SelectHandle(int pickName) {
    selected.fill(false);
    // Arrow pick names 7, 8, 9 map to flags 0, 1, 2; names outside that range would index past the
    // array, hence the check.
    if (pickName >= PickSphereArrowX && pickName <= PickSphereArrowZ)
        selected[size_t(pickName - PickSphereArrowX)] = true;
}

bool SphereGizmoState::HasSelection() const {
    return std::any_of(selected.begin(), selected.end(), [](bool s) { return s; });
}

bool SphereGizmoState::IsSelected(int pickName) const {
    return pickName >= PickSphereArrowX && pickName <= PickSphereArrowZ &&
           selected[size_t(pickName - PickSphereArrowX)];
}

bool DragDirection(const Vector4d& previousOrigin, const Vector4d& currentOrigin, Vector3d& direction) {
    const Vector3d d{currentOrigin.x - previousOrigin.x, currentOrigin.y - previousOrigin.y,
                     currentOrigin.z - previousOrigin.z};
    // The length is taken in float and then divides double components, so the result is unit only
    // to float precision; AxisSign allows for this.
    const float length = static_cast<float>(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    // No movement would divide 0 by 0, and the NaN would pick a direction.
    if (!(length > 0) || !std::isfinite(length)) return false;
    direction = {d.x / length, d.y / length, d.z / length};
    return true;
}

// Example: an extent of 2 and a frame of 0.02 s give a step of 2 × 0.5 × 0.02 = 0.02.
double DragStep(float sceneExtent, float frameSeconds) { return double(sceneExtent) * 0.5 * double(frameSeconds); }

int AxisSign(const Vector3d& direction, int axis) {
    const double component = axis == 0 ? direction.x : axis == 1 ? direction.y : direction.z;
    // At most 90 degrees from the axis is a component of at least 0. Reading
    // the sign, not acos of it, keeps a component that single-precision
    // normalising pushed a hair past 1 from turning into NaN.
    return component >= 0 ? 1 : -1;
}

void DragBox(const MoveGizmoState& gizmo, const Vector3d& direction, double step, IFilterPanel& panel) {
    using Edit = void (IFilterPanel::*)(double);
    static const Edit edits[6] = {&IFilterPanel::MoveBoxX, &IFilterPanel::GrowBoxX, &IFilterPanel::MoveBoxY,
                                  &IFilterPanel::GrowBoxY, &IFilterPanel::MoveBoxZ, &IFilterPanel::GrowBoxZ};
    for (int i = 0; i < 6; ++i) {
        // i / 2 maps flags 0,1 to x, 2,3 to y and 4,5 to z, so each arrow and the square after it
        // share one axis's sign. Several selected flags each apply their own edit.
        if (!gizmo.selected[size_t(i)]) continue;
        (panel.*edits[i])(AxisSign(direction, i / 2) * step);
    }
}

void DragSphere(const SphereGizmoState& gizmo, const Vector3d& direction, double step, IFilterPanel& panel) {
    using Edit = void (IFilterPanel::*)(double);
    static const Edit edits[3] = {&IFilterPanel::MoveSphereX, &IFilterPanel::MoveSphereY, &IFilterPanel::MoveSphereZ};
    for (int axis = 0; axis < 3; ++axis) {
        if (!gizmo.selected[size_t(axis)]) continue;
        (panel.*edits[axis])(AxisSign(direction, axis) * step);
        // Only the first selected arrow moves the sphere, even if more flags are set.
        return;
    }
}

double DraggedRadius(double radius, const Vector3d& centre, int x, int y, int dx, int dy, double step) {
    auto distance = [&](double px, double py) {
        // centre.z is added as a constant term, so both distances share the same depth offset and
        // only the x/y change decides the comparison.
        return std::sqrt((px - centre.x) * (px - centre.x) + (py - centre.y) * (py - centre.y) + centre.z * centre.z);
    };
    // (dx, dy) is old minus new, so x + dx recovers the previous mouse position. Example: centre
    // (100, 100), mouse now at x 110 with dx −5, before at 105: now ≈ 10 > before ≈ 5, so the
    // radius grows.
    const double now = distance(x, y), before = distance(double(x) + dx, double(y) + dy);
    if (now > before) return radius + step;
    // A sphere of negative radius would hold no ray yet look like one.
    if (before > now) return std::max(0.0, radius - step);
    // Equal distances, such as no movement or moving along a circle around the centre, leave the
    // radius unchanged.
    return radius;
}

std::string SphereRadiusText(double radius) { return FormatInCLocale("%.4f", radius); }
