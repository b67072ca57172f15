/*
 * Draws and drags the scene widgets: the axis triad with its polar grid, the filter-region
 * outlines, the pulsing arrows, and the box and sphere gizmos. Arrows are built from GLU quadrics;
 * the triad and the gizmos own one shaft and one head quadric per axis, created at construction,
 * and a null one skips its arrow. The gizmos draw their arrows under pick names, so a selection
 * pass can tell which axis was grabbed, and they clear the depth buffer first so the handles are
 * drawn over the rays. A drag turns the mouse motion into a scene direction from two pick rays.
 * That direction, with a step from the scene extent and frame time, goes to DragBox or DragSphere
 * along with the panel. DragFilterRadius works from the gizmo's projected centre and the
 * DraggedRadius result instead.
 */
#include "view/gl/SceneWidgetsGl.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>

#include "core/NumberText.h"
#include "geometry/Intersection.h"
#include "view/FilterPanel.h"
#include "view/RenderLoop.h"
#include "view/gl/CameraGl.h"
#include "view/gl/GlFonts.h"

void QuadricDeleter::operator()(GLUquadric* quadric) const {
    // Null is accepted, so a holder from a failed gluNewQuadric can still be destroyed.
    if (quadric) gluDeleteQuadric(quadric);
}

// gluNewQuadric returns null when out of memory, so the holder may be empty.
QuadricHolder MakeQuadric() { return QuadricHolder(gluNewQuadric()); }

namespace {
// The number of facets around every shaft, cone and head.
constexpr int kSlices = 16;

struct Rgb {
    float r, g, b;
};
// The axes use dim colours, and a selected handle turns bright green.
constexpr Rgb kXColor{0.3f, 0.1f, 0.0f};
constexpr Rgb kYColor{0.1f, 0.3f, 0.0f};
constexpr Rgb kZColor{0.0f, 0.1f, 0.3f};
constexpr Rgb kSelectedColor{0.0f, 1.0f, 0.0f};

void SetColor(const Rgb& c) { glColor3f(c.r, c.g, c.b); }

// Every arrow: a shaft of radius r and length l along the local z axis, then
// a cone of base radius r2 and length l2 on its end. Null quadrics (GLU out
// of memory) draw nothing.
void DrawArrow(GLUquadric* shaft, GLUquadric* head, double r, double l, double r2, double l2, int stacks) {
    // Both quadrics are needed; a missing one leaves out the whole arrow.
    if (!shaft || !head) return;
    glPushMatrix();
    gluCylinder(shaft, r, r, l, kSlices, stacks);
    // The head starts where the shaft ends and narrows to a point at l + l2.
    glTranslated(0, 0, l);
    gluCylinder(head, r2, 0, l2, kSlices, stacks);
    glPopMatrix();
}

void DrawLines(const std::vector<LineSegment3f>& lines) {
    // All segments share one GL_LINES batch, two vertices each; an empty vector draws nothing.
    glBegin(GL_LINES);
    for (const LineSegment3f& line : lines) {
        glVertex3f(line.from.x, line.from.y, line.from.z);
        glVertex3f(line.to.x, line.to.y, line.to.z);
    }
    glEnd();
}

// The three gizmo arrows, each under its pick name, in the order z, y, x
// (names[2], names[1], names[0]); `squares` adds the box's three squares.
template <class Gizmo>
void DrawHandles(const Gizmo& gizmo, QuadricHolder (&shafts)[3], QuadricHolder (&heads)[3], const int (&names)[3],
                 bool squares) {
    // c is the shaft radius, d the shaft length and h the square side. For size 150: radius 1,
    // length 30, head radius 2, head length 1, squares 15.
    const double c = gizmo.size / 150.0, d = gizmo.size / 5.0, h = d / 2;
    auto color = [&](int name, const Rgb& axisColor) { SetColor(gizmo.IsSelected(name) ? kSelectedColor : axisColor); };
    auto square = [&](int name, const Rgb& axisColor, const double(&corners)[4][3]) {
        // Pushing and popping around each part means a hit reports only that part's name.
        glPushName(GLuint(name));
        color(name, axisColor);
        glBegin(GL_QUADS);
        for (const auto& p : corners) glVertex3d(p[0], p[1], p[2]);
        glEnd();
        glPopName();
    };
    auto arrow = [&](int axis, const Rgb& axisColor) {
        glPushName(GLuint(names[axis]));
        color(names[axis], axisColor);
        DrawArrow(shafts[axis].get(), heads[axis].get(), c, d, 2 * c, d / 30, 30);
        glPopName();
    };

    // The z arrow is drawn unrotated. Rotating -90 about x turns local z into +y, and 90 about y
    // turns it into +x. The squares lie in the planes y = 0, x = 0 and z = 0, each in the colour
    // of the arrow before it.
    arrow(2, kZColor);
    if (squares) square(PickBoxSquareXZ, kZColor, {{0, 0, 0}, {h, 0, 0}, {h, 0, h}, {0, 0, h}});
    glPushMatrix();
    glRotatef(-90, 1, 0, 0);
    arrow(1, kYColor);
    glPopMatrix();
    if (squares) square(PickBoxSquareYZ, kYColor, {{0, 0, 0}, {0, 0, h}, {0, h, h}, {0, h, 0}});
    glPushMatrix();
    glRotatef(90, 0, 1, 0);
    arrow(0, kXColor);
    glPopMatrix();
    if (squares) square(PickBoxSquareXY, kXColor, {{0, 0, 0}, {h, 0, 0}, {h, h, 0}, {0, h, 0}});
}

// The scene direction of one drag event, from pick rays at the previous and
// the current mouse position; false when the mouse did not move.
bool DragEventDirection(int x, int y, int dx, int dy, Vector3d& direction) {
    // The previous mouse position is taken as (x + dx, y + dy). Only the two rays' origins go to
    // DragDirection.
    const TraceRay previous = PickRay(x + dx, y + dy);
    const TraceRay current = PickRay(x, y);
    return DragDirection(previous.origin, current.origin, direction);
}
}  // namespace

// ---- axis triad ---------------------------------------------------------------

CAxisTriad::CAxisTriad(OutlineFont* outlineFont) : font(outlineFont), circle_(BuildCircleTable()) {
    for (int i = 0; i < 3; ++i) {
        shafts_[i] = MakeQuadric();
        heads_[i] = MakeQuadric();
    }
}

void CAxisTriad::Draw() {
    // For L = 15 the shafts have radius 0.075, the heads 0.15, and the heads are 0.5 long.
    const float L = length, r = L / 200;
    // Culling is off so the quadrics show from every side. It is turned back on at the end,
    // whatever it was before.
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    if (showGrid) DrawPolarGrid(0.8f * L);

    struct Axis {
        Rgb color;
        const char* label;
        float lx, ly, lz;
        float angle, ax, ay, az;
    };
    const Axis axes[3] = {
        {kZColor, "+Z", 0, 0.01f * L, L, 0, 0, 0, 1},
        {kYColor, "+Y", 0.01f * L, L, 0, -90, 1, 0, 0},
        {kXColor, "+X", L, 0.01f * L, 0, 90, 0, 1, 0},
    };
    for (int i = 0; i < 3; ++i) {
        const Axis& axis = axes[i];
        SetColor(axis.color);
        if (font) DrawText3D(*font, axis.lx, axis.ly, axis.lz, L / 10, "%s", axis.label);
        glPushMatrix();
        if (axis.angle != 0) glRotatef(axis.angle, axis.ax, axis.ay, axis.az);
        // The quadrics are kept per axis: index 2 - i runs z, y, x.
        DrawArrow(shafts_[2 - i].get(), heads_[2 - i].get(), r, L, 2 * r, L / 30, 60);
        glPopMatrix();
    }
    glEnable(GL_CULL_FACE);
}

void CAxisTriad::DrawPolarGrid(float radius) {
    const PolarGridLayout grid = LayoutPolarGrid(radius);
    glLineWidth(2);
    glColor3f(1.0f, 0.68f, 0.25f);
    glBegin(GL_LINES);
    // Each ring is kCircleSteps chords. Entry i + 1 is read, so the table holds one entry more
    // than the step count.
    for (int i = 0; i < kCircleSteps; ++i)
        for (const float ring : grid.ringRadii) {
            glVertex3f(circle_.cosine[size_t(i)] * ring, circle_.sine[size_t(i)] * ring, 0);
            glVertex3f(circle_.cosine[size_t(i) + 1] * ring, circle_.sine[size_t(i) + 1] * ring, 0);
        }
    glEnd();
    DrawLines(grid.spokes);
    if (font) {
        // The labels are centred on their points, and the font is set back afterwards. Their size
        // is length / 18.
        font->centred = true;
        for (const PolarGridLabel& label : grid.labels)
            DrawText3D(*font, label.x, label.y, 0, length / 18, "%s", PolarGridLabelText(label.degrees).c_str());
        font->centred = false;
    }
    // The width goes back to 1, not to whatever it was before.
    glLineWidth(1);
}

// ---- filter regions -------------------------------------------------------------

FilterRegionGizmo::FilterRegionGizmo() : arrowShaft(MakeQuadric()), arrowHead(MakeQuadric()), cone(MakeQuadric()) {}

void DrawFilterRegions(FilterRegionGizmo& g, IFilterPanel& panel) {
    // For size 10, R = 15 and t gives an arrow of radius 0.1 and length 15.
    const double R = 1.5 * double(g.size), t = g.size / 150.0;
    double px = 0, py = 0, pz = 0;
    panel.GetPlanePosition(px, py, pz);
    const int flags = panel.GetFilterFlags();
    // An exact match chooses the direction angles. The steps below test page bits, so a page that
    // is not exactly DirectionPage takes the plane angles.
    if (g.pageCode == DirectionPage) panel.GetDirectionAngles(g.horizontalAngle, g.verticalAngle);
    else panel.GetPlaneAngles(g.horizontalAngle, g.verticalAngle);

    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Only a page with the plane bit moves to the plane position.
    if (g.pageCode & PlanePage) glTranslated(px, py, pz);
    glColor4f(1, 0, 0, 0.7f);
    const bool directionPage = (g.pageCode & DirectionPage) != 0;
    // The pyramid is drawn before the rotation, so it receives the angles itself.
    if (directionPage && (flags & PyramidDirectionFilter))
        DrawLines(PyramidOutline(float(g.horizontalAngle), float(g.verticalAngle), float(g.pyramidHorizontalOffset),
                                 float(g.pyramidVerticalOffset), float(R)));
    // The local z axis now points along the direction or the plane normal.
    glRotated(g.horizontalAngle, 0, 0, 1);
    glRotated(g.verticalAngle, 0, 1, 0);
    if (directionPage && (flags & ConusDirectionFilter) && g.cone) {
        gluQuadricDrawStyle(g.cone.get(), GLU_LINE);
        // The cone's apex is at the origin, with a base of radius sin(angle)·R at distance R. For
        // 30° and R = 15 the base radius is 7.5.
        gluCylinder(g.cone.get(), 0, std::sin(g.coneAngle * kPi / 180) * R, R, kSlices, 60);
    }
    // The translucent square, 2R on a side, is drawn only when the page is exactly PlanePage.
    if (g.pageCode == PlanePage) {
        glEnable(GL_BLEND);
        glColor4f(1, 0, 0, 0.25f);
        glBegin(GL_QUADS);
        glVertex3d(R, R, 0);
        glVertex3d(-R, R, 0);
        glVertex3d(-R, -R, 0);
        glVertex3d(R, -R, 0);
        glEnd();
        glDisable(GL_BLEND);
    }
    DrawArrow(g.arrowShaft.get(), g.arrowHead.get(), 1.5 * t, R, 3 * t, R / 30, 60);
    glPopMatrix();
    glEnable(GL_CULL_FACE);
}

void DrawPulsingArrows(FilterRegionGizmo& g, float a, float b) {
    // Each call advances the shared animation and asks for another frame, so the pulse keeps
    // running while arrows are drawn.
    PulsingArrowState.Advance(FrameTime);
    KeepAnimating();
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glColor4f(1, 0, 0, PulsingArrowState.alpha);
    glMatrixMode(GL_MODELVIEW);
    // For b = 150: shaft radius 1.5, head radius 3, and both parts 10 long.
    const double r = 1.5 * b / 150, l = b / 15.0, r2 = 3.0 * b / 150;
    for (const int side : {-1, 1}) {
        glPushMatrix();
        // Rotating 90 about y points an arrow along +x. The extra 180 about x turns the right-hand
        // arrow to −x, so both arrows point inward from ±|a|.
        glTranslatef(side * std::fabs(a), a / 4, 0);
        glRotatef(90, 0, 1, 0);
        if (side > 0) glRotatef(180, 1, 0, 0);
        DrawArrow(g.arrowShaft.get(), g.arrowHead.get(), r, l, r2, l, 60);
        glPopMatrix();
    }
    glEnable(GL_CULL_FACE);
    // The draw ends with blending off and culling on, whatever they were before.
    glDisable(GL_BLEND);
}

// ---- gizmos ---------------------------------------------------------------------

MoveGizmo::MoveGizmo() {
    for (int i = 0; i < 3; ++i) {
        shafts_[i] = MakeQuadric();
        heads_[i] = MakeQuadric();
    }
}

void MoveGizmo::Draw() {
    glDisable(GL_CULL_FACE);
    glLineWidth(3);
    glColor3f(1, 0, 0);
    const double* c = center;
    const double* h = halfSize;
    // Two faces of constant z and two of constant x hold all twelve edges.
    for (const double dz : {h[2], -h[2]}) {
        glBegin(GL_LINE_LOOP);
        glVertex3d(c[0] - h[0], c[1] - h[1], c[2] + dz);
        glVertex3d(c[0] + h[0], c[1] - h[1], c[2] + dz);
        glVertex3d(c[0] + h[0], c[1] + h[1], c[2] + dz);
        glVertex3d(c[0] - h[0], c[1] + h[1], c[2] + dz);
        glEnd();
    }
    for (const double dx : {h[0], -h[0]}) {
        glBegin(GL_LINE_LOOP);
        glVertex3d(c[0] + dx, c[1] - h[1], c[2] - h[2]);
        glVertex3d(c[0] + dx, c[1] + h[1], c[2] - h[2]);
        glVertex3d(c[0] + dx, c[1] + h[1], c[2] + h[2]);
        glVertex3d(c[0] + dx, c[1] - h[1], c[2] + h[2]);
        glEnd();
    }
    // The handles stay grabbable wherever the rays lie.
    glClear(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(c[0], c[1], c[2]);
    // Names are listed in x, y, z order to match the axis indices in DrawHandles.
    static const int names[3] = {PickBoxArrowX, PickBoxArrowY, PickBoxArrowZ};
    DrawHandles(*this, shafts_, heads_, names, true);
    glPopMatrix();
    glLineWidth(1);
    glEnable(GL_CULL_FACE);
}

void MoveGizmo::Drag(int x, int y, int dx, int dy, float sceneExtent, IFilterPanel& panel) {
    Vector3d direction;
    // Without a selected handle, or when the mouse has not moved, the drag does nothing.
    if (!HasSelection() || !DragEventDirection(x, y, dx, dy, direction)) return;
    DragBox(*this, direction, DragStep(sceneExtent, FrameTime), panel);
}

SphereGizmo::SphereGizmo() : sphere(MakeQuadric()) {
    for (int i = 0; i < 3; ++i) {
        shafts_[i] = MakeQuadric();
        heads_[i] = MakeQuadric();
    }
}

void SphereGizmo::Draw(float r, float g, float b, float a, bool withSphere) {
    // The wire style is set on every draw; a null sphere quadric skips it.
    if (sphere) gluQuadricDrawStyle(sphere.get(), GLU_LINE);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_CULL_FACE);
    glPushMatrix();
    glColor4f(r, g, b, a);
    glTranslated(center[0], center[1], center[2]);
    if (withSphere && sphere) gluSphere(sphere.get(), radius, 30, 30);
    // The clear comes after the sphere, so the handles are drawn over it as well as over the rays.
    glClear(GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    static const int names[3] = {PickSphereArrowX, PickSphereArrowY, PickSphereArrowZ};
    DrawHandles(*this, shafts_, heads_, names, false);
    glPopMatrix();
    glPopMatrix();
    glEnable(GL_CULL_FACE);
}

void SphereGizmo::Drag(int x, int y, int dx, int dy, float sceneExtent, IFilterPanel& panel) {
    Vector3d direction;
    if (!HasSelection() || !DragEventDirection(x, y, dx, dy, direction)) return;
    DragSphere(*this, direction, DragStep(sceneExtent, FrameTime), panel);
}

void DragFilterRadius(SphereGizmo& gizmo, int x, int y, int dx, int dy, float sceneExtent, IFilterPanel& panel) {
    Vector3d centre;
    // When the centre cannot be projected to the window, the radius is left unchanged.
    if (!ProjectToWindow({gizmo.center[0], gizmo.center[1], gizmo.center[2]}, centre)) return;
    const double radius = DraggedRadius(gizmo.radius, centre, x, y, dx, dy, DragStep(sceneExtent, FrameTime));
    // The new radius reaches the panel only as text; the gizmo's radius is not set here.
    panel.SetSphereRadiusText(SphereRadiusText(radius));
}
