/*
 * Draws a ray document into the view from the document, its RayDisplayModel and the view's gizmos.
 * DrawRayFile sets the viewport, camera and triad, the page outlines, and the rays under the
 * document's transform inside a pushed model-view. It then draws the position handles, geometry,
 * legend and statistics text. The thumbnail and pick entry points reuse the camera, ray and handle
 * helpers. Handle sizes are written only by DrawRayFile and stay on the gizmos, so the pick pass
 * uses the sizes from the last full draw.
 */
#include "view/gl/RayDisplayGl.h"

#include <GL/glew.h>

#include "geometry/gl/GeometryDrawing.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/TransformExport.h"
#include "view/FilterPanel.h"
#include "view/RayDisplayModel.h"
#include "view/RayOverlay.h"
#include "view/gl/CameraGl.h"
#include "view/gl/ColorLegend.h"
#include "view/gl/GlFonts.h"
#include "view/gl/SceneWidgetsGl.h"

namespace {
constexpr int kOverlayTextX = 40;

void SetUpCameraAndTriad(const RayDisplayModel& display, CAxisTriad* axisTriad) {
    // The zoom must be set before SetProjection reads it. For an extent of 10 the zoom is 20 and
    // the triad 15.
    CameraZoom = 2 * display.zoomExtent;
    SetProjection();
    ApplyCamera();
    if (axisTriad) {
        axisTriad->length = 1.5f * display.zoomExtent;
        axisTriad->Draw();
    }
}

void DrawRays(const RayDisplayModel& display) {
    if (!display.vertexBuffer) return;
    // Mode 1 draws lines. Every other mode draws points, with `ends` true for each mode except 2.
    if (display.displayMode == 1) display.vertexBuffer->DrawLines();
    else display.vertexBuffer->DrawPoints(display.displayMode != 2);
}

void DrawPositionHandles(const RayFileGizmos& gizmos, IFilterPanel& panel, bool withSphere) {
    const int flags = panel.GetFilterFlags();
    // A handle is drawn only when its filter is ticked on the panel and the gizmo exists.
    if ((flags & BoxFilter) && gizmos.box) gizmos.box->Draw();
    if ((flags & SphereFilter) && gizmos.sphere) gizmos.sphere->Draw(1, 0, 0, 1, withSphere);
}
}  // namespace

void DrawRayFile(IFile& file, const RayDisplayModel& display, const RayFileGizmos& gizmos, IFilterPanel& panel) {
    SetViewportSize(display.viewportWidth, display.viewportHeight);
    SetUpCameraAndTriad(display, gizmos.axisTriad);
    if ((display.directionPageActive || display.planePageActive) && gizmos.region)
        DrawFilterRegions(*gizmos.region, panel);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The transform preview first, then the mirror factors.
    glMultMatrixd(Mat4Transpose(DocumentTransform(file.ModelMatrix(), file.TransformFactors())).m);
    DrawRays(display);
    glPopMatrix();

    if (display.displayMode != 1 && display.positionPageActive) {
        // A scene radius of 4 gives both handles size 6. In line mode the handles are skipped and
        // keep their old size.
        const float size = 1.5f * file.SceneRadius();
        if (gizmos.box) gizmos.box->size = size;
        if (gizmos.sphere) gizmos.sphere->size = size;
        DrawPositionHandles(gizmos, panel, true);
    }
    if (display.showGeometry && file.Geometry()) DrawGeometry(*file.Geometry());

    if (ColorLegend* legend = gizmos.colorLegend) {
        // The legend's range is read from the file on every frame.
        const LegendRange range = RayLegendRange(file);
        legend->minimum = range.minimum;
        legend->step = range.step;
        DrawColorLegend(*legend);
    }

    if (BitmapFont* font = gizmos.overlayFont) {
        font->Begin(false, 0, 0, 0, false);
        // Each statistics line is printed at the fixed x and its own y.
        for (const OverlayLine& line : RayOverlayLines(file)) font->Print(kOverlayTextX, line.y, line.text);
        font->End();
    }
}

void DrawRayFileForImage(const RayDisplayModel& display, const RayFileGizmos& gizmos) {
    // The viewport and the document's transform are left to the caller.
    SetUpCameraAndTriad(display, gizmos.axisTriad);
    glMatrixMode(GL_MODELVIEW);
    DrawRays(display);
}

void DrawRayFileFilterGizmos(const RayDisplayModel& display, const RayFileGizmos& gizmos, IFilterPanel& panel) {
    // The handles are drawn without the sphere, and the outline only for the Direction page.
    if (display.positionPageActive) DrawPositionHandles(gizmos, panel, false);
    if (display.directionPageActive && gizmos.region) DrawFilterRegions(*gizmos.region, panel);
}
