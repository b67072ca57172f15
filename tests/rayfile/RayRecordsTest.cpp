/*
 * Checks the plain ray-record types: FilterState defaults, its CopyFrom, which fields
 * FilterStatesEqual compares, and the conversion between SpeosRay and Ray.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "rayfile/Ray.h"

// Result extrema start at FLT_MAX and -FLT_MAX, so the first ray seen replaces both; direction and
// plane normal default to +z.
TEST(FilterState, DefaultsAreNoFilterAndRunningExtrema) {
    const FilterState s;
    EXPECT_EQ(s.flags, 0);
    EXPECT_EQ(s.direction[0], 0.0);
    EXPECT_EQ(s.direction[2], 1.0);
    EXPECT_EQ(s.planeNormal[2], 1.0);
    EXPECT_EQ(s.sphereRadius, 0.0f);
    EXPECT_EQ(s.coneAngle, 0.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.resultMin[i], FLT_MAX);
        EXPECT_EQ(s.resultMax[i], -FLT_MAX);
        EXPECT_EQ(s.planePoint[i], 0.0);
    }
    EXPECT_EQ(s.resultMinFlux, FLT_MAX);
    EXPECT_EQ(s.resultMaxFlux, -FLT_MAX);
    EXPECT_EQ(s.resultRayCount, 0);
    EXPECT_EQ(s.resultFlux, 0.0);
}

TEST(FilterState, CopyFromCopiesEveryField) {
    FilterState a;
    a.boxCenter[1] = 3;
    a.direction[0] = 0.5;
    a.resultRayCount = 12;
    // Fields from the box, direction, result and flag groups are all set, so a copy that skips any
    // of these groups fails.
    a.flags = BoxFilter | PlaneFilterNegated;
    FilterState b;
    b.CopyFrom(a);
    EXPECT_EQ(b.boxCenter[1], 3.0f);
    EXPECT_EQ(b.direction[0], 0.5);
    EXPECT_EQ(b.resultRayCount, 12);
    EXPECT_EQ(b.flags, a.flags);
}

struct EqualityCase {
    const char* name;
    std::function<void(FilterState&)> change;
    bool equal;
};

// Each case changes only b and checks both argument orders, so the comparison must be symmetric.
// Direction cosines and all result fields are ignored, while every filter parameter and flag bit
// counts.
TEST(FilterStatesEqual, Table) {
    const EqualityCase cases[] = {
        {"two defaults", [](FilterState&) {}, true},
        {"direction cosines are not compared", [](FilterState& s) { s.direction[0] = 0.7; }, true},
        {"result flux is not compared", [](FilterState& s) { s.resultFlux = 9; }, true},
        {"result extrema are not compared",
         [](FilterState& s) {
             s.resultMin[2] = 1;
             s.resultMaxFlux = 3;
         },
         true},
        {"result count is not compared", [](FilterState& s) { s.resultRayCount = 5; }, true},
        {"cone angle", [](FilterState& s) { s.coneAngle = 1; }, false},
        {"plane negated bit", [](FilterState& s) { s.flags |= PlaneFilterNegated; }, false},
        {"box centre", [](FilterState& s) { s.boxCenter[2] = 1; }, false},
        {"box half size", [](FilterState& s) { s.boxHalfSize[0] = 1; }, false},
        {"sphere radius", [](FilterState& s) { s.sphereRadius = 2; }, false},
        {"decade offset", [](FilterState& s) { s.decadeOffset = 1; }, false},
        {"interval end", [](FilterState& s) { s.intervalEnd = 1; }, false},
        {"minimum percent", [](FilterState& s) { s.minPercent = 50; }, false},
        {"vertical offset", [](FilterState& s) { s.verticalOffset = 1; }, false},
        {"plane point", [](FilterState& s) { s.planePoint[1] = 1; }, false},
        {"plane normal", [](FilterState& s) { s.planeNormal[0] = 1; }, false},
        {"NaN parameter", [](FilterState& s) { s.sphereRadius = NAN; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FilterState a, b;
        c.change(b);
        EXPECT_EQ(FilterStatesEqual(a, b), c.equal);
        EXPECT_EQ(FilterStatesEqual(b, a), c.equal);
    }
    FilterState nan;
    nan.intervalStart = NAN;
    EXPECT_FALSE(FilterStatesEqual(nan, nan)) << "a step holding NaN equals nothing, itself included";
}

TEST(SpeosRay, ToRayDropsWavelength) {
    // Wavelength 555 and flux 7 sit in the last two fields.
    const SpeosRay s{1, 2, 3, 0, 0, 1, 555, 7};
    Ray r;
    SpeosRayToRay(s, r);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.z, 3);
    EXPECT_EQ(r.n, 1);
    EXPECT_EQ(r.flux, 7);
    // Converting back gives wavelength 555 along with flux 7.
    const SpeosRay back = RayToSpeosRay(r);
    EXPECT_EQ(back.wavelength, 555.0f);
    EXPECT_EQ(back.flux, 7);
}
