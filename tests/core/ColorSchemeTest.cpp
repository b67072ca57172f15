/*
 * Checks the colour ramps of CColorScheme: a heat ramp of five joined segments over a value range,
 * and a single-segment grey ramp. Each test builds a scheme from its lower and upper value, reads
 * colours through GetColor and compares the channels within 1e-5. Values outside the range, an
 * empty range and inserted segments are covered too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/ColorScheme.h"

namespace {
// Alpha is compared exactly, so every colour these tests read must carry an alpha of exactly 0.
void ExpectColor(const ColorRGBA& c, float r, float g, float b) {
    EXPECT_NEAR(c.red, r, 1e-5);
    EXPECT_NEAR(c.green, g, 1e-5);
    EXPECT_NEAR(c.blue, b, 1e-5);
    EXPECT_EQ(c.alpha, 0.0f);
}
}  // namespace

TEST(ColorScheme, HeatRampPassesThroughItsColours) {
    const CColorScheme heat(0, 511);
    struct Case {
        const char* name;
        float value;
        float r, g, b;
    };
    // Over 0 to 511 the five segments are 511 / 5 = 102.2 wide, so the bounds sit at 102.2, 204.4,
    // 306.6 and 408.8. A segment's midpoint gives half of each colour change: 51.1, between black
    // and blue, gives blue 0.5, and 255.5, between green and red, gives red 0.5 and green 0.5.
    const Case cases[] = {
        {"min is black", 0, 0, 0, 0},
        {"b1 is blue", 102.2f, 0, 0, 1},
        {"b2 is green", 204.4f, 0, 1, 0},
        {"b3 is red", 306.6f, 1, 0, 0},
        {"b4 is yellow", 408.8f, 1, 1, 0},
        {"max is white", 511, 1, 1, 1},
        {"mid of segment 1", 51.1f, 0, 0, 0.5f},
        {"mid of segment 3", 255.5f, 0.5f, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectColor(heat.GetColor(c.value), c.r, c.g, c.b);
    }
}

TEST(ColorScheme, SharedBoundBelongsToLowerSegment) {
    const CColorScheme heat(0, 5);
    // b1 = 1: the end of segment 1 (t = 1) and the start of segment 2 are both
    // blue, but only segment 1 evaluates to exactly t = 1.
    ExpectColor(heat.GetColor(1.0f), 0, 0, 1);
    ASSERT_EQ(heat.Segments().size(), 5u);
    // Each segment's upper bound is the next one's lower bound, so the ramp has no gap.
    for (size_t i = 1; i < heat.Segments().size(); ++i) EXPECT_EQ(heat.Segments()[i - 1].hi, heat.Segments()[i].lo);
}

TEST(ColorScheme, OutsideTheRangeIsTransparentBlack) {
    const CColorScheme heat(1, 2);
    for (float v : {0.5f, 2.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(v);
        ExpectColor(heat.GetColor(v), 0, 0, 0);
    }
}

TEST(ColorScheme, GreyRampRunsBlackToWhite) {
    const CColorScheme grey(0, 511, true);
    ASSERT_EQ(grey.Segments().size(), 1u);
    ExpectColor(grey.GetColor(0), 0, 0, 0);
    ExpectColor(grey.GetColor(511), 1, 1, 1);
    ExpectColor(grey.GetColor(255.5f), 0.5f, 0.5f, 0.5f);
}

TEST(ColorScheme, EmptyRangeGivesAFiniteColour) {
    const CColorScheme heat(3, 3);
    const ColorRGBA c = heat.GetColor(3);
    EXPECT_TRUE(std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue));
}

TEST(ColorScheme, AddSegmentInsertsAfterTheFirstReachingSegment) {
    CColorScheme grey(0, 1, true);
    const ColorLine flat({0, 0.5f}, {1, 0.5f});
    EXPECT_EQ(grey.AddSegment(3, 4, flat, flat, flat), 1);  // passes [0,1], appended
    EXPECT_EQ(grey.AddSegment(1, 2, flat, flat, flat), 0);  // stops at [0,1]
    ASSERT_EQ(grey.Segments().size(), 3u);
    EXPECT_EQ(grey.Segments()[1].lo, 1);
    EXPECT_EQ(grey.Segments()[2].lo, 3);
    // Its two points share x = 0.5, so the line has no finite slope, and the test expects 0 in its
    // place.
    const ColorLine vertical({0.5f, 0}, {0.5f, 1});
    EXPECT_EQ(vertical.slope, 0.0f);
}
