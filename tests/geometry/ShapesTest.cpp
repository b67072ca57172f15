/*
 * Checks the shapes' Intersect and ApplyTransform with a table of hand-picked rays and their
 * expected exits, fixed transform cases, the bounds of a tilted cylinder, and two seeded property
 * tests over MakeRandomShape. The table treats the ray as a whole line. The exit is the crossing
 * with the larger parameter, even when both crossings lie behind the origin. A miss zeroes the
 * output point, and a hit sets its w to 1. The property tests loop over every kind with a fresh
 * generator per seed, so a failing seed rebuilds the same shape and rays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "geometry/Box.h"
#include "geometry/Cylinder.h"
#include "geometry/GeometryTestUtil.h"
#include "geometry/ObjMesh.h"
#include "geometry/Plane.h"
#include "geometry/RandomShapes.h"
#include "geometry/Sphere.h"

namespace {
// Used for rays whose origin or direction is not finite; the table expects them to miss.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TraceRay Ray(Vector4d origin, Vector4d direction) {
    // Both w are set to 1, so the table can write its points and directions with three elements.
    origin.w = 1;
    direction.w = 1;
    return {origin, direction};
}

struct ShapeCase {
    const char* name;
    std::function<std::unique_ptr<CGeometry>()> make;
    TraceRay ray;
    // point is read only when hit is true; misses leave it empty.
    bool hit;
    Vector4d point;
};

std::unique_ptr<CGeometry> UnitSphereAt(double x) { return std::make_unique<CSphere>(Vector3d{x, 0, 0}, 1.0); }
std::unique_ptr<CGeometry> Ground() { return std::make_unique<CPlane>(1.0f); }
// Half extents 1, 2 and 3: the box spans x in [-1, 1], y in [-2, 2] and z in [-3, 3].
std::unique_ptr<CGeometry> Cube() { return std::make_unique<CBox>(Vector3d{0, 0, 0}, Vector3d{1, 2, 3}); }
// Radius 1, from z = -2 to z = 2.
std::unique_ptr<CGeometry> Can() { return std::make_unique<CCylinder>(Vector3d{0, 0, 0}, 1.0, 2.0); }
}  // namespace

TEST(Shapes, ExitPointTable) {
    // Worked cases: the unit sphere from (5, 0, 0) along +x crosses at t = -6 and t = -4, and the
    // larger gives (1, 0, 0). The cylinder ray from (-2, 0, 3) along (1, 0, 0.1) meets the side
    // wall at z = 3.1 and 3.3, above the top at z = 2, and meets the top plane at x = -12, beyond
    // the radius, so it misses. The oblique box miss is inside the x slab only for t in [4, 6],
    // where y runs from 4 to 6.
    const ShapeCase cases[] = {
        {"sphere: from the centre along +x",
         [] { return UnitSphereAt(0); },
         Ray({0, 0, 0}, {1, 0, 0}),
         true,
         {1, 0, 0}},
        {"sphere: wholly behind the origin is still hit",
         [] { return UnitSphereAt(0); },
         Ray({5, 0, 0}, {1, 0, 0}),
         true,
         {1, 0, 0}},
        {"sphere: an exit point at (0, 0, 0) is a hit",
         [] { return UnitSphereAt(1); },
         Ray({3, 0, 0}, {-1, 0, 0}),
         true,
         {0, 0, 0}},
        {"sphere: a direction of length 2 still exits on the surface",
         [] { return UnitSphereAt(0); },
         Ray({-5, 0, 0}, {2, 0, 0}),
         true,
         {1, 0, 0}},
        {"sphere: passing beside", [] { return UnitSphereAt(0); }, Ray({-5, 2, 0}, {1, 0, 0}), false, {}},
        {"sphere: NaN origin", [] { return UnitSphereAt(0); }, Ray({kNaN, 0, 0}, {1, 0, 0}), false, {}},
        {"plane: parallel misses", Ground, Ray({0, 1, 0}, {1, 0, 0}), false, {}},
        {"plane: starting on the plane hits at the origin", Ground, Ray({0.5, 0, 0.5}, {0, 1, 0}), true, {0.5, 0, 0.5}},
        {"plane: far outside the drawn square", Ground, Ray({1000, 5, -700}, {0, -1, 0}), true, {1000, 0, -700}},
        {"plane: crossing behind the origin", Ground, Ray({0, 5, 0}, {0, 1, 0}), true, {0, 0, 0}},
        {"box: along an axis through the inside", Cube, Ray({0.5, 1, -10}, {0, 0, 1}), true, {0.5, 1, 3}},
        {"box: along an axis outside one slab", Cube, Ray({1.5, 1, -10}, {0, 0, 1}), false, {}},
        {"box: along an axis outside the other slab", Cube, Ray({0.5, 2.5, -10}, {0, 0, 1}), false, {}},
        {"box: oblique through a corner region", Cube, Ray({-1, -2, -3}, {1, 2, 3}), true, {1, 2, 3}},
        {"box: oblique miss", Cube, Ray({-5, 0, 0}, {1, 1, 0}), false, {}},
        {"box: zero direction", Cube, Ray({0, 0, 0}, {0, 0, 0}), false, {}},
        {"box: NaN direction", Cube, Ray({0, 0, 0}, {kNaN, 0, 1}), false, {}},
        {"cylinder: in through the side, out through the top", Can, Ray({-2, 0, 0}, {1, 0, 1}), true, {0, 0, 2}},
        {"cylinder: out through the side", Can, Ray({-2, 0, 0}, {1, 0, 0}), true, {1, 0, 0}},
        {"cylinder: side exit beyond the cap, cap point outside the radius",
         Can,
         Ray({-2, 0, 3}, {1, 0, 0.1}),
         false,
         {}},
        {"cylinder: parallel to the axis, upwards", Can, Ray({0.5, 0, -9}, {0, 0, 1}), true, {0.5, 0, 2}},
        {"cylinder: parallel to the axis, downwards", Can, Ray({0.5, 0.5, 9}, {0, 0, -1}), true, {0.5, 0.5, -2}},
        {"cylinder: parallel to the axis outside the radius", Can, Ray({1.5, 0, -9}, {0, 0, 1}), false, {}},
        {"cylinder: along the axis itself", Can, Ray({0, 0, 0}, {0, 0, 1}), true, {0, 0, 2}},
        {"cylinder: zero direction", Can, Ray({0, 0, 0}, {0, 0, 0}), false, {}},
    };
    for (const auto& c : cases) {
        // Names the failing case, since every case shares one set of assertions.
        SCOPED_TRACE(c.name);
        const auto shape = c.make();
        // Filled with 7s so the checks below can tell Intersect wrote each field: zeros on a miss,
        // a w of 1 on a hit.
        Vector4d exit{7, 7, 7, 7};
        // ASSERT returns from the whole test at the first case whose hit flag is wrong, so no
        // point is compared for it.
        ASSERT_EQ(shape->Intersect(exit, c.ray), c.hit);
        if (!c.hit) {
            EXPECT_EQ(exit.x, 0.0);
            EXPECT_EQ(exit.y, 0.0);
            EXPECT_EQ(exit.z, 0.0);
            continue;
        }
        EXPECT_NEAR(Distance(exit, c.point), 0, 1e-6);
        EXPECT_EQ(exit.w, 1.0);
    }
}

TEST(Shapes, TransformTable) {
    // A box turns about its own centre.
    CBox box({5, 0, 0}, {1, 2, 3});
    // A 90-degree turn about z swaps the x and y extents about the centre (5, 0, 0): x now spans 5
    // ± 2, so its minimum is 3, y spans ±1, and z keeps ±3.
    Transform(box, {0, 0, 0}, {1, 1, 1}, {0, 0, 90});
    EXPECT_NEAR(Distance(box.center, {5, 0, 0, 1}), 0, 1e-12);
    EXPECT_NEAR(box.boundsMin[0], 3, 1e-6);
    EXPECT_NEAR(box.boundsMax[1], 1, 1e-6);
    EXPECT_NEAR(box.boundsMax[2], 3, 1e-6);
    // A plane turns about the world origin.
    CPlane plane(1.0f);
    // Translation and turn come in separate calls: the plane first moves to y = 3, then turns
    // about the origin, so the normal becomes (-1, 0, 0).
    Transform(plane, {0, 3, 0}, {1, 1, 1}, {0, 0, 0});
    Transform(plane, {0, 0, 0}, {1, 1, 1}, {0, 0, 90});
    EXPECT_NEAR(plane.plane.normal.x, -1, 1e-6);
    EXPECT_NEAR(plane.plane.d, -3, 1e-6);  // now x = -3
    // A sphere scales its radius by the first factor only.
    CSphere sphere({0, 0, 0}, 1.5);
    // 1.5 times 2 gives 3, and a y bound of 3 rather than 7.5 shows that the bounds also use the
    // first factor only.
    Transform(sphere, {0, 0, 0}, {2, 5, 5}, {0, 0, 0});
    EXPECT_EQ(sphere.radius, 3.0);
    EXPECT_EQ(sphere.boundsMax[1], 3.0f);
    // Transforms accumulate.
    CCylinder can({0, 0, 0}, 1, 1);
    // Two translations of 1 move the centre to x = 2; the top centre, one half height above it,
    // follows to (2, 0, 1).
    Transform(can, {1, 0, 0}, {1, 1, 1}, {0, 0, 0});
    Transform(can, {1, 0, 0}, {1, 1, 1}, {0, 0, 0});
    EXPECT_EQ(can.center.x, 2.0);
    EXPECT_EQ(can.topCenter.x, 2.0);
    EXPECT_EQ(can.topCenter.z, 1.0);
    // A fresh shape's parameters are the identity: applying them changes nothing.
    CBox untouched({1, 2, 3}, {1, 1, 1});
    untouched.ApplyTransform();
    EXPECT_EQ(untouched.halfExtents[1], 1.0);
    EXPECT_EQ(untouched.center.z, 3.0);
}

TEST(Shapes, BoundsOfATiltedCylinderHoldTheRim) {
    CCylinder can({0, 0, 0}, 1, 2);
    // The turn about x leaves x unchanged, so the x bound stays at the radius 1.
    Transform(can, {0, 0, 0}, {1, 1, 1}, {45, 0, 0});
    // The rim of the top cap reaches |y| = 2·sin 45° + 1·cos 45°.
    const double reach = 3 * std::sqrt(0.5);
    EXPECT_NEAR(can.boundsMax[1], reach, 1e-6);
    EXPECT_NEAR(can.boundsMin[2], -reach, 1e-6);
    EXPECT_NEAR(can.boundsMax[0], 1, 1e-6);
}

// --- Property tests over random shapes -------------------------------------

TEST(ShapesProperty, ExitPointsLieOnTheSurfaceAndNothingLiesBeyond) {
    // Each kind runs 300 seeds, each with its own generator, so a failure names a seed that
    // rebuilds the same shape, target and origin.
    for (int kind = 0; kind < kShapeKinds; ++kind) {
        SCOPED_TRACE(kShapeNames[kind]);
        for (uint64_t seed = 0; seed < 300; ++seed) {
            std::mt19937_64 rng(seed);
            const RandomShape s = MakeRandomShape(kind, rng);
            const Vector4d target = s.inside(rng);
            const Vector4d origin = RandomPoint(rng, 40);
            const TraceRay ray = RayTowards(origin, target);
            Vector4d exit;
            // Every ray is aimed at a point inside the shape, or on the plane, so every kind must
            // report a hit.
            ASSERT_TRUE(s.shape->Intersect(exit, ray)) << "seed " << seed;
            // t is the exit's coordinate along the ray direction; it is the distance along the ray
            // when that direction has unit length, which is how the comparison with Distance below
            // treats it.
            const double t = Vector4dDot(Vector4dFromPoints(origin, exit), ray.direction);
            // t is kept in single precision: the tolerance grows with it.
            const double tolerance = 1e-6 * (1 + std::fabs(t));
            EXPECT_NEAR(s.surfaceDistance(exit), 0, tolerance) << "seed " << seed;
            // The checks after this need a convex solid with an inside.
            if (!s.convex) continue;
            // The exit lies at or beyond the inside point the ray was aimed at...
            EXPECT_GE(t, Distance(origin, target) - tolerance) << "seed " << seed;
            // ...and a ray restarted just past it finds nothing ahead.
            const TraceRay restarted{Along(exit, ray.direction, 1e-3), ray.direction};
            Vector4d again;
            if (s.shape->Intersect(again, restarted)) {
                EXPECT_LE(Vector4dDot(Vector4dFromPoints(restarted.origin, again), ray.direction), tolerance)
                    << "seed " << seed;
            }
        }
    }
}

// Undoes a random transform, then checks that the same rays meet the shape at the same points and
// that two bounds come back.
TEST(ShapesProperty, TransformThenInverseIsIdentity) {
    for (int kind = 0; kind < kShapeKinds; ++kind) {
        SCOPED_TRACE(kShapeNames[kind]);
        for (uint64_t seed = 0; seed < 200; ++seed) {
            std::mt19937_64 rng(seed);
            const RandomShape s = MakeRandomShape(kind, rng);
            // Exit points of a few rays through the shape before the round trip.
            TraceRay rays[8];
            Vector4d before[8];
            for (int i = 0; i < 8; ++i) {
                rays[i] = RayTowards(RandomPoint(rng, 40), s.inside(rng));
                ASSERT_TRUE(s.shape->Intersect(before[i], rays[i])) << "seed " << seed;
            }
            // Two sampled bounds check that the transforms recompute the bounds as well.
            const float boundsBefore[2] = {s.shape->boundsMin[1], s.shape->boundsMax[2]};

            // There and back: angles are undone one axis at a time, in reverse.
            const Vector3d move = RandomVector(rng, -10, 10), grow = RandomVector(rng, 0.5, 2),
                           turn = RandomVector(rng, -180, 180);
            // Scale factors stay between 0.5 and 2, so their reciprocals do too.
            Transform(*s.shape, move, grow, turn);
            // The inverse runs in reverse order: translation first, then the z, y and x turns, and
            // the reciprocal scale last. The sphere, which scales by its first factor only, is
            // restored by 1 / grow.x.
            Transform(*s.shape, {-move.x, -move.y, -move.z}, {1, 1, 1}, {0, 0, 0});
            Transform(*s.shape, {0, 0, 0}, {1, 1, 1}, {0, 0, -turn.z});
            Transform(*s.shape, {0, 0, 0}, {1, 1, 1}, {0, -turn.y, 0});
            Transform(*s.shape, {0, 0, 0}, {1, 1, 1}, {-turn.x, 0, 0});
            Transform(*s.shape, {0, 0, 0}, {1 / grow.x, 1 / grow.y, 1 / grow.z}, {0, 0, 0});

            for (int i = 0; i < 8; ++i) {
                Vector4d after;
                ASSERT_TRUE(s.shape->Intersect(after, rays[i])) << "seed " << seed;
                // Exit parameters are single precision: allow for their rounding.
                const double t = Distance(rays[i].origin, after);
                EXPECT_NEAR(Distance(before[i], after), 0, 1e-5 * (1 + t)) << "seed " << seed << " ray " << i;
            }
            // The bounds are floats, and 1e-4 absorbs their rounding over six transforms.
            EXPECT_NEAR(s.shape->boundsMin[1], boundsBefore[0], 1e-4) << "seed " << seed;
            EXPECT_NEAR(s.shape->boundsMax[2], boundsBefore[1], 1e-4) << "seed " << seed;
        }
    }
}
