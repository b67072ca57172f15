/*
 * Tests the legend bar image and its labels. BuildLegendImage returns RGB bytes, three per texel,
 * rows stored top first, with the heat ramp or a grey ramp along the value. LegendLabels places up
 * to six value labels along the bar for a given view height.
 */
#include <gtest/gtest.h>

#include "view/LegendImage.h"

namespace {
struct Texel {
    int r, g, b;
};
// Texel i of the row that shows ramp value v.
Texel At(const std::vector<unsigned char>& image, int v, int i = 0) {
    // Rows are stored top first, so ramp value v sits in row height - 1 - v, with 3 bytes per
    // texel.
    const size_t row = size_t(kLegendImageHeight - 1 - v);
    const unsigned char* p = image.data() + (row * kLegendImageWidth + size_t(i)) * 3;
    return {p[0], p[1], p[2]};
}
}  // namespace

TEST(LegendImage, HeatRowsRunFromWhiteAtTheTopToBlackAtTheBottom) {
    const auto heat = BuildLegendImage(false);
    // 6144 bytes is three bytes for every texel of the image.
    ASSERT_EQ(heat.size(), 6144u);
    struct Case {
        const char* name;
        int value;
        Texel expected;
    };
    // Bounds at 102.2, 204.4, 306.6, 408.8; bytes are truncated.
    const Case cases[] = {
        {"top row is white", 511, {255, 255, 255}},
        {"bottom row is black", 0, {0, 0, 0}},
        {"just below the first bound: almost blue", 102, {0, 0, 254}},
        {"segment 2 near its middle", 153, {0, 126, 128}},
        {"just above the third bound: red", 307, {255, 0, 0}},
        {"yellow just above the fourth bound", 409, {255, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every texel of a row must carry the same colour.
        for (int i = 0; i < kLegendImageWidth; ++i) {
            const Texel t = At(heat, c.value, i);
            EXPECT_EQ(t.r, c.expected.r);
            EXPECT_EQ(t.g, c.expected.g);
            EXPECT_EQ(t.b, c.expected.b);
        }
    }
}

TEST(LegendImage, GreyRowsAreEqualChannels) {
    const auto grey = BuildLegendImage(true);
    ASSERT_EQ(grey.size(), 6144u);
    EXPECT_EQ(At(grey, 511).r, 255);
    EXPECT_EQ(At(grey, 0).g, 0);
    // Every 37th value is checked; the tolerance of 1 allows for how the grey byte is rounded.
    for (int v = 0; v < kLegendImageHeight; v += 37) {
        SCOPED_TRACE(v);
        const Texel t = At(grey, v);
        EXPECT_EQ(t.r, t.g);
        EXPECT_EQ(t.g, t.b);
        EXPECT_NEAR(t.r, v * 255 / 511, 1);
    }
}

TEST(LegendLabels, SixLabelsSpreadOverTheBarOrOneForAFlatRange) {
    // h = 696: spacing 100.
    const auto six = LegendLabels(1.0f, 0.5f, 696);
    ASSERT_EQ(six.size(), 6u);
    // Labels step up by 100 from 132, but the top one sits at 616, not 632.
    const int ys[] = {132, 232, 332, 432, 532, 616};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(six[size_t(k)].y, ys[k]);
        // Label k shows minimum + k * step, here 1, 1.5, ..., 3.5.
        EXPECT_DOUBLE_EQ(six[size_t(k)].value, 1.0 + 0.5 * k);
    }
    // A step of 0 gives a single label at the top position.
    const auto one = LegendLabels(3.0f, 0.0f, 696);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].y, 616);
    EXPECT_DOUBLE_EQ(one[0].value, 3.0);
}

TEST(LegendLabels, ShortViewsStackTheLabels) {
    // h = 196: no room, all but the top label at 132, the top one at 116.
    const auto labels = LegendLabels(0.0f, 1.0f, 196);
    ASSERT_EQ(labels.size(), 6u);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(labels[size_t(k)].y, 132);
    EXPECT_EQ(labels[5].y, 116);
    // h = 200: spacing 0.8, truncated per label.
    const auto tight = LegendLabels(0.0f, 1.0f, 200);
    EXPECT_EQ(tight[1].y, 132);
    // 132 + trunc(0.8 * 2) = 133, and 132 + trunc(0.8 * 4) = 135.
    EXPECT_EQ(tight[2].y, 133);
    EXPECT_EQ(tight[4].y, 135);
    EXPECT_EQ(tight[5].y, 120);
}
