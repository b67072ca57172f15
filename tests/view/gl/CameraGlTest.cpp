#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>

#include "view/gl/CameraGl.h"
#include "view/gl/GlTestCanvas.h"

namespace {
class CameraGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlTestCanvas::Begin());
        saved_ = CameraRotation;
        savedZoom_ = CameraZoom;
        w = GlTestCanvas::Width();
        h = GlTestCanvas::Height();
    }
    void TearDown() override {
        CameraRotation = saved_;
        CameraZoom = savedZoom_;
        CameraStepX = CameraStepY = 0;
    }
    int w = 0, h = 0;

private:
    Quaternion saved_;
    float savedZoom_ = 0;
};

bool AllFinite(GLenum which) {
    GLdouble m[16];
    glGetDoublev(which, m);
    for (double v : m)
        if (!std::isfinite(v)) return false;
    return true;
}

// The plane z = 2 of the scene, far larger than the view, drawn into the
// depth buffer.
void DrawPlaneZ2() {
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    glVertex3d(-100, -100, 2);
    glVertex3d(100, -100, 2);
    glVertex3d(100, 100, 2);
    glVertex3d(-100, 100, 2);
    glEnd();
    glFinish();
}

double DistanceToLine(const Vector4d& p, const TraceRay& ray) {
    const Vector4d v = Vector4dFromPoints(ray.origin, p);
    const Vector4d c = Vector4dCross(v, ray.direction);
    return Vector4dLength(c) / Vector4dLength(ray.direction);
}
}  // namespace

TEST_F(CameraGl, ZeroSizedViewportOrZoomGivesAFiniteProjectionAndNoError) {
    for (float zoom : {5.0f, 0.0f}) {
        CameraZoom = zoom;
        for (const auto& size : {std::pair{0, 0}, std::pair{0, 200}, std::pair{300, 0}, std::pair{300, 200}}) {
            SCOPED_TRACE(testing::Message() << zoom << " " << size.first << "x" << size.second);
            SetViewportSize(size.first, size.second);
            EXPECT_GE(ViewportWidth, 1);
            EXPECT_GE(ViewportHeight, 1);
            EXPECT_TRUE(AllFinite(GL_PROJECTION_MATRIX));
            BeginPick(10, 10);
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glRenderMode(GL_RENDER);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
}

TEST_F(CameraGl, ApplyCameraFoldsStepsSetsTheHeadLightAndNeverTurnsNaN) {
    CameraZoom = 5;
    SetViewportSize(w, h);
    struct Case {
        const char* name;
        Quaternion q;
    };
    const Case cases[] = {
        {"w a hair past 1", {1e-9, 0, 0, 1.0000000000000002}},
        {"w a hair below -1", {0, 1e-9, 0, -1.0000000000000002}},
        {"no vector part, any w", {0, 0, 0, 7}},
        {"isometric", IsometricCameraRotation()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraRotation = c.q;
        ApplyCamera();
        EXPECT_TRUE(AllFinite(GL_MODELVIEW_MATRIX));
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
    CameraRotation = {0, 0, 0, 7};
    ApplyCamera();
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0) << i;

    // The light is set under the identity: its direction stays fixed to the eye.
    GLfloat light[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, light);
    EXPECT_FLOAT_EQ(light[0], 1.0f);
    EXPECT_FLOAT_EQ(light[2], -3.0f);
    EXPECT_FLOAT_EQ(light[3], 0.0f);

    CameraRotation = {0, 0, 0, 1};
    CameraStepY = 90;
    ApplyCamera();
    EXPECT_EQ(CameraStepY, 0.0f);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // 90 degrees about y sends x to -z: column 0 is (0, 0, -1).
    EXPECT_NEAR(m[0], 0, 1e-6);  // GL keeps its matrices in single precision
    EXPECT_NEAR(m[2], -1, 1e-6);
}

TEST_F(CameraGl, ProjectAndUnprojectRoundTripWithinHalfAPixel) {
    CameraZoom = 10;
    CameraRotation = IsometricCameraRotation();
    SetViewportSize(w, h);
    ApplyCamera();
    DrawPlaneZ2();
    const double unitsPerPixel = 2.0 * CameraZoom / std::min(w, h);
    const Vector3d points[] = {{0, 0, 2}, {3, -2, 2}, {-4, 1.5, 2}, {1.25, 3.5, 2}};
    for (const Vector3d& p : points) {
        SCOPED_TRACE(p.x);
        Vector3d window;
        ASSERT_TRUE(ProjectToWindow(p, window));
        ASSERT_GT(window.x, 0);
        ASSERT_LT(window.x, w);
        ASSERT_GT(window.y, 0);
        ASSERT_LT(window.y, h);
        const int px = int(std::lround(window.x)), py = int(std::lround(window.y));

        // The ray through the pixel passes within half a pixel (diagonal) of the point.
        const TraceRay ray = PickRay(px, py);
        EXPECT_NEAR(Vector4dLength(ray.direction), 1.0, 1e-6);
        EXPECT_LT(DistanceToLine({p.x, p.y, p.z, 1}, ray), 0.71 * unitsPerPixel);
        Vector3d nearWindow;
        ASSERT_TRUE(ProjectToWindow({ray.origin.x, ray.origin.y, ray.origin.z}, nearWindow));
        EXPECT_NEAR(nearWindow.z, 0.0, 1e-6) << "the ray starts on the near plane";

        // The depth under the pixel gives back a point of the plane, and that
        // point projects onto the same pixel.
        // Depth is read at the pixel's centre and unprojected at its corner,
        // so on the slanted plane the point may sit off it by that half pixel.
        const Vector4d q = UnprojectPixel(px, py);
        const double slant = std::abs(ray.direction.z);  // cosine between view and plane normal
        EXPECT_LT(std::abs(q.z - 2.0), 0.71 * unitsPerPixel / slant);
        EXPECT_EQ(q.w, 1.0);
        // Off by the rounding to the pixel plus that centre-to-corner shift.
        EXPECT_LT(std::hypot(q.x - p.x, q.y - p.y), 2 * 0.71 * unitsPerPixel / slant);
        Vector3d back;
        ASSERT_TRUE(ProjectToWindow({q.x, q.y, q.z}, back));
        EXPECT_NEAR(back.x, px, 0.5);
        EXPECT_NEAR(back.y, py, 0.5);
    }
}

TEST_F(CameraGl, TopRowMapsToTheViewportHeight) {
    CameraZoom = 10;
    CameraRotation = {0, 0, 0, 1};
    SetViewportSize(w, h);
    ApplyCamera();
    DrawPlaneZ2();
    // Mouse y = 0 is window y = h: the ray and the point lie on the top edge
    // of the view volume, and the depth comes from the top row, not from
    // outside the window.
    const OrthoBox box = CameraOrthoBox(CameraZoom, w, h);
    const TraceRay ray = PickRay(w / 2, 0);
    EXPECT_NEAR(ray.origin.y, box.top, 1e-5);
    const Vector4d q = UnprojectPixel(w / 2, 0);
    EXPECT_NEAR(q.y, box.top, 1e-5);
    EXPECT_NEAR(q.z, 2.0, 1e-3);
    Vector3d window;
    ASSERT_TRUE(ProjectToWindow({0, box.top, 2}, window));
    EXPECT_NEAR(window.y, 0.0, 1e-4);
}

namespace {
void NamedSquare(GLuint name, double cx, double cy, double z, double half) {
    glPushName(name);
    glBegin(GL_QUADS);
    glVertex3d(cx - half, cy - half, z);
    glVertex3d(cx + half, cy - half, z);
    glVertex3d(cx + half, cy + half, z);
    glVertex3d(cx - half, cy + half, z);
    glEnd();
    glPopName();
}

uint32_t PickAt(int mouseX, int mouseY) {
    BeginPick(mouseX, mouseY);
    NamedSquare(3, -4, 4, 0, 1);   // upper left, in front
    NamedSquare(7, -4, 4, -5, 2);  // behind 3, larger
    NamedSquare(5, 4, -4, 0, 1);   // lower right
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFlush();
    const GLint hits = glRenderMode(GL_RENDER);
    return hits == 0 ? 0 : NearestPickName(hits, PickBuffer);
}
}  // namespace

TEST_F(CameraGl, NamedQuadIsPickedAtItsCentre) {
    CameraZoom = 10;
    CameraRotation = {0, 0, 0, 1};
    SetViewportSize(w, h);
    ApplyCamera();
    struct Case {
        const char* name;
        Vector3d at;
        uint32_t expected;
    };
    const Case cases[] = {
        {"front square over a bigger one behind", {-4, 4, 0}, 3},
        {"the one behind where it shows alone", {-5.6, 2.4, -5}, 7},
        {"lower right", {4, -4, 0}, 5},
        {"empty space", {4, 4, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3d window;
        ASSERT_TRUE(ProjectToWindow(c.at, window));
        EXPECT_EQ(PickAt(int(std::lround(window.x)), int(std::lround(window.y))), c.expected);
        GLint projectionDepth = 0;
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
        EXPECT_EQ(projectionDepth, 1);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CameraGl, CaptureViewTextureKeepsTheSquareRowsInOrder) {
    auto renderHalves = [] {
        // Lower half red, upper half green, in whatever square is current.
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 1);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 0, 0);
        glRectd(0, 0, 1, 0.5);
        glFinish();
    };
    for (const auto& c : {std::pair{3, 2}, std::pair{100, 64}, std::pair{200, 128}}) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        TextureHolder texture = CaptureViewTexture(c.first, renderHalves);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        ASSERT_TRUE(texture);
        EXPECT_EQ(ViewportWidth, c.second);
        EXPECT_EQ(ViewportHeight, c.second);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        glBindTexture(GL_TEXTURE_2D, GLuint(*texture));
        GLint tw = 0, th = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
        EXPECT_EQ(tw, c.second);
        EXPECT_EQ(th, c.second);
        const int s = c.second;
        std::vector<unsigned char> pixels(size_t(s) * size_t(s) * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        // First texture row is the bottom of the view: every texel of the
        // lower half red, of the upper half green.
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                const unsigned char* p = pixels.data() + (size_t(y) * size_t(s) + size_t(x)) * 3;
                const bool lower = y < s / 2;
                ASSERT_EQ(p[0], lower ? 255 : 0) << x << "," << y;
                ASSERT_EQ(p[1], lower ? 0 : 255) << x << "," << y;
            }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
