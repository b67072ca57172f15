/*
 * Checks that DrawGeometry draws each kind of shape where it stands, blends by alpha, and leaves
 * the GL state as the view set it. SetUpView sets an orthographic projection of the scene
 * rectangle, clears to the background colour and applies the view's defaults. A test then draws a
 * shape, reads the canvas back into an image, and samples scene points through At to check that
 * each is white, outlined or background. ExpectViewDefaults then checks that drawing restored
 * every default. The fixture pushes all GL attributes before the first SetUpView and pops them in
 * TearDown, so the shared canvas is handed back unchanged.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <functional>
#include <memory>

#include "geometry/Box.h"
#include "geometry/Cylinder.h"
#include "geometry/GeometryTestUtil.h"
#include "geometry/ObjMesh.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"
#include "geometry/gl/GeometryDrawing.h"
#include "gui/GuiTest.h"
#include "view/gl/GlTestCanvas.h"

namespace {
// The scene spans x in [-4, 4] and at least y in [-3, 3], seen down the z
// axis with square pixels.
constexpr double kHalfWidth = 4;
// Not const: SetUpView recomputes it from the canvas's aspect so pixels stay square, and At reads
// it, so SetUpView must run before any sampling.
double halfHeight = 3;
const unsigned char kBackground[3] = {51, 102, 204};

struct Rgb {
    int r, g, b;
};

Rgb At(const wxImage& image, double x, double y) {
    // x from [-4, 4] maps to pixel columns: with a width of 400, x = 1 gives 5/8 * 400 = 250. y is
    // flipped because image row 0 is the top, so y = halfHeight gives row 0.
    const int px = int((x + kHalfWidth) / (2 * kHalfWidth) * image.GetWidth());
    const int py = int((halfHeight - y) / (2 * halfHeight) * image.GetHeight());
    return {image.GetRed(px, py), image.GetGreen(px, py), image.GetBlue(px, py)};
}

// A tolerance of 2 per channel absorbs the rounding of the float clear colour into bytes.
bool IsBackground(const Rgb& c) {
    return std::abs(c.r - kBackground[0]) <= 2 && std::abs(c.g - kBackground[1]) <= 2 &&
           std::abs(c.b - kBackground[2]) <= 2;
}
bool IsWhite(const Rgb& c) { return c.r >= 250 && c.g >= 250 && c.b >= 250; }
// Some pixel near (x, y) is black: outlines are thin.
bool DarkNear(const wxImage& image, double x, double y) {
    // The scene width of one pixel; the loop samples a 5 x 5 block of pixels centred on (x, y), so
    // a one-pixel line up to two pixels off still counts.
    const double pixel = 2 * kHalfWidth / image.GetWidth();
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const Rgb c = At(image, x + dx * pixel, y + dy * pixel);
            if (c.r < 20 && c.g < 20 && c.b < 20) return true;
        }
    return false;
}

struct Point {
    double x, y;
};

// Each case builds its shape afresh through make and lists the scene points checked three ways.
struct DrawCase {
    const char* name;
    std::function<std::unique_ptr<CGeometry>()> make;
    std::vector<Point> white;       // inside, drawn white
    std::vector<Point> outline;     // on an edge, drawn black
    std::vector<Point> background;  // beside the shape
};

void SetUpView() {
    // With a 400 x 300 canvas this gives 4 * 300 / 400 = 3. At least 2.5 keeps every sampled
    // point, none beyond |y| = 2, inside the image.
    halfHeight = kHalfWidth * GlTestCanvas::Height() / GlTestCanvas::Width();
    ASSERT_GE(halfHeight, 2.5) << "the test canvas is too flat";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kHalfWidth, kHalfWidth, -halfHeight, halfHeight, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The view's defaults, which every shape must leave as it found them.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    // With this function an alpha of 0.5 mixes shape and background equally, which the alpha test
    // expects; blending itself stays off as a default.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glLineWidth(1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void ExpectViewDefaults() {
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint frontFace = 0, polygonMode[2] = {0, 0};
    GLfloat lineWidth = 0;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(frontFace, GL_CW);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_EQ(polygonMode[1], GL_FILL);
    EXPECT_EQ(lineWidth, 1.0f);
    GLint depth = 0;
    // A depth of 1 means every modelview matrix pushed while drawing was popped again.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    // Also reports any invalid GL call made while drawing.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Every test starts from the view's defaults and hands the shared canvas
// back with the state it found: the other GL tests do not expect culling.
class GeometryDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlTestCanvas::Begin());
        // Pushed before SetUpView changes anything; if Begin fails, the ASSERT returns first and
        // pushed_ stays false, so TearDown pops nothing.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        pushed_ = true;
        SetUpView();
    }
    void TearDown() override {
        if (pushed_) glPopAttrib();
    }

private:
    bool pushed_ = false;
};

// Sets the three rotation values and calls ApplyTransform so the shape takes them in, then hands
// the same shape back so a case can build it inline.
std::unique_ptr<CGeometry> Turned(std::unique_ptr<CGeometry> shape, float a, float b, float g) {
    shape->rotation[0] = a;
    shape->rotation[1] = b;
    shape->rotation[2] = g;
    shape->ApplyTransform();
    return shape;
}
}  // namespace

TEST_F(GeometryDrawing, EachShapeDrawsWhereItIs) {
    const DrawCase cases[] = {
        {"sphere",
         [] {
             // Centre x = 1, radius 1: (1.5, 0.5) lies 0.71 from the centre, inside; (2.5, 0) and
             // (1, 1.5) lie 0.5 beyond the rim.
             return std::make_unique<CSphere>(Vector3d{1, 0, 0}, 1.0);
         },
         {{1, 0}, {1.5, 0.5}},
         {},
         {{-1.5, 0}, {1, 1.5}, {2.5, 0}}},
        // The plane starts as y = 0; turned about x it faces the viewer.
        {"plane",
         [] { return Turned(std::make_unique<CPlane>(1.0f), 90, 0, 0); },
         {{0, 0}, {0.9, -0.9}},
         {},
         {{1.5, 0}, {0, 1.5}}},
        {"box",
         [] {
             // The outline points put the edges at x = -2.5 and -1.5 and at y = 1, half of each
             // side given by the second vector.
             return std::make_unique<CBox>(Vector3d{-2, 0, 0}, Vector3d{0.5, 1, 0.5});
         },
         {{-2, 0}, {-2.3, 0.7}},
         {{-2, 1}, {-2.5, 0}, {-1.5, -0.5}},
         {{-2, 1.3}, {-1.2, 0}}},
        {"cylinder along the view",
         [] {
             // A disc of radius 1 seen end-on, with its rim at (1, 0) and (0, -1).
             return std::make_unique<CCylinder>(Vector3d{0, 0, 0}, 1.0, 1.0);
         },
         {{0, 0}, {0.5, 0.5}},
         {{1, 0}, {0, -1}},
         {{1.3, 0}, {0, 1.3}}},
        {"mesh",
         [] {
             auto mesh = std::make_unique<CObjMesh>();
             // Counter-clockwise as seen by the viewer.
             AssignTriangles(*mesh, {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 2, 0, 1}});
             return std::unique_ptr<CGeometry>(std::move(mesh));
         },
         {{0.5, 0.5}},
         {{1, 0}, {0, 1}, {1, 1}},
         {{1.5, 1.5}, {-0.5, 0.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared and reset per case so one shape's pixels or state cannot reach the next case.
        SetUpView();
        const auto shape = c.make();
        DrawGeometry(*shape);
        const wxImage image = GlTestCanvas::Read();
        SaveScreenshot(image, wxString("geometry-") + c.name);
        for (const Point& p : c.white) EXPECT_TRUE(IsWhite(At(image, p.x, p.y))) << p.x << ", " << p.y;
        for (const Point& p : c.outline) EXPECT_TRUE(DarkNear(image, p.x, p.y)) << p.x << ", " << p.y;
        for (const Point& p : c.background) EXPECT_TRUE(IsBackground(At(image, p.x, p.y))) << p.x << ", " << p.y;
        ExpectViewDefaults();
    }
}

TEST_F(GeometryDrawing, AlphaBlendsAndAnEmptyMeshDrawsNothing) {
    auto plane = Turned(std::make_unique<CPlane>(1.0f), 90, 0, 0);
    plane->alpha = 0.5f;
    DrawGeometry(*plane);
    CObjMesh empty;
    DrawGeometry(empty);
    const wxImage image = GlTestCanvas::Read();
    const Rgb half = At(image, 0, 0);
    // Half of white and the background: (255 + 51) / 2 = 153 red and (255 + 204) / 2 = 229 blue.
    EXPECT_NEAR(half.r, (255 + kBackground[0]) / 2, 2);
    EXPECT_NEAR(half.b, (255 + kBackground[2]) / 2, 2);
    // (2, 2) lies outside the plane of half-size 1; the empty mesh drawn after the plane must add
    // no pixels there and leave the state clean.
    EXPECT_TRUE(IsBackground(At(image, 2, 2)));
    ExpectViewDefaults();
}

TEST_F(GeometryDrawing, TurnedCylinderShowsItsSide) {
    // Along x now: a 3 x 1 rectangle.
    const auto can = Turned(std::make_unique<CCylinder>(Vector3d{0, 0, 0}, 0.5, 1.5), 0, 90, 0);
    DrawGeometry(*can);
    const wxImage image = GlTestCanvas::Read();
    // The centre and points near both ends, within the 1.5 half-length and the 0.5 radius; only
    // checked as not background.
    for (const Point p : {Point{0, 0}, Point{-1.3, 0.3}, Point{1.3, -0.3}})
        EXPECT_FALSE(IsBackground(At(image, p.x, p.y))) << p.x << ", " << p.y;
    // y = 0.7 lies above the 0.5 radius, and x = ±1.8 lies past the ends at ±1.5.
    for (const Point p : {Point{0, 0.7}, Point{1.8, 0}, Point{-1.8, 0}})
        EXPECT_TRUE(IsBackground(At(image, p.x, p.y))) << p.x << ", " << p.y;
    ExpectViewDefaults();
}
