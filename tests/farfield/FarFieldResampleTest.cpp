// Resampling, rotation and resolution change of the far-field document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "farfield/Eulumdat.h"
#include "farfield/FarField.h"
#include "farfield/FarFieldEdit.h"
#include "farfield/ImportText.h"
#include "farfield/LdtFile.h"
#include "farfield/SolidRayCast.h"
#include "support/Fakes.h"
#include "support/FarFieldEditFakes.h"

namespace {
std::string Sample(const std::string& name) { return std::string(LS_SHARED_DATA_DIR) + "/ldt/" + name; }

// A far field set from a function of (C, gamma) in degrees.
template <class F>
void SetTable(LDTFile& doc, float dC, float dG, F intensity) {
    FarField field;
    ASSERT_TRUE(field.Allocate(GridForSteps(dC, dG)));
    for (int c = 0; c < field.grid.planes; ++c)
        for (int g = 0; g < field.grid.Rows(); ++g) field.cells[field.grid.Index(c, g)] = intensity(c * dC, g * dG);
    ASSERT_TRUE(doc.SetGrid(field));
}

bool SameHit(const SolidHit& a, const SolidHit& b) {
    return a.hit == b.hit && std::memcmp(a.point, b.point, sizeof a.point) == 0;
}

// Every direction of a 6-degree grid, of the solid's own grid (rays through
// its vertices), along edges of every fourth plane, and random ones.
std::vector<TraceRay> ProbeRays(const TLdtInfo& grid) {
    std::vector<TraceRay> rays;
    for (int c = 0; c < 60; ++c)
        for (int g = 0; g <= 30; ++g) rays.push_back(SolidRay(6.0f * c, 6.0f * g));
    for (size_t c = 0; c < grid.cAngles.size(); ++c)
        for (float g : grid.gammaAngles) {
            rays.push_back(SolidRay(grid.cAngles[c], g));
            if (c % 4 == 0) rays.push_back(SolidRay(grid.cAngles[c] + grid.Dc / 2, g));
        }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> azimuth(0, 360), polar(0, 180);
    for (int i = 0; i < 300; ++i) rays.push_back(SolidRay(azimuth(random), polar(random)));
    return rays;
}

void ExpectCasterMatchesPlainLoop(const LDTFile& doc, const char* what) {
    CSolidRayCaster caster;
    caster.Prepare(doc.solid);
    int hits = 0, differences = 0;
    for (const TraceRay& ray : ProbeRays(*doc.info)) {
        const SolidHit plain = PlainSolidHit(doc.solid, ray);
        hits += plain.hit;
        if (!SameHit(caster.Cast(doc.solid, ray), plain)) ++differences;
    }
    EXPECT_EQ(differences, 0) << what;
    EXPECT_GT(hits, 1000) << what;
}
}  // namespace

TEST(FarFieldResample, IndexedCastEqualsThePlainLoopBitForBit) {
    RecordingMessages messages;
    LDTFile doc;
    ASSERT_TRUE(doc.Load(Sample("pyldt_sample2.ldt")));
    ExpectCasterMatchesPlainLoop(doc, "as loaded (dark upper half: corners at the origin)");
    doc.Rotate(10, 20, 30);
    ExpectCasterMatchesPlainLoop(doc, "rotated");
    // Moved vertices, as a smoothing leaves them.
    std::mt19937 random(3);
    std::normal_distribution<float> jitter(0, 4);
    for (FernVertex& v : doc.solid.vertices)
        if (v.x != 0 || v.y != 0 || v.z != 0) v.x += jitter(random), v.y += jitter(random), v.z += jitter(random);
    doc.RecomputeNormals();
    ExpectCasterMatchesPlainLoop(doc, "smoothed");

    // Concave: deep notches between the planes, so rays meet the solid twice.
    LDTFile star;
    SetTable(star, 10, 10,
             [](float c, float g) { return (int(c / 10) % 2 ? 30.0 : 300.0) * (1.2 + std::cos(g * 0.0174533)); });
    ExpectCasterMatchesPlainLoop(star, "star");
    star.Rotate(33, 0, 71);
    ExpectCasterMatchesPlainLoop(star, "rotated star");
}

TEST(FarFieldResample, ConcaveDirectionTakesTheFartherHit) {
    // Two nested shells in one triangle list: the outer one comes second.
    PhotometricSolid solid;
    auto add = [&](float z, float size) {
        const uint32_t first = uint32_t(solid.vertices.size());
        for (auto [x, y] : {std::pair{-size, -size}, {size, -size}, {0.0f, size}}) {
            FernVertex v;
            v.x = x, v.y = y, v.z = z;
            solid.vertices.push_back(v);
        }
        solid.triangles.push_back(FernTriangle{{first, first + 1, first + 2}});
    };
    add(2, 1);
    add(5, 3);
    add(5, 3);  // the same t again: the earlier triangle keeps the hit
    solid.normals.resize(solid.vertices.size());
    const TraceRay up = MakeTraceRay({0, 0, 0, 1}, {0, 0, 1, 1}, true);
    const SolidHit hit = PlainSolidHit(solid, up);
    ASSERT_TRUE(hit.hit);
    EXPECT_DOUBLE_EQ(hit.Distance(), 5);
    CSolidRayCaster caster;
    caster.Prepare(solid);
    EXPECT_TRUE(SameHit(caster.Cast(solid, up), hit));
    // Nothing ahead downwards: both triangles lie behind the origin.
    EXPECT_FALSE(caster.Cast(solid, MakeTraceRay({0, 0, 0, 1}, {0, 0, -1, 1}, true)).hit);
}

TEST(FarFieldResample, UneditedSolidGivesItsTableBack) {
    RecordingMessages messages;
    for (const char* name : {"pyldt_sample1.ldt", "pyldt_sample2.ldt", "pyldt_sample3.ldt", "pyldt_sample4.ldt",
                             "pyldt_sample6.ldt", "pyldt_sample8.ldt", "pyldt_sample10.ldt"}) {
        SCOPED_TRACE(name);
        LDTFile doc;
        ASSERT_TRUE(doc.Load(Sample(name)));
        const TLdtInfo before = *doc.info;
        doc.Resample();
        EXPECT_FALSE(doc.saved);
        const TLdtInfo& after = *doc.info;
        const int mc = before.Mc, ng = before.Ng;
        for (int g : {0, ng - 1}) {
            float sum = 0;
            for (int c = 0; c < mc; ++c) sum += before.Intensity(c, g) < 0.005f ? 0.0f : before.Intensity(c, g);
            for (int c = 0; c < mc; ++c) EXPECT_NEAR(after.Intensity(c, g), sum / float(mc), 1e-4 * sum / mc + 1e-4);
        }
        int differing = 0;
        for (int c = 0; c < mc; ++c)
            for (int g = 1; g + 1 < ng; ++g) {
                const double expected = before.Intensity(c, g) < 0.005 ? 0.0 : before.Intensity(c, g);
                if (std::fabs(after.Intensity(c, g) - expected) > 1e-5 * expected + 1e-5 && ++differing < 5)
                    ADD_FAILURE() << "C " << before.cAngles[size_t(c)] << " gamma " << before.gammaAngles[size_t(g)]
                                  << ": " << before.Intensity(c, g) << " became " << after.Intensity(c, g);
            }
        EXPECT_EQ(differing, 0);
    }
}

namespace {
// Plane c's mirror image in the plane C0-C180 (or C90-C270) of an even grid
// of mc planes.
int MirrorPlane(int c, int mc, bool c90) { return ((c90 ? mc / 2 : mc) - c + mc) % mc; }

bool TableIsSymmetric(const TLdtInfo& info, bool c90) {
    for (int c = 0; c < info.Mc; ++c)
        for (int g = 0; g < info.Ng; ++g)
            if (info.Intensity(c, g) != info.Intensity(MirrorPlane(c, info.Mc, c90), g)) return false;
    return true;
}

// Every value equals its mirror value up to the rounding of the vertices
// (their sines and cosines are not mirrored bit for bit); a dark value
// (stored as 0) is dark on both sides.
void ExpectSymmetric(const TLdtInfo& info, bool c90) {
    int faults = 0;
    for (int c = 0; c < info.Mc; ++c)
        for (int g = 0; g < info.Ng; ++g) {
            const float a = info.Intensity(c, g), b = info.Intensity(MirrorPlane(c, info.Mc, c90), g);
            if (((a == 0) != (b == 0) || std::fabs(a - b) > 1e-5f * std::max(a, b) + 1e-5f) && ++faults <= 3)
                ADD_FAILURE() << "C " << info.cAngles[size_t(c)] << " gamma " << info.gammaAngles[size_t(g)] << ": "
                              << a << " but its mirror " << b;
        }
    EXPECT_EQ(faults, 0);
}
}  // namespace

// A table symmetric about the plane C0-C180 or C90-C270 resamples to a
// symmetric table at any resolution: the solid's cells are split alike on
// both sides of those planes, and a cell with a dark corner keeps its lit
// triangle on both (the dark rays of sample2 at C105 / gamma 86 found
// nothing while their mirror rays at C255 found 0.0243 cd/klm).
TEST(FarFieldResample, SymmetricTablesResampleToSymmetricTables) {
    RecordingMessages messages;
    for (const char* name :
         {"pyldt_sample1.ldt", "pyldt_sample2.ldt", "pyldt_sample4.ldt", "pyldt_sample9.ldt", "pyldt_sample10.ldt",
          "pv_symmetry_to_c0c180.ldt", "pv_symmetry_to_c90c270.ldt", "pv_symmetry_to_c0c90c180c270.ldt"}) {
        LDTFile doc;
        ASSERT_TRUE(doc.Load(Sample(name))) << name;
        const bool c0 = TableIsSymmetric(*doc.info, false), c90 = TableIsSymmetric(*doc.info, true);
        ASSERT_TRUE(c0 || c90) << name << " holds a symmetric table";
        for (const double step : {1.0, 2.5}) {
            SCOPED_TRACE(testing::Message() << name << " at " << step << " degrees");
            LDTFile resampled;
            ASSERT_TRUE(resampled.Load(Sample(name)));
            ASSERT_TRUE(resampled.ChangeResolution(step, step));
            if (c0) ExpectSymmetric(*resampled.info, false);
            if (c90) ExpectSymmetric(*resampled.info, true);
        }
        if (std::string(name) == "pyldt_sample2.ldt") {
            ASSERT_TRUE(c0);
            ASSERT_TRUE(doc.ChangeResolution(1, 1));
            EXPECT_NEAR(doc.info->Intensity(105, 86), 0.0243, 1e-4) << "lit on the side it was dark";
            EXPECT_EQ(doc.info->Intensity(105, 86), doc.info->Intensity(255, 86));
        }
    }

    // Rotational symmetry (Isym 1): every plane of 15 degrees alike, a dark
    // cap beyond 95 degrees. The solid is faceted between its planes, so the
    // resampled table repeats every 15 degrees and is symmetric about both
    // planes.
    LDTFile round;
    SetTable(round, 15, 5, [](float, float g) { return g < 92 ? 100.0f * std::cos(g * 0.0174533f) + 1.0f : 0.0f; });
    ASSERT_TRUE(round.ChangeResolution(1, 1));
    const TLdtInfo& r = *round.info;
    ExpectSymmetric(r, false);
    ExpectSymmetric(r, true);
    int faults = 0;
    for (int c = 0; c < r.Mc; ++c)
        for (int g = 0; g < r.Ng; ++g) {
            const float a = r.Intensity(c, g), b = r.Intensity((c + 15) % r.Mc, g);
            if (((a == 0) != (b == 0) || std::fabs(a - b) > 1e-5f * std::max(a, b) + 1e-5f) && ++faults <= 3)
                ADD_FAILURE() << "C " << r.cAngles[size_t(c)] << " gamma " << r.gammaAngles[size_t(g)] << ": " << a
                              << " but 15 degrees on " << b;
        }
    EXPECT_EQ(faults, 0);
}

TEST(FarFieldResample, ResolutionCountsInDoubleAndRefusesWhatGivesNoGrid) {
    RecordingMessages messages;
    struct Case {
        double dC, dG;
        int mc, ng;  // 0: refused
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const Case& c : std::vector<Case>{{0.2, 5, 1800, 37},
                                           {7, 7, 51, 26},
                                           {0.45, 0.45, 800, 401},
                                           {2.5, 2.5, 144, 73},
                                           {360, 180, 1, 2},
                                           {0, 5, 0, 0},
                                           {5, -1, 0, 0},
                                           {nan, 5, 0, 0},
                                           {5, inf, 0, 0},
                                           {0.05, 5, 0, 0},
                                           {400, 5, 0, 0},
                                           {5, 200, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.dC << " x " << c.dG);
        LDTFile doc;
        ASSERT_TRUE(doc.Load(Sample("pyldt_sample2.ldt")));
        const std::string before = WriteEulumdat(*doc.info, "x");
        const bool changed = doc.ChangeResolution(c.dC, c.dG);
        ASSERT_EQ(changed, c.mc != 0);
        if (!changed) {
            EXPECT_EQ(WriteEulumdat(*doc.info, "x"), before);
            EXPECT_FALSE(doc.CanUndo());
            continue;
        }
        EXPECT_EQ(doc.info->Mc, c.mc);
        EXPECT_EQ(doc.info->Ng, c.ng);
        EXPECT_EQ(doc.info->cAngles.size(), size_t(c.mc));
        EXPECT_EQ(doc.solid.vertices.size(), size_t(c.mc) * size_t(c.ng));
        EXPECT_LT(doc.info->cAngles.back(), 360.0f);
        EXPECT_LE(doc.info->gammaAngles.back(), 180.0f + 1e-3f);
        EXPECT_EQ(doc.undoStack.size(), 1u);
    }
}

TEST(FarFieldResample, ResolutionChangeAndUndoOfARealFile) {
    RecordingMessages messages;
    RecordingEditHost host;
    TempDir before, after;
    LDTFile doc;
    ASSERT_TRUE(doc.Load(Sample("pyldt_sample2.ldt")));
    ASSERT_TRUE(doc.Save(before.File("sample.ldt")));
    doc.cuttingPlaneIndex = 3;
    doc.cuttingPlaneAngle = 15;
    doc.compared = std::make_unique<LDTFile>();
    ASSERT_TRUE(doc.ChangeResolution(2.5, 2.5));
    EXPECT_EQ(doc.info->Mc, 144);
    EXPECT_EQ(doc.info->Ng, 73);
    EXPECT_FLOAT_EQ(doc.info->Dc, 2.5f);
    EXPECT_EQ(doc.cuttingPlaneIndex, 0);
    EXPECT_EQ(doc.cuttingPlaneAngle, 0.0f);
    EXPECT_EQ(doc.compared, nullptr);
    EXPECT_NEAR(doc.info->fluxPercentage, 100, 3.0) << "the flat facets between the old directions hold a little less";
    EXPECT_NE(doc.info->fluxPercentage, 100.0f);
    EXPECT_EQ(host.overlays.front(), "Resampling");
    doc.Undo();
    EXPECT_EQ(doc.info->Mc, 72);
    EXPECT_EQ(doc.info->Ng, 37);
    ASSERT_TRUE(doc.Save(after.File("sample.ldt")));
    const std::string saved = ReadBytes(after.File("sample.ldt"));
    EXPECT_FALSE(saved.empty());
    EXPECT_TRUE(saved == ReadBytes(before.File("sample.ldt"))) << "saved byte for byte as before the change";
}

TEST(FarFieldResample, RotationTurnsTheSolidAsTheVertexRotationsDo) {
    LDTFile doc;
    SetTable(doc, 90, 90, [](float, float) { return 1.0; });
    // Vertex g * Mc + c: C 0 and C 90 of the equator row.
    const size_t c0 = 4 + 0, c90 = 4 + 1;
    auto at = [&](size_t i) { return doc.solid.vertices[i]; };
    ASSERT_NEAR(at(c0).x, 1, 1e-6);
    doc.Rotate(0, 0, 90);
    EXPECT_NEAR(at(c0).x, 0, 1e-6);
    EXPECT_NEAR(at(c0).y, 1, 1e-6);
    EXPECT_NEAR(at(c0).z, 0, 1e-6);
    doc.Undo();
    ASSERT_NEAR(at(c90).y, 1, 1e-6);
    doc.Rotate(90, 0, 0);
    EXPECT_NEAR(at(c90).x, 0, 1e-6);
    EXPECT_NEAR(at(c90).y, 0, 1e-6);
    EXPECT_NEAR(at(c90).z, -1, 1e-6);
    // A rotation without angles still is an edit.
    doc.Undo();
    doc.saved = true;
    doc.Rotate(0, 0, 0);
    EXPECT_EQ(doc.undoStack.size(), 1u);
    EXPECT_FALSE(doc.saved);
}

TEST(FarFieldResample, OrientationRotatesAtMostFourTimesEachUndoable) {
    RecordingMessages messages;
    // The maximum already at the bottom: one rotation leaves it there.
    LDTFile down;
    SetTable(down, 15, 15, [](float, float g) { return 10 + 90 * std::pow(g / 180.0, 4); });
    down.OrientToMaximum();
    EXPECT_EQ(down.undoStack.size(), 1u);
    double c = 0, g = 0;
    down.GetMaximum(c, g);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(g, 180);
    for (const char* name : {"pyldt_sample3.ldt", "pyldt_sample4.ldt", "pyldt_sample10.ldt"}) {
        LDTFile doc;
        ASSERT_TRUE(doc.Load(Sample(name)));
        doc.OrientToMaximum();
        EXPECT_GE(doc.undoStack.size(), 1u) << name;
        EXPECT_LE(doc.undoStack.size(), 4u) << name;
        // A second request counts its rotations afresh.
        const size_t first = doc.undoStack.size();
        doc.OrientToMaximum();
        EXPECT_GE(doc.undoStack.size(), first + 1) << name;
        EXPECT_LE(doc.undoStack.size(), first + 4) << name;
    }
}

TEST(FarFieldResample, NormalsAndScaling) {
    LDTFile doc;
    SetTable(doc, 30, 30, [](float, float g) { return g < 90 ? 0.0 : 50.0; });
    doc.saved = true;
    const std::vector<float> table = doc.info->intensities;
    doc.ScaleIntensities(0.5f);
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(doc.info->intensities[i], float(double(table[i]) * 0.5f));
    EXPECT_TRUE(doc.saved) << "scaling is not an edit of its own";
    EXPECT_FALSE(doc.CanUndo());
    // Recomputed normals are unit (or zero) and point the way the solid's
    // own normals do: both are sums over the same triangles.
    const std::vector<FernVertex> built = doc.solid.normals;
    doc.RecomputeNormals();
    int unit = 0;
    for (size_t i = 0; i < doc.solid.vertices.size(); ++i) {
        const FernVertex& n = doc.solid.normals[i];
        const double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        if (length == 0) continue;
        ++unit;
        EXPECT_NEAR(length, 1, 1e-6);
        EXPECT_GT(double(n.x) * built[i].x + double(n.y) * built[i].y + double(n.z) * built[i].z, 0.5);
    }
    EXPECT_GT(unit, 12 * 4);
}

TEST(FarFieldResample, OneEditAtATimeWhileResampling) {
    RecordingMessages messages;
    RecordingEditHost host;
    host.tick = 0.06;  // every pacing step is due: the loop yields at each
    LDTFile doc;
    ASSERT_TRUE(doc.Load(Sample("pyldt_sample2.ldt")));
    doc.EnsureSmoothMesh();
    int attempts = 0;
    host.onYield = [&] {
        ++attempts;
        EXPECT_TRUE(FarFieldEditRunning());
        doc.Rotate(0, 0, 45);
        doc.Undo();
        doc.Redo();
        doc.Revert();
        doc.Resample();
        EXPECT_FALSE(doc.ChangeResolution(10, 10));
        doc.OrientToMaximum();
        FarFieldEditGuard click;
        EXPECT_FALSE(click);
    };
    doc.Rotate(10, 0, 0);
    EXPECT_GT(attempts, 2);
    host.onYield = nullptr;
    EXPECT_EQ(doc.undoStack.size(), 1u) << "only the first rotation pushed";
    EXPECT_EQ(doc.info->Mc, 72);
    EXPECT_FALSE(FarFieldEditRunning());
    // Dropped, not replayed: the state is that of the one rotation.
    LDTFile reference;
    ASSERT_TRUE(reference.Load(Sample("pyldt_sample2.ldt")));
    reference.Rotate(10, 0, 0);
    EXPECT_EQ(doc.info->intensities, reference.info->intensities);
    ASSERT_NE(doc.smoothMesh, nullptr);
    EXPECT_EQ(doc.smoothMesh->width, 72);
}

TEST(FarFieldResample, PlaneMaximumAlongADarkPlaneIsNone) {
    LDTFile doc;
    // Light only around C 0: the plane C 180 has none beyond the poles' zero.
    SetTable(doc, 10, 10, [](float c, float g) { return (c < 40 || c > 320) && g > 0 && g < 180 ? 100.0 : 0.0; });
    // Rays along C 180 only graze the corners gathered at the origin.
    float maximum = -1, gamma = -7;
    EXPECT_LT(doc.RayCastIntensity(180, 90, &maximum, &gamma), 1e-3f);
    EXPECT_LT(maximum, 1e-3f);
    EXPECT_GE(maximum, 0.0f);
    const float value = doc.RayCastIntensity(0, 90, &maximum, &gamma);
    EXPECT_NEAR(value, 100, 1e-3);
    EXPECT_NEAR(maximum, 100, 1e-3);
    EXPECT_GT(gamma, 0);
    EXPECT_LT(gamma, 180);
}

TEST(FarFieldResample, RedrawsAndYieldsGoByTheClock) {
    RecordingMessages messages;
    RecordingEditHost host;
    LDTFile doc;
    ASSERT_TRUE(doc.Load(Sample("pyldt_sample7.ldt")));
    // A clock that stands still: 65 160 values and 181 rows, not one yield.
    doc.Rotate(0, 0, 30);
    EXPECT_EQ(host.yields, 0);
    EXPECT_EQ(host.renders, 0);
    EXPECT_EQ(host.overlays, std::vector<std::string>{"Resampling"});
    // 20 ms a reading: a yield at most every 50 ms of that clock.
    host.tick = 0.02;
    doc.Resample();
    EXPECT_GT(host.yields, 0);
    EXPECT_LE(host.yields, host.clockReadings * 0.02 / EditPacer::kInterval + 1);
    EXPECT_EQ(host.renders, host.yields);
    for (size_t i = 1; i < host.fractions.size(); ++i) EXPECT_GT(host.fractions[i], host.fractions[i - 1]);
    EXPECT_LE(host.fractions.back(), 1.0);
}
