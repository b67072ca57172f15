// The photometric solid of a real file on screen: lit, its outer faces the
// ones drawn with culling on, the same box in lines and filled, a compared
// far field translucent over it.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <memory>

#include "farfield/LdtFile.h"
#include "farfield/gl/FarFieldDrawing.h"
#include "gui/GuiTest.h"
#include "support/Fakes.h"
#include "view/Camera.h"
#include "view/RenderLoop.h"
#include "view/gl/FarFieldViewHost.h"
#include "view/gl/GlTestCanvas.h"
#include "view/gl/HardwareVertexBuffer.h"
#include "view/gl/ViewScene.h"

namespace {

const std::string kDownlight = std::string(LS_SHARED_DATA_DIR) + "/ldt/pyldt_sample4.ldt";

// Loads a real file with its GL buffer made in the test canvas's context.
std::unique_ptr<LDTFile> LoadWithBuffer(const std::string& path) {
    CGlSolidBufferFactory factory;
    // The GL factory is swapped in only for the load, because the solid's vertex buffer is made
    // during Load. The earlier factory is restored at once, so the global never keeps pointing at
    // this local once it is destroyed.
    ISolidBufferFactory* previous = SetSolidBufferFactory(&factory);
    auto document = std::make_unique<LDTFile>();
    const bool loaded = document->Load(path);
    SetSolidBufferFactory(previous);
    EXPECT_TRUE(loaded) << path;
    EXPECT_TRUE(document->vertexBuffer) << "the GL buffer of the solid";
    return document;
}

// Records the camera rotation and zoom when constructed. The destructor puts them back and
// switches off the GL state the frames turn on, even when an ASSERT leaves a test early, so one
// test's view does not leak into the next.
struct ViewState {
    Quaternion rotation = CameraRotation;
    float zoom = CameraZoom;
    ~ViewState() {
        glDisable(GL_CULL_FACE);
        // Front-face winding goes back to counter-clockwise in case a drawing changed it.
        glFrontFace(GL_CCW);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        CameraRotation = rotation;
        CameraZoom = zoom;
    }
};

// One frame of the document as the view draws it, texts off; `culling` off
// draws every face and lets the depth test pick the nearest.
wxImage Frame(LDTFile& document, int mode, bool culling = true) {
    // The shared set-up runs afresh for every frame and culling is switched off after it, so a
    // frame drawn with culling=false does not carry its state into the next call.
    SetUpViewGlState();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!culling) glDisable(GL_CULL_FACE);
    document.SetViewMode(mode);
    document.SetViewportSize(GlTestCanvas::Width(), GlTestCanvas::Height());
    document.textOverlay = false;
    // The view host is sized to the canvas, so the drawing fills the image that Read returns.
    CFarFieldViewHost view({}, GlTestCanvas::Width(), GlTestCanvas::Height(), 0, 0);
    DrawFarField(document, view);
    return GlTestCanvas::Read();
}

// Background means mid-grey within 5 of 128 on each channel. For example, (133,128,128) is
// background and (134,128,128) is not.
bool IsBackground(const wxImage& image, int x, int y) {
    return std::abs(image.GetRed(x, y) - 128) < 6 && std::abs(image.GetGreen(x, y) - 128) < 6 &&
           std::abs(image.GetBlue(x, y) - 128) < 6;
}

struct Box {
    // The extremes start inverted, so the first drawn pixel sets all four. An image with nothing
    // drawn keeps x0 > x1 and pixels 0.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int pixels = 0;
};

Box Drawn(const wxImage& image) {
    Box box;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!IsBackground(image, x, y)) {
                box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
                box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
                ++box.pixels;
            }
    return box;
}

// Counts pixels where any one channel differs by more than `tolerance`. A red difference of 25
// counts with the default 24, and a difference of 24 does not. `b` must be at least as large as
// `a`; every frame here comes from the same canvas.
int DifferentPixels(const wxImage& a, const wxImage& b, int tolerance = 24) {
    int count = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            count += std::abs(a.GetRed(x, y) - b.GetRed(x, y)) > tolerance ||
                     std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)) > tolerance ||
                     std::abs(a.GetBlue(x, y) - b.GetBlue(x, y)) > tolerance;
    return count;
}

// Returns the mean channel value of the drawn pixels only, from 0 to 255, or 0 when nothing is
// drawn. A single pixel (90,60,30) adds 180 to the sum and gives a mean of 60.
double MeanBrightness(const wxImage& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!IsBackground(image, x, y)) {
                sum += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
                ++count;
            }
    return count ? sum / (3 * count) : 0;
}

}  // namespace

// For each of four camera rotations, the culled frame must match the depth-tested frame with every
// face drawn. That shows culling removes only hidden faces. The outer surface must also come out
// lit, not dark.
TEST(SolidDrawing, CullingKeepsTheOuterFacesLit) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    const ViewState saved;
    RecordingMessages messages;
    auto document = LoadWithBuffer(kDownlight);
    ASSERT_TRUE(document->vertexBuffer);
    for (const Quaternion& rotation : {IsometricCameraRotation(), QuatFromEulerDeg(30, 20, 0),
                                       QuatFromEulerDeg(-120, 0, 45), QuatFromEulerDeg(180, 0, 0)}) {
        CameraRotation = rotation;
        const wxImage culled = Frame(*document, FarFieldSolid);
        const wxImage all = Frame(*document, FarFieldSolid, false);
        const Box box = Drawn(culled);
        // A solid of at least 2000 pixels keeps the comparison below meaningful.
        ASSERT_GT(box.pixels, 2000);
        // The allowed difference is 1% of the drawn pixels plus 20. With 5000 drawn pixels, that
        // means fewer than 70 differing pixels.
        EXPECT_LT(DifferentPixels(culled, all), box.pixels / 100 + 20)
            << "culling drew faces other than the nearest ones";
        EXPECT_GT(MeanBrightness(culled), 60) << "the outer surface is lit";
    }
    // The screenshots are taken from the isometric view after the loop, whatever rotation the loop
    // ended on.
    CameraRotation = IsometricCameraRotation();
    SaveScreenshot(Frame(*document, FarFieldSolid), "farfield-solid-culled");
    SaveScreenshot(Frame(*document, FarFieldSolid, false), "farfield-solid-unculled");
}

TEST(SolidDrawing, WireframeAndFilledFillTheSameBox) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    const ViewState saved;
    auto document = LoadWithBuffer(kDownlight);
    ASSERT_TRUE(document->vertexBuffer);
    CameraRotation = IsometricCameraRotation();
    const wxImage lines = Frame(*document, FarFieldWireframe);
    const wxImage filled = Frame(*document, FarFieldSolid);
    SaveScreenshot(lines, "farfield-solid-wireframe");
    const Box a = Drawn(lines), b = Drawn(filled);
    // Lines and faces come from the same solid, so the outline's extent must agree within 4 pixels
    // on each side.
    EXPECT_NEAR(a.x0, b.x0, 4);
    EXPECT_NEAR(a.x1, b.x1, 4);
    EXPECT_NEAR(a.y0, b.y0, 4);
    EXPECT_NEAR(a.y1, b.y1, 4);
    EXPECT_GT(b.pixels, 2 * a.pixels) << "filled colours many more pixels";
}

TEST(SolidDrawing, ComparedFarFieldIsTranslucentAndDashed) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    const ViewState saved;
    auto document = LoadWithBuffer(kDownlight);
    // The second file gets the same factory swap, so it also has a GL buffer. It is marked as
    // compared before Load so that it loads as a compared far field.
    CGlSolidBufferFactory factory;
    ISolidBufferFactory* previous = SetSolidBufferFactory(&factory);
    auto second = std::make_unique<LDTFile>();
    second->isCompared = true;
    ASSERT_TRUE(second->Load(std::string(LS_SHARED_DATA_DIR) + "/ldt/pyldt_sample10.ldt"));
    SetSolidBufferFactory(previous);
    CameraRotation = IsometricCameraRotation();

    // Both modes are drawn before the second file is attached, to give the baseline.
    const wxImage aloneSolid = Frame(*document, FarFieldSolid);
    const wxImage alonePolar = Frame(*document, FarFieldPolarDiagram);
    document->compared = std::move(second);
    // The plane curves are rebuilt once the compared file is attached, so the polar diagram
    // includes its curves.
    document->UpdatePlaneCurves();
    const wxImage bothSolid = Frame(*document, FarFieldSolid);
    const wxImage bothPolar = Frame(*document, FarFieldPolarDiagram);
    SaveScreenshot(bothSolid, "farfield-compared-solid");
    SaveScreenshot(bothPolar, "farfield-compared-polar");

    // Two thirds of the second file's light goes up: its translucent solid
    // adds pixels above the first one and tints some of the first.
    EXPECT_GT(Drawn(bothSolid).pixels, Drawn(aloneSolid).pixels + 500);
    EXPECT_GT(DifferentPixels(aloneSolid, bothSolid), 1000);
    // Its curves, dashed, add coloured pixels to the diagram.
    auto reddish = [](const wxImage& image) {
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                count += image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
        return count;
    };
    EXPECT_GT(reddish(bothPolar), reddish(alonePolar) + 100);
}
