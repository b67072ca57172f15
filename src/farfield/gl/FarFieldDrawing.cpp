/*
 * Draws a far-field document and the far fields chained to it through `compared`, either as polar
 * diagrams (viewMode 1) or as 3D solids, on screen or for an image. DrawFarField collects one
 * FarFieldPicture per LDTFile, with the document itself always at index 0, and passes the chain to
 * DrawFarFieldPictures. When the cutting plane is being picked, it stores the mirror side in the
 * document. Among the solids, the document is drawn lit and opaque, and each compared solid is
 * drawn translucent over it. Every GL state that is changed for a solid is set back afterwards.
 */
#include "farfield/gl/FarFieldDrawing.h"

#include <GL/glew.h>

#include <algorithm>

#include "farfield/LdtFile.h"
#include "farfield/PhotometricData.h"
#include "farfield/PolarDiagram.h"

namespace {

// Callers pass a non-empty chain: the overlay texts are always taken from chain[0].
void DrawPolarPictures(std::span<FarFieldPicture> chain, IFarFieldView& view, int width, int height, bool withTexts) {
    view.BeginOverlay2D(width, height);
    // Every list is in place before the scale is taken, so that the first
    // frame already draws all diagrams over one scale.
    int32_t radius = 0;
    bool any = false;
    for (FarFieldPicture& picture : chain) {
        if (!picture.diagram) continue;
        picture.diagram->SetCurves(picture.curves);
        picture.diagram->SetViewportSize(width, height);
        // The first diagram's radius seeds the maximum, so nothing rests on a starting value;
        // radii 120 and 80 give 120 for both diagrams.
        radius = any ? std::max(radius, picture.diagram->GetMaxRadius()) : picture.diagram->GetMaxRadius();
        any = true;
    }
    for (size_t i = 0; i < chain.size(); ++i) {
        CPolarDiagram* diagram = chain[i].diagram;
        if (!diagram) continue;
        diagram->SetScale(radius);
        LoadPolarDiagramProjection(*diagram);
        // i > 0 marks a compared diagram, drawn over the first.
        DrawPolarDiagram(*diagram, i > 0, view);
    }
    if (withTexts) DrawOverlayLines(FarFieldOverlayLines(chain[0].overlay, height), view);
}

// The solids of the chain under the camera already applied; then, for the
// document alone, what goes around it. Returns the mirror side.
bool DrawSolidPictures(std::span<FarFieldPicture> chain, IFarFieldView& view, bool forImage) {
    const FarFieldPicture& document = chain[0];
    // false: the document's own solid is drawn lit and opaque.
    DrawSolidTriangles(document.drawTriangles, document.viewMode, false);
    // Read before the compared solids: the pointer picks the document's own surface.
    if (!forImage) view.UpdateCursorPoint();
    for (size_t i = 1; i < chain.size(); ++i) DrawSolidTriangles(chain[i].drawTriangles, chain[i].viewMode, true);

    view.DrawAxisTriad(0.8f * view.Zoom());
    const bool texts = document.textsShown && !forImage;
    // The legend carries numbers: it goes with the texts, never into an image.
    if (texts) view.DrawColorLegend(0, document.maximum / 5);
    bool mirrorSide = false;
    // The quad's half size is 0.7 of GetSceneExtent. For an image the pick mode is 0: no arrows
    // are drawn and the side stays false.
    if (document.cuttingPlaneShown)
        mirrorSide = DrawCuttingPlane(document.cuttingPlaneAngle, 0.7f * document.cuttingPlaneExtent,
                                      forImage ? 0 : document.pickMode, view);
    // While picking, the mirror prompt takes the place of the overlay texts; the texts are also
    // left out while the screenshot dialog is shown.
    if (!forImage && document.pickMode == 1) DrawMirrorPrompt(view);
    else if (texts && !view.ScreenshotDialogShown())
        DrawOverlayLines(FarFieldOverlayLines(document.overlay, view.ClientHeight()), view);
    return mirrorSide;
}

}  // namespace

bool DrawFarFieldPictures(std::span<FarFieldPicture> chain, IFarFieldView& view) {
    if (chain.empty()) return false;
    const FarFieldPicture& document = chain[0];
    if (document.viewMode == 1) {
        DrawPolarPictures(chain, view, document.width, document.height, document.textsShown);
        // The polar views have no cutting plane, so there is no side to report.
        return false;
    }
    view.SetViewportSize(document.width, document.height);
    // Only the second picture's extent is offered to SolidViewExtent; further far fields in the
    // chain do not change the zoom.
    const float* compared = chain.size() > 1 ? &chain[1].sceneExtent : nullptr;
    view.SetZoomAndProjection(SolidViewExtent(document.sceneExtent, compared));
    view.ApplyCamera();
    return DrawSolidPictures(chain, view, false);
}

void DrawFarFieldPicturesForImage(std::span<FarFieldPicture> chain, IFarFieldView& view) {
    if (chain.empty()) return;
    const FarFieldPicture& document = chain[0];
    if (document.viewMode == 1) {
        // The image's own square (512 pixels for a view of common size), not
        // the view's: a diagram drawn larger than the capture would be cut.
        DrawPolarPictures(chain, view, view.ClientWidth(), view.ClientHeight(), false);
        return;
    }
    // An image uses 1.5 times the document's extent and ignores the compared solid; the viewport
    // is not set here, so the view's current one applies.
    view.SetZoomAndProjection(SolidViewExtent(1.5f * document.sceneExtent, nullptr));
    view.ApplyCamera();
    DrawSolidPictures(chain, view, true);
}

void DrawSolidTriangles(const std::function<void()>& drawTriangles, int viewMode, bool compared) {
    // viewMode 2 draws wireframe; every other mode fills.
    glPolygonMode(GL_FRONT_AND_BACK, viewMode == 2 ? GL_LINE : GL_FILL);
    if (compared) {
        // Translucent over the first far field: both shells must show, so no
        // face is culled.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
    }
    // The mesh's triangles run clockwise seen from outside and the scene is
    // mirrored in z: counter-clockwise fronts are its outer faces.
    glFrontFace(GL_CCW);
    if (drawTriangles) drawTriangles();
    // Sets the front face back to clockwise, and below undoes each enable and disable made above,
    // so the next solid starts from the same state.
    glFrontFace(GL_CW);
    if (compared) {
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_LIGHTING);
    }
    // Fill is restored even after wireframe, so the cutting-plane quad drawn next is solid.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// The quad spans 2s by 2s in the x-z plane, turned by phi degrees about z. Culling is off so that
// both of its faces show, and the push and pop keep the rotation from reaching later drawing. The
// label sits at the corner (s, 0, s) with height s / 15. With pick mode 1 the pulsing arrows point
// to -s or s, according to the cursor's side.
bool DrawCuttingPlane(float phi, float halfSize, int pickMode, IFarFieldView& view) {
    const float s = halfSize;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glRotatef(phi, 0, 0, 1);
    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3f(s, 0, -s);
    glVertex3f(s, 0, s);
    glVertex3f(-s, 0, s);
    glVertex3f(-s, 0, -s);
    glEnd();
    glColor4f(0, 0, 0, 1);
    view.DrawSceneText(s, 0, s, s / 15, CuttingPlaneLabel(phi));
    glColor4f(1, 1, 1, 1);
    bool mirrorSide = false;
    if (pickMode == 1) {
        double cursor[3];
        view.CursorPoint(cursor);
        mirrorSide = CursorOnMirrorSide(phi, cursor);
        view.DrawPulsingArrows(mirrorSide ? -s : s, s);
    }
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return mirrorSide;
}

void DrawOverlayLines(const std::vector<FarFieldTextLine>& lines, IFarFieldView& view) {
    // Every line starts 10 pixels in, red when flagged and black otherwise.
    for (const FarFieldTextLine& line : lines)
        view.DrawText(IFarFieldView::Font::Text, 10, line.y, line.red ? 1.0f : 0.0f, 0, 0, false, line.text);
}

void DrawMirrorPrompt(IFarFieldView& view) {
    // Centred horizontally, 25 pixels from the ClientHeight edge.
    view.DrawText(IFarFieldView::Font::Text, view.ClientWidth() / 2, view.ClientHeight() - 25, 1, 0, 0, true,
                  MirrorPromptText);
}
// ---- the document ------------------------------------------------------------------

namespace {

// cuttingPlaneExtent comes from GetSceneExtent, while sceneExtent is the raw field. drawTriangles
// captures the raw buffer pointer, and diagram and curves point into the document, so a picture
// must not outlive the document or its buffer. Without a buffer, drawTriangles stays empty and
// DrawSolidTriangles draws nothing.
FarFieldPicture PictureOf(LDTFile& document) {
    FarFieldPicture picture;
    picture.viewMode = document.viewMode;
    picture.width = document.viewportWidth;
    picture.height = document.viewportHeight;
    picture.sceneExtent = document.sceneExtent;
    picture.cuttingPlaneExtent = document.GetSceneExtent();
    picture.textsShown = document.textOverlay;
    picture.pickMode = document.pickMode;
    picture.cuttingPlaneShown = document.mirrorMode == 1;
    picture.cuttingPlaneAngle = document.cuttingPlaneAngle;
    if (ISolidBuffer* buffer = document.vertexBuffer.get())
        picture.drawTriangles = [buffer] { buffer->DrawTriangles(); };
    picture.diagram = &document.polarDiagram;
    picture.curves = &document.planeCurves;

    FarFieldOverlayValues& overlay = picture.overlay;
    overlay.name = document.GetName();
    // GetMaximum fills the C angle and gamma of the maximum; the same value goes to both the
    // picture and the overlay.
    overlay.maximum = picture.maximum = document.GetMaximum(overlay.maximumCAngle, overlay.maximumGamma);
    // Without info, the step, percentage and ratio fields keep their defaults.
    if (const TLdtInfo* info = document.GetInfo()) {
        overlay.cStep = info->Dc;
        overlay.gammaStep = info->Dg;
        overlay.fluxPercentage = info->fluxPercentage;
        overlay.outputRatio = info->LORL;
    }
    overlay.lampFlux = document.lampFluxTotal;
    if (document.compared) {
        overlay.hasCompared = true;
        overlay.comparedPath = document.compared->path;
    }
    return picture;
}

// The document and the far fields it compares with, in drawing order.
std::vector<FarFieldPicture> ChainOf(IFernInterface& document, std::vector<LDTFile*>& documents) {
    std::vector<FarFieldPicture> chain;
    // The walk stops at the first far field that is not an LDTFile; `documents` runs parallel to
    // the chain, index for index.
    for (IFernInterface* far = &document; far; far = far->compared.get()) {
        auto* ldt = dynamic_cast<LDTFile*>(far);
        if (!ldt) break;
        documents.push_back(ldt);
        chain.push_back(PictureOf(*ldt));
    }
    return chain;
}

}  // namespace

void DrawFarField(IFernInterface& document, IFarFieldView& view) {
    std::vector<LDTFile*> documents;
    std::vector<FarFieldPicture> chain = ChainOf(document, documents);
    if (chain.empty()) return;
    const bool mirrorSide = DrawFarFieldPictures(chain, view);
    // Written only in the one case where DrawCuttingPlane works out a side.
    if (chain[0].cuttingPlaneShown && chain[0].pickMode == 1) documents[0]->cuttingPlaneSide = mirrorSide;
}

// The image path draws without changing the document: no side is stored.
void DrawFarFieldForImage(IFernInterface& document, IFarFieldView& view) {
    std::vector<LDTFile*> documents;
    std::vector<FarFieldPicture> chain = ChainOf(document, documents);
    DrawFarFieldPicturesForImage(chain, view);
}
