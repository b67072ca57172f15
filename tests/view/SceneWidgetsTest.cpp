// The scene widgets' layout, animation and drag rules, without GL.
#include <gtest/gtest.h>

#include <cmath>

#include "support/Fakes.h"
#include "view/FilterPanel.h"
#include "view/SceneWidgets.h"

namespace {
// Sums in double so float components keep their precision in the squares.
double Length(const Vector3f& v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z); }

// Records the edits the gizmos make, as "MoveBoxX +0.5".
class RecordingPanel final : public CNullFilterPanel {
public:
    void MoveBoxX(double d) override { Add("MoveBoxX", d); }
    void MoveBoxY(double d) override { Add("MoveBoxY", d); }
    void MoveBoxZ(double d) override { Add("MoveBoxZ", d); }
    void GrowBoxX(double d) override { Add("GrowBoxX", d); }
    void GrowBoxY(double d) override { Add("GrowBoxY", d); }
    void GrowBoxZ(double d) override { Add("GrowBoxZ", d); }
    void MoveSphereX(double d) override { Add("MoveSphereX", d); }
    void MoveSphereY(double d) override { Add("MoveSphereY", d); }
    void MoveSphereZ(double d) override { Add("MoveSphereZ", d); }
    void SetSphereRadiusText(const std::string& text) override { edits.push_back("radius " + text); }
    std::vector<std::string> edits;

private:
    // std::to_string prints six decimals, and keeping four characters of the absolute value turns
    // 0.5 into "0.50" and -0.25 into "-0.25", with the sign written separately.
    void Add(const char* name, double d) {
        edits.push_back(std::string(name) + (d >= 0 ? " +" : " -") + std::to_string(std::fabs(d)).substr(0, 4));
    }
};

// Homogeneous point with w 1, the form DragDirection takes.
Vector4d Point(double x, double y, double z) { return {x, y, z, 1}; }
}  // namespace

TEST(SceneWidgets, CircleTableClosesOnItself) {
    // Entry kCircleSteps repeats entry 0, closing the circle; every 25th entry is compared with
    // sin and cos of i * 2 * pi / kCircleSteps.
    const CircleTable table = BuildCircleTable();
    EXPECT_EQ(table.sine[kCircleSteps], table.sine[0]);
    EXPECT_EQ(table.cosine[kCircleSteps], table.cosine[0]);
    for (int i = 0; i < kCircleSteps; i += 25) {
        const double angle = i * 2 * M_PI / kCircleSteps;
        EXPECT_NEAR(table.sine[size_t(i)], std::sin(angle), 1e-5) << i;
        EXPECT_NEAR(table.cosine[size_t(i)], std::cos(angle), 1e-5) << i;
    }
}

TEST(SceneWidgets, PolarGridRingsSpokesAndLabels) {
    // For radius 10 the inner ring is at 2 and the outer at 10; the 25 spokes span between those
    // two rings, so each starts at length 2 and ends at length 10.
    const PolarGridLayout grid = LayoutPolarGrid(10.0f);
    EXPECT_FLOAT_EQ(grid.ringRadii[0], 2.0f);
    EXPECT_NEAR(grid.ringRadii[4], 10.0f, 1e-5);
    ASSERT_EQ(grid.spokes.size(), 25u);
    EXPECT_NEAR(grid.spokes[24].to.x, grid.spokes[0].to.x, 1e-4) << "the 25th spoke repeats the first";
    for (const LineSegment3f& spoke : grid.spokes) {
        EXPECT_NEAR(Length(spoke.from), 2.0, 1e-5);
        EXPECT_NEAR(Length(spoke.to), 10.0, 1e-5);
    }
    // 0 and 360 degrees carry no label: 15 .. 345.
    ASSERT_EQ(grid.labels.size(), 23u);
    EXPECT_EQ(grid.labels.front().degrees, 15);
    EXPECT_EQ(grid.labels.back().degrees, 345);
    // Labels go every 15 degrees, so index 5 is 15 + 5 * 15 = 90, placed on the +y axis at 11.5,
    // outside the outer ring.
    const PolarGridLabel& ninety = grid.labels[5];
    EXPECT_EQ(ninety.degrees, 90);
    EXPECT_NEAR(ninety.x, 0.0, 1e-5);
    EXPECT_NEAR(ninety.y, 11.5, 1e-5);
    EXPECT_EQ(PolarGridLabelText(15), "15\xB0");
}

TEST(SceneWidgets, PyramidOutlineLiesOnTheSphere) {
    struct Case {
        const char* name;
        float h, v, a, b;
        size_t lines;
    };
    // Each outline has 120 arc segments on the sphere of the given radius, then four rays from the
    // origin out to the corners; the rays are left out when a is 180 or b is 90.
    const Case cases[] = {
        {"ordinary pyramid", 30, 45, 10, 20, 124},
        {"full turn has no corner rays", 0, 90, 180, 20, 120},
        {"half sphere has no corner rays", 0, 0, 10, 90, 120},
        {"zero offsets", 0, 0, 0, 0, 124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = PyramidOutline(c.h, c.v, c.a, c.b, 4.0f);
        ASSERT_EQ(lines.size(), c.lines);
        for (size_t i = 0; i < 120; ++i) {
            EXPECT_NEAR(Length(lines[i].from), 4.0, 1e-5);
            EXPECT_NEAR(Length(lines[i].to), 4.0, 1e-5);
        }
        for (size_t i = 120; i < lines.size(); ++i) {
            EXPECT_EQ(Length(lines[i].from), 0.0);
            EXPECT_NEAR(Length(lines[i].to), 4.0, 1e-5);
        }
    }
    // The arcs run from H + a down to H - a: the first arc of a pyramid
    // straight up (+z) with offsets 90 starts at C 90, gamma 90: +y.
    const auto up = PyramidOutline(0, 0, 90, 90, 1.0f);
    EXPECT_NEAR(up[0].from.y, 1.0, 1e-6);
}

// At 60 Hz for 2000 frames alpha must land exactly on 1 and exactly on 0, not only near them; at
// the top it stops rising with speed 0, and it rises again once back at 0.
TEST(SceneWidgets, PulseReachesBothEndsExactlyAndStaysInside) {
    PulseAnimation pulse;
    bool reachedTop = false, reachedBottom = false;
    for (int frame = 0; frame < 2000; ++frame) {
        pulse.Advance(1.0f / 60);
        ASSERT_GE(pulse.alpha, 0.0f) << frame;
        ASSERT_LE(pulse.alpha, 1.0f) << frame;
        if (pulse.alpha == 1.0f) {
            reachedTop = true;
            EXPECT_FALSE(pulse.rising);
            EXPECT_EQ(pulse.speed, 0.0f);
        }
        if (reachedTop && pulse.alpha == 0.0f) {
            reachedBottom = true;
            EXPECT_TRUE(pulse.rising);
        }
    }
    EXPECT_TRUE(reachedTop);
    EXPECT_TRUE(reachedBottom);

    // A long or broken frame time cannot throw it out of range.
    for (const float frame : {1e6f, std::nanf(""), -5.0f}) {
        pulse.Advance(frame);
        EXPECT_GE(pulse.alpha, 0.0f);
        EXPECT_LE(pulse.alpha, 1.0f);
    }
}

TEST(SceneWidgets, HandleSelectionByPickName) {
    MoveGizmoState box;
    // Each box pick name selects exactly that handle among names 0 to 9 and clears the rest, so
    // one call both selects and deselects.
    for (int name = PickBoxArrowX; name <= PickBoxSquareXZ; ++name) {
        SCOPED_TRACE(name);
        box.SelectHandle(name);
        EXPECT_TRUE(box.HasSelection());
        for (int other = 0; other <= 9; ++other) EXPECT_EQ(box.IsSelected(other), other == name) << other;
    }
    // The flags run x arrow, xy square, y arrow, yz square, z arrow, xz square.
    box.SelectHandle(PickBoxSquareXY);
    EXPECT_TRUE(box.selected[1]);
    // PickNothing, a sphere pick name, -1 and 42 all clear the box selection, just as a box name
    // clears the sphere's.
    for (const int clearing : {int(PickNothing), int(PickSphereArrowX), -1, 42}) {
        box.SelectHandle(PickBoxArrowX);
        box.SelectHandle(clearing);
        EXPECT_FALSE(box.HasSelection()) << clearing;
    }

    SphereGizmoState sphere;
    sphere.SelectHandle(PickSphereArrowY);
    EXPECT_TRUE(sphere.IsSelected(PickSphereArrowY));
    EXPECT_FALSE(sphere.IsSelected(PickSphereArrowX));
    sphere.SelectHandle(PickBoxArrowY);
    EXPECT_FALSE(sphere.HasSelection());
}

TEST(SceneWidgets, DragDirectionAndSign) {
    Vector3d v;
    // From (1, 1, 1) to (1, 1, 4) the direction is the unit z vector; equal points or a NaN
    // coordinate make DragDirection fail.
    ASSERT_TRUE(DragDirection(Point(1, 1, 1), Point(1, 1, 4), v));
    EXPECT_EQ(v.z, 1.0);
    // No movement: nothing to move (normalising it would give NaN).
    EXPECT_FALSE(DragDirection(Point(2, 3, 4), Point(2, 3, 4), v));
    EXPECT_FALSE(DragDirection(Point(0, 0, 0), Point(std::nan(""), 0, 0), v));

    // AxisSign follows the sign of the chosen component, with 0 counting as positive and even
    // -1e-9 as negative; a component slightly above 1 is not rejected.
    EXPECT_EQ(AxisSign({0, 1, 0}, 0), 1) << "exactly 90 degrees moves the positive way";
    EXPECT_EQ(AxisSign({-1e-9, 1, 0}, 0), -1);
    EXPECT_EQ(AxisSign({0, -0.5, 0.5}, 1), -1);
    EXPECT_EQ(AxisSign({0, 0, 1.0000001}, 2), 1) << "a component rounded past 1 still counts";
    EXPECT_DOUBLE_EQ(DragStep(8.0f, 0.5f), 2.0);
}

TEST(SceneWidgets, BoxDragMovesAndGrowsAlongEverySelectedHandle) {
    RecordingPanel panel;
    MoveGizmoState box;
    // The x arrow moves x with the sign of 0.6; the yz square grows only y, with the sign of -0.8,
    // and the z component of 0 adds no edit; each edit uses the full step of 0.5.
    box.selected = {true, false, false, true, false, false};  // x arrow, yz square
    DragBox(box, {0.6, -0.8, 0}, 0.5, panel);
    EXPECT_EQ(panel.edits, (std::vector<std::string>{"MoveBoxX +0.50", "GrowBoxY -0.50"}));

    panel.edits.clear();
    box.SelectHandle(PickBoxSquareXZ);
    // Selecting the xz square replaces the earlier selection, and it grows only z, here by -0.25.
    DragBox(box, {0, 0, -1}, 0.25, panel);
    EXPECT_EQ(panel.edits, std::vector<std::string>{"GrowBoxZ -0.25"});

    panel.edits.clear();
    SphereGizmoState sphere;
    sphere.selected = {false, true, true};  // only the first selected arrow counts
    // Y is the first selected arrow, so only it moves, with the sign of 0.1, and z is ignored
    // despite its larger component.
    DragSphere(sphere, {0, 0.1, -1}, 1.0, panel);
    EXPECT_EQ(panel.edits, std::vector<std::string>{"MoveSphereY +1.00"});
}

TEST(SceneWidgets, RadiusFollowsTheDistanceToTheCentreAndStopsAtZero) {
    const Vector3d centre{100, 100, 0.5};
    struct Case {
        const char* name;
        double radius;
        int x, y, dx, dy;  // (dx, dy) = old - new
        double expected;
    };
    // The centre's x and y are 100 and 100; old (140, 100) to new (150, 100) moves from 40 to 50
    // away and grows the radius, while (150, 100) to (100, 150) stays 50 away and keeps it.
    const Case cases[] = {
        {"moving away grows", 2, 150, 100, -10, 0, 2.5},   {"moving closer shrinks", 2, 120, 100, 10, 0, 1.5},
        {"no movement keeps it", 2, 120, 100, 0, 0, 2},    {"sideways on a circle keeps it", 2, 100, 150, 50, -50, 2},
        {"shrinking stops at 0", 0.2, 120, 100, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(DraggedRadius(c.radius, centre, c.x, c.y, c.dx, c.dy, 0.5), c.expected);
    }
}

TEST(SceneWidgets, RadiusTextIgnoresTheLocale) {
    // Four decimals with a point even under the decimal-comma locale; 1.23456 rounds to 1.2346.
    ScopedGermanLocale german;
    EXPECT_EQ(SphereRadiusText(1.23456), "1.2346");
    EXPECT_EQ(SphereRadiusText(0), "0.0000");
}
