// Which angular steps the far field of a ray file may be recomputed at.
#include <gtest/gtest.h>

#include <cmath>

#include "farfield/FarFieldSteps.h"

// A valid pair has both steps at least 0.1 and made of whole hundredths. Phi must divide 360 and
// theta must divide 180, so 14.4 fits phi (25 steps) but not theta (12.5). A float32 0.45 must
// still count as 45 hundredths.
TEST(FarFieldSteps, ValidityTable) {
    struct Case {
        const char* name;
        double phi, theta;
        bool valid;
    };
    const Case cases[] = {
        {"2.5 / 2.5", 2.5, 2.5, true},
        {"5 / 5", 5, 5, true},
        {"0.45 (float32 reads 44.99 hundredths)", 0.45, 0.45, true},
        {"0.12", 0.12, 0.12, true},
        {"0.9", 0.9, 0.9, true},
        {"1.8", 1.8, 1.8, true},
        {"3.6", 3.6, 3.6, true},
        {"7.2", 7.2, 7.2, true},
        {"phi 14.4", 14.4, 5, true},
        {"theta 14.4 does not divide 180", 5, 14.4, false},
        {"0.1 is the least", 0.1, 0.1, true},
        {"360 / 180", 360, 180, true},
        {"0.05 below 0.1", 0.05, 5, false},
        {"phi 7", 7, 5, false},
        {"theta 7", 5, 7, false},
        {"negative", -5, 5, false},
        {"zero (an empty text reads 0)", 0, 5, false},
        {"2.501: no whole hundredths", 2.501, 2.5, false},
        {"theta 360 beyond 180", 5, 360, false},
        {"NaN", std::nan(""), 5, false},
        {"infinite", 5, INFINITY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FarFieldStepsValid(c.phi, c.theta), c.valid);
    }
}

// Reading accepts a decimal comma, an exponent, leading blanks and a leading number followed by
// other text. An empty or non-numeric text reads 0, and a number that overflows a double also
// reads 0 rather than infinity.
TEST(FarFieldSteps, TextsAsTyped) {
    struct Case {
        const char* name;
        const char* phi;
        const char* theta;
        double phiValue, thetaValue;
        bool valid;
    };
    const Case cases[] = {
        {"2.5 / 2.5", "2.5", "2.5", 2.5, 2.5, true},
        {"decimal comma", "2,5", "0,45", 2.5, 0.45, true},
        {"exponent", "5e0", "1e1", 5, 10, true},
        {"blanks before", "  5", "\t5", 5, 5, true},
        {"leading part of a longer text", "5 deg", "2.5x", 5, 2.5, true},
        {"empty reads 0", "", "5", 0, 5, false},
        {"no number reads 0", "abc", "5", 0, 5, false},
        {"negative", "-5", "5", -5, 5, false},
        {"0.05", "0.05", "5", 0.05, 5, false},
        {"7", "5", "7", 5, 7, false},
        {"beyond any double is no infinity", "1e999", "5", 0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at −1 shows that both outputs are written even when the pair is refused.
        double phi = -1, theta = -1;
        EXPECT_EQ(ReadFarFieldSteps(c.phi, c.theta, phi, theta), c.valid);
        EXPECT_DOUBLE_EQ(phi, c.phiValue);
        EXPECT_DOUBLE_EQ(theta, c.thetaValue);
    }
}
