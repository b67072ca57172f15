/*
 * Tests QuadWidget, a rectangle with four corner colours and animation fields for scale, offset
 * and rotation, and ColorKeyToRgba. The hit tests count every edge as inside, follow the offsets
 * and an extra horizontal shift, and ignore scale. ColorKeyToRgba turns RGB bytes into RGBA,
 * giving the colour-key pixels an alpha of 0.
 */
#include <gtest/gtest.h>

#include "view/QuadWidget.h"

TEST(QuadWidget, DefaultsAreWhiteUnscaledAndUnmoved) {
    const QuadWidget quad;
    EXPECT_EQ(quad.x, 0);
    EXPECT_EQ(quad.w, 0);
    EXPECT_EQ(quad.scaleX, 1.0f);
    EXPECT_EQ(quad.scaleY, 1.0f);
    EXPECT_EQ(quad.offsetX, 0.0f);
    EXPECT_EQ(quad.rotationY, 0.0f);
    for (const RGBA& c : {quad.topLeft, quad.topRight, quad.bottomLeft, quad.bottomRight})
        EXPECT_EQ(c, (RGBA{1, 1, 1, 1}));
}

TEST(QuadWidget, SetRectDropsAnimationButKeepsColours) {
    QuadWidget quad(1, 2, 3, 4);
    // SetColor sets the corners; SetRect must keep them while it resets offset, scale and
    // rotation.
    quad.SetColor({0.5f, 0, 0, 1});
    quad.offsetX = 7;
    quad.scaleY = 2;
    quad.rotationX = 30;
    quad.SetRect(10, 20, 30, 40);
    EXPECT_EQ(quad.x, 10);
    EXPECT_EQ(quad.h, 40);
    EXPECT_EQ(quad.offsetX, 0.0f);
    EXPECT_EQ(quad.scaleY, 1.0f);
    EXPECT_EQ(quad.rotationX, 0.0f);
    EXPECT_EQ(quad.bottomRight, (RGBA{0.5f, 0, 0, 1}));
}

TEST(QuadWidget, ContainsIncludesEveryEdge) {
    // x runs from 10 to 40 and y from 20 to 60, both ends included.
    QuadWidget quad(10, 20, 30, 40);
    struct Case {
        const char* name;
        int px, py;
        bool inside;
    };
    const Case cases[] = {
        {"centre", 25, 40, true},          {"lower-left corner", 10, 20, true},  {"right edge", 40, 30, true},
        {"top edge", 15, 60, true},        {"upper-right corner", 40, 60, true}, {"one beyond right", 41, 30, false},
        {"one beyond top", 15, 61, false}, {"one left of left", 9, 30, false},   {"one below bottom", 15, 19, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quad.Contains(c.px, c.py), c.inside);
        // A shift of 0 must give the same answer as Contains.
        EXPECT_EQ(quad.ContainsShifted(c.px, c.py, 0), c.inside);
    }
}

TEST(QuadWidget, ContainsFollowsOffsetsAndShiftButNotScale) {
    QuadWidget quad(10, 20, 30, 40);
    quad.offsetX = 5.5f;
    quad.offsetY = -10;
    quad.scaleX = 3;                      // ignored by the hit test
    EXPECT_FALSE(quad.Contains(15, 25));  // left of 15.5
    // The offsets move the edges to x 15.5..45.5 and y 10..50.
    EXPECT_TRUE(quad.Contains(16, 10));   // bottom moved to 10
    EXPECT_TRUE(quad.Contains(45, 50));   // right edge at 45.5, top at 50
    EXPECT_FALSE(quad.Contains(46, 50));
    EXPECT_FALSE(quad.Contains(60, 30));  // scale does not widen it
    // The shift moves the rectangle right: with 100 it covers x 115.5..145.5; with -20 it covers
    // -4.5..25.5, so 0 is inside.
    EXPECT_TRUE(quad.ContainsShifted(116, 30, 100));
    EXPECT_FALSE(quad.ContainsShifted(16, 30, 100));
    EXPECT_TRUE(quad.ContainsShifted(0, 30, -20));
}

TEST(ColorKeyToRgba, PureRedWithAnyBlueIsTransparent) {
    // The five pixels are: red 255 with blue 77; red 255 with green 1; red 254; red 255 alone; and
    // a grey pixel.
    const unsigned char rgb[] = {255, 0, 77, 255, 1, 0, 254, 0, 0, 255, 0, 0, 10, 20, 30};
    const auto rgba = ColorKeyToRgba(rgb, 5, 1);
    ASSERT_EQ(rgba.size(), 20u);
    // Only red 255 with green 0 gives alpha 0, whatever the blue; one step off in red or green
    // stays opaque.
    const unsigned char alpha[] = {0, 255, 255, 0, 255};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rgba[size_t(i) * 4 + 3], alpha[i]);
        // The RGB bytes are copied through unchanged.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(rgba[size_t(i) * 4 + size_t(k)], rgb[i * 3 + k]);
    }
    // A zero width or null data gives an empty result.
    EXPECT_TRUE(ColorKeyToRgba(rgb, 0, 1).empty());
    EXPECT_TRUE(ColorKeyToRgba(nullptr, 1, 1).empty());
}
