/*
 * Checks where a centred bitmap string starts from a given x, and how wide 3D text is for its size
 * and character count.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/Fakes.h"
#include "core/TextFormat.h"

TEST(BitmapTextStartX, CentringByEstimatedCharacterWidth) {
    struct Case {
        const char* name;
        bool centred;
        int height;
        size_t length;
        int expected;
    };
    // At height 11 a character counts as 6 px, so ten characters move the start left by 5 * 6 =
    // 30, from 100 to 70. At height 16 a character counts as 9 px, and five characters move it by
    // the integer half 2 * 9 = 18.
    const Case cases[] = {
        {"not centred stays", false, 11, 10, 100},
        {"one character is not moved", true, 11, 1, 100},
        {"ten characters of 11 px move 5 * 6", true, 11, 10, 70},
        {"odd length uses integer halves", true, 16, 5, 100 - 9 * 2},
        {"empty text", true, 16, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BitmapTextStartX(100, c.centred, c.height, c.length), c.expected);
    }
}

TEST(Text3DWidth, GrowsBySizeOverTwoAndAHalfPerCharacter) {
    EXPECT_EQ(Text3DWidth(1.0f, 0), 0.0f);
    // Each character adds size / 2.5, so 5 / 2.5 * 3 = 6 and 0.25 / 2.5 * 10 = 1.
    EXPECT_FLOAT_EQ(Text3DWidth(5.0f, 3), 6.0f);
    EXPECT_FLOAT_EQ(Text3DWidth(0.25f, 10), 1.0f);
}
