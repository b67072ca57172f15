// The arithmetic of the polar diagram: scale, projection box, grid, labels,
// and where the curves land.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "farfield/PolarDiagram.h"

namespace {

// Only angle and maxRadius are set, with no vertices, which is enough for the scale and
// drawing-order tests.
PlaneCurve CurveWithRadius(float radius, float angle = 0) {
    PlaneCurve curve;
    curve.angle = angle;
    curve.maxRadius = radius;
    return curve;
}

}  // namespace

// SetScale raises the leading digit by one and zeroes the rest. For example, 347 becomes 400 and
// 95 becomes 9+1 tens = 100. An exact 1000 still steps to 2000, zero and negatives give 1, and
// 2147483647 gives 3e9.
TEST(PolarDiagram, ScaleRoundsTheFirstDigitUp) {
    struct Case {
        const char* name;
        int32_t radius;
        float scale;
    };
    const Case cases[] = {
        {"three digits", 347, 400},
        {"nine rolls over", 95, 100},
        {"single nine", 9, 10},
        {"all nines", 999, 1000},
        {"round thousand", 1000, 2000},
        {"ten thousand", 10000, 20000},
        {"zero", 0, 1},
        {"one", 1, 2},
        {"negative", -50, 1},
        {"largest int32", std::numeric_limits<int32_t>::max(), 3e9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolarDiagram diagram;
        diagram.SetScale(c.radius);
        EXPECT_EQ(diagram.GetScale(), c.scale);
    }
}

// GetMaxRadius gives 10000 before any list is set and 0 for an empty list. Otherwise it truncates
// the largest finite radius. 1e20 is held to 2147483520, the largest float below 2^31.
TEST(PolarDiagram, MaxRadiusIsTheTruncatedLargestOfTheList) {
    CPolarDiagram diagram;
    EXPECT_EQ(diagram.GetMaxRadius(), 10000) << "before any list";

    std::vector<PlaneCurve> curves;
    diagram.SetCurves(&curves);
    EXPECT_EQ(diagram.GetMaxRadius(), 0) << "empty list";

    curves = {CurveWithRadius(120.9f), CurveWithRadius(346.99f), CurveWithRadius(std::nanf("")), CurveWithRadius(200)};
    EXPECT_EQ(diagram.GetMaxRadius(), 346) << "truncated, NaN ignored";

    curves.push_back(CurveWithRadius(1e20f));
    EXPECT_EQ(diagram.GetMaxRadius(), 2147483520) << "held inside int32";
}

// At 800 × 600 the outer ring of 10000 units lies 250 px from the centre (10000/12000 of 300), so
// the rings are 50 px apart. Rings 2 to 5 get labels of 80-cd/klm steps, set 3 px right of the
// centre and 6 px above their ring.
TEST(PolarDiagram, RingLabelsOfScale400) {
    CPolarDiagram diagram;
    diagram.SetViewportSize(800, 600);
    diagram.SetScale(347);
    const auto labels = diagram.RingLabels();
    ASSERT_EQ(labels.size(), 4u);
    const char* texts[] = {"160 [cd/klm]", "240 [cd/klm]", "320 [cd/klm]", "400 [cd/klm]"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(labels[k].text, texts[k]);
        EXPECT_EQ(labels[k].x, 403);
        EXPECT_EQ(labels[k].y, 300 + 100 + 6 + 50 * k);
    }
}

// In a small canvas the outermost ring label would run into "180\xB0":
// there every label stands below its ring. At any size no ring label
// reaches the 180-degree label, and they keep a line apart.
TEST(PolarDiagram, RingLabelsClearTheTopSpokeLabel) {
    // At 342 × 300 the rings are 25 px apart around the centre (171, 150). Each label moves below
    // its ring: y = ring − 6 − font height. A larger y lies higher, since 180° sits at centre + r.
    CPolarDiagram diagram;
    diagram.SetViewportSize(342, 300);
    diagram.SetScale(347);
    const auto small = diagram.RingLabels();
    ASSERT_EQ(small.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(small[k].x, 174);
        EXPECT_EQ(small[k].y, 150 + 50 + 25 * k - 6 - CPolarDiagram::kLabelFontPixels) << "below ring " << k + 2;
    }
    // The sizes cover both sides of where the labels switch position. Every ring label's top must
    // stay at or under the 180° label, and neighbouring labels must stay a font height apart.
    for (int width : {200, 342, 420, 449, 450, 480, 640, 800, 1280})
        for (int height : {180, 300, 359, 449, 450, 460, 600, 1024}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            diagram.SetViewportSize(width, height);
            const auto rings = diagram.RingLabels();
            const auto spokes = diagram.SpokeLabels();
            const DiagramLabel& top = spokes[12];
            ASSERT_EQ(top.text, "180\xB0");
            for (size_t k = 0; k < rings.size(); ++k) {
                EXPECT_LE(rings[k].y + CPolarDiagram::kLabelFontPixels, top.y) << "ring label " << k;
                if (k > 0) {
                    EXPECT_GE(rings[k].y - rings[k - 1].y, CPolarDiagram::kLabelFontPixels);
                }
            }
        }
}

// The shorter side spans ±12000 and the longer side grows by the aspect ratio: 800/600 × 12000 =
// 16000. A zero height counts as 1, giving 100 × 12000. A 0 × 0 viewport stays square.
TEST(PolarDiagram, ProjectionSpansTheShorterSide) {
    struct Case {
        const char* name;
        int width, height;
        double left, right, bottom, top;
    };
    const Case cases[] = {
        {"wide", 800, 600, -16000, 16000, -12000, 12000},
        {"tall", 300, 600, -12000, 12000, -24000, 24000},
        {"square", 512, 512, -12000, 12000, -12000, 12000},
        {"zero height never collapses", 100, 0, -1200000, 1200000, -12000, 12000},
        {"nothing at all", 0, 0, -12000, 12000, -12000, 12000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolarDiagram diagram;
        diagram.SetViewportSize(c.width, c.height);
        const DiagramProjection box = diagram.GetProjection();
        EXPECT_DOUBLE_EQ(box.left, c.left);
        EXPECT_DOUBLE_EQ(box.right, c.right);
        EXPECT_DOUBLE_EQ(box.bottom, c.bottom);
        EXPECT_DOUBLE_EQ(box.top, c.top);
        EXPECT_EQ(box.nearZ, 30000);
        EXPECT_EQ(box.farZ, -30000);
    }
}

// The 24 labels sit every 15° at the shorter side / 2.2 = 272.7 px from (400, 300). Gamma 0 is
// below the centre and 180° above it. The left half repeats the angles, so labels 23 and 1 both
// read 15°.
TEST(PolarDiagram, SpokeLabelsCircleTheCentreWithGammaZeroAtTheBottom) {
    CPolarDiagram diagram;
    diagram.SetViewportSize(800, 600);
    const auto labels = diagram.SpokeLabels();
    ASSERT_EQ(labels.size(), 24u);
    const double radius = 600 / 2.2;
    for (int k = 0; k < 24; ++k) {
        SCOPED_TRACE(k);
        const double distance = std::hypot(labels[k].x - 400.0, labels[k].y - 300.0);
        EXPECT_NEAR(distance, radius, 1.5);
    }
    struct Expected {
        int k;
        const char* text;
        int x, y;
    };
    // The radius is truncated to whole pixels, and the checks allow 1 px for rounding.
    const int r = static_cast<int>(radius);
    const Expected axes[] = {
        {0, "0\xB0", 400, 300 - r},   {6, "90\xB0", 400 + r, 300}, {12, "180\xB0", 400, 300 + r},
        {18, "90\xB0", 400 - r, 300}, {1, "15\xB0", -1, -1},       {23, "15\xB0", -1, -1},
        {13, "165\xB0", -1, -1},
    };
    for (const Expected& e : axes) {
        SCOPED_TRACE(e.k);
        EXPECT_EQ(labels[e.k].text, e.text);
        if (e.x < 0) continue;
        EXPECT_NEAR(labels[e.k].x, e.x, 1);
        EXPECT_NEAR(labels[e.k].y, e.y, 1);
    }
}

// All spokes end at 10000 units. Only every sixth spoke (0°, 90°, 180°, 90°) starts at the centre;
// the others start at the first ring, 2000 units out.
TEST(PolarDiagram, SpokesReachTheCentreOnlyOnTheAxes) {
    CPolarDiagram diagram;
    for (int k = 0; k < CPolarDiagram::kSpokeCount; ++k) {
        SCOPED_TRACE(k);
        DiagramPoint inner, outer;
        diagram.Spoke(k, inner, outer);
        EXPECT_NEAR(std::hypot(outer.x, outer.y), 10000, 0.5);
        EXPECT_NEAR(std::hypot(inner.x, inner.y), k % 6 == 0 ? 0 : 2000, 0.5);
    }
    DiagramPoint inner, outer;
    diagram.Spoke(0, inner, outer);
    EXPECT_EQ(outer.x, 0.0f) << "exactly vertical";
    EXPECT_EQ(outer.y, -10000.0f) << "gamma 0 points down";
    // Spoke 24 has to match spoke 0 exactly, so the outline closes with no gap.
    diagram.Spoke(24, inner, outer);
    EXPECT_EQ(outer.x, 0.0f);
    EXPECT_EQ(outer.y, -10000.0f) << "the last spoke closes on the first";
}

// Index 50 is a quarter turn and 100 a half turn. Index 200 returns exactly the values at 0, so a
// full circle needs no wraparound error.
TEST(PolarDiagram, TablesCloseTheCircle) {
    CPolarDiagram diagram;
    EXPECT_EQ(diagram.SinTable(0), 0.0f);
    EXPECT_EQ(diagram.CosTable(0), 1.0f);
    EXPECT_EQ(diagram.SinTable(200), diagram.SinTable(0));
    EXPECT_EQ(diagram.CosTable(200), diagram.CosTable(0));
    EXPECT_NEAR(diagram.CosTable(100), -1.0f, 1e-5);
    EXPECT_NEAR(diagram.SinTable(50), 1.0f, 1e-5);
    for (int i = 0; i < CPolarDiagram::kTableSize; ++i)
        EXPECT_NEAR(std::hypot(diagram.SinTable(i), diagram.CosTable(i)), 1.0, 1e-6) << i;
}

// CurvesToDraw keeps the first five curves in list order and reads the vector live: the resize
// shows without another SetCurves.
TEST(PolarDiagram, AtMostFiveCurvesAreDrawnInListOrder) {
    CPolarDiagram diagram;
    EXPECT_TRUE(diagram.CurvesToDraw().empty()) << "no list";
    std::vector<PlaneCurve> curves;
    for (int i = 0; i < 7; ++i) curves.push_back(CurveWithRadius(100, 15.0f * i));
    diagram.SetCurves(&curves);
    const auto drawn = diagram.CurvesToDraw();
    ASSERT_EQ(drawn.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(drawn[i].angle, 15.0f * i);
    curves.resize(2);
    EXPECT_EQ(diagram.CurvesToDraw().size(), 2u);
}

// Scale 400 puts 400 cd/klm at 10000 units, a factor of 25. Vertex y becomes the diagram's x, and
// vertex z becomes the negative of the diagram's y: z 200 goes to y −5000 and y 100 goes to x
// 2500.
TEST(PolarDiagram, CurvePointsLayPhiRightAndGammaZeroDown) {
    CPolarDiagram diagram;
    PlaneCurve curve;
    curve.angle = 90;
    // In plane 90 (+y): gamma 0 at 200 (down), gamma 90 at 100 (phi side, right);
    // in plane 270 (-y): gamma 90 at 50 (left), gamma 180 at 400 (up).
    curve.vertices = {{0, 0, 200}, {0, 100, 0}, {0, -50, 0}, {0, 0, -400}, {0, 0, 0}};
    EXPECT_TRUE(diagram.CurvePoints(curve).empty()) << "no scale yet";

    diagram.SetScale(347);  // scale 400: 400 cd/klm lies at 10000 units
    const auto points = diagram.CurvePoints(curve);
    ASSERT_EQ(points.size(), 5u);
    const DiagramPoint expected[] = {{0, -5000}, {2500, 0}, {-1250, 0}, {0, 10000}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points[i].x, expected[i].x, 0.01);
        EXPECT_NEAR(points[i].y, expected[i].y, 0.01);
    }
}

// Level 0.0 is black, 0.2 blue, 0.4 green, 0.6 red and 0.8 yellow.
TEST(PolarDiagram, CurveColoursFollowTheLevels) {
    CPolarDiagram diagram;
    struct Case {
        float level;
        float r, g, b;
    };
    const Case cases[] = {{0.0f, 0, 0, 0}, {0.2f, 0, 0, 1}, {0.4f, 0, 1, 0}, {0.6f, 1, 0, 0}, {0.8f, 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        PlaneCurve curve;
        curve.colorLevel = c.level;
        const ColorRGBA colour = diagram.CurveColor(curve);
        EXPECT_NEAR(colour.red, c.r, 1e-4);
        EXPECT_NEAR(colour.green, c.g, 1e-4);
        EXPECT_NEAR(colour.blue, c.b, 1e-4);
    }
}
