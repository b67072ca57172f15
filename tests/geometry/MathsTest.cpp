/*
 * Checks the vector, matrix, quaternion and intersection helpers with hand-worked tables and
 * seeded property loops. Rotate applies a quaternion through explicit Hamilton products, so that
 * quaternion and matrix rotations can be compared point by point. Each property loop seeds its own
 * generator from the loop counter and prints the seed on failure, so a failing case replays alone.
 * NaN inputs recur in the tables to pin down which calls give false or leave their outputs
 * untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/GeometryTestUtil.h"
#include "geometry/Intersection.h"
#include "geometry/Matrix.h"
#include "geometry/Quaternion.h"
#include "geometry/Vector.h"

namespace {
// NaN compares unequal to everything, so the tables use it to check that calls report no hit or no
// equality.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Only x, y and z are compared; the tests check w on its own where it matters.
void ExpectPoint(const Vector4d& p, double x, double y, double z, double tolerance = 1e-12) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

void ExpectNear(const Vector3d& got, const Vector3d& want, double tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Rotates v by the unit quaternion q (q·v·q*).
Vector4d Rotate(const Quaternion& q, const Vector4d& v) {
    // The vector becomes a pure quaternion (w 0). The conjugate is the inverse only while q is of
    // unit length.
    const Quaternion p{v.x, v.y, v.z, 0};
    const Quaternion conj{-q.x, -q.y, -q.z, q.w};
    // Unnormalised Hamilton products: QuatMul would rescale the pure quaternion.
    auto mul = [](const Quaternion& a, const Quaternion& b) {
        // Components are listed in the order x, y, z, w, the order of the Quaternion braces above.
        return Quaternion{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    };
    const Quaternion r = mul(mul(q, p), conj);
    // The result is given w 1, like the points it is compared with.
    return {r.x, r.y, r.z, 1};
}

// No translation and unit scale; the three angles are in degrees, with w 0.
Matrix4d RotationDeg(float a, float b, float g) { return Mat4FromEulerDeg({}, {1, 1, 1, 1}, {a, b, g, 0}); }
}  // namespace

TEST(Vectors, WConventions) {
    const Vector4d a{1, 2, 3, 7}, b{4, 6, 8, 9};
    EXPECT_EQ(Vector4dScale(a, 2).w, 7.0) << "scaling keeps w";
    ExpectPoint(Vector4dScale(a, 2), 2, 4, 6);
    const Vector4d sum = Vector4dAdd(a, b), from = Vector4dFromPoints(a, b), cross = Vector4dCross(a, b);
    EXPECT_EQ(sum.w, 1.0);
    EXPECT_EQ(from.w, 1.0);
    EXPECT_EQ(cross.w, 1.0);
    ExpectPoint(from, 3, 4, 5);
    // (1, 2, 3) × (4, 6, 8) is (-2, 4, -2).
    ExpectPoint(cross, 2 * 8 - 3 * 6, 3 * 4 - 1 * 8, 1 * 6 - 2 * 4);
    // The expected values make this the second vector minus the first: (2-1, 4-1) gives x 1 and z
    // 3.
    const Vector3d d = Vector3dSub({1, 1, 1}, {2, 3, 4});
    EXPECT_EQ(d.x, 1.0);
    EXPECT_EQ(d.z, 3.0);
    EXPECT_TRUE(Vector3dEqual({1, 2, 3, 0}, {1, 2, 3, 1})) << "w is not compared";
    EXPECT_FALSE(Vector3dEqual({kNaN, 2, 3, 1}, {kNaN, 2, 3, 1}));
    EXPECT_EQ(Vector4d{}.w, 0.0);
}

TEST(Vectors, Vec3fArraysAreZeroedAndHugeCountsFailQuietly) {
    Vector3f* array = NewVec3fArray(5);
    ASSERT_NE(array, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(array[i].x + array[i].y + array[i].z, 0.0f);
    DeleteVec3fArray(array);
    DeleteVec3fArray(nullptr);
    EXPECT_EQ(NewVec3fArray(0), nullptr);
    // max / 4 elements of 12 bytes overflow the byte count; the call must give null rather than
    // throw.
    EXPECT_EQ(NewVec3fArray(std::numeric_limits<std::size_t>::max() / 4), nullptr);
}

TEST(Matrices, MulAppliesFirstThenSecond) {
    Matrix4d translate = IdentityMatrix4d;
    // The translation sits in row 0, column 3, so matrices act on column vectors.
    translate(0, 3) = 5;
    const Matrix4d turn = RotationDeg(0, 0, 90);
    // Translate first, then rotate: the translation column is rotated too.
    const Matrix4d m = Mat4Mul(translate, turn);
    // The quarter turn about z carries the translation (5, 0, 0) to (0, 5, 0).
    EXPECT_NEAR(m(0, 3), 0, 1e-12);
    EXPECT_NEAR(m(1, 3), 5, 1e-12);
    // (1, 0, 0) is moved to (6, 0, 0), then turned to (0, 6, 0).
    ExpectPoint(Mat4TransformVec4({1, 0, 0, 1}, m), 0, 6, 0);
    // A direction with w = 1 is translated like a point.
    ExpectPoint(Mat4TransformVec4({0, 0, 1, 1}, translate), 5, 0, 1);
    // With w 0 the translation column is skipped.
    ExpectPoint(Mat4TransformVec4({0, 0, 1, 0}, translate), 0, 0, 1);
    EXPECT_EQ(Mat4Transpose(translate)(3, 0), 5.0);
}

struct EulerCase {
    const char* name;
    Vector4d angles;
    Vector4d in;
    Vector4d out;
};

TEST(Matrices, FromEulerDegTurnsAboutXThenYThenZ) {
    const EulerCase cases[] = {
        {"x by 90 takes y to z", {90, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {"z by 90 takes x to y", {0, 0, 90, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"x then z: y goes to z, which z leaves", {90, 0, 90, 0}, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {"y by 90 takes z to x", {0, 90, 0, 0}, {0, 0, 1, 1}, {1, 0, 0, 1}},
        {"x then y: y to z to x", {90, 90, 0, 0}, {0, 1, 0, 1}, {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPoint(Mat4TransformVec4(c.in, RotationDeg(float(c.angles.x), float(c.angles.y), float(c.angles.z))),
                    c.out.x, c.out.y, c.out.z);
    }
}

TEST(Matrices, FromEulerDegScalesFirstAndTranslatesLast) {
    const Matrix4d m = Mat4FromEulerDeg({10, 20, 30, 0}, {2, 3, 4, 0}, {0, 0, 90, 0});
    // (1, 1, 1) scaled to (2, 3, 4), turned to (-3, 2, 4), moved.
    ExpectPoint(Mat4TransformVec4({1, 1, 1, 1}, m), 7, 22, 34);
    // The bottom row stays (0, 0, 0, 1), as an affine matrix needs.
    EXPECT_EQ(m(3, 0), 0.0);
    EXPECT_EQ(m(3, 3), 1.0);
}

TEST(Matrices, InverseOfSingularMatrixIsRefused) {
    Matrix4d flat = IdentityMatrix4d;
    // A zero scale in z makes the matrix singular.
    flat(2, 2) = 0;
    Matrix4d inverse;
    // A sentinel, to show that a refused inverse writes nothing.
    inverse(0, 1) = 42;
    EXPECT_FALSE(Mat4InverseAffine(flat, inverse));
    EXPECT_EQ(inverse(0, 1), 42.0) << "left untouched";
    flat(2, 2) = kNaN;
    EXPECT_FALSE(Mat4InverseAffine(flat, inverse));
}

TEST(MatricesProperty, TransformThenInverseIsIdentity) {
    for (uint64_t seed = 0; seed < 500; ++seed) {
        std::mt19937_64 rng(seed);
        // Scales of at least 0.1 keep the determinant well away from zero; the angles range over
        // ±360 degrees.
        const Matrix4d m = Mat4FromEulerDeg(RandomPoint(rng, 100),
                                            {Uniform(rng, 0.1, 10), Uniform(rng, 0.1, 10), Uniform(rng, 0.1, 10), 1},
                                            RandomPoint(rng, 360));
        Matrix4d inverse;
        ASSERT_TRUE(Mat4InverseAffine(m, inverse)) << "seed " << seed;
        const Matrix4d both = Mat4Mul(m, inverse);
        for (int i = 0; i < 16; ++i)
            ASSERT_NEAR(both.m[i], IdentityMatrix4d.m[i], 1e-9) << "seed " << seed << " i " << i;
    }
}

TEST(Quaternions, FromEulerDegTable) {
    // The identity rotation is (0, 0, 0, 1): w comes last.
    const Quaternion none = QuatFromEulerDeg(0, 0, 0);
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);
    EXPECT_EQ(none.z, 0.0);
    EXPECT_EQ(none.w, 1.0);
    // The half angle of a 90 degree turn is 45 degrees, and sin 45° = cos 45° = √0.5.
    const Quaternion z90 = QuatFromEulerDeg(0, 0, 90);
    EXPECT_NEAR(z90.x, 0, 1e-15);
    EXPECT_NEAR(z90.y, 0, 1e-15);
    EXPECT_NEAR(z90.z, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(z90.w, std::sqrt(0.5), 1e-15);
    const Quaternion p{0.1, 0.2, 0.3, 0.9};
    // QuatMul normalises its product: p has length √0.95 ≈ 0.9747, so multiplying by the identity
    // gives p divided by that.
    const Quaternion same = QuatMul(p, {0, 0, 0, 1});
    const double length = std::sqrt(0.01 + 0.04 + 0.09 + 0.81);
    EXPECT_NEAR(same.x, p.x / length, 1e-15);
    EXPECT_NEAR(same.w, p.w / length, 1e-15);
}

TEST(Quaternions, RotateAxisAngleTurnsVectorPartOnly) {
    // The vector part (1, 0, 0) is turned about z to (0, 1, 0); w is passed through as it is,
    // though the quaternion is not of unit length.
    Quaternion q{1, 0, 0, 0.25};
    QuatRotateAxisAngle(90, q, {0, 0, 1});
    EXPECT_NEAR(q.x, 0, 1e-15);
    EXPECT_NEAR(q.y, 1, 1e-15);
    EXPECT_NEAR(q.z, 0, 1e-15);
    EXPECT_EQ(q.w, 0.25);
}

struct AngleCase {
    const char* name;
    Quaternion q;
    double degrees;
    Vector3d axis;
};

TEST(Quaternions, AngleAxisNeverGivesNaN) {
    // 2·acos(w) is NaN for |w| just past 1; the expected 0 and 360 are that formula at w = 1 and w
    // = -1. A zero or NaN vector part is expected to give the x axis.
    const double justOverOne = std::nextafter(1.0, 2.0);
    const AngleCase cases[] = {
        {"identity has no vector part", {0, 0, 0, 1}, 0, {1, 0, 0}},
        {"w rounded past 1", {1e-9, 0, 0, justOverOne}, 0, {1, 0, 0}},
        {"w rounded past -1", {0, 1e-9, 0, -justOverOne}, 360, {0, 1, 0}},
        {"quarter turn about z", {0, 0, std::sqrt(0.5), std::sqrt(0.5)}, 90, {0, 0, 1}},
        {"NaN component", {kNaN, 0, 0, 1}, 0, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3d axis;
        const double degrees = QuatToAngleAxisDeg(c.q, axis);
        EXPECT_FALSE(std::isnan(degrees));
        EXPECT_NEAR(degrees, c.degrees, 1e-9);
        ExpectNear(axis, c.axis, 1e-12);
    }
}

TEST(QuaternionsProperty, AgreeWithMatricesAndStayUnit) {
    for (uint64_t seed = 0; seed < 500; ++seed) {
        std::mt19937_64 rng(seed);
        // Angles in steps of 1/16 degree are exact in single precision, so the
        // float quaternion and the double matrix see the same angles.
        auto angle = [&rng] { return float(int(rng() % 11521) / 16.0 - 360.0); };
        const float a1 = angle(), b1 = angle(), g1 = angle();
        const float a2 = angle(), b2 = angle(), g2 = angle();
        const Quaternion p = QuatFromEulerDeg(a1, b1, g1), q = QuatFromEulerDeg(a2, b2, g2);
        const Matrix4d mp = RotationDeg(a1, b1, g1), mq = RotationDeg(a2, b2, g2);
        const Vector4d v = RandomPoint(rng, 10);
        const Vector4d byQuat = Rotate(p, v), byMatrix = Mat4TransformVec4(v, mp);
        // The points lie within ±10 on each axis, so 1e-9 leaves room only for rounding.
        ASSERT_NEAR(Distance(byQuat, byMatrix), 0, 1e-9) << "seed " << seed;

        // p ⊗ q turns by q first, then by p: the matrix product Mat4Mul(mq, mp).
        const Quaternion pq = QuatMul(p, q);
        // QuatMul normalises, so the product has length 1 even after float rounding of the inputs.
        ASSERT_NEAR(std::sqrt(pq.x * pq.x + pq.y * pq.y + pq.z * pq.z + pq.w * pq.w), 1, 1e-12) << "seed " << seed;
        ASSERT_NEAR(Distance(Rotate(pq, v), Mat4TransformVec4(v, Mat4Mul(mq, mp))), 0, 1e-9) << "seed " << seed;

        // Angle and axis give back the same rotation.
        Vector3d axis;
        const double degrees = QuatToAngleAxisDeg(pq, axis);
        // The quaternion is rebuilt as w = cos(θ/2) and vector part = axis·sin(θ/2). q and -q give
        // the same turn, so the two are compared by what they do to v.
        Quaternion fromAxis{0, 0, 0, std::cos(degrees * kDegToRad / 2)};
        const double s = std::sin(degrees * kDegToRad / 2);
        fromAxis = {axis.x * s, axis.y * s, axis.z * s, fromAxis.w};
        ASSERT_NEAR(Distance(Rotate(fromAxis, v), Rotate(pq, v)), 0, 1e-9) << "seed " << seed;
    }
}

TEST(Rays, MakeTraceRayCopiesAndNormalises) {
    // Without normalising, the direction, w included, is kept as given.
    const TraceRay raw = MakeTraceRay({1, 2, 3, 1}, {0, 3, 4, 7}, false);
    EXPECT_EQ(raw.direction.y, 3.0);
    EXPECT_EQ(raw.direction.w, 7.0);
    // (0, 3, 4) has length 5, which gives (0, 0.6, 0.8); w takes no part in the length.
    const TraceRay unit = MakeTraceRay({1, 2, 3, 1}, {0, 3, 4, 7}, true);
    ExpectPoint(unit.direction, 0, 0.6, 0.8);
    EXPECT_EQ(unit.direction.w, 7.0) << "w is not normalised";
    // A zero direction stays zero instead of turning into NaN.
    const TraceRay zero = MakeTraceRay({1, 2, 3, 1}, {0, 0, 0, 1}, true);
    ExpectPoint(zero.direction, 0, 0, 0);
}

TEST(Planes, FromThreePoints) {
    // The normal is (p1 - p0) × (p2 - p0), here x × y = z.
    const Plane3d xy = PlaneFrom3Points({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1});
    ExpectPoint(xy.normal, 0, 0, 1, 1e-7);  // lengths are rounded to single precision
    EXPECT_EQ(xy.d, 0.0);
    const Plane3d lifted = PlaneFrom3Points({0, 0, 2, 1}, {0, 1, 2, 1}, {1, 0, 2, 1});
    // Swapping the last two points flips the normal to -z. For the plane z = 2 that needs d = 2,
    // since the planes keep normal·p + d = 0.
    ExpectPoint(lifted.normal, 0, 0, -1, 1e-7);
    EXPECT_NEAR(lifted.d, 2, 1e-7);
    // Collinear points give a zero normal, not NaN.
    const Plane3d collinear = PlaneFrom3Points({0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1});
    ExpectPoint(collinear.normal, 0, 0, 0);
    const Plane3d copy = CopyPlane(MakePlane({1, 2, 3, 4}, 5));
    EXPECT_EQ(copy.normal.w, 4.0);
    EXPECT_EQ(copy.d, 5.0);
}

TEST(Planes, RayPlaneTable) {
    const Plane3d ground = MakePlane({0, 0, 1, 1}, -2);  // z = 2
    Vector4d point;
    // Parallel: the origin comes back, w included, and the checked form says no.
    const TraceRay parallel{{1, 1, 5, 3}, {1, 0, 0, 1}};
    const Vector4d p = IntersectRayPlane(parallel, ground);
    ExpectPoint(p, 1, 1, 5);
    EXPECT_EQ(p.w, 3.0);
    EXPECT_FALSE(IntersectRayPlane(parallel, ground, point));
    // Starting on the plane: the same point, but the checked form knows it is a hit.
    const TraceRay onPlane{{1, 1, 2, 1}, {0, 0, 1, 1}};
    ExpectPoint(IntersectRayPlane(onPlane, ground), 1, 1, 2);
    ASSERT_TRUE(IntersectRayPlane(onPlane, ground, point));
    ExpectPoint(point, 1, 1, 2);
    // Behind the origin is still the crossing.
    const TraceRay away{{1, 1, 5, 1}, {0, 0, 1, 1}};
    const Vector4d behind = IntersectRayPlane(away, ground);
    ExpectPoint(behind, 1, 1, 2);
    EXPECT_EQ(behind.w, 1.0);
    EXPECT_FALSE(IntersectRayPlane({{kNaN, 0, 0, 1}, {0, 0, 1, 1}}, ground, point));
}

struct TriangleCase {
    const char* name;
    TraceRay ray;
    bool hit;
    double t;
};

TEST(Triangles, Table) {
    const Vector4d v0{0, 0, 0, 1}, v1{1, 0, 0, 1}, v2{0, 1, 0, 1};
    // The triangle lies in z = 0 with its long edge on x + y = 1. A start at height 1 gives t 1,
    // and a start at z = -3 moving down gives t -3. (0.8, 0.8) lies past that edge.
    const TriangleCase cases[] = {
        {"through the middle", {{0.25, 0.25, 1, 1}, {0, 0, -1, 1}}, true, 1},
        {"back face counts", {{0.25, 0.25, -1, 1}, {0, 0, 1, 1}}, true, 1},
        {"through a vertex", {{0, 0, 1, 1}, {0, 0, -1, 1}}, true, 1},
        {"through the far edge", {{0.5, 0.5, 1, 1}, {0, 0, -1, 1}}, true, 1},
        {"behind the origin", {{0.25, 0.25, -3, 1}, {0, 0, -1, 1}}, true, -3},
        {"beside the triangle", {{0.8, 0.8, 1, 1}, {0, 0, -1, 1}}, false, 0},
        {"in the triangle's plane", {{-1, 0.25, 0, 1}, {1, 0, 0, 1}}, false, 0},
        {"NaN origin", {{kNaN, 0.25, 1, 1}, {0, 0, -1, 1}}, false, 0},
        {"NaN direction", {{0.25, 0.25, 1, 1}, {0, kNaN, -1, 1}}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TriangleHit hit = IntersectRayTriangle(c.ray, v0, v1, v2);
        ASSERT_EQ(hit.hit, c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(hit.t, c.t, 1e-15);
        EXPECT_NEAR(hit.point[2], 0, 1e-15);
    }
}

TEST(Triangles, EpsilonBoundaryAndMissLeavesFields) {
    // det = e1·(D × e2) = -Dz for this triangle: |det| = epsilon goes on.
    const Vector4d v0{0, 0, 0, 1}, v1{1, 0, 0, 1}, v2{0, 1, 0, 1};
    TriangleHit hit;
    IntersectRayTriangle({{0.25, 0.25, 1, 1}, {0, 0, -1e-6, 1}}, v0, v1, v2, hit, 1e-6);
    EXPECT_TRUE(hit.hit);
    // A sentinel: a miss must leave t as it was.
    hit.t = 99;
    IntersectRayTriangle({{0.25, 0.25, 1, 1}, {0, 0, -0.99e-6, 1}}, v0, v1, v2, hit, 1e-6);
    EXPECT_FALSE(hit.hit);
    EXPECT_EQ(hit.t, 99.0) << "a miss writes only the flag";
    // A smaller epsilon makes the tiny triangle of a mesh in small units traceable.
    const Vector4d s1{1e-4, 0, 0, 1}, s2{0, 1e-4, 0, 1};
    // Here det is 1e-8, the product of the two 1e-4 legs. The default epsilon refuses it, and
    // 1e-14 accepts it.
    IntersectRayTriangle({{2e-5, 2e-5, 1, 1}, {0, 0, -1, 1}}, v0, s1, s2, hit);
    EXPECT_FALSE(hit.hit);
    IntersectRayTriangle({{2e-5, 2e-5, 1, 1}, {0, 0, -1, 1}}, v0, s1, s2, hit, 1e-14);
    EXPECT_TRUE(hit.hit);
}

TEST(TrianglesProperty, RayAimedInsideHitsThatPoint) {
    for (uint64_t seed = 0; seed < 1000; ++seed) {
        std::mt19937_64 rng(seed);
        const Vector4d v0 = RandomPoint(rng, 10), v1 = RandomPoint(rng, 10), v2 = RandomPoint(rng, 10);
        // u >= 0.01, v >= 0.01 and u + v <= 0.99, so each barycentric weight is at least 0.01 and
        // the target lies strictly inside.
        const double u = Uniform(rng, 0.01, 0.98), v = Uniform(rng, 0.01, 0.99 - u);
        const Vector4d target{v0.x + u * (v1.x - v0.x) + v * (v2.x - v0.x),
                              v0.y + u * (v1.y - v0.y) + v * (v2.y - v0.y),
                              v0.z + u * (v1.z - v0.z) + v * (v2.z - v0.z), 1};
        const Vector4d origin = RandomPoint(rng, 50);
        const TraceRay ray = RayTowards(origin, target);
        const TriangleHit hit = IntersectRayTriangle(ray, v0, v1, v2);
        const double normal = Vector4dLength(Vector4dCross(Vector4dFromPoints(v0, v1), Vector4dFromPoints(v0, v2)));
        // The skipped rays meet the plane at under about 0.06 degrees, where |n·d| < 1e-3·|n|.
        if (std::fabs(Vector4dDot(Vector4dCross(Vector4dFromPoints(v0, v1), Vector4dFromPoints(v0, v2)),
                                  ray.direction)) < 1e-3 * normal)
            continue;  // grazing rays are the epsilon's business, not this test's
        ASSERT_TRUE(hit.hit) << "seed " << seed;
        // The direction is of unit length, so t is the distance to the target.
        EXPECT_NEAR(hit.t, Distance(origin, target), 1e-6 * (1 + hit.t)) << "seed " << seed;
        EXPECT_NEAR(Distance({hit.point[0], hit.point[1], hit.point[2], 1}, target), 0, 1e-6) << "seed " << seed;
    }
}

struct SphereCase {
    const char* name;
    TraceRay ray;
    bool hit;
    Vector3d point;
};

TEST(Spheres, PickTable) {
    // The sphere has radius 1 about the origin. A ray along y = 1 touches it only at (0, 1, 0); y
    // = 1.5 misses it.
    const SphereCase cases[] = {
        {"from outside: entry point", {{-5, 0, 0, 1}, {1, 0, 0, 1}}, true, {-1, 0, 0}},
        {"from inside: exit point", {{0, 0, 0, 1}, {1, 0, 0, 1}}, true, {1, 0, 0}},
        {"wholly behind the origin", {{5, 0, 0, 1}, {1, 0, 0, 1}}, false, {}},
        {"tangent: the touching point", {{-5, 1, 0, 1}, {1, 0, 0, 1}}, true, {0, 1, 0}},
        {"passes beside", {{-5, 1.5, 0, 1}, {1, 0, 0, 1}}, false, {}},
        {"NaN direction", {{-5, 0, 0, 1}, {kNaN, 0, 0, 1}}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A sentinel, so the check would fail if the expected point were not written.
        Vector3d point{7, 7, 7};
        ASSERT_EQ(IntersectRaySphere(c.ray, {0, 0, 0, 1}, 1.0f, point), c.hit);
        if (!c.hit) continue;
        ExpectNear(point, c.point, 1e-12);
    }
}

TEST(SpheresProperty, PickLandsOnTheNearSide) {
    for (uint64_t seed = 0; seed < 1000; ++seed) {
        std::mt19937_64 rng(seed);
        const Vector4d centre = RandomPoint(rng, 10);
        const float radius = float(Uniform(rng, 0.1, 5));
        const Vector4d direction = RandomDirection(rng);
        // radius is already rounded to float here, so the surface point is exact for the radius
        // the call receives.
        const Vector4d surface{centre.x + radius * direction.x, centre.y + radius * direction.y,
                               centre.z + radius * direction.z, 1};
        // Start outside, looking at a point of the near half.
        const Vector4d origin{surface.x + 20 * direction.x, surface.y + 20 * direction.y, surface.z + 20 * direction.z,
                              1};
        Vector3d point;
        ASSERT_TRUE(IntersectRaySphere(RayTowards(origin, centre), centre, radius, point)) << "seed " << seed;
        const Vector4d p{point.x, point.y, point.z, 1};
        // The origin lies 20 beyond the surface point on the line through the centre, so the first
        // crossing of the ray is that surface point.
        EXPECT_NEAR(Distance(p, centre), radius, 1e-9) << "seed " << seed;
        EXPECT_NEAR(Distance(p, surface), 0, 1e-6) << "seed " << seed;
    }
}
