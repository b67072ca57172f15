// The GL side of the polar diagram (declared in FarFieldDrawing.h).
#include <GL/glew.h>

#include "farfield/PolarDiagram.h"
#include "farfield/gl/FarFieldDrawing.h"

namespace {

void DrawGrid(const CPolarDiagram& diagram, IFarFieldView& view) {
    glColor3f(0, 0, 0);
    glLineWidth(0.5f);
    for (const float radius : CPolarDiagram::kRingRadii) {
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < CPolarDiagram::kTableSize; ++i)
            glVertex2f(diagram.CosTable(i) * radius, diagram.SinTable(i) * radius);
        glEnd();
    }
    glBegin(GL_LINES);
    for (int k = 0; k < CPolarDiagram::kSpokeCount; ++k) {
        DiagramPoint inner, outer;
        diagram.Spoke(k, inner, outer);
        glVertex2f(inner.x, inner.y);
        glVertex2f(outer.x, outer.y);
    }
    glEnd();
    // The gamma labels are centred on their spokes; the ring labels start
    // just right of the vertical spoke.
    for (const DiagramLabel& label : diagram.SpokeLabels())
        view.DrawText(IFarFieldView::Font::Label, label.x, label.y, 0, 0, 0, true, label.text);
    for (const DiagramLabel& label : diagram.RingLabels())
        view.DrawText(IFarFieldView::Font::Label, label.x, label.y, 0, 0, 0, false, label.text);
}

}  // namespace

void LoadPolarDiagramProjection(const CPolarDiagram& diagram) {
    const DiagramProjection box = diagram.GetProjection();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(box.left, box.right, box.bottom, box.top, box.nearZ, box.farZ);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void DrawPolarDiagram(const CPolarDiagram& diagram, bool compared, IFarFieldView& view) {
    // A flat drawing in one plane: the order of drawing decides what lies on
    // top, and a depth test would break the curves where they cross the grid.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    if (!compared) DrawGrid(diagram, view);
    const auto curves = diagram.CurvesToDraw();
    if (!curves.empty()) {
        glLineWidth(2);
        if (compared) {
            glLineStipple(1, 0xF0F0);
            glEnable(GL_LINE_STIPPLE);
        }
        for (const PlaneCurve& curve : curves) {
            const ColorRGBA colour = diagram.CurveColor(curve);
            glColor3f(colour.red, colour.green, colour.blue);
            glBegin(GL_LINE_LOOP);
            for (const DiagramPoint& point : diagram.CurvePoints(curve)) glVertex2f(point.x, point.y);
            glEnd();
        }
    }
    glPopAttrib();
}
