#include "view/gl/RayDisplayGl.h"

#include <GL/glew.h>

#include "geometry/gl/GeometryDrawing.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/TransformExport.h"
#include "view/FilterPanel.h"
#include "view/RayOverlay.h"
#include "view/gl/CameraGl.h"
#include "view/gl/ColorLegend.h"
#include "view/gl/GlFonts.h"
#include "view/gl/SceneWidgetsGl.h"

namespace {
constexpr int kOverlayTextX = 40;

void SetUpCameraAndTriad(IFile& file) {
    CameraZoom = 2 * file.zoomExtent;
    SetProjection();
    ApplyCamera();
    if (file.axisTriad) {
        file.axisTriad->length = 1.5f * file.zoomExtent;
        file.axisTriad->Draw();
    }
}

void DrawRays(IFile& file) {
    if (!file.vertexBuffer) return;
    if (file.displayMode == 1)
        file.vertexBuffer->DrawLines();
    else
        file.vertexBuffer->DrawPoints(file.displayMode != 2);
}

void DrawPositionHandles(const RayFileGizmos& gizmos, IFilterPanel& panel, bool withSphere) {
    const int flags = panel.GetFilterFlags();
    if ((flags & BoxFilter) && gizmos.box) gizmos.box->Draw();
    if ((flags & SphereFilter) && gizmos.sphere) gizmos.sphere->Draw(1, 0, 0, 1, withSphere);
}
}  // namespace

void DrawRayFile(IFile& file, const RayFileGizmos& gizmos, IFilterPanel& panel) {
    SetViewportSize(file.viewportWidth, file.viewportHeight);
    SetUpCameraAndTriad(file);
    if ((file.directionPageActive || file.planePageActive) && gizmos.region) DrawFilterRegions(*gizmos.region, panel);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The transform preview first, then the mirror factors.
    glMultMatrixd(Mat4Transpose(DocumentTransform(file.modelMatrix, file.transformFactors)).m);
    DrawRays(file);
    glPopMatrix();

    if (file.displayMode != 1 && file.positionPageActive) {
        const float size = 1.5f * file.sceneRadius;
        if (gizmos.box) gizmos.box->size = size;
        if (gizmos.sphere) gizmos.sphere->size = size;
        DrawPositionHandles(gizmos, panel, true);
    }
    if (file.showGeometry && file.geometry) DrawGeometry(*file.geometry);

    if (file.colorLegend) {
        const LegendRange range = RayLegendRange(file);
        file.colorLegend->minimum = range.minimum;
        file.colorLegend->step = range.step;
        DrawColorLegend(*file.colorLegend);
    }

    if (file.overlayFont) {
        file.overlayFont->Begin(false, 0, 0, 0, false);
        for (const OverlayLine& line : RayOverlayLines(file)) file.overlayFont->Print(kOverlayTextX, line.y, line.text);
        file.overlayFont->End();
    }
}

void DrawRayFileForImage(IFile& file) {
    SetUpCameraAndTriad(file);
    glMatrixMode(GL_MODELVIEW);
    DrawRays(file);
}

void DrawRayFileFilterGizmos(IFile& file, const RayFileGizmos& gizmos, IFilterPanel& panel) {
    if (file.positionPageActive) DrawPositionHandles(gizmos, panel, false);
    if (file.directionPageActive && gizmos.region) DrawFilterRegions(*gizmos.region, panel);
}
