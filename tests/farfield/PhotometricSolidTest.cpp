// The record's flux, the solid, the smoothing mesh and the vertex functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "core/WorkerPool.h"
#include "farfield/FernVertex.h"
#include "farfield/PhotometricData.h"
#include "farfield/PhotometricSolid.h"
#include "farfield/SmoothMesh.h"
#include "farfield/SphericalCoordinates.h"
#include "farfield/VisiblePlanes.h"

namespace {
// Planes lie every dc degrees from 0 and rows every dg degrees from 0; intensities are
// plane-major, so value(c, g) sits at c * ng + g.
TLdtInfo Grid(int32_t mc, float dc, int32_t ng, float dg, float (*value)(int32_t c, int32_t g)) {
    TLdtInfo info;
    info.Mc = mc, info.Dc = dc, info.Ng = ng, info.Dg = dg;
    for (int32_t c = 0; c < mc; ++c) info.cAngles.push_back(c * dc);
    for (int32_t g = 0; g < ng; ++g) info.gammaAngles.push_back(g * dg);
    for (int32_t c = 0; c < mc; ++c)
        for (int32_t g = 0; g < ng; ++g) info.intensities.push_back(value(c, g));
    return info;
}
}  // namespace

TEST(PhotometricData, FluxAndDownwardFraction) {
    TLdtInfo uniform = Grid(36, 10, 37, 5, [](int32_t, int32_t) { return 100.0f; });
    // The uniform sphere of 100 sums to 1257.03 over the cells, a little above 4π·100 ≈ 1256.64,
    // so the integration rule itself is pinned.
    EXPECT_NEAR(uniform.ComputeFlux(), 1257.03, 0.01);
    uniform.UpdateDerived();
    // The uniform table's downward fraction is pinned at 52.18, not 50, which fixes how the rows
    // at and around gamma 90 are split.
    EXPECT_NEAR(uniform.DFF, 52.18, 0.005);
    // One rowFlux entry per gamma row.
    EXPECT_EQ(uniform.rowFlux.size(), 37u);
    // Light only at gamma 0 to 90 must be counted as entirely downward.
    TLdtInfo lower = Grid(36, 10, 37, 5, [](int32_t, int32_t g) { return g <= 18 ? 100.0f : 0.0f; });
    EXPECT_NEAR(lower.ComputeFlux(), 655.93, 0.01);
    lower.UpdateDerived();
    EXPECT_FLOAT_EQ(lower.DFF, 100);
    // Values of other planes at the poles leave the caps alone.
    TLdtInfo poles = Grid(36, 10, 37, 5,
                          [](int32_t c, int32_t g) { return c > 0 && (g == 0 || g == 36) ? 900.0f : 100.0f; });
    // Setting 900 in every plane but plane 0 at the pole rows leaves the flux unchanged, so the
    // pole caps are read from plane 0 alone.
    EXPECT_FLOAT_EQ(poles.ComputeFlux(), Grid(36, 10, 37, 5, [](int32_t, int32_t) { return 100.0f; }).ComputeFlux());
    TLdtInfo dark = Grid(4, 90, 3, 90, [](int32_t, int32_t) { return 0.0f; });
    dark.UpdateDerived();
    // A dark table gets a downward fraction of 0, not a division by zero.
    EXPECT_EQ(dark.DFF, 0);
    TLdtInfo single = Grid(1, 0, 1, 5, [](int32_t, int32_t) { return 10.0f; });
    // One plane and one row of 10 with Dg = 5: the cap has half-angle Dg/2 = 2.5°, so its solid
    // angle is 4π·sin²(1.25°) = 2π(1 − cos 2.5°); the flux counts it twice.
    const double cap = std::pow(std::sin(5 * 0.5 * 0.017453292519943295 * 0.5), 2) * 12.566370614359172;
    EXPECT_NEAR(single.ComputeFlux(), 2 * 10 * cap, 1e-6);
    EXPECT_EQ(single.rowFlux.size(), 1u);
}

TEST(PhotometricData, FluxPercentageRule) {
    // Hundred times the ratio; a zero denominator gives 100 whatever the numerator.
    EXPECT_FLOAT_EQ(FluxPercentage(985, 1000), 98.5f);
    EXPECT_FLOAT_EQ(FluxPercentage(1000, 1000), 100);
    EXPECT_FLOAT_EQ(FluxPercentage(0, 0), 100) << "a dark table stays at 100, not NaN";
    EXPECT_FLOAT_EQ(FluxPercentage(5, 0), 100);
}

// Four planes 90° apart with rows at 0, 90 and 180 make an octahedron. Each plane keeps its own
// pole vertices, so there are 4 × 3 = 12 vertices but only 8 triangles.
TEST(PhotometricSolid, OctahedronFromFourPlanesAndThreeRows) {
    TLdtInfo info = Grid(4, 90, 3, 90, [](int32_t, int32_t) { return 1.0f; });
    const PhotometricSolid solid = BuildPhotometricSolid(info, false);
    EXPECT_EQ(solid.vertices.size(), 12u);
    EXPECT_EQ(solid.triangles.size(), 8u);
    for (const FernVertex& n : solid.normals) EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-6);
    for (const FernTriangle& t : solid.triangles)
        for (uint32_t corner : t.corners) EXPECT_LT(corner, 12u);
    // Outward: the normal of a triangle points away from the origin.
    for (const FernTriangle& t : solid.triangles) {
        const FernVertex& a = solid.vertices[t.corners[0]];
        const FernVertex& b = solid.vertices[t.corners[1]];
        const FernVertex& c = solid.vertices[t.corners[2]];
        const FernVertex n = TriangleNormal(a, b, c);
        // This only requires the triangle's plane to miss the origin; the sign is not checked
        // here.
        EXPECT_NE(n.x * (a.x + b.x + c.x) + n.y * (a.y + b.y + c.y) + n.z * (a.z + b.z + c.z), 0.0f);
    }
    // A single row spans no cells, so there are no triangles and every normal is left zero.
    TLdtInfo flat = Grid(4, 90, 1, 5, [](int32_t, int32_t) { return 1.0f; });
    const PhotometricSolid line = BuildPhotometricSolid(flat, false);
    EXPECT_TRUE(line.triangles.empty());
    for (const FernVertex& n : line.normals) EXPECT_EQ(n.x * n.x + n.y * n.y + n.z * n.z, 0.0f);
}

namespace {
// These are globals because Grid takes a plain function pointer, which only a lambda without
// captures converts to.
int gDarkPlane = 0, gDarkRow = 0;
}  // namespace

// A cell with one dark corner (a value 0, a vertex at the origin) keeps the
// triangle of its three lit corners, wound as the others, wherever the dark
// corner lies in the cell and in whichever quarter of the planes: split
// otherwise both its triangles would run through the origin, where a
// resample's rays from the origin never meet them.
TEST(PhotometricSolid, ACellWithOneDarkCornerKeepsItsLitTriangle) {
    // Every plane and every row off the poles (0 and 4) is tried as the dark corner.
    for (gDarkPlane = 0; gDarkPlane < 8; ++gDarkPlane)
        for (gDarkRow = 1; gDarkRow <= 3; ++gDarkRow) {
            SCOPED_TRACE(testing::Message() << "dark at plane " << gDarkPlane << " row " << gDarkRow);
            const TLdtInfo info = Grid(8, 45, 5, 45, [](int32_t c, int32_t g) {
                return c == gDarkPlane && g == gDarkRow ? 0.0f : 100.0f + float(c) + 10.0f * float(g);
            });
            const PhotometricSolid solid = BuildPhotometricSolid(info, false);
            // The vertices are indexed by row, eight per row: vertex = row * 8 + plane.
            const uint32_t dark = uint32_t(gDarkRow * 8 + gDarkPlane);
            // Which way the lit cells' triangles face (their winding).
            auto facing = [&](const FernTriangle& t) {
                const FernVertex &a = solid.vertices[t.corners[0]], &b = solid.vertices[t.corners[1]],
                                 &d = solid.vertices[t.corners[2]];
                const FernVertex n = TriangleNormal(a, b, d);
                const float f = n.x * (a.x + b.x + d.x) + n.y * (a.y + b.y + d.y) + n.z * (a.z + b.z + d.z);
                return f > 0 ? 1 : f < 0 ? -1 : 0;
            };
            int outwards = 0;
            // The first triangle clear of the dark vertex whose facing is not zero sets the
            // reference winding.
            for (const FernTriangle& t : solid.triangles)
                if (std::count(t.corners, t.corners + 3, dark) == 0 && (outwards = facing(t)) != 0) break;
            ASSERT_NE(outwards, 0);
            // The cells between the rows round the equator (the polar cells
            // have two corners in the pole).
            for (int g = std::max(gDarkRow - 1, 1); g <= std::min(gDarkRow, 2); ++g)
                for (int c : {(gDarkPlane + 7) % 8, gDarkPlane}) {
                    const uint32_t corners[4] = {uint32_t(g * 8 + c), uint32_t(g * 8 + (c + 1) % 8),
                                                 uint32_t((g + 1) * 8 + c), uint32_t((g + 1) * 8 + (c + 1) % 8)};
                    std::vector<uint32_t> lit;
                    for (uint32_t corner : corners)
                        if (corner != dark) lit.push_back(corner);
                    std::sort(lit.begin(), lit.end());
                    int found = 0;
                    for (const FernTriangle& t : solid.triangles) {
                        std::vector<uint32_t> mine(t.corners, t.corners + 3);
                        std::sort(mine.begin(), mine.end());
                        if (mine != lit) continue;
                        ++found;
                        EXPECT_EQ(facing(t), outwards) << "wound as every other triangle";
                    }
                    // Exactly one triangle must be made of the three lit corners of the cell.
                    EXPECT_EQ(found, 1) << "cell at plane " << c << " row " << g;
                }
        }
}

// The kept helpers serve one call at a time: a second thread, or a call
// from inside the work, must get helpers of its own, or two batches would
// share one pool (which runs one batch at a time) and lose or repeat tasks.
TEST(PhotometricSolid, KeptHelpersServeOneCallAtATime) {
    // With zero helpers the callback gets no pool.
    WithSolidHelpers(0, [](CWorkerPool* pool) { EXPECT_EQ(pool, nullptr); });
    auto runBatch = [](CWorkerPool* pool) {
        // Each of the 97 tasks must run exactly once; a shared or mixed-up pool would show up as a
        // 0 or a 2.
        std::vector<std::atomic<int>> hits(97);
        pool->Run(hits.size(), [&](size_t i) { hits[i].fetch_add(1); });
        for (const std::atomic<int>& hit : hits) ASSERT_EQ(hit.load(), 1);
    };
    CWorkerPool* first = nullptr;
    // The first call keeps its pool, and the next call with the same count must get that same pool
    // back.
    WithSolidHelpers(2, [&](CWorkerPool* pool) { first = pool; });
    WithSolidHelpers(2, [&](CWorkerPool* outer) {
        EXPECT_EQ(outer, first);  // kept, not started again
        ASSERT_EQ(outer->Helpers(), 2);
        // Asking again while the kept pool is in use must give a separate pool with the same
        // helper count.
        WithSolidHelpers(2, [&](CWorkerPool* inner) {
            ASSERT_NE(inner, outer);
            ASSERT_EQ(inner->Helpers(), 2);
            // The inner batch runs inside a task of the outer one.
            outer->Run(3, [&](size_t k) {
                // The inner batch is started from inside a task of the outer batch.
                if (k == 1) runBatch(inner);
            });
        });
        runBatch(outer);
    });
    std::vector<std::thread> callers;
    // Three threads each make 40 calls at the same time, and every batch must still count once per
    // task.
    for (int t = 0; t < 3; ++t)
        callers.emplace_back([&] {
            for (int round = 0; round < 40; ++round) WithSolidHelpers(2, runBatch);
        });
    for (std::thread& caller : callers) caller.join();
    // A different number of helpers replaces the kept ones.
    WithSolidHelpers(1, [](CWorkerPool* pool) { EXPECT_EQ(pool->Helpers(), 1); });
}

TEST(PhotometricSolid, Colours) {
    TLdtInfo dark = Grid(4, 90, 3, 90, [](int32_t, int32_t) { return 0.0f; });
    // Zero intensity leaves every colour channel and alpha at 0.
    for (const FernVertex& v : BuildPhotometricSolid(dark, false).vertices) EXPECT_EQ(v.r + v.g + v.b + v.a, 0.0f);
    std::vector<FernVertex> vertices(3);
    // Only x carries a magnitude here, so against the maximum 100 the three vertices stand at 5,
    // 50 and 100 %.
    vertices[0].x = 5, vertices[1].x = 50, vertices[2].x = 100;
    ColourVertices(vertices, 100, true);
    EXPECT_EQ(vertices[0].a, 0.55f);
    // 5 % keeps 0.05 (black to blue: blue 0.25); 50 % becomes 0.45 (green to red, red 0.25).
    EXPECT_NEAR(vertices[0].b, 0.25, 1e-5);
    EXPECT_NEAR(vertices[1].r, 0.25, 1e-5);
    EXPECT_NEAR(vertices[1].g, 0.75, 1e-5);
    float c = -1, g = -1;
    // Planes 1 and 3 tie at 7 in row 1. The reported angles are 90 and 90, those of plane 1, so a
    // tie goes to the lower plane.
    TLdtInfo twin = Grid(4, 90, 3, 90, [](int32_t c, int32_t g) { return (c == 1 || c == 3) && g == 1 ? 7.0f : 1.0f; });
    EXPECT_EQ(TableMaximum(twin, &c, &g), 7.0f);
    EXPECT_EQ(c, 90);
    EXPECT_EQ(g, 90);
}

namespace {
// The neighbour search as first written: every face against every face
// within the window, the grid test on corner P, then a shared position.
std::vector<std::vector<uint32_t>> WindowSearch(const SmoothMesh& mesh, const std::vector<FernVertex>& v) {
    // This is a brute-force reference: j runs over [i − window, i + window) without i. Face b is a
    // neighbour of face a when a's corner P is a grid neighbour of any corner of b and any two
    // corners share a position.
    std::vector<std::vector<uint32_t>> lists(mesh.faces.size());
    const int64_t window = NeighbourWindow(mesh), count = int64_t(mesh.faces.size());
    for (int64_t i = 0; i < count; ++i) {
        const SmoothFace& a = mesh.faces[size_t(i)];
        for (int64_t j = std::max<int64_t>(0, i - window); j < std::min(count, i + window); ++j) {
            if (j == i) continue;
            const SmoothFace& b = mesh.faces[size_t(j)];
            bool grid = false, shared = false;
            for (uint32_t nb : {b.P, b.Q, b.R}) {
                grid = grid || AreGridNeighbours(mesh.nodes[a.P], mesh.nodes[nb], mesh);
                for (uint32_t na : {a.P, a.Q, a.R}) shared = shared || SamePosition(v[na], v[nb]);
            }
            if (grid && shared) lists[size_t(i)].push_back(uint32_t(j));
        }
    }
    return lists;
}
}  // namespace

TEST(SmoothMesh, NeighboursThroughSharedPositionsEqualTheWindowSearch) {
    for (uint64_t seed = 0; seed < 40; ++seed) {
        std::mt19937_64 rng(seed);
        // The sizes range from 2 to 12 planes and from 2 to 10 rows; at least two rows keep Dg
        // finite.
        const int32_t width = 2 + int32_t(rng() % 11), height = 2 + int32_t(rng() % 9);
        const bool zeros = seed % 3 == 0;  // rows of zero intensity meet at the origin
        TLdtInfo info;
        info.Mc = width, info.Ng = height, info.Dc = 360.0f / width, info.Dg = 180.0f / (height - 1);
        for (int32_t c = 0; c < width; ++c) info.cAngles.push_back(c * info.Dc);
        for (int32_t g = 0; g < height; ++g) info.gammaAngles.push_back(g * info.Dg);
        std::uniform_real_distribution<float> value(1, 10);
        for (int32_t c = 0; c < width; ++c)
            for (int32_t g = 0; g < height; ++g)
                info.intensities.push_back(zeros && g > height / 2 ? 0.0f
                                                                   : (g == 0 || g == height - 1 ? 5.0f : value(rng)));
        const PhotometricSolid solid = BuildPhotometricSolid(info, false);
        const auto mesh = BuildSmoothMesh(solid.vertices.data(), width, height, 0);
        const auto expected = WindowSearch(*mesh, solid.vertices);
        ASSERT_EQ(mesh->faces.size(), expected.size()) << "seed " << seed;
        // The lists must match the window search exactly, order included.
        for (size_t f = 0; f < expected.size(); ++f)
            ASSERT_EQ(mesh->faces[f].neighbours, expected[f]) << "seed " << seed << " face " << f;
        for (const SmoothNode& node : mesh->nodes)
            for (uint32_t f : node.faces) {
                const SmoothFace& face = mesh->faces[f];
                // Each face a node lists must have that node's vertex among its corners.
                EXPECT_TRUE(face.P == node.vertex || face.Q == node.vertex || face.R == node.vertex);
            }
    }
}

TEST(SmoothMesh, PoleRowsDropTheirFacesAndRebindKeepsLists) {
    TLdtInfo info = Grid(72, 5, 37, 5, [](int32_t c, int32_t g) { return g == 0 || g == 36 ? 50.0f : 10.0f + c % 7; });
    PhotometricSolid solid = BuildPhotometricSolid(info, false);
    auto mesh = BuildSmoothMesh(solid.vertices.data(), 72, 37, 0.5f);
    // 72 planes × 70 faces each, fewer than the 72 × 36 × 2 that two faces for every cell would
    // give.
    EXPECT_EQ(mesh->faces.size(), 5040u);
    // A setting of 0.5 is pinned to 10 normal and 5 vertex passes.
    EXPECT_EQ(mesh->normalIterations, 10);
    EXPECT_EQ(mesh->vertexIterations, 5);
    mesh->smoothed = true;
    const auto neighbours = mesh->faces[100].neighbours;
    for (FernVertex& v : solid.vertices) v.x *= 2;
    // Rebinding to the moved vertices keeps the neighbour lists, clears smoothed and recomputes
    // the centroids from the new positions (here with x doubled).
    RebindSmoothMesh(*mesh, solid.vertices.data());
    EXPECT_FALSE(mesh->smoothed);
    EXPECT_EQ(mesh->faces[100].neighbours, neighbours);
    const SmoothFace& face = mesh->faces[100];
    const FernVertex& p = solid.vertices[face.P];
    const FernVertex& q = solid.vertices[face.Q];
    const FernVertex& r = solid.vertices[face.R];
    EXPECT_NEAR(face.centroid.x, (p.x + q.x + r.x) / 3, 1e-4);
}

TEST(FernVertex, GeometryFunctions) {
    // The arguments are C angle, gamma and radius: gamma 90 with C 0 points along +x and with C 90
    // along +y, and gamma 0 gives +z for any C.
    const FernVertex a = SphericalToCartesian(0, 90, 100);
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.z, 0);
    const FernVertex b = SphericalToCartesian(90, 90, 100);
    EXPECT_EQ(b.x, 0);
    EXPECT_FLOAT_EQ(b.y, 100);
    EXPECT_EQ(SphericalToCartesian(33, 0, 4).z, 4);
    EXPECT_EQ(SphericalToCartesian(33, 0, 4).x, 0);
    // Normalizing the zero vector gives zero, not NaN.
    const FernVertex zero = FernVertexNormalize(FernVertex());
    EXPECT_EQ(zero.x + zero.y + zero.z, 0);
    FernVertex x;
    x.x = 1, x.r = 0.5f;
    // Turning +x by 90 about z gives −y, and the colour comes through untouched.
    const FernVertex z90 = RotateFernVertexZ(90, x);
    EXPECT_NEAR(z90.x, 0, 1e-6);
    EXPECT_NEAR(z90.y, -1, 1e-6);
    EXPECT_EQ(z90.r, 0.5f);
    FernVertex y;
    y.y = 1;
    // Turning +y by 90 about x gives −z.
    const FernVertex x90 = RotateFernVertexX(90, y);
    EXPECT_NEAR(x90.z, -1, 1e-6);
    FernVertex p, q, w;
    q.x = 1, w.y = 1;
    // The corners (0,0,0), (1,0,0) and (0,1,0) give the normal +z.
    const FernVertex n = TriangleNormal(p, q, w);
    EXPECT_EQ(n.z, 1);
    const FernVertex cross = FernVertexCross(q, w);  // w x q
    EXPECT_EQ(cross.z, -1);
}

TEST(VisiblePlanes, TextsDefaultsAndAngles) {
    std::vector<float> angles;
    for (int i = 0; i < 24; ++i) angles.push_back(i * 15.0f);
    // Twenty-four planes every 15° make 12 pairs, each plane with the one 180° away, plus "No
    // Plain" in front: 13 texts.
    const std::vector<std::string> texts = PlanePairTexts(angles.data(), 24);
    ASSERT_EQ(texts.size(), 13u);
    EXPECT_EQ(texts[0], "No Plain");
    EXPECT_EQ(texts[1], "C_0.00 / C_180.00");
    EXPECT_EQ(texts[2], "C_15.00 / C_195.00");
    EXPECT_EQ(texts[12], "C_165.00 / C_345.00");
    // Angles every 15° default to the C0 pair (text 1) and the C90 pair (text 7). At 60° spacing
    // there is no 90° plane, so only text 1 is chosen.
    EXPECT_EQ(DefaultPlaneSelections(texts), (std::vector<int>{1, 7, 0, 0, 0}));
    std::vector<float> sixty = {0, 60, 120, 180, 240, 300};
    EXPECT_EQ(DefaultPlaneSelections(PlanePairTexts(sixty.data(), 6)), (std::vector<int>{1, 0, 0, 0, 0}));
    double angle = -1;
    // The angle is read from the first plane of the pair text.
    EXPECT_TRUE(PlaneAngleOfText("C_15.00 / C_195.00", angle));
    EXPECT_EQ(angle, 15);
    EXPECT_FALSE(PlaneAngleOfText("No Plain", angle));
    EXPECT_TRUE(PlaneAngleOfText("", angle));
    EXPECT_EQ(angle, 0);
}
