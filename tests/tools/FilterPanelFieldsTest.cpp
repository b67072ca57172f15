/*
 * Tests the pure functions behind the filter panel. It covers reading leading numbers from field
 * texts, wrapping and formatting angles, and converting between direction cosines and angles. It
 * also covers solid angles, a FilterState built from the field texts and back, group exclusivity,
 * tab page codes, bounds and histogram layout and texts, step labels and the step information
 * text. Most tests hold a German locale, so the expected texts, all written with decimal points,
 * show that parsing and formatting ignore the locale.
 */
#include "tools/FilterPanelFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/Fakes.h"

// Each reader takes the leading number and stops at the first character that cannot continue it;
// no number at all gives 0. The int reader also stops at '.' and 'e', so "-2.5e-3" gives -2, and
// it saturates at the int32 limits. Results outside the double or float range read as 0, as do the
// words "inf" and "nan".
TEST(FilterPanelFields, LeadingNumbers) {
    ScopedGermanLocale german;  // a comma never counts as a decimal separator
    const struct {
        const char* name;
        const char* text;
        double asDouble;
        float asFloat;
        int32_t asInt;
    } cases[] = {
        {"plain", "1.5", 1.5, 1.5f, 1},
        {"comma stops the number", "1,5", 1, 1, 1},
        {"second point stops the number", "1.5.2", 1.5, 1.5f, 1},
        {"empty", "", 0, 0, 0},
        {"sign alone", "-", 0, 0, 0},
        {"negative", "-2.25", -2.25, -2.25f, -2},
        {"exponent", "-2.5e-3", -0.0025, -0.0025f, -2},
        {"dangling exponent", "7e", 7, 7, 7},
        {"leading blanks and plus", "  +3", 3, 3, 3},
        {"trailing junk", "7mm", 7, 7, 7},
        {"point first", ".5", 0.5, 0.5f, 0},
        {"large double, infinite float", "9e99", 9e99, 0, 9},
        {"infinite as a double", "1e999999", 0, 0, 1},
        {"below the float range", "1e-50", 1e-50, 0, 1},
        {"twenty digits", "12345678901234567890", 12345678901234567890.0, 12345678901234567890.0f,
         std::numeric_limits<int32_t>::max()},
        {"twenty digits negative", "-12345678901234567890", -12345678901234567890.0, -12345678901234567890.0f,
         std::numeric_limits<int32_t>::min()},
        {"int32 lowest", "-2147483648", -2147483648.0, -2147483648.0f, std::numeric_limits<int32_t>::min()},
        {"int32 highest plus one", "2147483648", 2147483648.0, 2147483648.0f, std::numeric_limits<int32_t>::max()},
        {"words", "inf", 0, 0, 0},
        {"not a number", "nan", 0, 0, 0},
        {"double sign", "--1", 0, 0, 0},
    };
    // Every text goes through all three readers, because the panel reads some fields as double,
    // some as float and some as int.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(ReadFieldDouble(c.text), c.asDouble);
        EXPECT_FLOAT_EQ(ReadFieldFloat(c.text), c.asFloat);
        EXPECT_EQ(ReadFieldInt(c.text), c.asInt);
    }
}

// A typed angle above the bound is brought back into (0, bound]. For example, 725 minus 720 gives
// 5, and 720 gives 360 rather than 0. An angle at or below the bound, or a negative one, keeps its
// text (rewrite false).
TEST(FilterPanelFields, TypedAngleWraps) {
    ScopedGermanLocale german;
    const struct {
        const char* name;
        const char* typed;
        double bound;
        const char* shown;  // null: the field keeps what was typed
    } cases[] = {
        {"horizontal beyond two turns", "725", 360, "5.0"},       {"horizontal two whole turns", "720", 360, "360.0"},
        {"horizontal one turn stays", "360", 360, nullptr},       {"vertical beyond 180", "200", 180, "20.0"},
        {"pyramid vertical beyond 90", "100", 90, "10.0"},        {"huge value ends", "9e99", 360, nullptr},
        {"infinite double reads as 0", "1e999999", 360, nullptr}, {"negative stays", "-30", 360, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WrappedAngle wrapped = WrapTypedAngle(ReadFieldDouble(c.typed), c.bound);
        // Only a rewritten angle has a new text to check. "1e999999" already reads as 0, so
        // nothing is wrapped.
        if (c.shown) {
            EXPECT_TRUE(wrapped.rewrite);
            EXPECT_EQ(AngleFieldText(wrapped.degrees), c.shown);
        } else if (std::string(c.typed) != "9e99") {
            EXPECT_FALSE(wrapped.rewrite);
        }
        // Whatever was typed, the result is finite and never above the bound.
        EXPECT_TRUE(std::isfinite(wrapped.degrees));
        EXPECT_LE(wrapped.degrees, c.bound);
    }
    // 9e99 is finite as a double: it is wrapped into the range, not looped on.
    const WrappedAngle huge = WrapTypedAngle(9e99, 360);
    EXPECT_TRUE(huge.rewrite);
    EXPECT_GT(huge.degrees, 0);
    EXPECT_LE(huge.degrees, 360);
    // A huge angle prints as "0.0".
    EXPECT_EQ(AngleFieldText(1e300), "0.0");
}

// Horizontal angles add 360 once: -30 gives 330, while -400 only reaches -40. Above a turn, 365
// gives 5, but 360 stays. Vertical angles above 180 lose 180: 400 gives 220. The plane value
// -45.04 gives 314.96, which prints as 315.0. A non-finite angle gives nullopt, so the field is
// not written.
TEST(FilterPanelFields, AimedAngleTexts) {
    ScopedGermanLocale german;
    const struct {
        const char* name;
        // A function pointer lets one table mix the formatters.
        std::optional<std::string> (*format)(double);
        double degrees;
        std::optional<std::string> text;
    } cases[] = {
        {"direction horizontal negative", DirectionHorizontalFieldText, -30, "330.0"},
        {"direction horizontal once only", DirectionHorizontalFieldText, -400, "-40.0"},
        {"direction horizontal aiming range", DirectionHorizontalFieldText, -90, "270.0"},
        {"direction horizontal above a turn", DirectionHorizontalFieldText, 365, "5.0"},
        {"direction horizontal full turn", DirectionHorizontalFieldText, 360, "360.0"},
        {"direction vertical above 180", DirectionVerticalFieldText, 400, "220.0"},
        {"direction vertical at 180", DirectionVerticalFieldText, 180, "180.0"},
        {"plane horizontal negative", PlaneHorizontalFieldText, -45.04, "315.0"},
        {"plane vertical", PlaneVerticalFieldText, 12.34, "12.3"},
        {"nan writes nothing", DirectionVerticalFieldText, NAN, std::nullopt},
        {"infinity writes nothing", DirectionHorizontalFieldText, INFINITY, std::nullopt},
        {"plane nan writes nothing", PlaneHorizontalFieldText, NAN, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.format(c.degrees), c.text);
    }
}

TEST(FilterPanelFields, CosinesAndAngles) {
    ScopedGermanLocale german;
    const struct {
        const char* name;
        double horizontal, vertical;
        const char* x;
        const char* y;
        const char* z;
    } cases[] = {
        {"straight up", 0, 0, "0.0000", "0.0000", "1.0000"}, {"along x", 0, 90, "1.0000", "0.0000", "0.0000"},
        {"along y", 90, 90, "0.0000", "1.0000", "0.0000"},   {"down", 0, 180, "0.0000", "0.0000", "-1.0000"},
        {"oblique", 45, 60, "0.6124", "0.6124", "0.5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto texts = CosineFieldTexts(c.horizontal, c.vertical);
        EXPECT_EQ(texts[0], c.x);
        EXPECT_EQ(texts[1], c.y);
        EXPECT_EQ(texts[2], c.z);
    }
    // Cosines are normalised first: (1, 1, 1.4142) has length 2, which gives 45 and 45. -y gives
    // 270, so the horizontal angle lies in [0, 360). The pole and the zero vector give 0 and 0.
    const struct {
        const char* name;
        double x, y, z;
        double horizontal, vertical;
    } back[] = {
        {"x axis", 1, 0, 0, 0, 90},
        {"minus y", 0, -2, 0, 270, 90},
        {"oblique, not normalised", 1, 1, std::sqrt(2.0), 45, 45},
        {"pole", 0, 0, 1, 0, 0},
        {"all zero", 0, 0, 0, 0, 0},
    };
    for (const auto& c : back) {
        SCOPED_TRACE(c.name);
        const AnglePair a = AnglesOfCosines(c.x, c.y, c.z);
        EXPECT_NEAR(a.horizontal, c.horizontal, 1e-9);
        EXPECT_NEAR(a.vertical, c.vertical, 1e-9);
    }
    // A plane normal uses the same convention: -y gives 270 and 90.
    const AnglePair plane = AnglesOfPlaneNormal(0, -1, 0);
    EXPECT_NEAR(plane.horizontal, 270, 1e-9);
    EXPECT_NEAR(plane.vertical, 90, 1e-9);
    // A z a rounding step beyond 1 is the pole, not NaN.
    EXPECT_EQ(AnglesOfPlaneNormal(0, 0, std::nextafter(1.0, 2.0)).vertical, 0);
}

TEST(FilterPanelFields, SolidAngles) {
    ScopedGermanLocale german;
    EXPECT_EQ(SolidAngleText(PyramidSolidAngle(90, 10, 10)), "Solid angle = 0.1212 sr");
    EXPECT_EQ(SolidAngleText(PyramidSolidAngle(5, 10, 10)), "Solid angle = 0.0132 sr");  // across the pole
    // Across the south pole only the part on this side counts.
    EXPECT_EQ(SolidAngleText(PyramidSolidAngle(175, 10, 10)), "Solid angle = 0.0106 sr");
    EXPECT_EQ(SolidAngleText(ConeSolidAngle(90)), "Solid angle = 6.2832 sr");
    EXPECT_EQ(SolidAngleText(ConeSolidAngle(180)), "Solid angle = 12.5664 sr");
    EXPECT_EQ(SolidAngleText(ConeSolidAngle(0)), "Solid angle = 0.0000 sr");
    EXPECT_EQ(SolidAngleText(NAN), "Solid angle = 0.0000 sr");
}

// Reading the fields into a step. "1,5" reads as 1 and "2.5.1" as 2.5. "9e99" is outside the float
// range, so the sphere radius is 0, and the twenty-digit offset saturates to the int32 maximum.
// Checking the box sets its filter bit. Negating the plane while it is unchecked sets only the
// negate bit. The result fields keep their defaults.
TEST(FilterPanelFields, ReadFilterStateFromTexts) {
    ScopedGermanLocale german;
    FilterFieldTexts f;
    f.boxX = "1,5";
    f.boxYOffset = "2.5.1";
    f.sphereRadius = "9e99";  // infinite as a float
    f.intensityFactor = "-3";
    f.intensityOffset = "99999999999999999999";
    f.intervalStart = "1e-3";
    f.directionHorizontal = "30";
    f.directionVertical = "0";
    f.pyramidHorizontal = "10";
    f.pyramidVertical = "20";
    f.coneAngle = "5";
    f.planeCosX = "0";
    f.planeCosY = "3";
    f.planeCosZ = "4";
    f.planePositionZ = "-7.25";
    f.checked[GroupBox] = true;
    f.negated[GroupPlane] = true;
    const FilterState s = FilterStateOfFields(f);
    EXPECT_EQ(s.boxCenter[0], 1.0f);
    EXPECT_EQ(s.boxHalfSize[1], 2.5f);
    EXPECT_EQ(s.sphereRadius, 0.0f);
    EXPECT_EQ(s.decadeExponent, -3);
    EXPECT_EQ(s.decadeOffset, std::numeric_limits<int32_t>::max());
    EXPECT_FLOAT_EQ(s.intervalStart, 0.001f);
    // The angle floats in their order: horizontal, vertical, pyramid
    // vertical offset, pyramid horizontal offset, cone.
    EXPECT_EQ(s.horizontalAngle, 30.0f);
    EXPECT_EQ(s.verticalAngle, 0.0f);
    EXPECT_EQ(s.verticalOffset, 20.0f);
    EXPECT_EQ(s.horizontalOffset, 10.0f);
    EXPECT_EQ(s.coneAngle, 5.0f);
    // Cosines (0, 0, 1) at the pole: x nudged by 0.01, then normalised.
    EXPECT_NEAR(s.direction[0], 0.0099995, 1e-7);
    EXPECT_EQ(s.direction[1], 0);
    EXPECT_NEAR(s.direction[2], 0.99995, 1e-5);
    // The normal (0, 3, 4) is normalised by its length 5, which gives (0, 0.6, 0.8).
    EXPECT_DOUBLE_EQ(s.planeNormal[1], 0.6);
    EXPECT_DOUBLE_EQ(s.planeNormal[2], 0.8);
    EXPECT_EQ(s.planePoint[2], -7.25);
    EXPECT_EQ(s.flags, BoxFilter | PlaneFilterNegated);
    EXPECT_EQ(s.resultRayCount, 0);
    EXPECT_EQ(s.resultMinFlux, FilterState().resultMinFlux);

    // With all cosines zero the direction stays zero rather than being normalised. The pyramid
    // offsets also read as 0 although their fields still say 10 and 20. An all-zero plane normal
    // stays zero.
    f.directionCosX = f.directionCosY = f.directionCosZ = "0";
    f.directionVertical = "45";
    f.planeCosX = f.planeCosY = f.planeCosZ = "0";
    const FilterState zero = FilterStateOfFields(f);
    EXPECT_EQ(zero.direction[0], 0);
    EXPECT_EQ(zero.direction[1], 0);
    EXPECT_EQ(zero.direction[2], 0);
    EXPECT_EQ(zero.horizontalOffset, 0);
    EXPECT_EQ(zero.verticalOffset, 0);
    EXPECT_EQ(zero.planeNormal[0], 0);
    EXPECT_EQ(zero.planeNormal[2], 0);

    // At the south pole the nudge applies too; off the poles it does not.
    f.directionCosZ = "-1";
    f.directionVertical = "180";
    EXPECT_GT(FilterStateOfFields(f).direction[0], 0);
    f.directionVertical = "179.9";
    EXPECT_EQ(FilterStateOfFields(f).direction[0], 0);
}

// Each of the 16 flag bits, alone and all together, must survive the checked and negated arrays.
TEST(FilterPanelFields, EveryFlagRoundTripsThroughTheFields) {
    for (int bit = 0; bit < 16; ++bit) {
        SCOPED_TRACE(bit);
        FilterState s;
        s.flags = 1 << bit;
        EXPECT_EQ(FilterFlagsOf(FieldsOfFilterState(s)), s.flags);
    }
    FilterState all;
    all.flags = 0xFFFF;
    EXPECT_EQ(FilterFlagsOf(FieldsOfFilterState(all)), 0xFFFF);
}

// Each field has its own format: four decimals for box and sphere, integers for the intensity
// radius, two-digit exponent notation for the interval, one decimal for percent and angles, and
// two for plane positions. The horizontal offset goes to pyramidHorizontal and the vertical offset
// to pyramidVertical.
TEST(FilterPanelFields, WriteFilterStateTexts) {
    ScopedGermanLocale german;
    FilterState s;
    s.boxCenter[0] = 1.5f;
    s.boxHalfSize[2] = 0.25f;
    s.sphereRadius = 3;
    s.decadeExponent = -2;
    s.decadeOffset = 1;
    s.intervalStart = 0.00125f;
    s.intervalEnd = 2500;
    s.minPercent = 12.34f;
    s.horizontalAngle = 725;
    s.verticalAngle = 90;
    s.horizontalOffset = 10;
    s.verticalOffset = 5;
    s.coneAngle = 7.5f;
    s.planeNormal[0] = 0;
    s.planeNormal[1] = -1;
    s.planeNormal[2] = 0;
    s.planePoint[0] = 1.005;
    s.flags = PlaneFilter | PlaneFilterNegated;
    const FilterFieldTexts f = FieldsOfFilterState(s);
    EXPECT_EQ(f.boxX, "1.5000");
    EXPECT_EQ(f.boxZOffset, "0.2500");
    EXPECT_EQ(f.sphereRadius, "3.0000");
    EXPECT_EQ(f.intensityFactor, "-2");
    EXPECT_EQ(f.intensityOffset, "1");
    EXPECT_EQ(f.intervalStart, "1.25e-03");
    EXPECT_EQ(f.intervalEnd, "2.50e+03");
    EXPECT_EQ(f.minFluxPercent, "12.3");
    EXPECT_EQ(f.directionHorizontal, "5.0");  // wrapped by the field's handler
    EXPECT_EQ(f.directionVertical, "90.0");
    EXPECT_EQ(f.pyramidHorizontal, "10.0");
    EXPECT_EQ(f.pyramidVertical, "5.0");
    EXPECT_EQ(f.coneAngle, "7.5");
    // The cosines come from the angles, with 725 taken as 5: sin 90 cos 5 = 0.9962, sin 5 = 0.0872
    // and cos 90 = 0.
    EXPECT_EQ(f.directionCosX, "0.9962");
    EXPECT_EQ(f.directionCosY, "0.0872");
    EXPECT_EQ(f.directionCosZ, "0.0000");
    EXPECT_EQ(f.planeHorizontal, "270.0");
    EXPECT_EQ(f.planeVertical, "90.0");
    EXPECT_EQ(f.planeCosY, "-1.0000");
    // 1.005 is stored just below 1.005 as a double, so two decimals give 1.00.
    EXPECT_EQ(f.planePositionX, "1.00");
    EXPECT_TRUE(f.checked[GroupPlane]);
    EXPECT_TRUE(f.negated[GroupPlane]);

    // A default step: the panel's initial look with formatted numbers.
    const FilterFieldTexts d = FieldsOfFilterState(FilterState());
    EXPECT_EQ(d.boxX, "0.0000");
    EXPECT_EQ(d.directionCosZ, "1.0000");
    EXPECT_EQ(d.planeCosZ, "1.0000");
    EXPECT_EQ(d.planeVertical, "0.0");
    EXPECT_EQ(FilterFlagsOf(d), 0);
}

// Checking a group returns it first, followed by the groups it switches off. Radius, interval and
// minimum flux exclude one another, as do sphere and box, and cone and pyramid. The plane excludes
// nothing, and unchecking any group touches only that group.
TEST(FilterPanelFields, GroupExclusivity) {
    using Switches = std::vector<std::pair<FilterGroup, bool>>;
    EXPECT_EQ(GroupSwitchesOnCheck(GroupRadius, true),
              (Switches{{GroupRadius, true}, {GroupInterval, false}, {GroupMinFlux, false}}));
    EXPECT_EQ(GroupSwitchesOnCheck(GroupInterval, true),
              (Switches{{GroupInterval, true}, {GroupRadius, false}, {GroupMinFlux, false}}));
    EXPECT_EQ(GroupSwitchesOnCheck(GroupMinFlux, true),
              (Switches{{GroupMinFlux, true}, {GroupRadius, false}, {GroupInterval, false}}));
    EXPECT_EQ(GroupSwitchesOnCheck(GroupSphere, true), (Switches{{GroupSphere, true}, {GroupBox, false}}));
    EXPECT_EQ(GroupSwitchesOnCheck(GroupBox, true), (Switches{{GroupBox, true}, {GroupSphere, false}}));
    EXPECT_EQ(GroupSwitchesOnCheck(GroupCone, true), (Switches{{GroupCone, true}, {GroupPyramid, false}}));
    EXPECT_EQ(GroupSwitchesOnCheck(GroupPyramid, true), (Switches{{GroupPyramid, true}, {GroupCone, false}}));
    EXPECT_EQ(GroupSwitchesOnCheck(GroupPlane, true), (Switches{{GroupPlane, true}}));
    for (int g = 0; g < FilterGroupCount; ++g)
        EXPECT_EQ(GroupSwitchesOnCheck(FilterGroup(g), false), (Switches{{FilterGroup(g), false}}));
    // A negate chosen and then the box switched off: the negated bit alone.
    FilterFieldTexts f;
    f.negated[GroupBox] = true;
    EXPECT_EQ(FilterFlagsOf(f), BoxFilterNegated);
}

// With four tabs the codes are 4, 1, 2, 8. With three tabs they are 1, 2, 8, and selection -1 maps
// to 4. Any other selection gives 0. The reverse mapping is checked only for non-zero codes of
// real tabs.
TEST(FilterPanelFields, PageCodesAndTabMarks) {
    const struct {
        int selection, pages, code;
    } cases[] = {
        {0, 4, 4}, {1, 4, 1}, {2, 4, 2}, {3, 4, 8},  {-1, 4, 0}, {4, 4, 0},
        {0, 3, 1}, {1, 3, 2}, {2, 3, 8}, {-1, 3, 4}, {3, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selection << " of " << c.pages);
        EXPECT_EQ(PageCodeOfTab(c.selection, c.pages), c.code);
        if (c.code != 0 && c.selection >= 0) {
            EXPECT_EQ(TabOfPageCode(c.code, c.pages), c.selection);
        }
    }
    EXPECT_EQ(TabOfPageCode(kIntensityPage, 3), -1);
    EXPECT_EQ(TabOfPageCode(0, 4), -1);

    std::array<bool, FilterGroupCount> on{};
    on[GroupInterval] = true;
    on[GroupPlane] = true;
    using Marks = std::vector<std::pair<int, bool>>;
    // Tab 0 is marked for the interval group and tab 3 for the plane.
    EXPECT_EQ(TabMarks(4, on), (Marks{{0, true}, {1, false}, {2, false}, {3, true}}));
    // Three pages: the Position state overwrites tab 0.
    EXPECT_EQ(TabMarks(3, on), (Marks{{0, true}, {0, false}, {1, false}, {2, true}}));
}

// Positions print with seven decimals and flux with two-digit exponents, each text ending in a
// blank. Equal minimum and maximum flux print as a single value.
TEST(FilterPanelFields, BoundsTexts) {
    ScopedGermanLocale german;
    RayBounds b;
    b.minX = -1.5f;
    b.maxX = 2;
    b.minY = 0;
    b.maxY = 0.125f;
    b.minZ = -3;
    b.maxZ = -1;
    b.minFlux = 0.5f;
    b.maxFlux = 0.5f;
    BoundsTexts t = FormatBoundsTexts(b);
    EXPECT_EQ(t.x, "X [Min - Max] := [ -1.5000000 ... 2.0000000 ] ");
    EXPECT_EQ(t.y, "Y [Min - Max] := [ 0.0000000 ... 0.1250000 ] ");
    EXPECT_EQ(t.z, "Z [Min - Max] := [ -3.0000000 ... -1.0000000 ] ");
    EXPECT_EQ(t.intensity, "[Intensity] := [ 5.00e-01 ] ");
    b.maxFlux = std::nextafter(0.5f, 1.0f);  // equal in print, not in value
    // The choice between one value and a range compares values, not printed texts.
    EXPECT_EQ(FormatBoundsTexts(b).intensity, "[Min - Max] := [ 5.00e-01 - 5.00e-01 ] ");

    FilterState step;
    step.resultMin[0] = -4;
    step.resultMax[0] = -2;  // every passing ray at negative x
    step.resultMinFlux = 1;
    step.resultMaxFlux = 3;
    // BoundsOfStep takes a step's result bounds and result flux range.
    t = FormatBoundsTexts(BoundsOfStep(step));
    EXPECT_EQ(t.x, "X [Min - Max] := [ -4.0000000 ... -2.0000000 ] ");
    EXPECT_EQ(t.intensity, "[Min - Max] := [ 1.00e+00 - 3.00e+00 ] ");
}

namespace {
// Sets the exponents to consecutive values from kLowestHistogramExponent. Each listed bin gets 10
// rays and the same count and flux percentage; the other bins stay empty.
FluxHistogram BinsWith(std::initializer_list<std::pair<int, double>> countPercents) {
    FluxHistogram bins{};
    for (int i = 0; i < kHistogramBins; ++i) bins[size_t(i)].exponent = kLowestHistogramExponent + i;
    for (const auto& [bin, percent] : countPercents) {
        bins[size_t(bin)].count = 10;
        bins[size_t(bin)].countPercent = percent;
        bins[size_t(bin)].fluxPercent = percent;
    }
    return bins;
}
}  // namespace

TEST(FilterPanelFields, HistogramLayout) {
    // A null histogram gives no markers and is not compact.
    EXPECT_TRUE(HistogramMarkers(nullptr).empty());
    EXPECT_FALSE(IsCompactHistogram(nullptr));
    const FluxHistogram empty = BinsWith({});
    EXPECT_EQ(FirstNonEmptyBin(empty.data()), 0);
    EXPECT_TRUE(HistogramMarkers(empty.data()).empty());
    EXPECT_FALSE(IsCompactHistogram(empty.data()));
    EXPECT_EQ(HistogramHit(empty.data(), 30, 140, 5, false), -1);

    // Each marker sits at tickX = 10 * bin, with left = tickX - 3 and top = 137 minus the whole
    // percent. For bin 3 that is 30, 27 and 137 - 40; for bin 7 it is 70, 67 and 137 - 59.
    const FluxHistogram two = BinsWith({{3, 40.7}, {7, 59.3}});
    EXPECT_EQ(FirstNonEmptyBin(two.data()), 3);
    const auto markers = HistogramMarkers(two.data());
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].bin, 3);
    EXPECT_EQ(markers[0].tickX, 30);
    EXPECT_EQ(markers[0].left, 27);
    EXPECT_EQ(markers[0].top, 137 - 40);
    EXPECT_EQ(markers[1].tickX, 70);
    EXPECT_EQ(markers[1].left, 67);
    EXPECT_EQ(markers[1].top, 137 - 59);
    EXPECT_FALSE(IsCompactHistogram(two.data()));

    // Marker centre of bin 7: (70, 81). Hover within 3 px, double click within 5.
    const struct {
        const char* name;
        int x, y;
        float radius;
        int bin;
    } hits[] = {
        {"hover on the centre", 70, 81, 3, 7},    {"hover three pixels off", 73, 81, 3, 7},
        {"hover four pixels off", 74, 81, 3, -1}, {"hover diagonal 2,2", 72, 83, 3, 7},
        {"click four pixels off", 70, 85, 5, 7},  {"click six pixels off", 70, 87, 5, -1},
        {"between markers", 50, 120, 5, -1},      {"first marker", 30, 100, 3, 3},
    };
    // A hit lies within the radius of the centre: (72, 83) is about 2.83 px away and hits; (74,
    // 81) is 4 px away and misses at radius 3.
    for (const auto& h : hits) {
        SCOPED_TRACE(h.name);
        EXPECT_EQ(HistogramHit(two.data(), h.x, h.y, h.radius, false), h.bin);
    }
    FluxHistogram selected = two;
    selected[7].selected = true;
    // With the last argument true, a bin that is already selected gives -1.
    EXPECT_EQ(HistogramHit(selected.data(), 70, 81, 3, true), -1);  // already selected: no repaint
    EXPECT_EQ(HistogramHit(selected.data(), 70, 81, 5, false), 7);

    // One decade: compact, also when its flux percentage misses 100 in the
    // last bit; 99.99 % of the flux with a second decade holding rays is not.
    FluxHistogram one = BinsWith({{15, 100}});
    one[15].fluxPercent = std::nextafter(100.0, 0.0);
    EXPECT_TRUE(IsCompactHistogram(one.data()));
    FluxHistogram most = BinsWith({{15, 99.99}, {16, 0.01}});
    EXPECT_FALSE(IsCompactHistogram(most.data()));
}

// Count percentages print with one decimal (12.34 gives 12.3), and 99.96 prints as 100.0. Flux is
// written with six decimals and " lm". The compact texts drop the percentages.
TEST(FilterPanelFields, HistogramTexts) {
    ScopedGermanLocale german;
    HistogramBin bin;
    bin.count = 1234;
    bin.countPercent = 12.34;
    bin.fluxSum = 0.5;
    bin.fluxPercent = 99.96;
    EXPECT_EQ(HistogramCountText(bin), "Raycount : 1234 ( 12.3% )");
    EXPECT_EQ(HistogramFluxText(bin), "Luminous flux : 5.000000e-01 lm ( 100.0% )");
    EXPECT_EQ(CompactCountText(bin), "Raycount : 1234 ");
    EXPECT_EQ(CompactFluxText(bin), "Luminous flux : 5.000000e-01 lm");
}

// Labels follow a fixed filter order whatever the bits are: radius comes before box. A filter gets
// (NEGATED) only when its own bit is set too, so negate bits alone give an empty label.
TEST(FilterPanelFields, StepLabels) {
    const struct {
        const char* name;
        int32_t flags;
        const char* label;
    } cases[] = {
        {"none", 0, ""},
        {"negate bit alone", BoxFilterNegated | PlaneFilterNegated, ""},
        {"radius then box", BoxFilter | IntensityRadiusFilter, "<Intensity Radius Filter><Box Filter>"},
        {"negated sphere", SphereFilter | SphereFilterNegated, "<Sphere Filter(NEGATED)>"},
        {"every filter",
         IntensityRadiusFilter | IntensityIntervalFilter | IntensityProcentFilter | BoxFilter | SphereFilter |
             PyramidDirectionFilter | ConusDirectionFilter | PlaneFilter | PlaneFilterNegated,
         "<Intensity Radius Filter><Intensity Interval Filter><Intensity Procent Filter><Box Filter>"
         "<Sphere Filter><Pyramid Direction Filter><Conus Direction Filter><Plane Filter(NEGATED)>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StepLabel(c.flags), c.label);
    }
}

// The header shows flux and percent with two decimals, then the ray count, then one block for each
// active group. The two intensity filters share one parameter list. 0.015f is stored just below
// 0.015, so its minimum percent prints as 0.01.
TEST(FilterPanelFields, StepInformationGolden) {
    ScopedGermanLocale german;
    FilterState s;
    s.resultFlux = 123.456;
    s.resultPercent = 45.678;
    s.resultRayCount = 4321;
    s.resultMinFlux = 0.015f;
    s.decadeExponent = -2;
    s.decadeOffset = 1;
    s.boxCenter[0] = 1;
    s.boxHalfSize[1] = 2.5f;
    s.direction[0] = 0;
    s.direction[1] = 0.6;
    s.direction[2] = 0.8;
    s.horizontalOffset = 10;
    s.verticalOffset = 20;
    s.planeNormal[2] = 1;
    s.planePoint[0] = -1.25;
    s.flags = IntensityRadiusFilter | IntensityProcentFilter | BoxFilter | BoxFilterNegated | PyramidDirectionFilter |
              PlaneFilter;
    const char* const golden =
        " Filter info \n"
        "<Luminous flux> = 123.46(45.68 %)\n"
        "<Ray count> = 4321\n\n"
        "<Intensity Radius Filter>\n<Intensity Procent Filter>\n"
        "- Intensity radius center (10^x) : x = -2\n"
        "- Intensity offset = 1\n"
        "- Min procent filter = 0.01\n\n"
        "<Box Filter(NEGATED)>\n"
        "- Box Filter Center ( x,y,z ) = (1.00 , 0.00 , 0.00)\n"
        "- Box Filter Offsets( x,y,z ) = (0.00 , 2.50 , 0.00)\n\n"
        "<Pyramid Direction Filter>\n"
        "- Unit Directional Vector ( x,y,z ) = (0.00 , 0.60 , 0.80)\n"
        "- Horizontal Angle = 10.00\n"
        "- Vertical   Angle = 20.00\n\n"
        "<Plane Filter>\n"
        "- Plane Normal ( x,y,z ) = (0.00 , 0.00 , 1.00)\n"
        "- Plane Position ( x,y,z ) = (-1.25 , 0.00 , 0.00)\n";
    EXPECT_EQ(StepInformationText(s), golden);
    // Filter names red, everything else black.
    for (const InfoRun& run : StepInformation(s))
        if (!run.text.empty()) {
            EXPECT_EQ(run.red, run.text.find("- ") == std::string::npos && run.text.find('<') != std::string::npos &&
                                   run.text.find("Filter info") == std::string::npos)
                << run.text;
        }

    // A negate bit alone prints no filter block.
    FilterState nothing;
    nothing.resultRayCount = 7;
    nothing.flags = SphereFilterNegated;
    EXPECT_EQ(StepInformationText(nothing), " Filter info \n<Luminous flux> = 0.00(0.00 %)\n<Ray count> = 7\n\n");
}
