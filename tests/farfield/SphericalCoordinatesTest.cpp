// Scene points and the angles of the photometric solid.
#include <gtest/gtest.h>

#include <cmath>

#include "farfield/SphericalCoordinates.h"

// The table fixes the azimuth range: +x gives 360, not 0, and points on the z axis, where x and y
// are zero, give 270 whatever their sign. Only the origin gives zero for all three values.
TEST(SphericalCoordinates, AzimuthRunsFromAboveZeroToFullCircle) {
    struct Case {
        const char* name;
        float x, y, z;
        float radius, polar, azimuth;
    };
    const Case cases[] = {
        {"+x", 2, 0, 0, 2, 90, 360},
        {"+y", 0, 3, 0, 3, 90, 90},
        {"-x", -1, 0, 0, 1, 90, 180},
        {"-y", 0, -1, 0, 1, 90, 270},
        {"+z has azimuth 270", 0, 0, 5, 5, 0, 270},
        {"-z", 0, 0, -1, 1, 180, 270},
        {"origin", 0, 0, 0, 0, 0, 0},
        {"diagonal", 1, 1, 0, std::sqrt(2.0f), 90, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SphericalPoint p = CartesianToSpherical(c.x, c.y, c.z);
        EXPECT_FLOAT_EQ(p.radius, c.radius);
        EXPECT_NEAR(p.polar, c.polar, 1e-4);
        EXPECT_NEAR(p.azimuth, c.azimuth, 1e-4);
    }
}

TEST(SphericalCoordinates, BackToCartesianSnapsTinyComponents) {
    // The arguments are azimuth, polar angle and radius. At polar 0 the point lies on +z at the
    // radius, so the azimuth of 123 has no effect.
    const FernVertex up = SphericalToCartesian(123, 0, 2);
    EXPECT_EQ(up.x, 0.0f);
    EXPECT_EQ(up.y, 0.0f);
    EXPECT_EQ(up.z, 2.0f);
    const FernVertex y = SphericalToCartesian(90, 90, 1);
    EXPECT_EQ(y.x, 0.0f) << "cos 90 degrees is 6e-17, not 0, before snapping";
    EXPECT_FLOAT_EQ(y.y, 1.0f);
    EXPECT_EQ(y.z, 0.0f);
    // With radius 0, all four components must add up to zero.
    const FernVertex none = SphericalToCartesian(10, 20, 0);
    EXPECT_EQ(none.x + none.y + none.z + none.a, 0.0f);

    // The loops sample azimuths 0, 37 … 333 and polar angles 5, 46, 87, 128 and 169. They avoid 0
    // and 180, where the azimuth collapses to 270 and could not round-trip.
    for (int c = 0; c < 360; c += 37)
        for (int g = 5; g < 180; g += 41) {
            const FernVertex v = SphericalToCartesian(float(c), float(g), 3);
            const SphericalPoint p = CartesianToSpherical(v.x, v.y, v.z);
            EXPECT_NEAR(p.radius, 3, 1e-5);
            EXPECT_NEAR(p.polar, g, 1e-3) << c << " " << g;
            // fmod folds the 360 that azimuth 0 comes back as onto 0, so c = 0 can match.
            EXPECT_NEAR(std::fmod(p.azimuth, 360.0f), float(c), 1e-3) << c << " " << g;
        }
}
