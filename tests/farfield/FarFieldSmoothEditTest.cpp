// The smoothing edit of the far-field document on real files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "farfield/FarFieldEdit.h"
#include "farfield/FarFieldSmoothing.h"
#include "farfield/LdtFile.h"
#include "support/Fakes.h"

namespace {
std::string LdtPath(const std::string& name) { return std::string(LS_SHARED_DATA_DIR) + "/ldt/" + name; }

struct Loaded {
    RecordingMessages messages;
    LDTFile doc;
    explicit Loaded(const char* name) { EXPECT_TRUE(doc.Load(LdtPath(name))); }
};

bool AllFinite(const LDTFile& doc) {
    for (const FernVertex& v : doc.solid.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    for (float value : doc.GetInfo()->intensities)
        if (!std::isfinite(value)) return false;
    return true;
}
}  // namespace

TEST(Smooth, OneEditWithPolesTogetherAndEveryValueFinite) {
    // A downlight whose upper half is dark: rows of zeros meet at the origin.
    for (const char* name : {"pyldt_sample4.ldt", "pyldt_sample2.ldt"}) {
        SCOPED_TRACE(name);
        Loaded file(name);
        LDTFile& doc = file.doc;
        const int32_t nC = doc.GetCPlaneCount(), nG = doc.GetGammaCount();
        doc.Smooth(0.0f, 10, 5);
        EXPECT_EQ(doc.undoStack.size(), 1u);
        EXPECT_FALSE(doc.saved);
        ASSERT_TRUE(doc.smoothMesh);
        EXPECT_TRUE(doc.smoothMesh->smoothed);
        EXPECT_TRUE(AllFinite(doc));
        for (const int32_t row : {0, nG - 1})
            for (int32_t c = 1; c < nC; ++c)
                ASSERT_TRUE(
                    SamePosition(doc.solid.vertices[size_t(row * nC + c)], doc.solid.vertices[size_t(row * nC)]))
                    << "row " << row << " plane " << c;
        EXPECT_FLOAT_EQ(doc.GetInfo()->fluxPercentage, FluxPercentage(doc.GetInfo()->ComputeFlux(), doc.fluxAtLoad));
        // Smoothing keeps the light near where it was.
        EXPECT_NEAR(doc.GetInfo()->fluxPercentage, 100, 5);
    }
}

TEST(Smooth, AgainAfterUndoGivesTheSameResult) {
    Loaded file("pyldt_sample6.ldt");
    LDTFile& doc = file.doc;
    doc.Smooth(0.3f, 10, 5);
    const std::vector<float> table = doc.GetInfo()->intensities;
    const std::vector<FernVertex> vertices = doc.solid.vertices;
    doc.Undo();
    EXPECT_FALSE(doc.smoothMesh->smoothed);
    doc.Smooth(0.3f, 10, 5);
    EXPECT_EQ(doc.GetInfo()->intensities, table);
    ASSERT_EQ(doc.solid.vertices.size(), vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) ASSERT_TRUE(SamePosition(doc.solid.vertices[i], vertices[i])) << i;
    // A second smoothing in a row works from the first one's solid.
    doc.Smooth(0.3f, 10, 5);
    EXPECT_NE(doc.GetInfo()->intensities, table);
    EXPECT_EQ(doc.undoStack.size(), 2u);
}

TEST(Smooth, AfterARotationKeepsTheRotatedRows) {
    // The beam of a downlight turned sideways: its rows now carry other
    // fluxes than the record's row table, last filled at load.
    Loaded file("pyldt_sample4.ldt");
    LDTFile& doc = file.doc;
    const std::vector<float> loaded = TableRowFluxes(*doc.GetInfo());
    doc.Rotate(0, 90, 0);
    const std::vector<float> rotated = TableRowFluxes(*doc.GetInfo());
    doc.Smooth(0.5f, 10, 5);
    const std::vector<float> smoothed = TableRowFluxes(*doc.GetInfo());
    double towardsRotated = 0, towardsLoaded = 0;
    for (size_t r = 0; r < smoothed.size(); ++r) {
        towardsRotated += std::fabs(double(smoothed[r]) - rotated[r]);
        towardsLoaded += std::fabs(double(smoothed[r]) - loaded[r]);
    }
    EXPECT_LT(towardsRotated, 0.2 * towardsLoaded);
    EXPECT_TRUE(AllFinite(doc));
}

TEST(Smooth, RefusesAThresholdOutsideItsRangeAndWhileAnotherEditRuns) {
    Loaded file("pyldt_sample3.ldt");
    LDTFile& doc = file.doc;
    const std::vector<float> table = doc.GetInfo()->intensities;
    for (const float threshold : {-0.1f, 1.0f, 7.0f, std::numeric_limits<float>::quiet_NaN()}) {
        doc.Smooth(threshold, 10, 5);
        EXPECT_FALSE(doc.CanUndo()) << threshold;
    }
    {
        FarFieldEditGuard running;
        struct Host final : IFarFieldEditHost {
            std::function<void()> onYield;
            void Yield() override { onYield(); }
        } host;
        IFarFieldEditHost* previous = SetFarFieldEditHost(&host);
        host.onYield = [&] { doc.Smooth(0.2f, 10, 5); };
        FarFieldEditYield();
        SetFarFieldEditHost(previous);
    }
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.GetInfo()->intensities, table);
}

TEST(Smooth, AKeptTopologyFollowsARotation) {
    // The topology outlives an undo (re-bound, not smoothed) and a rotation
    // moves the vertices under it in place: the smoothing must still work on
    // the rotated solid, as on a file rotated before its first smoothing.
    Loaded kept("pyldt_sample2.ldt");
    kept.doc.Smooth(0.2f, 10, 5);
    kept.doc.Undo();
    kept.doc.Rotate(30, 0, 0);
    kept.doc.Smooth(0.2f, 10, 5);
    Loaded fresh("pyldt_sample2.ldt");
    fresh.doc.Rotate(30, 0, 0);
    fresh.doc.Smooth(0.2f, 10, 5);
    EXPECT_EQ(kept.doc.GetInfo()->intensities, fresh.doc.GetInfo()->intensities);
}
