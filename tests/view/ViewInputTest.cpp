/*
 * Tests the view's pure input helpers: mouse drag to fixed camera steps, wheel delta to zoom step,
 * key plus Ctrl to a ViewKeyEffect, a point to aim angles, a filter result to a window title, and
 * a raw size to a viewport size. The table-driven tests reset their outputs for each row and use
 * SCOPED_TRACE so that a failure names its case.
 */
#include "view/ViewInput.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/Fakes.h"

// As the table shows, only the sign of the movement counts. A positive dx sets y to -5 and a
// negative dx sets it to +5, a positive dy sets x to -5, and a zero component leaves its step as
// it was.
TEST(ViewInput, DragTurnsByFixedStepsWhateverTheDistance) {
    const struct {
        const char* name;
        int dx, dy;
        float x, y;  // steps after starting from (1, 1)
    } cases[] = {
        {"right to left, one pixel", 1, 0, 1, -5},
        {"right to left, two hundred pixels", 200, 0, 1, -5},
        {"left to right", -3, 0, 1, 5},
        {"upwards", 0, 7, -5, 1},
        {"downwards and left", 4, -1, 5, -5},
        {"no movement keeps both steps", 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float x = 1, y = 1;
        // The steps are passed by reference and overwritten, which is why each case starts again
        // from (1, 1).
        DragCameraSteps(c.dx, c.dy, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(ViewInput, WheelForwardZoomsIn) {
    // A forward notch of 120 with a factor of 0.02 gives -0.08, and the backward notch gives the
    // same with the sign flipped. Negative means zoom in.
    EXPECT_FLOAT_EQ(WheelZoomStep(120, 0.02f), -0.08f);
    EXPECT_FLOAT_EQ(WheelZoomStep(-120, 0.02f), 0.08f);
}

// Ctrl decides whether Page Up and Page Down zoom or change the ray length. Keypad minus zooms out
// even with Ctrl held. Left and right step the camera on y, and up and down step it on x, by 5
// each. An unknown key does nothing, with or without Ctrl.
TEST(ViewInput, Keys) {
    const struct {
        const char* name;
        ViewKey key;
        bool ctrl;
        int zoom, length;
        float stepX, stepY;
        bool gallery, reload, readout;
    } cases[] = {
        {"keypad plus zooms in", ViewKey::KeypadPlus, false, -1, 0, 0, 0, false, false, false},
        {"keypad minus zooms out", ViewKey::KeypadMinus, true, 1, 0, 0, 0, false, false, false},
        {"Ctrl+Page Up zooms in", ViewKey::PageUp, true, -1, 0, 0, 0, false, false, false},
        {"Page Up alone lengthens the rays", ViewKey::PageUp, false, 0, 1, 0, 0, false, false, false},
        {"Ctrl+Page Down zooms out", ViewKey::PageDown, true, 1, 0, 0, 0, false, false, false},
        {"Page Down alone shortens the rays", ViewKey::PageDown, false, 0, -1, 0, 0, false, false, false},
        {"F12", ViewKey::F12, false, 0, 0, 0, 0, true, false, false},
        {"F11", ViewKey::F11, false, 0, 0, 0, 0, false, true, false},
        {"left", ViewKey::Left, false, 0, 0, 0, -5, false, false, false},
        {"right", ViewKey::Right, false, 0, 0, 0, 5, false, false, false},
        {"up", ViewKey::Up, false, 0, 0, -5, 0, false, false, false},
        {"down", ViewKey::Down, false, 0, 0, 5, 0, false, false, false},
        {"i", ViewKey::LetterI, false, 0, 0, 0, 0, false, false, true},
        {"other", ViewKey::Other, true, 0, 0, 0, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewKeyEffect e = InterpretViewKey(c.key, c.ctrl);
        EXPECT_EQ(e.zoomFrames, c.zoom);
        EXPECT_EQ(e.rayLengthSteps, c.length);
        EXPECT_EQ(e.cameraStepX, c.stepX);
        EXPECT_EQ(e.cameraStepY, c.stepY);
        EXPECT_EQ(e.toggleGallery, c.gallery);
        EXPECT_EQ(e.reload, c.reload);
        EXPECT_EQ(e.toggleIntensityReadout, c.readout);
    }
}

// The vertical angle runs from +z: 0 at the north pole, 90 in the x-y plane, 180 at the south
// pole. On the poles the horizontal angle is 0, and the "-x-y" case expects 225 rather than -135.
TEST(ViewInput, AimAnglesAreFiniteEverywhere) {
    const struct {
        const char* name;
        Vector3d point;
        double horizontal, vertical;
    } cases[] = {
        {"+x", {2, 0, 0}, 0, 90},
        {"+y", {0, 3, 0}, 90, 90},
        {"-x", {-1, 0, 0}, 180, 90},
        {"-y", {0, -1, 0}, -90, 90},
        {"-x-y", {-1, -1, 0}, 225, 90},
        {"north pole", {0, 0, 5}, 0, 0},
        {"south pole", {0, 0, -5}, 0, 180},
        {"a hair off the pole", {1e-300, 0, 1}, 0, 0},
        {"45 degrees up", {1, 0, 1}, 0, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double h = -1, v = -1;
        ASSERT_TRUE(AimAngles(c.point, h, v));
        EXPECT_TRUE(std::isfinite(h) && std::isfinite(v));
        EXPECT_NEAR(h, c.horizontal, 1e-9);
        EXPECT_NEAR(v, c.vertical, 1e-9);
    }
    // The outputs start at 7 and 8 so the last checks can prove that a failed call (a zero vector
    // or a NaN) leaves them untouched.
    double h = 7, v = 8;
    EXPECT_FALSE(AimAngles({0, 0, 0}, h, v));
    EXPECT_FALSE(AimAngles({NAN, 0, 1}, h, v));
    EXPECT_EQ(h, 7);
    EXPECT_EQ(v, 8);
}

TEST(ViewInput, FilterViewTitleUsesTheCLocale) {
    // A German locale prints a decimal comma, so the expected "12.5" and "1234.5" show that the
    // title is formatted with a point whatever the locale.
    ScopedGermanLocale german;
    FilterState step;
    step.resultPercent = 12.5;
    step.resultFlux = 1234.5;
    step.resultRayCount = 4242;
    EXPECT_EQ(FilterViewTitle(step), "[ 12.5 % luminous flux. Luminous flux = 1234.5 ][ Ray count = 4242]");
}

TEST(ViewInput, ViewportIsAtLeastOnePixel) {
    // Zero or negative sizes clamp to 1, and positive ones pass through unchanged.
    const CanvasSize none = ViewportSizeOf(0, 0);
    EXPECT_EQ(none.width, 1);
    EXPECT_EQ(none.height, 1);
    const CanvasSize some = ViewportSizeOf(320, -4);
    EXPECT_EQ(some.width, 320);
    EXPECT_EQ(some.height, 1);
}
