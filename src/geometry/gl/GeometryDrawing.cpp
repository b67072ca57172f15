/*
 * Draws each shape kind through a visitor, using immediate-mode OpenGL and GLU quadrics. Each
 * Visit turns blending on, draws the shape white with its alpha, then draws it again in black as
 * lines or silhouettes for the edges. Afterwards it sets the state it touched back to the view's
 * defaults. DrawGeometry makes a drawer and lets the shape pick its Visit.
 */
#include "geometry/gl/GeometryDrawing.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <memory>

#include "geometry/Box.h"
#include "geometry/Cylinder.h"
#include "geometry/ObjMesh.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"

namespace {
// Used as both slices and stacks for spheres, and as slices for the cylinder's side and disks.
constexpr int kSlices = 60;

// Frees each quadric on every return, including the early ones when a later allocation fails.
struct QuadricDeleter {
    void operator()(GLUquadric* quadric) const { gluDeleteQuadric(quadric); }
};
using Quadric = std::unique_ptr<GLUquadric, QuadricDeleter>;

// Passes w as the homogeneous coordinate, so the drawn point is x/w, y/w, z/w. Mesh faces use
// glVertex3d instead, which takes w as 1.
void Vertex(const Vector4d& v) { glVertex4d(v.x, v.y, v.z, v.w); }

class CGeometryDrawer final : public IGeometryVisitor {
public:
    void Visit(const CSphere& sphere) override {
        const Quadric quadric(gluNewQuadric());
        // No state has been changed yet, so returning here leaves OpenGL as the caller had it.
        if (!quadric) return;
        glEnable(GL_BLEND);
        // GLU quadrics face outwards counter-clockwise, while the view's default, set back below,
        // is clockwise.
        glFrontFace(GL_CCW);
        glColor4f(1, 1, 1, sphere.alpha);
        glPushMatrix();
        glTranslated(sphere.center[0], sphere.center[1], sphere.center[2]);
        gluSphere(quadric.get(), sphere.radius, kSlices, kSlices);
        glPopMatrix();
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
    }

    void Visit(const CPlane& plane) override {
        glEnable(GL_BLEND);
        // With culling off, the quad shows from both sides whatever order its corners come in.
        glDisable(GL_CULL_FACE);
        glColor4f(1, 1, 1, plane.alpha);
        glBegin(GL_QUADS);
        for (const Vector4d& corner : plane.corners) Vertex(corner);
        glEnd();
        glDisable(GL_BLEND);
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
    }

    void Visit(const CBox& box) override {
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glColor4f(1, 1, 1, box.alpha);
        BoxFaces(box);
        // The same faces are drawn a second time as 2-pixel black lines, so the box edges show
        // over the fill.
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glLineWidth(2.0f);
        glColor4f(0, 0, 0, box.alpha);
        BoxFaces(box);
        glLineWidth(1.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
    }

    void Visit(const CCylinder& cylinder) override {
        const Quadric side(gluNewQuadric()), top(gluNewQuadric()), bottom(gluNewQuadric());
        // All three quadrics are needed, so a failed one skips drawing with no state changed.
        if (!side || !top || !bottom) return;
        GLUquadric* const quadrics[3] = {side.get(), top.get(), bottom.get()};
        glEnable(GL_BLEND);
        glFrontFace(GL_CCW);
        for (GLUquadric* q : quadrics) gluQuadricDrawStyle(q, GLU_FILL);
        glLineWidth(2.0f);
        glColor4f(1, 1, 1, cylinder.alpha);
        CylinderBody(cylinder, side.get(), top.get(), bottom.get());
        glColor4f(0, 0, 0, cylinder.alpha);
        // Silhouette style draws only the outline edges of each quadric, not the grid of slices.
        for (GLUquadric* q : quadrics) gluQuadricDrawStyle(q, GLU_SILHOUETTE);
        CylinderBody(cylinder, side.get(), top.get(), bottom.get());
        glLineWidth(1.0f);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
    }

    void Visit(const CObjMesh& mesh) override {
        // An empty mesh draws nothing and changes no state.
        if (mesh.Faces().empty()) return;
        glEnable(GL_BLEND);
        glFrontFace(GL_CCW);
        glColor4f(1, 1, 1, mesh.alpha);
        MeshFaces(mesh);
        glColor4f(0, 0, 0, mesh.alpha);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glLineWidth(2.5f);
        MeshFaces(mesh);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glLineWidth(1.0f);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
    }

private:
    static void BoxFaces(const CBox& box) {
        // The table takes corners 0–3 and 4–7 as two opposite faces in matching order. For
        // example, {0, 1, 5, 4} joins edge 0–1 to edge 4–5.
        static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        glBegin(GL_QUADS);
        for (const auto& face : kFaces)
            for (const int corner : face) Vertex(box.corners[corner]);
        glEnd();
    }

    static void MeshFaces(const CObjMesh& mesh) {
        glBegin(GL_TRIANGLES);
        for (const ObjFace& face : mesh.Faces())
            for (const Vector4d& corner : face.corners) glVertex3d(corner.x, corner.y, corner.z);
        glEnd();
    }

    // The quadrics' local z runs along the cylinder's axis.
    static void CylinderBody(const CCylinder& c, GLUquadric* side, GLUquadric* top, GLUquadric* bottom) {
        const Vector4d* a = c.axes;
        // Column-major order: the columns are the three axes, so local x, y and z map onto
        // axes[0], axes[1] and axes[2].
        const GLdouble frame[16] = {a[0].x, a[0].y, a[0].z, 0, a[1].x, a[1].y, a[1].z, 0,
                                    a[2].x, a[2].y, a[2].z, 0, 0,      0,      0,      1};
        glPushMatrix();
        glTranslated(c.bottomCenter.x, c.bottomCenter.y, c.bottomCenter.z);
        glMultMatrixd(frame);
        // The side runs 2 * halfHeight along local z from bottomCenter.
        gluCylinder(side, c.radius, c.radius, 2 * c.halfHeight, kSlices, 1);
        // The bottom disk faces down the axis: its winding is the other way round.
        glFrontFace(GL_CW);
        gluDisk(bottom, 0, c.radius, kSlices, 1);
        glFrontFace(GL_CCW);
        glPopMatrix();
        glPushMatrix();
        // The top disk uses the same frame at topCenter, facing along +z, so it keeps
        // counter-clockwise winding.
        glTranslated(c.topCenter.x, c.topCenter.y, c.topCenter.z);
        glMultMatrixd(frame);
        gluDisk(top, 0, c.radius, kSlices, 1);
        glPopMatrix();
    }
};
}  // namespace

void DrawGeometry(const CGeometry& shape) {
    CGeometryDrawer drawer;
    // Accept calls the Visit overload matching the shape's type.
    shape.Accept(drawer);
}
