/*
 * Builds a random shape of one of five kinds, places it with a random scale, rotation and
 * translation through Transform, and pairs it with two closures: one measures how far a point lies
 * from the surface, the other draws a point inside. Each closure holds a raw pointer to the shape
 * owned by the same RandomShape. It therefore reads the shape's fields at call time, follows any
 * later transform, and must not be called once that shape is destroyed. Every draw comes from the
 * generator the caller passes in.
 */
#pragma once
// Random shapes of every kind for property tests, placed through
// ApplyTransform, with a way to measure the distance of a point from the
// surface and to pick a point inside. Replayable from the generator's seed.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "geometry/Box.h"
#include "geometry/Cylinder.h"
#include "geometry/GeometryTestUtil.h"
#include "geometry/ObjMesh.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"

// Sets the transform parameters and applies them once.
inline void Transform(CGeometry& shape, Vector3d translation, Vector3d scale, Vector3d rotation) {
    // The three vectors go into arrays so that one loop writes each axis; the cast rounds every
    // parameter to single precision.
    const double t[3] = {translation.x, translation.y, translation.z}, s[3] = {scale.x, scale.y, scale.z},
                 r[3] = {rotation.x, rotation.y, rotation.z};
    for (int k = 0; k < 3; ++k) {
        shape.translation[k] = float(t[k]);
        shape.scale[k] = float(s[k]);
        shape.rotation[k] = float(r[k]);
    }
    // Each call applies the parameters on top of the shape's current state, and nothing is reset
    // here; the tests rely on two calls adding up.
    shape.ApplyTransform();
}

// Moving a RandomShape moves the unique_ptr but not its pointee, so the pointers the closures
// captured stay valid.
struct RandomShape {
    std::unique_ptr<CGeometry> shape;
    // 0 on the surface; grows with the distance from it.
    std::function<double(const Vector4d&)> surfaceDistance;
    // A point strictly inside (for the plane: a point on it).
    std::function<Vector4d(std::mt19937_64&)> inside;
    // Only the plane sets this to false; the property test then skips the checks that need an
    // inside.
    bool convex = true;
};

// A braced initialiser evaluates its elements left to right, so the draws always go to x, then y,
// then z.
inline Vector3d RandomVector(std::mt19937_64& rng, double lo, double hi) {
    return {Uniform(rng, lo, hi), Uniform(rng, lo, hi), Uniform(rng, lo, hi)};
}

// A random position and orientation reached through ApplyTransform.
inline void RandomPlacement(CGeometry& shape, std::mt19937_64& rng) {
    // Scale factors stay between 0.2 and 3, and angles span a full turn in degrees, the unit the
    // 90-degree transform cases use.
    Transform(shape, RandomVector(rng, -10, 10), RandomVector(rng, 0.2, 3), RandomVector(rng, -180, 180));
}

// The axis need not have unit length, so s counts in lengths of axis: from (1, 0, 0) along (0, 2,
// 0) with s = 0.5 gives (1, 1, 0), always with w = 1.
inline Vector4d Along(const Vector4d& from, const Vector4d& axis, double s) {
    return {from.x + s * axis.x, from.y + s * axis.y, from.z + s * axis.z, 1};
}

// Kinds 0 to 3 are sphere, plane, box and cylinder; any other value, not only 4, builds the mesh.
inline RandomShape MakeRandomShape(int kind, std::mt19937_64& rng) {
    RandomShape r;
    switch (kind) {
        case 0: {
            auto sphere = std::make_unique<CSphere>(Vector3d{0, 0, 0}, Uniform(rng, 0.1, 5));
            RandomPlacement(*sphere, rng);
            const CSphere* s = sphere.get();
            r.surfaceDistance = [s](const Vector4d& p) {
                // Absolute gap between the distance to the centre and the radius: zero on the
                // sphere, positive both inside and outside.
                return std::fabs(Distance(p, {s->center[0], s->center[1], s->center[2], 1}) - s->radius);
            };
            r.inside = [s](std::mt19937_64& g) {
                const Vector4d centre{s->center[0], s->center[1], s->center[2], 1};
                // For a unit direction the point lies at most 0.9 radii from the centre, which
                // keeps a margin from the surface.
                return Along(centre, RandomDirection(g), Uniform(g, 0, 0.9) * s->radius);
            };
            r.shape = std::move(sphere);
            break;
        }
        case 1: {
            auto plane = std::make_unique<CPlane>(float(Uniform(rng, 1, 10)));
            RandomPlacement(*plane, rng);
            const CPlane* p = plane.get();
            r.surfaceDistance = [p](const Vector4d& q) {
                // Absolute value of the plane equation at q; it equals the Euclidean distance when
                // the normal has unit length.
                return std::fabs(Vector4dDot(p->plane.normal, q) + p->plane.d);
            };
            r.inside = [p](std::mt19937_64& g) {
                // A point of the drawn square; the plane runs through all four corners.
                const double u = Uniform(g, 0, 1), v = Uniform(g, 0, 1);
                const Vector4d a = Along(p->corners[0], Vector4dFromPoints(p->corners[0], p->corners[1]), u);
                // u runs along the edge from corner 0 to corner 1 and v along the edge from corner
                // 1 to corner 2, so u = v = 0.5 gives the midpoint of the diagonal, the centre.
                return Along(a, Vector4dFromPoints(p->corners[1], p->corners[2]), v);
            };
            // A plane has no inside and nothing beyond it.
            r.convex = false;
            r.shape = std::move(plane);
            break;
        }
        case 2: {
            // The second vector holds half extents, as the box cases of the shapes test show with
            // (1, 2, 3).
            auto box = std::make_unique<CBox>(Vector3d{0, 0, 0}, RandomVector(rng, 0.1, 5));
            RandomPlacement(*box, rng);
            const CBox* b = box.get();
            r.surfaceDistance = [b](const Vector4d& p) {
                const Vector4d local = Vector4dFromPoints(b->center, p);
                // Starting far below any real value lets the first axis set the maximum.
                double outside = -1e300;
                for (int i = 0; i < 3; ++i)
                    outside = std::max(outside, std::fabs(Vector4dDot(local, b->axes[i])) - b->halfExtents[i]);
                return std::fabs(outside);
            };
            r.inside = [b](std::mt19937_64& g) {
                Vector4d p = b->center;
                // Each axis moves the point by less than 0.9 of its half extent, so it stays
                // strictly inside.
                for (int i = 0; i < 3; ++i) p = Along(p, b->axes[i], Uniform(g, -0.9, 0.9) * b->halfExtents[i]);
                return p;
            };
            r.shape = std::move(box);
            break;
        }
        case 3: {
            // Radius first, then half height, each drawn between 0.1 and 5.
            auto can = std::make_unique<CCylinder>(Vector3d{0, 0, 0}, Uniform(rng, 0.1, 5), Uniform(rng, 0.1, 5));
            RandomPlacement(*can, rng);
            const CCylinder* c = can.get();
            r.surfaceDistance = [c](const Vector4d& p) {
                const Vector4d local = Vector4dFromPoints(c->center, p);
                const double axial = Vector4dDot(local, c->axes[2]);
                const double radial = std::hypot(Vector4dDot(local, c->axes[0]), Vector4dDot(local, c->axes[1]));
                // Same maximum rule as the box: the larger of the radial and the axial excess is
                // zero on the side wall or on either cap.
                return std::fabs(std::max(radial - c->radius, std::fabs(axial) - c->halfHeight));
            };
            r.inside = [c](std::mt19937_64& g) {
                // The radius is drawn uniformly rather than by area, so points crowd towards the
                // axis; the 0.9 factors keep them off the wall and caps.
                const double angle = Uniform(g, 0, 2 * M_PI), radial = Uniform(g, 0, 0.9) * c->radius;
                Vector4d p = Along(c->center, c->axes[2], Uniform(g, -0.9, 0.9) * c->halfHeight);
                p = Along(p, c->axes[0], radial * std::cos(angle));
                return Along(p, c->axes[1], radial * std::sin(angle));
            };
            r.shape = std::move(can);
            break;
        }
        default: {
            auto mesh = std::make_unique<CObjMesh>();
            // The last argument takes one extra draw of the generator, a value from 1 to 4.
            AssignTriangles(*mesh, BoxSurface(Uniform(rng, 0.1, 5), Uniform(rng, 0.1, 5), Uniform(rng, 0.1, 5),
                                              1 + int(rng() % 4)));
            RandomPlacement(*mesh, rng);
            const CObjMesh* m = mesh.get();
            // Mean of the three corners of every face, so a vertex shared by several faces counts
            // once per face. It is recomputed on each call to follow later transforms, and it
            // needs at least one face, since n is zero otherwise.
            auto centre = [m] {
                Vector4d c{0, 0, 0, 1};
                for (const ObjFace& f : m->Faces())
                    for (const Vector4d& p : f.corners) c = {c.x + p.x, c.y + p.y, c.z + p.z, 1};
                const double n = 3.0 * m->Faces().size();
                return Vector4d{c.x / n, c.y / n, c.z / n, 1};
            };
            // Convex: the distance outside is the largest signed distance to a face plane.
            r.surfaceDistance = [m, centre](const Vector4d& p) {
                const Vector4d c = centre();
                double outside = -1e300;
                for (const ObjFace& f : m->Faces()) {
                    const Plane3d plane = PlaneFrom3Points(f.corners[0], f.corners[1], f.corners[2]);
                    // Gives each face plane the sign that puts the centre on its negative side, so
                    // the result does not depend on the winding of the faces.
                    const double side = Vector4dDot(plane.normal, c) + plane.d < 0 ? 1 : -1;
                    outside = std::max(outside, side * (Vector4dDot(plane.normal, p) + plane.d));
                }
                // Zero on a face and positive in absolute value elsewhere, as long as the centre
                // lies inside the convex mesh.
                return std::fabs(outside);
            };
            r.inside = [m, centre](std::mt19937_64& g) {
                const ObjFace& f = m->Faces()[g() % m->Faces().size()];
                // u and v each stay at most 0.5, so u + v never exceeds 1 and the point falls in
                // the face's triangle; u = v = 0.5 is the middle of the edge from corner 1 to
                // corner 2.
                const double u = Uniform(g, 0, 0.5), v = Uniform(g, 0, 0.5), s = Uniform(g, 0, 0.9);
                const Vector4d onFace = Along(Along(f.corners[0], Vector4dFromPoints(f.corners[0], f.corners[1]), u),
                                              Vector4dFromPoints(f.corners[0], f.corners[2]), v);
                const Vector4d c = centre();
                // Stepping at most 0.9 of the way from the centre to that face point stays inside
                // the convex mesh.
                return Along(c, Vector4dFromPoints(c, onFace), s);
            };
            r.shape = std::move(mesh);
            break;
        }
    }
    return r;
}

// Indexed by kind; the names and the count must both follow the switch above.
inline const char* const kShapeNames[] = {"sphere", "plane", "box", "cylinder", "mesh"};
constexpr int kShapeKinds = 5;
