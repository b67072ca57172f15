// The stages of the smoothing: normal filter, vertex fit, poles and the
// row flux rescale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "farfield/FarFieldSmoothing.h"
#include "farfield/PhotometricData.h"
#include "farfield/PhotometricSolid.h"
#include "farfield/SmoothMesh.h"

namespace {
// Fills a table of mc C planes spread evenly over 360 degrees and ng gamma rows over 0 to 180,
// stored plane by plane with every gamma of one plane before the next. For example, 36 by 19 gives
// steps of 10 and 10. ng must be at least 2, since the gamma step divides by ng - 1.
template <class Value>
TLdtInfo Table(int32_t mc, int32_t ng, Value value) {
    TLdtInfo info;
    info.Mc = mc, info.Ng = ng, info.Dc = 360.0f / float(mc), info.Dg = 180.0f / float(ng - 1);
    for (int32_t c = 0; c < mc; ++c) info.cAngles.push_back(float(c) * info.Dc);
    for (int32_t g = 0; g < ng; ++g) info.gammaAngles.push_back(float(g) * info.Dg);
    for (int32_t c = 0; c < mc; ++c)
        for (int32_t g = 0; g < ng; ++g) info.intensities.push_back(value(c, g));
    return info;
}

// A grid of vertices (c, r, height(c)) : flat or folded along a column.
template <class Height>
std::vector<FernVertex> Sheet(int32_t width, int32_t height, Height z) {
    // The vertex of row r and column c sits at index r * width + c, which is the grid layout the
    // mesh builder reads.
    std::vector<FernVertex> v(size_t(width) * size_t(height));
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) {
            FernVertex& p = v[size_t(r) * size_t(width) + size_t(c)];
            p.x = float(c), p.y = float(r), p.z = z(c);
        }
    return v;
}

// Returns the population standard deviation of the vertex distances from the origin, taken as
// E[r²] minus the square of the mean. It leaves out the first and last rows, which are the poles.
double RadiusSpread(const std::vector<FernVertex>& v, int32_t width, int32_t height) {
    double sum = 0, square = 0;
    int n = 0;
    for (int32_t r = 1; r + 1 < height; ++r)
        for (int32_t c = 0; c < width; ++c) {
            const FernVertex& p = v[size_t(r) * size_t(width) + size_t(c)];
            const double radius = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
            sum += radius, square += radius * radius, ++n;
        }
    const double mean = sum / n;
    return std::sqrt(square / n - mean * mean);
}
}  // namespace

// A plane at z = 1 has normals of exactly ±z, so neither the filter nor the fit may change a
// single bit at any threshold.
TEST(Smoothing, FlatPatchIsLeftAsItIs) {
    const int32_t width = 9, height = 6;
    for (const float threshold : {0.0f, 0.5f, 0.99f}) {
        SCOPED_TRACE(threshold);
        std::vector<FernVertex> v = Sheet(width, height, [](int32_t) { return 1.0f; });
        const std::vector<FernVertex> before = v;
        auto mesh = BuildSmoothMesh(v.data(), width, height, threshold);
        ASSERT_FALSE(mesh->faces.empty());
        FilterFaceNormals(*mesh);
        for (const SmoothFace& face : mesh->faces) {
            EXPECT_EQ(face.normal.x, 0.0f);
            EXPECT_EQ(face.normal.y, 0.0f);
            // Only the magnitude is checked, so the test does not depend on which way the faces
            // wind.
            EXPECT_EQ(std::fabs(face.normal.z), 1.0f);
        }
        FitVerticesToNormals(*mesh, v.data());
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_EQ(v[i].x, before[i].x) << i;
            EXPECT_EQ(v[i].y, before[i].y) << i;
            EXPECT_EQ(v[i].z, before[i].z) << i;
        }
    }
}

TEST(Smoothing, ThresholdKeepsACreaseThatALowOneRounds) {
    // Folded at column 5 by 45 degrees (cos 0.707): faces on either side keep
    // their normals exactly when the fold is beyond the threshold.
    const int32_t width = 12, height = 6;
    // Beyond column 5 the height rises by one per column, a 45 degree fold with cos 0.707. A
    // threshold of 0.8 lies above it, so the crease is kept, while a threshold of 0 lets the
    // filter round it.
    auto fold = [](int32_t c) { return c <= 5 ? 0.0f : float(c - 5); };
    // Gives the largest |n·n₀ − 1| over the faces near the fold. Here n is the normal after ten
    // filter passes and n₀ is the normal of a mesh built fresh from the same, unmoved vertices.
    auto tiltOfFaceBeside = [&](float threshold) {
        std::vector<FernVertex> v = Sheet(width, height, fold);
        auto mesh = BuildSmoothMesh(v.data(), width, height, threshold);
        mesh->normalIterations = 10;
        FilterFaceNormals(*mesh);
        // The largest change of a normal among the faces at the fold (columns 4 to 6).
        double largest = 0;
        auto fresh = BuildSmoothMesh(v.data(), width, height, threshold);
        for (size_t f = 0; f < mesh->faces.size(); ++f) {
            const SmoothFace& face = mesh->faces[f];
            // The column of a face's Q node places the face against the fold.
            const int32_t column = mesh->nodes[face.Q].column;
            if (column < 4 || column > 6) continue;
            const FernVertex &a = face.normal, &b = fresh->faces[f].normal;
            largest = std::max(largest, std::fabs(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z - 1));
        }
        return largest;
    };
    EXPECT_LT(tiltOfFaceBeside(0.8f), 1e-6);
    EXPECT_GT(tiltOfFaceBeside(0.0f), 1e-3);
}

TEST(Smoothing, NoisySolidGetsSmoother) {
    std::mt19937_64 rng(7);
    // Each value is 100 plus a uniform step between −10 and +10, because rng() % 2001 / 100 spans
    // 0 to 20. The solid is then a noisy sphere whose radius spread should fall by at least 40%.
    TLdtInfo info = Table(36, 19, [&](int32_t, int32_t) { return 100.0f + float(rng() % 2001) / 100.0f - 10.0f; });
    PhotometricSolid solid = BuildPhotometricSolid(info, false);
    const double spread = RadiusSpread(solid.vertices, 36, 19);
    auto mesh = BuildSmoothMesh(solid.vertices.data(), 36, 19, 0);
    FilterFaceNormals(*mesh);
    FitVerticesToNormals(*mesh, solid.vertices.data());
    const double after = RadiusSpread(solid.vertices, 36, 19);
    EXPECT_LT(after, 0.6 * spread);
    for (const FernVertex& p : solid.vertices)
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST(Smoothing, PoleRowsCollapseToTheirMeans) {
    std::mt19937_64 rng(3);
    const int32_t width = 8, height = 5;
    std::vector<FernVertex> v(size_t(width * height));
    for (FernVertex& p : v)
        p.x = float(rng() % 100), p.y = float(rng() % 100), p.z = float(rng() % 100), p.r = float(rng() % 7);
    const std::vector<FernVertex> before = v;
    CollapsePoleRows(v.data(), width, height);
    for (const int32_t row : {0, height - 1}) {
        double x = 0;
        for (int32_t c = 0; c < width; ++c) x += before[size_t(row * width + c)].x;
        for (int32_t c = 0; c < width; ++c) {
            const FernVertex& p = v[size_t(row * width + c)];
            EXPECT_TRUE(SamePosition(p, v[size_t(row * width)]));
            EXPECT_FLOAT_EQ(p.x, float(x / width));
            EXPECT_EQ(p.r, before[size_t(row * width)].r) << "the colour of the row's first vertex";
        }
    }
    // This index range covers rows 1 to height − 2, which must stay where they were.
    for (int32_t i = width; i < (height - 1) * width; ++i) EXPECT_TRUE(SamePosition(v[size_t(i)], before[size_t(i)]));
}

TEST(Smoothing, RowRescaleTakesTheTableAndSparesDarkRows) {
    TLdtInfo info = Table(12, 7, [](int32_t, int32_t g) { return g == 3 ? 0.0f : 50.0f; });
    // The record's own row table is stale: only the values count.
    info.ComputeFlux();
    for (float& value : info.intensities) value *= 2;
    const std::vector<float> fromTable = TableRowFluxes(info);
    for (int32_t r = 0; r < 7; ++r) {
        EXPECT_EQ(fromTable[size_t(r)], info.ComputeRowFlux(r));
        if (r != 3) {
            EXPECT_NE(fromTable[size_t(r)], info.rowFlux[size_t(r)]);
        }
    }

    PhotometricSolid solid = BuildPhotometricSolid(info, false);
    const std::vector<FernVertex> before = solid.vertices;
    std::vector<float> reference = fromTable;
    // An eightfold reference flux must scale the row's vertices by 2, so the rescale treats row
    // flux as growing with the cube of the vertex scale.
    reference[1] *= 8;                                       // scaled by 2
    reference[2] = 0;                                        // nothing to scale to
    reference[4] = std::numeric_limits<float>::quiet_NaN();  // not a flux
    reference[5] = -1;                                       // not a flux either
    RescaleRowsTowardsFlux(solid.vertices.data(), 12, 7, reference, info);
    for (int32_t r = 0; r < 7; ++r)
        for (int32_t c = 0; c < 12; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " plane " << c);
            const FernVertex &p = solid.vertices[size_t(r * 12 + c)], &q = before[size_t(r * 12 + c)];
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            // Row 1 is the only one scaled. Rows 0 and 6 already match, row 3 is dark, and rows 2,
            // 4 and 5 have zero, NaN or negative references, which must leave the row as it was.
            const float factor = r == 1 ? 2.0f : 1.0f;  // dark row 3, bad references 2, 4, 5, equal rows 0 and 6
            EXPECT_NEAR(p.x, q.x * factor, 1e-4);
            EXPECT_NEAR(p.z, q.z * factor, 1e-4);
        }
}
