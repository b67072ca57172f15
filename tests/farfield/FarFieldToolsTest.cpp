// The far-field tools window's fields, read-outs, resolution steps, plane
// buttons and smoothing picture, without the window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "farfield/FarFieldTools.h"
#include "support/Fakes.h"

namespace {
// Quiet NaN fed to the stepper below; its result must stay NaN rather than turn finite.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Infinity, used with both signs; the stepper hands it back unchanged.
constexpr float kInf = std::numeric_limits<float>::infinity();
}  // namespace

// The step is one unit of the value's last non-zero decimal: 12.5 moves by 0.1, 12.25 by 0.01, and
// a whole value or zero moves by 1, so 0 up gives 1. Decimals are counted to at most six, so 1/3
// moves by 1e-6.
TEST(FarFieldToolsFields, StepLastDecimal) {
    struct Case {
        const char* name;
        float value;
        bool up;
        float expected;
    };
    // Negative values follow the same rule: -2.5 up gives -2.4, the tenth added just as for a
    // positive value.
    const Case cases[] = {
        {"one decimal moves by a tenth", 12.5f, false, 12.4f},
        {"a whole value moves by one", 12.0f, false, 11.0f},
        {"up", 12.5f, true, 12.6f},
        {"two decimals move by a hundredth", 12.25f, false, 12.24f},
        {"below one", 0.5f, false, 0.4f},
        {"zero", 0.0f, true, 1.0f},
        {"negative", -2.5f, true, -2.4f},
        {"a third: stops after six decimals", 1.0f / 3.0f, true, 1.0f / 3.0f + 1e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_FLOAT_EQ allows four units in the last place, which matters because 12.4f or
        // 12.24f are not exact in binary and the stepped sum may land one unit away.
        EXPECT_FLOAT_EQ(StepLastDecimal(c.value, c.up), c.expected);
    }
}

// Values with no finite decimal count must still return: NaN stays NaN, and either infinity comes
// back as it went in.
TEST(FarFieldToolsFields, StepLastDecimalStopsOnAnyValue) {
    EXPECT_TRUE(std::isnan(StepLastDecimal(kNaN, true)));
    EXPECT_EQ(StepLastDecimal(kInf, false), kInf);
    EXPECT_EQ(StepLastDecimal(-kInf, true), -kInf);
    // Ten times the largest float overflows while the decimals are counted.
    const float largest = std::numeric_limits<float>::max();
    // Only a finite result is required for the largest float, not any particular step.
    EXPECT_TRUE(std::isfinite(StepLastDecimal(largest, false)));
    // The smallest denormal has far more than six decimals, so the six-decimal cap ends the count;
    // the result must be finite.
    const float tiny = std::numeric_limits<float>::denorm_min();
    EXPECT_TRUE(std::isfinite(StepLastDecimal(tiny, true)));
}

// The spin texts keep a '.' decimal point, and a whole result keeps one decimal (11.0, 91.0), even
// while a German locale is active. Stepping does not wrap at 360: 359.9 up gives 360.0.
TEST(FarFieldToolsFields, SpinTextsInTheCLocale) {
    // Held for the whole test so that every call below runs with it in force.
    const ScopedGermanLocale german;
    EXPECT_EQ(SpinAngleText("12.5", false), "12.4");
    EXPECT_EQ(SpinAngleText("12.0", false), "11.0");
    EXPECT_EQ(SpinAngleText("359.9", true), "360.0");
    EXPECT_EQ(SpinAngleText("90.0", true), "91.0");
    EXPECT_EQ(SpinAngleText("", true), "1.0") << "an empty field reads 0";
    EXPECT_EQ(SpinAngleText("7,5", true), "8.0") << "a comma ends the number";
}

// Each correction is the text the field is reset to, or nullopt when the value stands. Phi keeps 0
// up to just below 360 and resets anything else to 0.0, so 400 does not wrap to 40. Theta keeps 0
// to 180, clamps larger values to 180.0 and negatives to 0.0.
TEST(FarFieldToolsFields, AngleCorrections) {
    struct Case {
        const char* name;
        double value;
        std::optional<std::string> phi, theta;
    };
    const Case cases[] = {
        {"inside", 12.5, std::nullopt, std::nullopt},
        {"zero stays", 0, std::nullopt, std::nullopt},
        {"180 stays for theta", 180, std::nullopt, std::nullopt},
        {"above 180", 200, std::nullopt, "180.0"},
        {"359.9", 359.9, std::nullopt, "180.0"},
        {"360 is no phi", 360, "0.0", "180.0"},
        {"400", 400, "0.0", "180.0"},
        {"negative", -5, "0.0", "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PhiFieldCorrection(c.value), c.phi);
        EXPECT_EQ(ThetaFieldCorrection(c.value), c.theta);
    }
    // Negative zero on one axis still counts as no rotation.
    EXPECT_TRUE(IsNoRotation(0, -0.0, 0));
    // Any non-zero axis, here 90 about z, is a rotation.
    EXPECT_FALSE(IsNoRotation(0, 0, 90));
}

// An angle the solid's floats cannot turn by (1e39 became infinity and every
// vertex NaN) or beyond a turn either way is refused; anything else reads as
// the field's leading number.
TEST(FarFieldToolsFields, RotationAngles) {
    struct Case {
        const char* name;
        const char* x;
        const char* y;
        const char* z;
        std::optional<RotationAngles> angles;
    };
    // Each field is read by its leading number, so 'abc' and '' give 0 and '7mm' gives 7. 1e-400
    // underflows a double and is refused like the overflows.
    const Case cases[] = {
        {"plain", "90", "-45.5", "0.0", RotationAngles{90, -45.5, 0}},
        {"a full turn either way", "360", "-360", "1e2", RotationAngles{360, -360, 100}},
        {"no number reads as 0", "", "abc", "7mm", RotationAngles{0, 0, 7}},
        {"beyond a turn", "360.5", "0", "0", std::nullopt},
        {"float overflow in x", "1e39", "0", "0", std::nullopt},
        {"huge negative in y", "0", "-1e300", "0", std::nullopt},
        {"beyond double range in z", "0", "0", "1e400", std::nullopt},
        {"below double range", "1e-400", "0", "0", std::nullopt},
    };
    // Under a German locale, '-45.5' and '1e2' must still read with a point.
    ScopedGermanLocale german;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto angles = ReadRotationAngles(c.x, c.y, c.z);
        // ASSERT stops the case when presence differs, so c.angles is dereferenced below only when
        // it holds a value.
        ASSERT_EQ(angles.has_value(), c.angles.has_value());
        if (!angles) continue;
        // Exact comparison holds because every expected angle is exactly representable.
        EXPECT_EQ(angles->x, c.angles->x);
        EXPECT_EQ(angles->y, c.angles->y);
        EXPECT_EQ(angles->z, c.angles->z);
    }
}

// A slider of 0 to 99 with at least one normal pass is accepted. Slider 100 or -1, zero normal
// passes and 61 vertex passes are refused. The threshold of an accepted set is SmoothingThreshold
// of the slider, so slider 99 gives 0.99.
TEST(FarFieldToolsSmoothing, ParametersWithinTheControlsRanges) {
    struct Case {
        const char* name;
        int slider, normal, vertex;
        bool ok;
    };
    const Case cases[] = {
        {"defaults", 0, 10, 5, true},
        {"the ends", 99, 60, 1, true},
        {"threshold 1 is no threshold", 100, 10, 5, false},
        {"negative slider", -1, 10, 5, false},
        {"no normal passes", 0, 0, 5, false},
        {"too many vertex passes", 0, 10, 61, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parameters = ReadSmoothingParameters(c.slider, c.normal, c.vertex);
        ASSERT_EQ(parameters.has_value(), c.ok);
        if (!parameters) continue;
        EXPECT_EQ(parameters->threshold, SmoothingThreshold(c.slider));
        EXPECT_EQ(parameters->normalIterations, c.normal);
        EXPECT_EQ(parameters->vertexIterations, c.vertex);
    }
}

TEST(FarFieldToolsReadouts, TextsInTheCLocale) {
    const ScopedGermanLocale german;
    EXPECT_EQ(GlobalMaximumLabel(1234.56789f, 0, 180),
              "Global maximum := 1234.5679[cd/klm] at [PHI=0.0\xC2\xB0][THETA=180.0\xC2\xB0]");
    EXPECT_EQ(ValueLabel(12.345f), "Value := 12.35[cd/klm]");
    EXPECT_EQ(ValueLabel(0), "Value := 0.00[cd/klm]");
    EXPECT_EQ(PlaneMaximumLabel(92.5f, 301.25f, 45.0f),
              "Maximum in Phi[92.5\xC2\xB0] := 301.2500[cd/klm] (Theta[45.0\xC2\xB0])");
}

// Phi offers those of the listed steps 1, 2, 2.5, 5, 10 and 15 that are not finer than the C step
// dC. Theta offers those of 1, 2, 2.5, 5 and 10 not finer than the gamma step dG. A step finer
// than 1, such as 0.2 or 0.5, offers from 1 up; with dC 7 the steps 1 to 5 drop and 10 and 15
// stay.
TEST(FarFieldToolsResolution, ChoicesTable) {
    using Items = std::vector<std::string>;
    struct Case {
        const char* name;
        double dC, dG;
        Items phi;
        bool phiEnabled;
        Items theta;
        bool thetaEnabled;
        bool update;
    };
    // When at most one listed step remains, the list is disabled and holds the grid's own step as
    // extra text: dC 15 gives '15' and '15.0', dC 30 only '30.0', and dG 10 gives '10' twice. In
    // these cases update stays on only while both lists have items and at least one is enabled; dC
    // 15 with dG 10, dG 15, a zero grid and a NaN step all turn it off.
    const Case cases[] = {
        {"5-degree grid", 5, 5, {"5", "10", "15"}, true, {"5", "10"}, true, true},
        {"2.5-degree grid", 2.5, 2.5, {"2.5", "5", "10", "15"}, true, {"2.5", "5", "10"}, true, true},
        {"1-degree grid", 1, 1, {"1", "2", "2.5", "5", "10", "15"}, true, {"1", "2", "2.5", "5", "10"}, true, true},
        {"gamma step 10: one step, fixed", 5, 10, {"5", "10", "15"}, true, {"10", "10"}, false, true},
        {"C step 15 and gamma step 10: nothing coarser", 15, 10, {"15", "15.0"}, false, {"10", "10"}, false, false},
        {"C step 15 alone", 15, 5, {"15", "15.0"}, false, {"5", "10"}, true, true},
        {"C step 30: only itself", 30, 5, {"30.0"}, false, {"5", "10"}, true, true},
        {"C step between the listed ones", 7, 5, {"10", "15"}, true, {"5", "10"}, true, true},
        {"gamma step above 10: no step, no update", 5, 15, {"5", "10", "15"}, true, {}, false, false},
        {"fine grid of a ray file",
         0.2,
         0.5,
         {"1", "2", "2.5", "5", "10", "15"},
         true,
         {"1", "2", "2.5", "5", "10"},
         true,
         true},
        {"no grid", 0, 0, {}, false, {}, false, false},
        {"not a number", std::nan(""), 5, {}, false, {"5", "10"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResolutionChoices choices = ComputeResolutionChoices(c.dC, c.dG);
        EXPECT_EQ(choices.phi.items, c.phi);
        EXPECT_EQ(choices.phi.enabled, c.phiEnabled);
        EXPECT_EQ(choices.theta.items, c.theta);
        EXPECT_EQ(choices.theta.enabled, c.thetaEnabled);
        EXPECT_EQ(choices.updateEnabled, c.update);
    }
}

TEST(FarFieldToolsResolution, StepsComparedInDouble) {
    // A step stored in float32 compares as its double value: 2.5 is exact
    // and stays offered; a step a hair above a listed one drops it.
    EXPECT_EQ(ComputeResolutionChoices(double(2.5f), double(5.0f)).phi.items.front(), "2.5");
    // nextafter gives the float just above 2.5; compared as a double without tolerance, 2.5 is
    // then finer than the step, so the first offer is 5.
    EXPECT_EQ(ComputeResolutionChoices(double(std::nextafter(2.5f, 3.0f)), 5).phi.items.front(), "5");
    // The float just below 2 leaves 2 as the first theta offer, since 2 is not finer than it.
    EXPECT_EQ(ComputeResolutionChoices(5, double(std::nextafter(2.0f, 1.0f))).theta.items.front(), "2");
}

// The chosen texts are read back as steps under a German locale, including the '30.0' form the
// lists add for the grid's own step. An empty text, zero or a negative step gives no steps.
TEST(FarFieldToolsResolution, ChosenSteps) {
    const ScopedGermanLocale german;
    const auto steps = ChosenResolutionSteps("2.5", "10");
    // ASSERT guards the dereferences of steps below.
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->dC, 2.5);
    EXPECT_EQ(steps->dG, 10);
    EXPECT_EQ(ChosenResolutionSteps("30.0", "5")->dC, 30);
    EXPECT_FALSE(ChosenResolutionSteps("5", "")) << "an empty list gives no step";
    EXPECT_FALSE(ChosenResolutionSteps("", "5"));
    EXPECT_FALSE(ChosenResolutionSteps("0", "5"));
    EXPECT_FALSE(ChosenResolutionSteps("5", "-5"));
}

// Stepping moves one plane along the angle list and wraps between the last plane and C 0. An index
// outside 0 to count-1 is taken as 0 before the step, so 143 next gives 1 and -1 previous gives
// 71.
TEST(FarFieldToolsCuttingPlane, StepsWrapInsideTheGrid) {
    std::vector<float> fiveDegrees(72);
    // 72 planes at 0, 5, ..., 355 degrees.
    for (size_t k = 0; k < fiveDegrees.size(); ++k) fiveDegrees[k] = 5.0f * float(k);
    std::vector<float> sevenDegrees(51);  // 360 / 7 leaves 357 to 360 uncovered
    for (size_t k = 0; k < sevenDegrees.size(); ++k) sevenDegrees[k] = 7.0f * float(k);

    struct Case {
        const char* name;
        const std::vector<float>* angles;
        int32_t index;
        bool next;
        int32_t expectedIndex;
        float expectedAngle;
    };
    const Case cases[] = {
        {"next", &fiveDegrees, 0, true, 1, 5},
        {"previous from C 0 is the last plane", &fiveDegrees, 0, false, 71, 355},
        {"next from the last plane is C 0", &fiveDegrees, 71, true, 0, 0},
        {"uneven cover: next from 350 is C 0, not a missing 357", &sevenDegrees, 50, true, 0, 0},
        {"uneven cover: previous from C 0", &sevenDegrees, 0, false, 50, 350},
        {"an index beyond the grid starts from C 0", &fiveDegrees, 143, true, 1, 5},
        {"a negative index starts from C 0", &fiveDegrees, -1, false, 71, 355},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plane count is passed separately from the list; with a count of 0 no step is given
        // even though the list holds angles.
        const auto step = StepCuttingPlane(c.index, *c.angles, int32_t(c.angles->size()), c.next);
        ASSERT_TRUE(step);
        EXPECT_EQ(step->index, c.expectedIndex);
        EXPECT_EQ(step->angle, c.expectedAngle);
    }
    int32_t index = 0;
    // Feeding each result back in, two steps from 0 reach 2.
    for (int k = 0; k < 2; ++k) index = StepCuttingPlane(index, fiveDegrees, 72, true)->index;
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(StepCuttingPlane(0, {}, 0, true));
    EXPECT_FALSE(StepCuttingPlane(0, fiveDegrees, 0, true)) << "no planes counted";
    // With a single plane, stepping back from 0 wraps onto itself.
    const auto one = StepCuttingPlane(0, {0.0f}, 1, false);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->index, 0);
}

// The threshold text is the slider over 100 with two decimals. The picture's first line runs from
// the centre (width/2, height/2) to 10 pixels before the right edge. The second leaves the centre
// towards (cx + T·L, cy − (1 − T)·L), where L is the first line's length.
TEST(FarFieldToolsSmoothing, ThresholdTextAndPicture) {
    const ScopedGermanLocale german;
    EXPECT_EQ(ThresholdLabel(0), "T := 0.00");
    EXPECT_EQ(ThresholdLabel(37), "T := 0.37");
    EXPECT_EQ(ThresholdLabel(99), "T := 0.99");
    EXPECT_FLOAT_EQ(SmoothingThreshold(99), 0.99f);

    struct Case {
        const char* name;
        int width, height, slider;
        PanelLine threshold;
    };
    // For width 100 and height 60, L = 90 − 50 = 40, so T 0.5 ends at (70, 10) and T 0.99 at
    // (89.6, 29.6), expected as (89, 29). For width 101 and height 61, L = 91 − 50 = 41, so T 0
    // ends at y 30 − 41 = −11.
    const Case cases[] = {
        {"T = 0 stands straight up", 100, 60, 0, {50, 30, 50, -10}},
        {"T = 0.5 halfway", 100, 60, 50, {50, 30, 70, 10}},
        {"T = 0.99 nearly flat", 100, 60, 99, {50, 30, 89, 29}},
        {"odd width", 101, 61, 0, {50, 30, 50, -11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = ThresholdPanelLines(c.width, c.height, c.slider);
        // ASSERT on the count so that lines[0] and lines[1] exist below.
        ASSERT_EQ(lines.size(), 2u);
        // Integer halves: a width of 101 puts the centre at 50.
        EXPECT_EQ(lines[0].x0, c.width / 2);
        EXPECT_EQ(lines[0].y0, c.height / 2);
        EXPECT_EQ(lines[0].x1, c.width - 10);
        EXPECT_EQ(lines[0].y1, c.height / 2);
        EXPECT_EQ(lines[1].x0, c.threshold.x0);
        EXPECT_EQ(lines[1].y0, c.threshold.y0);
        EXPECT_EQ(lines[1].x1, c.threshold.x1);
        EXPECT_EQ(lines[1].y1, c.threshold.y1);
    }
}
