#include "farfield/gl/FarFieldDrawing.h"

#include <GL/glew.h>

void DrawSolidTriangles(const std::function<void()>& drawTriangles, int viewMode, bool compared) {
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
    glFrontFace(GL_CW);
    if (compared) {
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_LIGHTING);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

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

void DrawOverlayLines(const std::vector<OverlayLine>& lines, IFarFieldView& view) {
    for (const OverlayLine& line : lines)
        view.DrawText(IFarFieldView::Font::Text, 10, line.y, line.red ? 1.0f : 0.0f, 0, 0, false, line.text);
}

void DrawMirrorPrompt(IFarFieldView& view) {
    view.DrawText(IFarFieldView::Font::Text, view.ClientWidth() / 2, view.ClientHeight() - 25, 1, 0, 0, true,
                  MirrorPromptText);
}
