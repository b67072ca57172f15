/*
 * Presents the view's widgets and the shared camera globals to far-field drawing as an
 * IFarFieldView, for one frame. The client size and mouse position are copied in at construction.
 * Camera calls forward to the global GL helpers, and drawing calls forward to the widgets in
 * FarFieldViewParts, skipping any that is null. The cursor point lives in the global
 * FarFieldCursorPoint, so every host reads and writes the same point.
 */
#include "view/gl/FarFieldViewHost.h"

#include "view/Camera.h"
#include "view/RenderLoop.h"
#include "view/gl/CameraGl.h"
#include "view/gl/ColorLegend.h"
#include "view/gl/GlFonts.h"
#include "view/gl/SceneWidgetsGl.h"

CFarFieldViewHost::CFarFieldViewHost(const FarFieldViewParts& parts, int clientWidth, int clientHeight, int mouseX,
                                     int mouseY)
    : parts_(parts), clientWidth_(clientWidth), clientHeight_(clientHeight), mouseX_(mouseX), mouseY_(mouseY) {}

bool CFarFieldViewHost::ScreenshotDialogShown() const { return ::ScreenshotDialogShown; }

void CFarFieldViewHost::BeginOverlay2D(int width, int height) { ::BeginOverlay2D(width, height); }

void CFarFieldViewHost::SetViewportSize(int width, int height) { ::SetViewportSize(width, height); }

void CFarFieldViewHost::SetZoomAndProjection(float zoom) {
    // The zoom must be stored first, because the projection box is built from CameraZoom.
    CameraZoom = zoom;
    SetProjection();
}

float CFarFieldViewHost::Zoom() const { return CameraZoom; }

void CFarFieldViewHost::ApplyCamera() { ::ApplyCamera(); }

void CFarFieldViewHost::UpdateCursorPoint() {
    // When this is off, CursorPoint keeps returning the last point some other host wrote.
    if (!updatesCursorPoint) return;
    // This reads whatever the depth buffer holds now, so it gives the scene point only after the
    // scene has been drawn this frame.
    const Vector4d point = UnprojectPixel(mouseX_, mouseY_);
    FarFieldCursorPoint[0] = point.x;
    FarFieldCursorPoint[1] = point.y;
    FarFieldCursorPoint[2] = point.z;
}

void CFarFieldViewHost::CursorPoint(double point[3]) const {
    for (int i = 0; i < 3; ++i) point[i] = FarFieldCursorPoint[i];
}

void CFarFieldViewHost::DrawAxisTriad(float length) {
    if (!parts_.axisTriad) return;
    // The length is written into the shared triad and stays there for later draws.
    parts_.axisTriad->length = length;
    parts_.axisTriad->Draw();
}

void CFarFieldViewHost::DrawColorLegend(float minimum, float step) {
    if (!parts_.colorLegend) return;
    parts_.colorLegend->minimum = minimum;
    parts_.colorLegend->step = step;
    ::DrawColorLegend(*parts_.colorLegend);
}

void CFarFieldViewHost::DrawPulsingArrows(float offset, float size) {
    if (parts_.arrows) ::DrawPulsingArrows(*parts_.arrows, offset, size);
}

void CFarFieldViewHost::DrawText(Font font, int x, int y, float r, float g, float b, bool centred,
                                 const std::string& latin1) {
    // Any font other than Font::Text uses the label font.
    BitmapFont* bitmap = font == Font::Text ? parts_.textFont : parts_.labelFont;
    if (!bitmap) return;
    // The last argument false makes Begin take the current viewport, so the text lands in whatever
    // viewport the caller has set.
    bitmap->Begin(centred, r, g, b, false);
    bitmap->Print(x, y, latin1);
    bitmap->End();
}

void CFarFieldViewHost::DrawSceneText(float x, float y, float z, float size, const std::string& latin1) {
    // The text is passed through "%s", so a percent sign in it is printed as it stands and is
    // never read as a format.
    if (parts_.outlineFont) DrawText3D(*parts_.outlineFont, x, y, z, size, "%s", latin1.c_str());
}
