/*
 * Tests the transform-rays tool. ReadTransformStep turns six text fields (three translations, then
 * three angles in degrees) and three mirror boxes into a TransformStep. CheckTransformStep refuses
 * fields out of range, and StepStaysInRange checks where a step would carry the rays. TransformLog
 * records each previewed step with a running total. Several tests repeat under ScopedGermanLocale
 * to show that reading and formatting use a point whatever the locale.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "farfield/FarFieldTools.h"
#include "rayfile/TransformExport.h"
#include "support/Fakes.h"
#include "tools/TransformRays.h"

namespace {
// Mirror boxes are off unless given, so most tests pass only the six texts.
TransformStep Step(std::array<std::string, 6> texts, bool xy = false, bool xz = false, bool yz = false) {
    return ReadTransformStep(texts, xy, xz, yz);
}
}  // namespace

TEST(TransformStep, FieldsReadTheirLeadingDecimalNumberWhateverTheLocale) {
    struct Case {
        const char* text;
        double value;
    };
    // Only a leading decimal number counts: "1,5" reads 1 in both locales, and leading spaces are
    // skipped. Text with no number, an overflow such as "1e999", "nan" and "inf" all read 0.
    const Case cases[] = {{"10", 10}, {"0.0", 0}, {"1,5", 1}, {"1.5.2", 1.5}, {"-2.5e1", -25},
                          {"abc", 0}, {"-", 0},   {"e5", 0},  {"1e999", 0},   {"-1e999", 0},
                          {"7mm", 7}, {"", 0},    {"nan", 0}, {"inf", 0},     {"  3", 3}};
    for (bool german : {false, true}) {
        std::unique_ptr<ScopedGermanLocale> locale;
        if (german) locale = std::make_unique<ScopedGermanLocale>();
        for (const Case& c : cases) {
            // The same text goes into the first translation and the last angle, showing that both
            // kinds of field are read alike.
            const TransformStep step = Step({c.text, "0", "0", "0", "0", c.text});
            EXPECT_EQ(step.values[0], c.value) << c.text;
            EXPECT_EQ(step.values[5], c.value) << c.text;
        }
    }
}

TEST(TransformStep, AnglesBeyondAFullTurnAndDistancesBeyondAFloatAreRefused) {
    struct Case {
        const char* name;
        std::array<std::string, 6> texts;
        const char* refusal;
    };
    // Angles may go up to a full turn, ±360, and distances up to about ±3.4e38, the float range.
    // "-1e400" beyond the double range is still refused as an angle. Unreadable text counts as 0
    // and passes.
    const Case cases[] = {
        {"zeros", {"0", "0", "0", "0", "0", "0"}, nullptr},
        {"full turns both ways", {"0", "0", "0", "360", "-360", "90"}, nullptr},
        {"not a number counts 0", {"abc", "", "-", "abc", "", "-"}, nullptr},
        {"the largest float both ways", {"3.4e38", "-3.4e38", "0", "0", "0", "0"}, nullptr},
        {"1e39 about x", {"0", "0", "0", "1e39", "0", "0"}, RotationAnglesInvalidText},
        {"just past a turn about y", {"0", "0", "0", "0", "360.5", "0"}, RotationAnglesInvalidText},
        {"beyond the double range about z", {"0", "0", "0", "0", "0", "-1e400"}, RotationAnglesInvalidText},
        {"1e43 along x", {"1e43", "0", "0", "0", "0", "0"}, TransformRangeInvalidText},
        {"just past a float along y", {"0", "-3.5e38", "0", "0", "0", "0"}, TransformRangeInvalidText},
        {"beyond the double range along z", {"0", "0", "1e400", "0", "0", "0"}, TransformRangeInvalidText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* message = CheckTransformStep(c.texts);
        if (c.refusal) {
            EXPECT_STREQ(message, c.refusal);
        } else {
            EXPECT_EQ(message, nullptr);
        }
    }
}

TEST(TransformStep, EachTickedBoxMirrorsItsPlane) {
    struct Case {
        bool xy, xz, yz;
        double mirror[4];
    };
    // XY flips Z, XZ flips Y and YZ flips X; the fourth component stays 1.
    const Case cases[] = {{false, false, false, {1, 1, 1, 1}},
                          {true, false, false, {1, 1, -1, 1}},
                          {false, true, false, {1, -1, 1, 1}},
                          {false, false, true, {-1, 1, 1, 1}}};
    for (const Case& c : cases) {
        const TransformStep step = Step({"0", "0", "0", "0", "0", "0"}, c.xy, c.xz, c.yz);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(step.mirror[i], c.mirror[i]);
        EXPECT_TRUE(step.IsZero()) << "the boxes are no step values";
    }
}

TEST(TransformStep, MatrixTranslatesAndTurnsInDegrees) {
    // Translation 10 along X and 90 degrees about Z: the point (1, 0, 0) is turned to (0, 1, 0)
    // and then moved to (10, 1, 0), so the turn comes before the translation.
    const Matrix4d m = Step({"10", "0", "0", "0", "0", "90"}).Matrix();
    const Vector4d moved = Mat4TransformVec4({1, 0, 0, 1}, m);
    EXPECT_NEAR(moved.x, 10, 1e-12);
    EXPECT_NEAR(moved.y, 1, 1e-12);
    EXPECT_NEAR(moved.z, 0, 1e-12);
}

// A step that would carry the file's rays past the float range of its
// records, by its own distance, after earlier steps or by turning a box
// that fills the range, is out of range (the dialog refuses it whole).
TEST(TransformStep, AStepThatWouldCarryTheRaysBeyondAFloatIsOutOfRange) {
    const Vector3d lower{-1, -1, -1}, upper{1, 1, 1};
    const Matrix4d identity;
    const TransformStep fine = Step({"1e30", "0", "0", "0", "0", "45"});
    EXPECT_TRUE(StepStaysInRange(fine, identity, lower, upper));
    // Applied after the identity model matrix with the step's mirror, the step's matrix carries
    // the corner (1, 1, 1) to finite coordinates.
    const Matrix4d after = DocumentTransform(Mat4Mul(fine.Matrix(), identity), fine.mirror);
    const Ray corner = TransformRay(Ray{1, 1, 1, 0, 0, 1, 1}, after, false);
    EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(corner.z));

    // 1e300 is far past the float range, and here the XY mirror is ticked as well.
    EXPECT_FALSE(StepStaysInRange(Step({"1e300", "0", "5", "30", "0", "0"}, true), identity, lower, upper));
    // The model matrix already moved the file near the end of the range.
    Matrix4d moved;
    moved(0, 3) = 3.3e38;
    // From 3.3e38, a step of +1e38 reaches 4.3e38, past the float range, while -1e38 brings it
    // back to 2.3e38.
    EXPECT_FALSE(StepStaysInRange(Step({"1e38", "0", "0", "0", "0", "0"}), moved, lower, upper));
    EXPECT_TRUE(StepStaysInRange(Step({"-1e38", "0", "0", "0", "0", "0"}), moved, lower, upper));
    const Vector3d wide{-3e38, -3e38, -3e38}, wideUpper{3e38, 3e38, 3e38};
    // A 45-degree turn about Z moves the corner (3e38, 3e38) to about 3e38 × 1.414 ≈ 4.24e38 along
    // Y.
    EXPECT_FALSE(StepStaysInRange(Step({"0", "0", "0", "0", "0", "45"}), identity, wide, wideUpper))
        << "turning a box that fills the float range would overflow it";
}

TEST(TransformLog, TwoPreviewsOfXTenLogTheirStepsAndTheFinalTotal) {
    for (bool german : {false, true}) {
        std::unique_ptr<ScopedGermanLocale> locale;
        if (german) locale = std::make_unique<ScopedGermanLocale>();
        TransformLog log;
        log.AddPreview(Step({"10", "0.0", "0.0", "0.0", "0.0", "0.0"}));
        log.AddPreview(Step({"10", "0.0", "0.0", "0.0", "0.0", "0.0"}));
        // Translations print with two decimals and angles with one. A single Final line follows
        // the steps, so two previews give four lines.
        EXPECT_EQ(log.lines, (std::vector<std::string>{
                                 "Transformation Log. ([ Tx, Ty, Tz ]  [ Rx , Ry, Rz ])",
                                 "([ 10.00, 0.00, 0.00 ]  [ 0.0, 0.0, 0.0 ])",
                                 "([ 10.00, 0.00, 0.00 ]  [ 0.0, 0.0, 0.0 ])",
                                 "Final = ([ 20.00, 0.00, 0.00 ]  [ 0.0, 0.0, 0.0 ])",
                             }));
        // totals[0] sums the X translations, 10 + 10.
        EXPECT_EQ(log.totals[0], 20);
    }
}

TEST(TransformLog, AMirrorAloneIsNotLoggedAndTotalsSumEveryField) {
    TransformLog log;
    log.AddPreview(Step({"0", "0", "0", "0", "0", "0"}, false, true));
    // The mirror-only preview adds neither a step line nor a Final line, leaving just the header.
    EXPECT_EQ(log.lines.size(), 1u);
    log.AddPreview(Step({"1.255", "-2", "3", "45", "-90.04", "0.05"}));
    log.AddPreview(Step({"0", "0", "0", "0", "0", "0"}, true));
    log.AddPreview(Step({"0", "0", "1", "15", "0", "0"}));
    // Rounding follows the binary value: 1.255 is stored just below itself and prints 1.25, while
    // 0.05 prints 0.1. The Final line sums every field, so Tz is 3 + 1 = 4 and Rx is 45 + 15 = 60.
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             TransformLogHeader,
                             "([ 1.25, -2.00, 3.00 ]  [ 45.0, -90.0, 0.1 ])",
                             "([ 0.00, 0.00, 1.00 ]  [ 15.0, 0.0, 0.0 ])",
                             "Final = ([ 1.25, -2.00, 4.00 ]  [ 60.0, -90.0, 0.1 ])",
                         }));
}

TEST(TransformLog, SymmetryVectorsOfTheButtons) {
    // Each button's vector holds -1 on the axis it flips, 0 on the others, and 1 last.
    EXPECT_EQ(std::vector<double>(SymmetryXYVector, SymmetryXYVector + 4), (std::vector<double>{0, 0, -1, 1}));
    EXPECT_EQ(std::vector<double>(SymmetryXZVector, SymmetryXZVector + 4), (std::vector<double>{0, -1, 0, 1}));
    EXPECT_EQ(std::vector<double>(SymmetryYZVector, SymmetryYZVector + 4), (std::vector<double>{-1, 0, 0, 1}));
    // The plain export vector is not taken as a symmetric export.
    EXPECT_FALSE(IsSymmetricExport(PlainExportVector[0], PlainExportVector[1], PlainExportVector[2]));
}
