#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/GeometryTestUtil.h"
#include "geometry/Matrix.h"
#include "geometry/ObjMesh.h"
#include "geometry/TriangleBvh.h"

// The hierarchy against testing every triangle in list order, on closed
// meshes whose edges and vertices are shared by several triangles: rays aimed
// exactly at vertices and edges, along edges, and along the axes, so that
// equal t on neighbouring triangles (where the lowest index must win), zero
// determinants and zero direction components all occur.

namespace {
struct Farthest {
    bool found = false;
    TriangleHit hit;
    std::uint32_t index = 0;
};

Farthest EveryTriangle(const std::vector<BvhTriangle>& triangles, const TraceRay& ray, CTriangleBvh::Accept accept) {
    Farthest best;
    if (!Vector4dIsFinite(ray.origin) || !Vector4dIsFinite(ray.direction)) return best;
    TriangleHit candidate;
    for (const BvhTriangle& t : triangles) {
        if (accept && !accept(t, ray)) continue;
        IntersectRayTriangle(ray, t.corners[0], t.corners[1], t.corners[2], candidate, t.epsilon);
        if (candidate.hit && (!best.found || candidate.t > best.hit.t)) {
            best.found = true;
            best.hit = candidate;
            best.index = t.index;
        }
    }
    return best;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A bumpy closed surface as a latitude-longitude grid: the poles are fans of
// slivers, every inner vertex is shared by six triangles.
std::vector<BvhTriangle> Blob(int rings, int segments, const Matrix4d* turn) {
    std::vector<Vector4d> points;
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double theta = M_PI * i / rings, phi = 2 * M_PI * j / segments;
            const double r = 3 + 0.4 * std::sin(5 * theta) * std::cos(3 * phi);
            // Single precision as an OBJ file gives them; turned, they are not.
            Vector4d p{float(r * std::sin(theta) * std::cos(phi)), float(r * std::sin(theta) * std::sin(phi)),
                       float(r * std::cos(theta)), 1};
            points.push_back(turn ? Mat4TransformVec4(p, *turn) : p);
        }
    std::vector<BvhTriangle> triangles;
    auto at = [&](int i, int j) { return points[i * segments + j % segments]; };
    auto add = [&](const Vector4d& a, const Vector4d& b, const Vector4d& c) {
        BvhTriangle t;
        t.corners[0] = a;
        t.corners[1] = b;
        t.corners[2] = c;
        const Vector4d n = Vector4dCross(Vector4dFromPoints(a, b), Vector4dFromPoints(a, c));
        t.epsilon = kTriangleEpsilon * Vector4dLength(n);
        t.index = std::uint32_t(triangles.size());
        triangles.push_back(t);
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return triangles;
}

// Rays that touch the mesh where the hierarchy's rounding matters.
TraceRay GrazingRay(const std::vector<BvhTriangle>& triangles, std::mt19937_64& rng) {
    const BvhTriangle& t = triangles[rng() % triangles.size()];
    const Vector4d& a = t.corners[rng() % 3];
    const Vector4d& b = t.corners[rng() % 3];
    switch (rng() % 5) {
        case 0:  // at a vertex, from anywhere
            return RayTowards(RandomPoint(rng, 6), a);
        case 1: {  // at the middle of an edge
            const Vector4d middle{0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z), 1};
            return RayTowards(RandomPoint(rng, 6), middle);
        }
        case 2:  // along an edge, in the plane of both its triangles
            return {a, Vector4dFromPoints(a, b)};
        case 3: {  // along an axis through a vertex: two zero components, of either sign
            Vector4d d{0, 0, 0, 1};
            (&d.x)[rng() % 3] = rng() % 2 ? 1.0 : -1.0;
            if (rng() % 2) d = {-d.x, -d.y, -d.z, 1};
            return {a, d};
        }
        default:  // from inside, anywhere
            return {RandomPoint(rng, 1), RandomDirection(rng)};
    }
}

void ExpectSame(const CTriangleBvh& bvh, const std::vector<BvhTriangle>& triangles, const TraceRay& ray,
                CTriangleBvh::Accept accept, std::uint64_t seed, int& hits) {
    const Farthest expected = EveryTriangle(triangles, ray, accept);
    TriangleHit hit;
    std::uint32_t index = 0;
    const bool found = bvh.FarthestHit(ray, hit, index, accept);
    ASSERT_EQ(found, expected.found) << "seed " << seed;
    if (!found) return;
    ++hits;
    EXPECT_EQ(index, expected.index) << "seed " << seed;
    EXPECT_TRUE(SameBits(hit.t, expected.hit.t)) << "seed " << seed;
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(SameBits(hit.point[k], expected.hit.point[k])) << "seed " << seed;
}

bool EvenOnly(const BvhTriangle& t, const TraceRay&) { return t.index % 2 == 0; }

// The faces as the hierarchy takes them, with the mesh's determinant bound or
// with the bound of the area alone, which leaves the needles no useful bound
// (they are then tested for every ray).
std::vector<BvhTriangle> Indexable(const std::vector<ObjFace>& faces, bool areaOnly) {
    std::vector<BvhTriangle> triangles(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const Vector4d* c = faces[i].corners;
        std::copy(c, c + 3, triangles[i].corners);
        const Vector4d n = Vector4dCross(Vector4dFromPoints(c[0], c[1]), Vector4dFromPoints(c[0], c[2]));
        triangles[i].epsilon = areaOnly ? kTriangleEpsilon * Vector4dLength(n) : FaceEpsilon(faces[i]);
        triangles[i].index = std::uint32_t(i);
    }
    return triangles;
}

// Rays at a pole of a fan of needles: at its apex (each repeated pole vertex)
// from anywhere, along the axis through it, starting at it, at and along the
// fan's edges, at the needles' short edges, and through the pole within the
// plane of the fan.
TraceRay PoleRay(const std::vector<BvhTriangle>& triangles, int segments, std::mt19937_64& rng) {
    // The first and the last ring of triangles hold the poles: corner 0 of the
    // first ring's triangles and corners 1 and 2 of the last ring's first kind.
    const bool north = rng() % 2;
    const std::size_t j = rng() % segments;
    const BvhTriangle& fan = triangles[north ? 2 * j : triangles.size() - 2 * segments + 2 * j];
    const Vector4d apex = north ? fan.corners[0] : fan.corners[1 + rng() % 2];
    const Vector4d ring = north ? fan.corners[1 + rng() % 2] : fan.corners[0];
    const double f = Uniform(rng, 0, 1);
    const Vector4d along{apex.x + f * (ring.x - apex.x), apex.y + f * (ring.y - apex.y), apex.z + f * (ring.z - apex.z),
                         1};
    switch (rng() % 7) {
        case 0:  // at the apex, from anywhere
            return RayTowards(RandomPoint(rng, 6), apex);
        case 1: {  // along the axis, from outside, inside or the apex itself
            const double z = rng() % 3 == 0 ? apex.z : Uniform(rng, -6, 6);
            return {{rng() % 2 ? apex.x : 0.0, rng() % 2 ? apex.y : 0.0, z, 1}, {0, 0, rng() % 2 ? 1.0 : -1.0, 1}};
        }
        case 2:  // starting at the apex
            return {apex, RandomDirection(rng)};
        case 3:  // at a point of a fan edge
            return RayTowards(RandomPoint(rng, 6), along);
        case 4:  // along a fan edge, in the plane of its triangles
            return rng() % 2 ? TraceRay{ring, Vector4dFromPoints(ring, apex)} : RayTowards(along, apex);
        case 5: {  // at the middle of a needle's short edge
            const Vector4d& a = fan.corners[1];
            const Vector4d& b = fan.corners[2];
            return RayTowards(RandomPoint(rng, 6), {0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z), 1});
        }
        default: {  // through the apex within the plane of the fan
            const double phi = Uniform(rng, 0, 2 * M_PI);
            const Vector4d from{apex.x + 5 * std::cos(phi), apex.y + 5 * std::sin(phi), apex.z, 1};
            return RayTowards(from, apex);
        }
    }
}
}  // namespace

TEST(TriangleBvhProperty, MatchesEveryTriangleOnSharedEdgesAndVertices) {
    const Matrix4d turn = Mat4FromEulerDeg({0.3, -0.2, 0.1, 1}, {1, 1, 1, 1}, {17, 31, -47, 1});
    for (const Matrix4d* placement : {static_cast<const Matrix4d*>(nullptr), &turn}) {
        const std::vector<BvhTriangle> triangles = Blob(40, 60, placement);
        CTriangleBvh bvh;
        bvh.Build(triangles);
        ASSERT_EQ(bvh.TriangleCount(), triangles.size());
        int hits = 0;
        for (std::uint64_t seed = 0; seed < 3000; ++seed) {
            std::mt19937_64 rng(seed);
            const TraceRay ray = GrazingRay(triangles, rng);
            ExpectSame(bvh, triangles, ray, nullptr, seed, hits);
            if (seed % 4 == 0) ExpectSame(bvh, triangles, ray, EvenOnly, seed, hits);
            if (HasFailure()) return;
        }
        EXPECT_GT(hits, 2200) << "most rays should meet the surface";
    }
}

TEST(TriangleBvhProperty, MatchesEveryTriangleOnStackedCopiesAndFarCoordinates) {
    // Exact copies give equal t (the first copy wins); coordinates far from
    // the origin make the single-precision boxes round a long way.
    for (const double offset : {0.0, 1e7, -3e12}) {
        std::vector<BvhTriangle> triangles = Blob(12, 16, nullptr);
        const std::size_t single = triangles.size();
        for (std::size_t i = 0; i < single; i += 3) triangles.push_back(triangles[i]);
        for (std::uint32_t i = 0; i < triangles.size(); ++i) {
            triangles[i].index = i;
            for (Vector4d& c : triangles[i].corners) c.x += offset;
        }
        CTriangleBvh bvh;
        bvh.Build(triangles);
        int hits = 0;
        for (std::uint64_t seed = 0; seed < 1500; ++seed) {
            std::mt19937_64 rng(seed);
            TraceRay ray = GrazingRay(triangles, rng);
            ExpectSame(bvh, triangles, ray, nullptr, seed, hits);
            if (HasFailure()) return;
        }
        EXPECT_GT(hits, 800) << "offset " << offset;
    }
}

TEST(TriangleBvh, SmallListsAndRaysThatAreNotFinite) {
    // One triangle: the whole hierarchy is one leaf.
    BvhTriangle one;
    one.corners[0] = {0, 0, 0, 1};
    one.corners[1] = {1, 0, 0, 1};
    one.corners[2] = {0, 1, 0, 1};
    CTriangleBvh bvh;
    bvh.Build({one});
    ASSERT_FALSE(bvh.IsEmpty());
    TriangleHit hit;
    std::uint32_t index = 7;
    ASSERT_TRUE(bvh.FarthestHit({{0.25, 0.25, 5, 1}, {0, 0, 1, 1}}, hit, index)) << "behind the origin counts";
    EXPECT_EQ(hit.t, -5.0);
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(bvh.FarthestHit({{0.25, 0.25, 5, 1}, {0, NAN, 1, 1}}, hit, index));
    EXPECT_FALSE(bvh.FarthestHit({{INFINITY, 0.25, 5, 1}, {0, 0, 1, 1}}, hit, index));
    EXPECT_FALSE(bvh.FarthestHit({{0.25, 0.25, 5, 1}, {0, 0, 0, 1}}, hit, index)) << "no direction";
    bvh.Build({});
    EXPECT_TRUE(bvh.IsEmpty());
    EXPECT_FALSE(bvh.FarthestHit({{0.25, 0.25, 5, 1}, {0, 0, 1, 1}}, hit, index));
}

TEST(TriangleBvhProperty, MatchesEveryTriangleAtPolesOfNeedles) {
    // Fans of needles as CAD programs export spheres: coinciding pole
    // vertices, pole vertices a rounding apart, and both turned off the axes
    // (double corners). With the mesh's bound every needle is indexed; with
    // the area's bound alone the slivers, and the triangles whose two pole
    // corners coincide (a bound of 0), are tested for every ray.
    const Matrix4d turn = Mat4FromEulerDeg({0.3, -0.2, 0.1, 1}, {1, 1, 1, 1}, {17, 31, -47, 1});
    const int segments = 48;
    for (const bool printed : {false, true})
        for (const bool turned : {false, true})
            for (const bool areaOnly : {false, true}) {
                std::vector<ObjFace> faces = PoleFanFaces(3, 24, segments, printed);
                if (turned)
                    for (ObjFace& face : faces)
                        for (Vector4d& corner : face.corners) corner = Mat4TransformVec4(corner, turn);
                const std::vector<BvhTriangle> triangles = Indexable(faces, areaOnly);
                CTriangleBvh bvh;
                bvh.Build(triangles);
                SCOPED_TRACE(testing::Message()
                             << "printed " << printed << ", turned " << turned << ", area only " << areaOnly);
                if (!areaOnly) {
                    EXPECT_EQ(bvh.TestedForEveryRay(), 0u);
                } else {
                    EXPECT_GE(bvh.TestedForEveryRay(), std::size_t(segments));
                }
                int hits = 0;
                for (std::uint64_t seed = 0; seed < 2500; ++seed) {
                    std::mt19937_64 rng(seed);
                    // Turned, the rays still aim at the (turned) corners.
                    const TraceRay ray = PoleRay(triangles, segments, rng);
                    ExpectSame(bvh, triangles, ray, nullptr, seed, hits);
                    if (seed % 4 == 0) ExpectSame(bvh, triangles, ray, EvenOnly, seed, hits);
                    if (HasFailure()) return;
                }
                EXPECT_GT(hits, 1500);
            }
}

TEST(TriangleBvhProperty, MatchesEveryTriangleWithAFixedBoundOnLargeTriangles) {
    // As a far-field solid is cast: the bound shrinks with a small triangle
    // but stays fixed above unit size, so the large triangles of a bright
    // direction are thousands of times worse conditioned than the small
    // ones of a dim direction near the origin. They must all be indexed, and
    // rays from the origin and grazing rays must meet what testing every
    // triangle meets. Only the needles of a pole (whose corners coincide up
    // to a rounding) are left to be tested for every ray.
    const int segments = 36;
    for (const double large : {100.0, 400.0}) {
        std::vector<BvhTriangle> triangles;
        for (const double scale : {0.05, large}) {
            for (BvhTriangle t : Blob(20, segments, nullptr)) {
                for (Vector4d& c : t.corners) c = {c.x * scale, c.y * scale, c.z * scale, 1};
                const Vector4d n = Vector4dCross(Vector4dFromPoints(t.corners[0], t.corners[1]),
                                                 Vector4dFromPoints(t.corners[0], t.corners[2]));
                t.epsilon = kTriangleEpsilon * std::clamp(Vector4dLength(n), 1e-6, 1.0);
                t.index = std::uint32_t(triangles.size());
                triangles.push_back(t);
            }
        }
        CTriangleBvh bvh;
        bvh.Build(triangles);
        SCOPED_TRACE(testing::Message() << "large scale " << large);
        EXPECT_LE(bvh.TestedForEveryRay(), std::size_t(2 * segments));
        int hits = 0;
        for (std::uint64_t seed = 0; seed < 3000; ++seed) {
            std::mt19937_64 rng(seed);
            const TraceRay ray = seed % 2 ? TraceRay{{0, 0, 0, 1}, RandomDirection(rng)} : GrazingRay(triangles, rng);
            ExpectSame(bvh, triangles, ray, nullptr, seed, hits);
            if (seed % 4 == 1) ExpectSame(bvh, triangles, ray, EvenOnly, seed, hits);
            if (HasFailure()) return;
        }
        EXPECT_GT(hits, 2500);
    }
}
