/*
 * Turns the shared camera globals (CameraZoom, CameraRotation and the viewport size) into GL
 * state, and maps between mouse pixels and scene points. SetViewportSize stores a clamped size and
 * reloads the projection, and ApplyCamera rebuilds both the projection and the model-view. The
 * unproject, pick-ray and project helpers read whatever matrices are loaded at call time, so they
 * give camera positions only after ApplyCamera has run on the same context. Mouse y is flipped
 * against the viewport height because GL counts rows from the bottom.
 */
#include "view/gl/CameraGl.h"
#include "view/gl/GlSetup.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {
// A zoom of 0 (before the first scene sets one) makes a box of no size,
// which glOrtho refuses with an error that would stay queued and be blamed on
// a later call; the matrix is then left as it is, as glOrtho would leave it.
void LoadCameraBox() {
    const OrthoBox box = CameraOrthoBox(CameraZoom, ViewportWidth, ViewportHeight);
    // Infinite or NaN corners, or a box of zero width, height or depth, all skip glOrtho.
    const bool usable = std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.zNear) &&
                        box.left != box.right && box.bottom != box.top && box.zNear != box.zFar;
    if (usable) glOrtho(box.left, box.right, box.bottom, box.top, box.zNear, box.zFar);
}

struct SceneMatrices {
    GLint viewport[4];
    GLdouble modelView[16];
    GLdouble projection[16];
};

// The matrices are read fresh on every call, so the result follows the current GL state rather
// than the camera globals.
SceneMatrices ReadSceneMatrices() {
    SceneMatrices m;
    glGetIntegerv(GL_VIEWPORT, m.viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, m.modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
    return m;
}

Vector4d Unproject(const SceneMatrices& m, double x, double y, double depth) {
    GLdouble sx = 0, sy = 0, sz = 0;
    gluUnProject(x, y, depth, m.modelView, m.projection, m.viewport, &sx, &sy, &sz);
    return {sx, sy, sz, 1.0};
}
}  // namespace

void SetViewportSize(int width, int height) {
    ViewportWidth = std::max(width, 1);
    ViewportHeight = std::max(height, 1);
    glViewport(0, 0, ViewportWidth, ViewportHeight);
    SetProjection();
}

void SetProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    LoadCameraBox();
}

void ApplyCamera() {
    SetProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Set under the identity, so the light turns with the viewer, not the scene.
    const GLfloat ambient[] = {0.1f, 0.1f, 0.1f, 1.0f};
    const GLfloat diffuse[] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat specular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    // A w of 0 makes light 0 directional, shining from (1, 1, -3), rather than a point light.
    const GLfloat position[] = {1.0f, 1.0f, -3.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    // Pending drag and key steps are folded into CameraRotation before it is read, so a turn shows
    // in the same frame.
    FoldCameraSteps();
    Vector3d axis;
    const double degrees = QuatToAngleAxisDeg(CameraRotation, axis);
    glRotated(degrees, axis.x, axis.y, axis.z);
}

void BeginOverlay2D(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void BeginPick(int mouseX, int mouseY) {
    glSelectBuffer(GLsizei(kPickBufferSize), PickBuffer);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glRenderMode(GL_SELECT);
    glInitNames();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // GL counts rows from the bottom, so in a 600-pixel-high viewport a mouse at y = 100 picks
    // around window row 500.
    gluPickMatrix(mouseX, viewport[3] - mouseY, 5, 5, viewport);
    // This call must follow gluPickMatrix: glOrtho multiplies onto the pick matrix, which narrows
    // the camera box to the 5 x 5 region.
    LoadCameraBox();
    glMatrixMode(GL_MODELVIEW);
}

Vector4d UnprojectPixel(int mouseX, int mouseY) {
    const SceneMatrices m = ReadSceneMatrices();
    const int windowY = m.viewport[3] - mouseY;
    // A mouse at y = 0 gives windowY = height, one past the top row. The clamp reads the depth
    // from row height-1, while the unprojection below still uses the unclamped windowY.
    const int readX = std::clamp(mouseX, 0, std::max(m.viewport[2] - 1, 0));
    const int readY = std::clamp(windowY, 0, std::max(m.viewport[3] - 1, 0));
    GLfloat depth = 1.0f;
    glReadPixels(m.viewport[0] + readX, m.viewport[1] + readY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return Unproject(m, mouseX, windowY, depth);
}

TraceRay PickRay(int mouseX, int mouseY) {
    const SceneMatrices m = ReadSceneMatrices();
    const double windowY = m.viewport[3] - mouseY;
    // Depth 0 is the near plane and depth 1 the far plane, so the ray runs from the near point
    // toward the far one.
    const Vector4d nearPoint = Unproject(m, mouseX, windowY, 0.0);
    const Vector4d farPoint = Unproject(m, mouseX, windowY, 1.0);
    return MakeTraceRay(nearPoint, Vector4dFromPoints(nearPoint, farPoint), true);
}

bool ProjectToWindow(const Vector3d& point, Vector3d& window) {
    const SceneMatrices m = ReadSceneMatrices();
    GLdouble wx = 0, wy = 0, wz = 0;
    if (gluProject(point.x, point.y, point.z, m.modelView, m.projection, m.viewport, &wx, &wy, &wz) != GL_TRUE)
        return false;
    // y is flipped back to count from the top like mouse coordinates: wy = 150 in a 600-high
    // viewport becomes 450.
    window = {wx, m.viewport[3] - wy, wz};
    return true;
}

TextureHolder CaptureViewTexture(int side, const std::function<void()>& render) {
    // A square larger than the card takes is cut to what it takes.
    GLint maxTexture = 0, maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    int size = ViewTextureSize(side);
    while (size > 2 && (size > maxTexture || size > maxViewport[0] || size > maxViewport[1])) size /= 2;

    // The viewport becomes the square before rendering, so the pixels read back hold the whole
    // scene.
    SetViewportSize(size, size);
    if (render) render();

    std::vector<unsigned char> pixels;
    try {
        // Three bytes per RGB pixel means 2048 x 2048 needs 12 MiB. If that allocation fails, the
        // function returns null instead of throwing.
        pixels.resize(size_t(size) * size_t(size) * 3);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    ReadBackBufferRgb(size, size, pixels.data());
    glFlush();
    return CreateOpaqueTexture(pixels.data(), size, size);
}
