// Mirroring, plane symmetry, rotational symmetry and the search for the
// symmetry plane, on tables made here.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "farfield/FarFieldSymmetry.h"
#include "farfield/PhotometricData.h"

namespace {
template <class Value>
TLdtInfo Table(int32_t mc, int32_t ng, Value value) {
    TLdtInfo info;
    info.Mc = mc, info.Ng = ng, info.Dc = 360.0f / float(mc), info.Dg = ng > 1 ? 180.0f / float(ng - 1) : 0;
    for (int32_t c = 0; c < mc; ++c) info.cAngles.push_back(float(c) * info.Dc);
    for (int32_t g = 0; g < ng; ++g) info.gammaAngles.push_back(float(g) * info.Dg);
    for (int32_t c = 0; c < mc; ++c)
        for (int32_t g = 0; g < ng; ++g) info.intensities.push_back(value(c, g));
    return info;
}
// Plane c, row g holds 1000 c + g: every copied plane tells where it came from.
TLdtInfo Numbered(int32_t mc, int32_t ng) {
    return Table(mc, ng, [](int32_t c, int32_t g) { return float(1000 * c + g); });
}
TLdtInfo Random(int32_t mc, int32_t ng, uint64_t seed) {
    std::mt19937_64 rng(seed);
    return Table(mc, ng, [&](int32_t, int32_t) { return float(rng() % 100000) / 100.0f; });
}
int32_t Source(const TLdtInfo& info, int32_t plane) { return int32_t(info.Intensity(plane, 0)) / 1000; }
}  // namespace

TEST(MirrorPlanePairs, WalkAroundTheCuttingPlane) {
    struct Case {
        const char* name;
        int32_t planes, cut;
        std::vector<MirrorPair> first;  // the leading pairs
        size_t count;
    };
    const Case cases[] = {
        {"C 0 of 72", 72, 0, {{71, 1}, {70, 2}}, 35},
        {"last plane of 72", 72, 71, {{70, 0}, {69, 1}}, 35},
        {"middle of 24", 24, 6, {{5, 7}, {4, 8}}, 11},
        {"odd count lists every pair both ways", 5, 0, {{4, 1}, {3, 2}, {2, 3}, {1, 4}}, 4},
        {"two planes", 2, 0, {{1, 1}}, 1},
        {"one plane", 1, 0, {{0, 0}}, 1},
        {"no planes", 0, 0, {}, 0},
        {"cutting plane beyond the grid", 72, 72, {}, 0},
        {"negative cutting plane", 72, -1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MirrorPair> pairs = MirrorPlanePairs(c.planes, c.cut);
        ASSERT_EQ(pairs.size(), c.count);
        for (size_t k = 0; k < c.first.size(); ++k) {
            EXPECT_EQ(pairs[k].down, c.first[k].down) << k;
            EXPECT_EQ(pairs[k].up, c.first[k].up) << k;
        }
        for (const MirrorPair& p : pairs) {
            EXPECT_TRUE(p.down >= 0 && p.down < c.planes && p.up >= 0 && p.up < c.planes);
            // The planes on the cutting plane are never part of a pair.
            if (c.planes % 2 == 0 && c.planes > 2) {
                for (int32_t on : {c.cut, (c.cut + c.planes / 2) % c.planes}) {
                    EXPECT_NE(p.down, on);
                    EXPECT_NE(p.up, on);
                }
            }
        }
    }
}

TEST(MirrorPlanes, CopiesTheChosenHalfOntoTheOther) {
    // C 0 of 72 planes, the half of decreasing angles kept: 71 onto 1, ..., 37 onto 35.
    TLdtInfo info = Numbered(72, 37);
    MirrorPlanes(info, 0, true);
    for (int32_t c = 0; c < 72; ++c) {
        SCOPED_TRACE(c);
        const int32_t expected = c >= 1 && c <= 35 ? 72 - c : c;
        EXPECT_EQ(Source(info, c), expected);
        for (int32_t g = 0; g < 37; ++g) EXPECT_EQ(info.Intensity(c, g), float(1000 * expected + g));
    }
    // The other side: 1 onto 71, ..., 35 onto 37.
    info = Numbered(72, 37);
    MirrorPlanes(info, 0, false);
    for (int32_t c = 0; c < 72; ++c) EXPECT_EQ(Source(info, c), c >= 37 ? 72 - c : c) << c;
    // The last plane (one "<" from C 0): the first pair is (70, 0); the
    // table is exactly sized, so a row outside it would be caught.
    info = Numbered(72, 37);
    info.intensities.shrink_to_fit();
    MirrorPlanes(info, 71, true);
    EXPECT_EQ(Source(info, 0), 70);
    EXPECT_EQ(Source(info, 34), 36);
    EXPECT_EQ(Source(info, 35), 35) << "on the cutting plane";
    EXPECT_EQ(Source(info, 71), 71) << "the cutting plane";
    for (int32_t c = 36; c < 71; ++c) EXPECT_EQ(Source(info, c), c);
    // A cutting plane outside the grid touches nothing.
    const TLdtInfo before = Numbered(72, 37);
    info = before;
    MirrorPlanes(info, 72, true);
    SymmetrizePlanes(info, -3);
    EXPECT_EQ(info.intensities, before.intensities);
}

TEST(Symmetry, OperationsAreIdempotentAndLeaveSymmetricTablesAlone) {
    for (uint64_t seed = 0; seed < 20; ++seed) {
        std::mt19937_64 rng(seed);
        const int32_t mc = 2 + int32_t(rng() % 40), ng = 1 + int32_t(rng() % 20), cut = int32_t(rng() % uint64_t(mc));
        const TLdtInfo original = Random(mc, ng, seed);

        TLdtInfo once = original;
        SymmetrizePlanes(once, cut);
        TLdtInfo twice = once;
        SymmetrizePlanes(twice, cut);
        EXPECT_EQ(twice.intensities, once.intensities) << "seed " << seed;
        // A table symmetric about the plane is the same when mirrored either way.
        TLdtInfo mirrored = once;
        MirrorPlanes(mirrored, cut, true);
        EXPECT_EQ(mirrored.intensities, once.intensities) << "seed " << seed;
        MirrorPlanes(mirrored, cut, false);
        EXPECT_EQ(mirrored.intensities, once.intensities) << "seed " << seed;
        // Mirroring twice from the same side gives the first mirror.
        TLdtInfo copied = original;
        MirrorPlanes(copied, cut, seed % 2 == 0);
        TLdtInfo copiedTwice = copied;
        MirrorPlanes(copiedTwice, cut, seed % 2 == 0);
        EXPECT_EQ(copiedTwice.intensities, copied.intensities) << "seed " << seed;

        TLdtInfo round = original;
        AverageGammaRows(round);
        for (int32_t g = 0; g < ng; ++g)
            for (int32_t c = 1; c < mc; ++c) ASSERT_EQ(round.Intensity(c, g), round.Intensity(0, g)) << "seed " << seed;
        TLdtInfo roundTwice = round;
        AverageGammaRows(roundTwice);
        // Up to the rounding of a float sum of Mc equal values.
        for (size_t k = 0; k < round.intensities.size(); ++k)
            EXPECT_NEAR(roundTwice.intensities[k], round.intensities[k], 1e-6 * mc * round.intensities[k])
                << "seed " << seed;
    }
    // The mean of a row, summed in float in plane order.
    TLdtInfo rows = Table(4, 2, [](int32_t c, int32_t g) { return g == 0 ? float(c) : 10.0f; });
    AverageGammaRows(rows);
    EXPECT_EQ(rows.Intensity(3, 0), 1.5f);
    EXPECT_EQ(rows.Intensity(2, 1), 10.0f);
}

TEST(FindSymmetryPlane, PicksThePlaneOfLeastDifference) {
    // A table symmetrized about plane p is found there (p below Mc / 2, since
    // p and p + Mc / 2 are one plane).
    for (uint64_t seed = 0; seed < 30; ++seed) {
        std::mt19937_64 rng(seed);
        const int32_t mc = 2 * (2 + int32_t(rng() % 20)), p = int32_t(rng() % uint64_t(mc / 2));
        TLdtInfo info = Random(mc, 5, seed);
        SymmetrizePlanes(info, p);
        EXPECT_EQ(FindSymmetryPlaneIndex(info), p) << "seed " << seed;
        TLdtInfo opposite = Random(mc, 5, seed);
        SymmetrizePlanes(opposite, p + mc / 2);
        EXPECT_EQ(FindSymmetryPlaneIndex(opposite), p) << "seed " << seed;
    }
    // Symmetric about C 0 and about C 90: equal costs keep the lower plane.
    const TLdtInfo both = Table(72, 19, [](int32_t c, int32_t g) {
        return float(g + 1) * (2.0f + float(std::cos(2 * c * 5 * 0.017453292519943295)));
    });
    EXPECT_EQ(FindSymmetryPlaneIndex(both), 0);
    // Only about C 90 (plane 18 of 72).
    const TLdtInfo ninety = Table(72, 19, [](int32_t c, int32_t g) {
        return float(g + 1) * (2.0f + float(std::sin(c * 5 * 0.017453292519943295)));
    });
    EXPECT_EQ(FindSymmetryPlaneIndex(ninety), 18);
    // Rotationally symmetric: every plane ties, the first wins.
    EXPECT_EQ(FindSymmetryPlaneIndex(Table(24, 7, [](int32_t, int32_t g) { return float(g); })), 0);
    // Without a pair of planes there is nothing to find.
    EXPECT_EQ(FindSymmetryPlaneIndex(Table(1, 7, [](int32_t, int32_t g) { return float(g); })), -1);
    EXPECT_EQ(FindSymmetryPlaneIndex(TLdtInfo()), -1);
}
