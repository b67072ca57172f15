// The texts and small decisions of the far-field drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "farfield/FarFieldOverlay.h"
#include "support/Fakes.h"

namespace {

FarFieldOverlayValues SampleValues() {
    FarFieldOverlayValues values;
    values.name = "Downlight 2x26W";
    values.maximum = 347.125f;
    values.maximumCAngle = 15;
    values.maximumGamma = -22.5;
    values.cStep = 15;
    values.gammaStep = 2.5f;
    values.lampFlux = 3600;
    values.fluxPercentage = 100;
    values.outputRatio = 64.75f;
    return values;
}

}  // namespace

// A German locale would print decimal commas. The expected lines still hold points and the single
// byte 0xB0 for the degree sign, so the formatting must not follow the global locale.
TEST(FarFieldOverlay, LinesInGermanLocaleKeepPointsAndDegreeBytes) {
    const ScopedGermanLocale german;
    const auto lines = FarFieldOverlayLines(SampleValues(), 600);
    ASSERT_EQ(lines.size(), 5u);
    // Lines stand 22 units apart, counted up from the bottom. Five lines put the first at 5 * 22 =
    // 110, whatever the height of 600.
    const FarFieldTextLine expected[] = {
        {"File(lamp) name: Downlight 2x26W", 110, false},
        {"Maximum: 347.12[cd/klm] @ Phi: 15.00\xB0, Theta: 22.50\xB0", 88, false},
        {"Phi: 15.00\xB0 step, Theta: 2.50\xB0 step", 66, false},
        {"Total luminous flux of lamps (lumens): 3600.0 lm", 44, false},
        {"Output ratio luminaire: 64.8 %", 22, false},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].text, expected[i].text);
        EXPECT_EQ(lines[i].y, expected[i].y);
        EXPECT_EQ(lines[i].red, expected[i].red);
    }
}

// Red marks a flux percentage at 99 or below, at 101 or above, or NaN. Only values strictly
// between 99 and 101 stay black, and only the flux line ever turns red.
TEST(FarFieldOverlay, LampFluxTurnsRedOutsideOnePercent) {
    struct Case {
        const char* name;
        float percentage;
        bool red;
    };
    const Case cases[] = {
        {"unchanged", 100, false},
        {"2 % less", 98, true},
        {"2 % more", 102, true},
        {"just inside", 99.5f, false},
        {"at 99 exactly", 99, true},
        {"at 101 exactly", 101, true},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FarFieldOverlayValues values = SampleValues();
        values.fluxPercentage = c.percentage;
        const auto lines = FarFieldOverlayLines(values, 600);
        int fluxLines = 0;
        for (const FarFieldTextLine& line : lines) {
            // rfind from position 0 only matches at the start, so this is a prefix test.
            const bool isFlux = line.text.rfind("Total luminous flux", 0) == 0;
            fluxLines += isFlux;
            EXPECT_EQ(line.red, isFlux && c.red) << line.text;
        }
        EXPECT_EQ(fluxLines, 1);
    }
}

// With a compared file, a sixth line comes first at height - 22 (480 - 22 = 458). It shows only
// the text after the last slash or backslash, whichever kind the path mixes.
TEST(FarFieldOverlay, SecondFarFieldShowsItsFileNameAtTheTop) {
    struct Case {
        const char* path;
        const char* shown;
    };
    const Case cases[] = {
        {"/work/data/second.ldt", "second.ldt"},
        {"C:\\photometry\\old\\second.ldt", "second.ldt"},
        {"mixed\\dir/second.ldt", "second.ldt"},
        {"plain.ldt", "plain.ldt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FarFieldOverlayValues values = SampleValues();
        values.hasCompared = true;
        values.comparedPath = c.path;
        const auto lines = FarFieldOverlayLines(values, 480);
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[0].text, std::string("Second far-field: ") + c.shown);
        EXPECT_EQ(lines[0].y, 480 - 22);
    }
}

// Zero steps are printed as they stand, 0.00, rather than being replaced or hidden.
TEST(FarFieldOverlay, StepLineReadsTheRecordStepsOfAOneRowGrid) {
    FarFieldOverlayValues values = SampleValues();
    values.cStep = 0;
    values.gammaStep = 0;
    const auto lines = FarFieldOverlayLines(values, 600);
    EXPECT_EQ(lines[2].text, "Phi: 0.00\xB0 step, Theta: 0.00\xB0 step");
}

// The second half is phi + 180 wrapped into [0, 360): 200 gives 20 and 180 gives 0.
TEST(FarFieldOverlay, CuttingPlaneLabelNamesBothHalves) {
    const ScopedGermanLocale german;
    EXPECT_EQ(CuttingPlaneLabel(30), "PHI C_30.00/C_210.00");
    EXPECT_EQ(CuttingPlaneLabel(200), "PHI C_200.00/C_20.00");
    EXPECT_EQ(CuttingPlaneLabel(180), "PHI C_180.00/C_0.00");
    EXPECT_EQ(CuttingPlaneLabel(0), "PHI C_0.00/C_180.00");
}

// At phi 90 the mirror side is +x, and at phi 0 it is -y. A point lying on the plane counts as not
// on the mirror side.
TEST(FarFieldOverlay, MirrorSideFollowsTheCuttingPlaneNormal) {
    struct Case {
        const char* name;
        float phi;
        double point[3];
        bool mirrorSide;
    };
    const Case cases[] = {
        {"phi 90, pointer at -x", 90, {-1, 0, 0}, false},
        {"phi 90, pointer at +x", 90, {1, 0, 0}, true},
        {"phi 0, pointer at +y", 0, {0, 1, 0}, false},
        {"phi 0, pointer at -y", 0, {0, -1, 0}, true},
        {"on the plane", 0, {5, 0, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CursorOnMirrorSide(c.phi, c.point), c.mirrorSide);
    }
}

// The extent is the larger of the two values when the result is finite and positive, otherwise 1.
// A NaN second value is ignored, so 300 with NaN gives 300.
TEST(FarFieldOverlay, SolidExtentIsNeverEmpty) {
    const float larger = 500, nan = std::numeric_limits<float>::quiet_NaN(), zero = 0;
    EXPECT_EQ(SolidViewExtent(300, nullptr), 300);
    EXPECT_EQ(SolidViewExtent(300, &larger), 500);
    EXPECT_EQ(SolidViewExtent(800, &larger), 800);
    EXPECT_EQ(SolidViewExtent(0, nullptr), 1) << "an all-zero table";
    EXPECT_EQ(SolidViewExtent(0, &zero), 1);
    EXPECT_EQ(SolidViewExtent(-5, nullptr), 1);
    EXPECT_EQ(SolidViewExtent(nan, nullptr), 1);
    EXPECT_EQ(SolidViewExtent(300, &nan), 300);
    EXPECT_EQ(SolidViewExtent(std::numeric_limits<float>::infinity(), nullptr), 1);
}
