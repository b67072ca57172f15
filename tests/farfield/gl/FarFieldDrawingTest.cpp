// A far field's frame as the view draws it, from pictures built here: the
// text overlay, the cutting plane with its label, the mirror command's arrows
// and prompt, and the bare picture for images.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <memory>

#include "farfield/PolarDiagram.h"
#include "farfield/gl/FarFieldDrawing.h"
#include "gui/GuiTest.h"
#include "view/Camera.h"
#include "view/RenderLoop.h"
#include "view/gl/ColorLegend.h"
#include "view/gl/FarFieldViewHost.h"
#include "view/gl/GlFonts.h"
#include "view/gl/GlTestCanvas.h"
#include "view/gl/SceneWidgetsGl.h"
#include "view/gl/ViewScene.h"

namespace {

// The view's widgets, made once for the whole binary.
struct ViewParts {
    std::unique_ptr<BitmapFont> text = BitmapFont::Create(16);
    std::unique_ptr<BitmapFont> label = BitmapFont::Create(11);
    std::unique_ptr<OutlineFont> outline = CreateOutlineFont();
    std::unique_ptr<CAxisTriad> triad = std::make_unique<CAxisTriad>(outline.get());
    std::unique_ptr<FilterRegionGizmo> arrows = std::make_unique<FilterRegionGizmo>();
    ColorLegend legend;
    ViewParts() { CreateColorLegend(legend, label.get()); }

    FarFieldViewParts Parts() {
        legend.width = GlTestCanvas::Width();
        legend.height = GlTestCanvas::Height();
        return {text.get(), label.get(), outline.get(), triad.get(), &legend, arrows.get()};
    }
};

ViewParts& Widgets() {
    static ViewParts parts;
    return parts;
}

// A ball of radius r in light blue, drawn as the vertex buffer draws a solid:
// its normals point inwards, which the head light behind the scene needs to
// light the near side.
void DrawBall(float r) {
    const int rings = 24, segments = 48;
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            auto corner = [&](int a, int b) {
                const double t = M_PI * a / rings, p = 2 * M_PI * b / segments;
                const double n[3] = {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
                glColor4f(0.2f, 0.4f, 1.0f, 1.0f);
                glNormal3d(-n[0], -n[1], -n[2]);
                glVertex3d(r * n[0], r * n[1], r * n[2]);
            };
            corner(i, j), corner(i + 1, j), corner(i + 1, j + 1);
            corner(i, j), corner(i + 1, j + 1), corner(i, j + 1);
        }
    glEnd();
}

FarFieldPicture BallPicture(int viewMode) {
    FarFieldPicture picture;
    picture.viewMode = viewMode;
    picture.width = GlTestCanvas::Width();
    picture.height = GlTestCanvas::Height();
    picture.maximum = 100;
    picture.sceneExtent = 185;
    picture.cuttingPlaneExtent = 185;
    picture.drawTriangles = [] { DrawBall(100); };
    picture.overlay.name = "Ball";
    picture.overlay.maximum = 100;
    picture.overlay.lampFlux = 1000;
    picture.overlay.fluxPercentage = 100;
    picture.overlay.outputRatio = 80;
    return picture;
}

void ClearToViewGrey() {
    SetUpViewGlState();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Pixels close to (r, g, b) inside x0 <= x < x1, y0 <= y < y1 (y from the bottom).
int ColourPixels(const wxImage& image, int r, int g, int b, int x0, int y0, int x1, int y1, int tolerance = 40) {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.GetHeight()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.GetWidth()); ++x) {
            const int row = image.GetHeight() - 1 - y;
            count += std::abs(image.GetRed(x, row) - r) < tolerance &&
                     std::abs(image.GetGreen(x, row) - g) < tolerance &&
                     std::abs(image.GetBlue(x, row) - b) < tolerance;
        }
    return count;
}

struct SavedView {
    Quaternion rotation = CameraRotation;
    float zoom = CameraZoom;
    double cursor[3] = {FarFieldCursorPoint[0], FarFieldCursorPoint[1], FarFieldCursorPoint[2]};
    // The other GL tests start from GL's defaults, not from the view's state.
    ~SavedView() {
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        CameraRotation = rotation;
        CameraZoom = zoom;
        for (int i = 0; i < 3; ++i) FarFieldCursorPoint[i] = cursor[i];
    }
};

}  // namespace

TEST(FarFieldDrawing, SolidWithLegendTriadAndOverlay) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    const SavedView saved;
    CameraRotation = Quaternion{0, 0, 0, 1};
    const int w = GlTestCanvas::Width(), h = GlTestCanvas::Height();
    ClearToViewGrey();
    FarFieldPicture pictures[] = {BallPicture(4)};
    CFarFieldViewHost view(Widgets().Parts(), w, h, w / 2, h / 2);
    EXPECT_FALSE(DrawFarFieldPictures(pictures, view));
    const wxImage image = GlTestCanvas::Read();
    SaveScreenshot(image, "farfield-drawing-solid");

    EXPECT_FLOAT_EQ(CameraZoom, 185) << "the camera frames the scene extent";
    EXPECT_GT(LitPixels(image, w / 2 - 40, h / 2 - 40, w / 2 + 40, h / 2 + 40, 90), 3000) << "the lit ball";
    EXPECT_GT(ColourPixels(image, 0, 0, 0, 10, 20, 300, 130), 300) << "black overlay lines";
    EXPECT_GT(LitPixels(image, w - 64, h / 4, w, h - 40, 200), 500) << "the legend";
    // The pointer at the centre lies on the ball's near side.
    const double r = std::sqrt(FarFieldCursorPoint[0] * FarFieldCursorPoint[0] +
                               FarFieldCursorPoint[1] * FarFieldCursorPoint[1] +
                               FarFieldCursorPoint[2] * FarFieldCursorPoint[2]);
    EXPECT_NEAR(r, 100, 5) << "cursor point from the depth buffer";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(FarFieldDrawing, CuttingPlaneWithLabelAndMirrorArrows) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    const SavedView saved;
    CameraRotation = Quaternion{0, 0, 0, 1};  // looking down the far field's z axis
    const int w = GlTestCanvas::Width(), h = GlTestCanvas::Height();
    for (const bool rightHalf : {false, true}) {
        SCOPED_TRACE(rightHalf ? "pointer right" : "pointer left");
        ClearToViewGrey();
        FarFieldPicture pictures[] = {BallPicture(2)};
        pictures[0].cuttingPlaneShown = true;
        pictures[0].cuttingPlaneAngle = 90;  // the plane x = 0, seen edge on
        pictures[0].pickMode = 1;
        // The pointer over the ball, left or right of the plane.
        CFarFieldViewHost view(Widgets().Parts(), w, h, rightHalf ? w / 2 + 60 : w / 2 - 60, h / 2);
        const bool mirrorSide = DrawFarFieldPictures(pictures, view);
        const wxImage image = GlTestCanvas::Read();
        if (rightHalf) SaveScreenshot(image, "farfield-drawing-cutting-plane");
        EXPECT_EQ(mirrorSide, FarFieldCursorPoint[0] > 0) << "n . P < 0 on the mirror side";
        EXPECT_NE(FarFieldCursorPoint[0] > 0, !rightHalf);
        // Pick mode 1: the prompt in red near the top, no overlay lines.
        EXPECT_GT(ColourPixels(image, 255, 0, 0, 0, h - 40, w, h - 10), 100) << "prompt";
        EXPECT_EQ(ColourPixels(image, 0, 0, 0, 10, 20, 300, 130, 20), 0) << "no overlay";
    }
    // Seen from the side, the plane is a white square with its black label.
    ClearToViewGrey();
    CameraRotation = QuatFromEulerDeg(90, 0, 0);
    FarFieldPicture pictures[] = {BallPicture(2)};
    pictures[0].cuttingPlaneShown = true;
    pictures[0].cuttingPlaneAngle = 0;
    pictures[0].textsShown = false;
    CFarFieldViewHost view(Widgets().Parts(), w, h, 0, 0);
    DrawFarFieldPictures(pictures, view);
    const wxImage side = GlTestCanvas::Read();
    SaveScreenshot(side, "farfield-drawing-cutting-plane-side");
    EXPECT_GT(ColourPixels(side, 255, 255, 255, 0, 0, w, h, 10), 10000) << "white plane";
    EXPECT_GT(ColourPixels(side, 0, 0, 0, 0, 0, w, h, 30), 50) << "black label";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(FarFieldDrawing, ImagesCarryNoTextsAndNoLegend) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    const SavedView saved;
    const int w = GlTestCanvas::Width(), h = GlTestCanvas::Height();
    for (const int mode : {1, 4}) {
        SCOPED_TRACE(mode);
        ClearToViewGrey();
        glViewport(0, 0, w, h);
        std::vector<PlaneCurve> curves(1);
        curves[0].angle = 0;
        curves[0].colorLevel = 0.6f;
        curves[0].maxRadius = 100;
        curves[0].vertices = {{0, 0, 100}, {100, 0, 0}, {0, 0, -100}, {-100, 0, 0}};
        CPolarDiagram diagram;
        FarFieldPicture pictures[] = {BallPicture(mode)};
        pictures[0].diagram = &diagram;
        pictures[0].curves = &curves;
        const double cursorBefore = FarFieldCursorPoint[0] = 12345;
        // The thumbnail of a view of common size is a square of 512.
        CFarFieldViewHost view(Widgets().Parts(), 512, 512, w / 2, h / 2);
        DrawFarFieldPicturesForImage(pictures, view);
        const wxImage image = GlTestCanvas::Read();
        SaveScreenshot(image, mode == 1 ? "farfield-image-polar" : "farfield-image-solid");
        // The overlay would start at x = 10, left of the diagram's outer ring.
        EXPECT_EQ(ColourPixels(image, 0, 0, 0, 0, 15, 40, 130, 20), 0) << "no overlay";
        EXPECT_EQ(LitPixels(image, w - 40, h / 4, w, h - 40, 240), 0) << "no legend";
        EXPECT_EQ(FarFieldCursorPoint[0], cursorBefore) << "an image leaves the readout's point alone";
        if (mode == 1) {
            GLint viewport[4];
            glGetIntegerv(GL_VIEWPORT, viewport);
            EXPECT_EQ(viewport[2], 512);
            EXPECT_EQ(viewport[3], 512);
            EXPECT_EQ(diagram.ViewportWidth(), 512);
            EXPECT_EQ(pictures[0].width, w) << "the document's own size stays";
        } else {
            EXPECT_FLOAT_EQ(CameraZoom, 1.5f * 185);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(FarFieldDrawing, PolarFrameHasTextsAndAnEmptyTableStillProjects) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    const SavedView saved;
    const int w = GlTestCanvas::Width(), h = GlTestCanvas::Height();
    ClearToViewGrey();
    CPolarDiagram diagram;
    std::vector<PlaneCurve> none;
    FarFieldPicture pictures[] = {BallPicture(1)};
    pictures[0].diagram = &diagram;
    pictures[0].curves = &none;
    CFarFieldViewHost view(Widgets().Parts(), w, h, 0, 0);
    DrawFarFieldPictures(pictures, view);
    const wxImage image = GlTestCanvas::Read();
    EXPECT_EQ(diagram.GetScale(), 1) << "no curves: the smallest scale";
    EXPECT_GT(ColourPixels(image, 0, 0, 0, 10, 20, 300, 126, 20), 300) << "overlay lines";

    // An all-zero table: the solid's projection still has a volume.
    ClearToViewGrey();
    FarFieldPicture empty[] = {BallPicture(4)};
    empty[0].sceneExtent = 0;
    empty[0].maximum = 0;
    empty[0].drawTriangles = nullptr;
    DrawFarFieldPictures(empty, view);
    EXPECT_GT(CameraZoom, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
