/*
 * Draws each toolbar picture with a wxGraphicsContext into a transparent 32 by 32 image and
 * returns it as a bitmap. MakeToolBitmap prepares the image and the context. Draw picks the shapes
 * by command id, starting from a 2-pixel ink pen and no fill. The helpers draw shared motifs:
 * arrows with heads, curved undo and redo arrows, and rays as lines or dots. Commands without a
 * picture get a plain square frame.
 */
#include "app/gui/ToolBitmaps.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <cmath>
#include <memory>

#include "core/NumberText.h"

namespace {
// Every coordinate below assumes this 32-pixel square, with 16,16 at its centre.
constexpr int kSize = 32;
const wxColour kInk(40, 50, 70);
const wxColour kBlue(50, 110, 210);
const wxColour kGreen(40, 150, 70);
const wxColour kRed(200, 60, 50);
const wxColour kAmber(230, 160, 30);

void Arrow(wxGraphicsContext& gc, double x0, double y0, double x1, double y1) {
    gc.StrokeLine(x0, y0, x1, y1);
    // The two head strokes point back along the shaft: adding pi reverses the direction, and plus
    // or minus 0.5 radians opens them, each 6 pixels long. For a shaft from 4,16 to 14,16 the
    // angle is 0, so the strokes end near 8.7,13.1 and 8.7,18.9.
    const double angle = std::atan2(y1 - y0, x1 - x0);
    for (double side : {-0.5, 0.5}) {
        const double a = angle + kPi + side;
        gc.StrokeLine(x1, y1, x1 + 6 * std::cos(a), y1 + 6 * std::sin(a));
    }
}

// A curved arrow around the centre, turning left (undo) or right (redo).
void TurnArrow(wxGraphicsContext& gc, bool right) {
    wxGraphicsPath path = gc.CreatePath();
    // The arc has radius 9 around 16,18. Redo runs from pi to 1.9 pi with clockwise set, and undo
    // runs from 0 to -0.9 pi. The head sits at the arc's end point, computed again below: for
    // redo, cos(1.9 pi) is about 0.951 and sin about -0.309, which gives roughly 24.6,15.2.
    path.AddArc(16, 18, 9, right ? kPi : 0, right ? 1.9 * kPi : -0.9 * kPi, right);
    gc.StrokePath(path);
    const double x = right ? 16 + 9 * std::cos(1.9 * kPi) : 16 + 9 * std::cos(-0.9 * kPi);
    const double y = right ? 18 + 9 * std::sin(1.9 * kPi) : 18 + 9 * std::sin(-0.9 * kPi);
    // Two short strokes from the end point form the head, mirrored in x between the two
    // directions.
    gc.StrokeLine(x, y, x + (right ? -6 : 6), y - 1);
    gc.StrokeLine(x, y, x + (right ? -1 : 1), y + 6);
}

void Rays(wxGraphicsContext& gc, bool lines, bool coloured) {
    const wxColour colours[] = {kBlue, kGreen, kAmber, kRed, kBlue};
    for (int i = 0; i < 5; ++i) {
        // For ray 2 the line runs from 5,18 to 28,16; in dot mode the same row puts dots at 14,16
        // and 15,20.
        const double y0 = 6 + i * 5, x1 = 28, y1 = 3 + i * 6.5;
        const wxColour colour = coloured ? colours[i] : kInk;
        if (lines) {
            gc.SetPen(wxPen(colour, 2));
            gc.StrokeLine(5, y0 + 2, x1, y1);
        } else {
            gc.SetPen(*wxTRANSPARENT_PEN);
            gc.SetBrush(wxBrush(colour));
            // Dot mode draws two 5-pixel dots per ray with no outline; the first dot drops 4
            // pixels on odd rays.
            gc.DrawEllipse(5 + i * 4.5, y0 + (i % 2) * 4, 5, 5);
            gc.DrawEllipse(20 - i * 2.5, y0 + 4, 5, 5);
        }
    }
}

void Draw(wxGraphicsContext& gc, CommandId tool) {
    // Every case starts from this pen and an empty brush, and cases change them only for their own
    // shapes.
    gc.SetPen(wxPen(kInk, 2));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    switch (tool) {
        case ID_ToggleGallery:
            for (int i = 0; i < 3; ++i) {
                gc.SetBrush(wxBrush(i == 1 ? kBlue : wxColour(170, 190, 220)));
                gc.DrawRectangle(3 + i * 9, 9, 8, 14);
            }
            break;
        case ID_LoadFileTool:
            gc.SetBrush(wxBrush(kAmber));
            gc.DrawRectangle(3, 10, 26, 17);
            gc.DrawRectangle(3, 6, 11, 5);
            break;
        case ID_Export:
            gc.SetBrush(wxBrush(kBlue));
            gc.DrawRectangle(4, 4, 24, 24);
            gc.SetBrush(*wxWHITE_BRUSH);
            gc.DrawRectangle(9, 5, 14, 8);
            gc.DrawRectangle(8, 18, 16, 9);
            break;
        case ID_Split:
            gc.SetPen(wxPen(kInk, 2));
            Arrow(gc, 4, 16, 14, 16);
            gc.SetPen(wxPen(kGreen, 2));
            Arrow(gc, 14, 16, 27, 7);
            gc.SetPen(wxPen(kRed, 2));
            Arrow(gc, 14, 16, 27, 25);
            break;
        case ID_Reload:
            gc.SetPen(wxPen(kGreen, 3));
            TurnArrow(gc, true);
            break;
        case ID_Undo:
            gc.SetPen(wxPen(kBlue, 3));
            TurnArrow(gc, false);
            break;
        case ID_Redo:
            gc.SetPen(wxPen(kBlue, 3));
            TurnArrow(gc, true);
            break;
        case ID_TakeScreenshots:
            gc.SetBrush(wxBrush(kInk));
            gc.DrawRoundedRectangle(3, 9, 26, 18, 3);
            gc.DrawRectangle(11, 5, 10, 5);
            gc.SetBrush(*wxWHITE_BRUSH);
            gc.DrawEllipse(10, 12, 12, 12);
            break;
        case ID_ShowFilterTools: {
            gc.SetBrush(wxBrush(kBlue));
            wxGraphicsPath funnel = gc.CreatePath();
            funnel.MoveToPoint(3, 5);
            funnel.AddLineToPoint(29, 5);
            funnel.AddLineToPoint(19, 17);
            funnel.AddLineToPoint(19, 28);
            funnel.AddLineToPoint(13, 25);
            funnel.AddLineToPoint(13, 17);
            funnel.CloseSubpath();
            gc.DrawPath(funnel);
            break;
        }
        case ID_ShowHistogram: {
            const int heights[] = {6, 14, 22, 17, 9};
            gc.SetBrush(wxBrush(kBlue));
            // The bars are 4.5 wide on a 5.5 step and stand on the baseline at y 28, so bar 2, of
            // height 22, spans y 6 to 28 at x 14.
            for (int i = 0; i < 5; ++i) gc.DrawRectangle(3 + i * 5.5, 28 - heights[i], 4.5, heights[i]);
            gc.StrokeLine(2, 28, 30, 28);
            break;
        }
        case ID_LinearScaling:
            gc.StrokeLine(4, 28, 28, 4);
            gc.StrokeLine(4, 28, 28, 28);
            break;
        case ID_AnalyticalScaling: {
            wxGraphicsPath curve = gc.CreatePath();
            curve.MoveToPoint(4, 28);
            curve.AddCurveToPoint(12, 6, 20, 4, 28, 4);
            gc.StrokePath(curve);
            gc.StrokeLine(4, 28, 28, 28);
            break;
        }
        case ID_PointsView: Rays(gc, false, false); break;
        case ID_ColorPointsView: Rays(gc, false, true); break;
        case ID_RaysView: Rays(gc, true, true); break;
        case ID_View2DDiagram:
            gc.DrawEllipse(4, 4, 24, 24);
            gc.DrawEllipse(10, 10, 12, 12);
            gc.StrokeLine(16, 2, 16, 30);
            gc.StrokeLine(2, 16, 30, 16);
            break;
        case ID_View3DWireframe:
            gc.DrawEllipse(4, 4, 24, 24);
            gc.DrawEllipse(4, 11, 24, 10);
            gc.DrawEllipse(11, 4, 10, 24);
            break;
        case ID_View3DMesh:
            gc.SetBrush(wxBrush(kAmber));
            gc.DrawEllipse(4, 4, 24, 24);
            gc.SetBrush(wxBrush(kRed));
            gc.DrawEllipse(10, 8, 12, 12);
            break;
        case ID_ToggleIntensityReadout:
            gc.SetBrush(wxBrush(kInk));
            gc.DrawEllipse(14, 5, 4, 4);
            gc.DrawRectangle(14, 12, 4, 15);
            break;
        case ID_ShowFarFieldTools:
            gc.SetPen(wxPen(kInk, 3));
            gc.StrokeLine(6, 26, 20, 12);
            gc.DrawEllipse(17, 4, 11, 11);
            break;
        case ID_About:
            gc.SetBrush(wxBrush(kBlue));
            gc.DrawEllipse(3, 3, 26, 26);
            gc.SetPen(wxPen(*wxWHITE, 3));
            gc.StrokeLine(16, 14, 16, 24);
            gc.StrokeLine(16, 8, 16, 10);
            break;
        default: gc.DrawRectangle(4, 4, 24, 24); break;
    }
}
}  // namespace

wxBitmap MakeToolBitmap(CommandId tool) {
    wxImage image(kSize, kSize);
    image.InitAlpha();
    // InitAlpha makes every pixel opaque, so the alpha channel is zeroed to start from a fully
    // transparent picture.
    std::fill_n(image.GetAlpha(), kSize * kSize, 0);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    // If no graphics context can be made, the blank transparent image is returned.
    if (gc) {
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        Draw(*gc, tool);
        gc.reset();  // the picture lands in the image when the context goes
    }
    return wxBitmap(image);
}
