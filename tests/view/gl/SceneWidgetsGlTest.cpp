// The scene widgets drawn, picked and dragged in a real GL context.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdio>

#include "rayfile/RayFileDocument.h"
#include "view/Camera.h"
#include "view/FilterPanel.h"
#include "view/RenderLoop.h"
#include "view/gl/CameraGl.h"
#include "view/gl/GlTestCanvas.h"
#include "view/gl/HardwareVertexBuffer.h"
#include "view/RayDisplayModel.h"
#include "view/gl/RayDisplayGl.h"
#include "view/gl/SceneWidgetsGl.h"

namespace {
class RecordingPanel final : public CNullFilterPanel {
public:
    int GetFilterFlags() override { return flags; }
    void GetPlaneAngles(double& h, double& v) override { h = planeH, v = planeV; }
    void GetDirectionAngles(double& h, double& v) override { h = v = 0; }
    void MoveBoxX(double d) override { Add("MoveBoxX", d); }
    void MoveBoxY(double d) override { Add("MoveBoxY", d); }
    void MoveSphereY(double d) override { Add("MoveSphereY", d); }
    void SetSphereRadiusText(const std::string& text) override { edits.push_back("radius " + text); }
    int flags = 0;
    double planeH = 0, planeV = 0;
    std::vector<std::string> edits;

private:
    void Add(const char* name, double d) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %+.2f", name, d);
        edits.push_back(text);
    }
};

// Looks straight down -z (x to the right, y up), 60 pixels per scene unit
// on the 240-pixel-high test canvas.
void UnturnedCamera() {
    SetCameraRotation(0, 0, 0, 1);
    CameraZoom = 2;
    SetViewportSize(GlTestCanvas::Width(), GlTestCanvas::Height());
    ApplyCamera();
}

// The window position (y from the top) of a scene point.
wxPoint WindowOf(double x, double y, double z) {
    Vector3d window;
    EXPECT_TRUE(ProjectToWindow({x, y, z}, window));
    return wxPoint(int(std::lround(window.x)), int(std::lround(window.y)));
}

// The pick name under a window point of what `draw` draws.
uint32_t PickAt(const wxPoint& p, const std::function<void()>& draw) {
    BeginPick(p.x, p.y);
    draw();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFlush();
    const int hits = glRenderMode(GL_RENDER);
    return hits > 0 ? NearestPickName(hits, PickBuffer) : 0;
}

int RedPixels(const wxImage& image) {
    int red = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) > 40 && image.GetGreen(x, y) < 20 && image.GetBlue(x, y) < 20) ++red;
    return red;
}

// Puts back what these tests change: the camera, the frame time, and the
// face culling the widgets switch on after drawing, which would hide the
// quads of the tests that follow.
class RestoreCamera {
public:
    ~RestoreCamera() {
        CameraRotation = saved_;
        FrameTime = 0;
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glDisable(GL_BLEND);
    }

private:
    Quaternion saved_ = CameraRotation;
};
}  // namespace

TEST(SceneWidgetsGl, HandlesArePickedByTheirNames) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    RestoreCamera restore;
    UnturnedCamera();
    MoveGizmo box;
    box.size = 5;  // arrows 1 unit long, squares half a unit
    SphereGizmo sphere;
    sphere.size = 5;
    sphere.center[0] = -1.2;
    sphere.radius = 0.3;

    EXPECT_EQ(PickAt(WindowOf(0.7, 0, 0), [&] { box.Draw(); }), uint32_t(PickBoxArrowX));
    EXPECT_EQ(PickAt(WindowOf(0, 0.7, 0), [&] { box.Draw(); }), uint32_t(PickBoxArrowY));
    EXPECT_EQ(PickAt(WindowOf(0.3, 0.3, 0), [&] { box.Draw(); }), uint32_t(PickBoxSquareXY));
    EXPECT_EQ(PickAt(WindowOf(1.5, 1.5, 0), [&] { box.Draw(); }), 0u);
    EXPECT_EQ(PickAt(WindowOf(-1.2, 0.7, 0), [&] { sphere.Draw(1, 0, 0, 1, false); }), uint32_t(PickSphereArrowY));
    EXPECT_EQ(PickAt(WindowOf(-0.5, 0, 0), [&] { sphere.Draw(1, 0, 0, 1, false); }), uint32_t(PickSphereArrowX));
    // Seen from the side the z arrow stands out of the xy plane.
    SetCameraRotation(0.7071067811865476, 0, 0, 0.7071067811865476);
    ApplyCamera();
    EXPECT_EQ(PickAt(WindowOf(0, 0, 0.7), [&] { box.Draw(); }), uint32_t(PickBoxArrowZ));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(SceneWidgetsGl, DragsFollowTheMouseOnScreen) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    RestoreCamera restore;
    UnturnedCamera();
    FrameTime = 0.5f;
    RecordingPanel panel;
    MoveGizmo box;
    box.SelectHandle(PickBoxArrowX);
    // (dx, dy) is old minus new: -10 means the mouse went 10 pixels right.
    box.Drag(110, 100, -10, 0, 4.0f, panel);
    box.Drag(100, 100, 10, 0, 4.0f, panel);
    box.Drag(100, 100, 0, 0, 4.0f, panel);  // no movement, nothing moves
    EXPECT_EQ(panel.edits, (std::vector<std::string>{"MoveBoxX +1.00", "MoveBoxX -1.00"}));

    panel.edits.clear();
    SphereGizmo sphere;
    sphere.SelectHandle(PickSphereArrowY);
    sphere.Drag(100, 90, 0, 10, 2.0f, panel);  // up the screen is +y
    EXPECT_EQ(panel.edits, std::vector<std::string>{"MoveSphereY +0.50"});

    panel.edits.clear();
    sphere.radius = 0.25;
    const wxPoint centre = WindowOf(0, 0, 0);
    DragFilterRadius(sphere, centre.x + 50, centre.y, -10, 0, 2.0f, panel);
    DragFilterRadius(sphere, centre.x + 40, centre.y, 10, 0, 2.0f, panel);
    EXPECT_EQ(panel.edits, (std::vector<std::string>{"radius 0.7500", "radius 0.0000"}));
}

TEST(SceneWidgetsGl, TriadGridAndFilterOutlinesDraw) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    RestoreCamera restore;
    // Turned, so that the thin shafts cross pixel centres.
    CameraRotation = IsometricCameraRotation();
    CameraZoom = 2;
    SetViewportSize(GlTestCanvas::Width(), GlTestCanvas::Height());
    ApplyCamera();
    CAxisTriad triad(nullptr);
    triad.length = 1.5f;
    triad.Draw();
    const int w = GlTestCanvas::Width(), h = GlTestCanvas::Height();
    EXPECT_GT(LitPixels(GlTestCanvas::Read(), 0, 0, w, h, 20), 100) << "three arrows";

    ASSERT_TRUE(GlTestCanvas::Begin());
    UnturnedCamera();
    triad.showGrid = true;
    triad.Draw();
    const wxImage grid = GlTestCanvas::Read();
    int orange = 0;
    for (int y = 0; y < grid.GetHeight(); ++y)
        for (int x = 0; x < grid.GetWidth(); ++x)
            if (grid.GetRed(x, y) > 200 && grid.GetGreen(x, y) > 140 && grid.GetGreen(x, y) < 200 &&
                grid.GetBlue(x, y) < 90)
                ++orange;
    EXPECT_GT(orange, 300) << "the rings and spokes of the polar grid";

    // The plane page shows a translucent red square about the plane normal.
    ASSERT_TRUE(GlTestCanvas::Begin());
    UnturnedCamera();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);  // as the view sets it
    FilterRegionGizmo region;
    region.size = 0.5f;
    region.pageCode = PlanePage;
    RecordingPanel panel;
    DrawFilterRegions(region, panel);
    const wxImage plane = GlTestCanvas::Read();
    // Image rows run top-down: the point lies 20 pixels right of and above the centre.
    const int px = w / 2 + 20, py = h / 2 - 20;
    EXPECT_NEAR(plane.GetRed(px, py), 64, 8) << "a quarter of red over black";
    EXPECT_EQ(plane.GetGreen(px, py), 0);

    // The pyramid of the direction page, only when its filter is ticked.
    ASSERT_TRUE(GlTestCanvas::Begin());
    UnturnedCamera();
    region.pageCode = DirectionPage;
    region.pyramidHorizontalOffset = 20;
    region.pyramidVerticalOffset = 20;
    DrawFilterRegions(region, panel);
    const int arrowOnly = RedPixels(GlTestCanvas::Read());
    ASSERT_TRUE(GlTestCanvas::Begin());
    UnturnedCamera();
    panel.flags = PyramidDirectionFilter;
    DrawFilterRegions(region, panel);
    EXPECT_GT(RedPixels(GlTestCanvas::Read()), arrowOnly + 50);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(SceneWidgetsGl, PulsingArrowsAnimate) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    RestoreCamera restore;
    UnturnedCamera();
    FilterRegionGizmo region;
    PulsingArrowState = PulseAnimation();
    ClearAnimationRequest();
    FrameTime = 1.0f / 30;
    for (int frame = 0; frame < 10; ++frame) DrawPulsingArrows(region, 1.0f, 10.0f);
    EXPECT_GT(PulsingArrowState.alpha, 0.0f);
    EXPECT_TRUE(AnimationRequested()) << "the arrows keep the view drawing";
    ClearAnimationRequest();
}

TEST(SceneWidgetsGl, RaysModeHidesTheHandlesButThePickPassFindsThem) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    RestoreCamera restore;
    SetCameraRotation(0, 0, 0, 1);
    auto file = CreateRayFileDocument(RayFileZemax);
    RayDisplayModel display;
    display.zoomExtent = 1;
    file->sceneRadius = 10.0f / 3;  // handles 1 unit long
    display.viewportWidth = GlTestCanvas::Width();
    display.viewportHeight = GlTestCanvas::Height();
    display.positionPageActive = true;
    file->rayCount = 0;
    RecordingPanel panel;
    panel.flags = BoxFilter;
    MoveGizmo box;
    box.halfSize[0] = box.halfSize[1] = box.halfSize[2] = 0.8;
    const RayFileGizmos gizmos{&box, nullptr, nullptr};

    display.displayMode = 2;
    DrawRayFile(*file, display, gizmos, panel);
    EXPECT_GT(RedPixels(GlTestCanvas::Read()), 100) << "the box outline in the points mode";
    EXPECT_FLOAT_EQ(box.size, 5.0f);

    // The pick pass uses the sizes of that frame.
    ASSERT_TRUE(GlTestCanvas::Begin());
    display.displayMode = 1;
    DrawRayFile(*file, display, gizmos, panel);
    EXPECT_EQ(RedPixels(GlTestCanvas::Read()), 0) << "no box outline in the rays mode";
    const wxPoint arrow = WindowOf(0.7, 0, 0);
    EXPECT_EQ(PickAt(arrow, [&] { DrawRayFileFilterGizmos(display, gizmos, panel); }), uint32_t(PickBoxArrowX));
}

TEST(SceneWidgetsGl, RaysFollowTheDocumentTransform) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    RestoreCamera restore;
    SetCameraRotation(0, 0, 0, 1);
    auto file = CreateRayFileDocument(RayFileZemax);
    RayDisplayModel display;
    display.zoomExtent = 1;  // 60 pixels a unit
    display.viewportWidth = GlTestCanvas::Width();
    display.viewportHeight = GlTestCanvas::Height();
    file->rayCount = 1;
    display.displayMode = 4;
    // One white point at (1, 0, 0).
    auto positions = std::make_unique<float[]>(6);
    auto colors = std::make_unique<float[]>(6);
    const float pair[6] = {1, 0, 0, 1, 0.5f, 0};
    std::copy(pair, pair + 6, positions.get());
    std::fill(colors.get(), colors.get() + 6, 1.0f);
    display.vertexBuffer = std::make_unique<CHardwareVertexBuffer>(std::move(positions), std::move(colors), 1, false);
    RecordingPanel panel;
    // Lit pixels within 3 of where a scene point lands.
    const auto litAround = [](const wxImage& image, double x, double y) {
        const wxPoint p = WindowOf(x, y, 0);
        const int fromBottom = image.GetHeight() - p.y;
        return LitPixels(image, p.x - 3, fromBottom - 3, p.x + 4, fromBottom + 4, 200);
    };

    DrawRayFile(*file, display, {}, panel);
    EXPECT_GT(litAround(GlTestCanvas::Read(), 1, 0), 0);

    // Moved 0.5 along y, then mirrored in x: the point lands at (-1, 0.5).
    ASSERT_TRUE(GlTestCanvas::Begin());
    file->modelMatrix(1, 3) = 0.5;
    file->transformFactors[0] = -1;
    DrawRayFile(*file, display, {}, panel);
    const wxImage moved = GlTestCanvas::Read();
    EXPECT_EQ(litAround(moved, 1, 0), 0);
    EXPECT_GT(litAround(moved, -1, 0.5), 0);
}
