#pragma once
// Drawing a far-field document into the view: the polar diagram of its
// visible plane pairs (view mode 1) or its photometric solid in lines (2) or
// filled (4), the compared far field over it, the cutting plane of the tools
// window, and the text overlay; and the bare picture for image files. The
// document only holds the data; everything GL about it is here.
//
// The view comes in through IFarFieldView: its camera, fonts, axis triad,
// colour legend and pointer belong to the view, which builds on this folder.
// Every call needs the view's GL context current.
#include <functional>
#include <string>
#include <vector>

#include "farfield/FarFieldOverlay.h"

class CPolarDiagram;

// What the far-field drawing needs of the view that draws it.
class IFarFieldView {
public:
    enum class Font { Text, Label };  // the view's first (16 px) and second (11 px) bitmap fonts

    virtual ~IFarFieldView() = default;

    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // The last mouse position, window pixels with y from the top.
    virtual int MouseX() const = 0;
    virtual int MouseY() const = 0;
    virtual bool ScreenshotDialogShown() const = 0;

    // Viewport (0, 0, width, height) with a pixel projection, y from the bottom.
    virtual void BeginOverlay2D(int width, int height) = 0;
    virtual void SetViewportSize(int width, int height) = 0;
    // The camera's half-extent becomes `zoom`; then its projection.
    virtual void SetZoomAndProjection(float zoom) = 0;
    virtual float Zoom() const = 0;
    // Projection, head light and camera rotation; model-view selected.
    virtual void ApplyCamera() = 0;
    // The scene point under the mouse from the depth buffer becomes the far
    // field's cursor point (the intensity readout and the mirror side read it).
    virtual void UpdateCursorPoint() = 0;
    virtual void CursorPoint(double point[3]) const = 0;

    // The axis triad at the model-view origin, each arrow `length` long.
    virtual void DrawAxisTriad(float length) = 0;
    // The legend at the right edge, labels from `minimum` in five `step`s.
    virtual void DrawColorLegend(float minimum, float step) = 0;
    // The pulsing arrows beside the cutting plane (offset along the normal a / 4).
    virtual void DrawPulsingArrows(float offset, float size) = 0;
    // A Latin-1 text at window pixel (x, y), y from the bottom; `centred`
    // shifts it left by half an estimate of its width.
    virtual void DrawText(Font font, int x, int y, float r, float g, float b, bool centred,
                          const std::string& latin1) = 0;
    // A Latin-1 text in the scene at (x, y, z), `size` scene units high, in
    // the current colour, facing the viewer.
    virtual void DrawSceneText(float x, float y, float z, float size, const std::string& latin1) = 0;
};

// ---- the polar diagram --------------------------------------------------------

// The diagram's own orthographic box (SetScale fixes it) and an identity
// model-view.
void LoadPolarDiagramProjection(const CPolarDiagram& diagram);
// Unless `compared`: the grid in black (rings, spokes, their labels in the
// view's label font). Then the first five curves in their colours, two
// pixels wide, dashed when `compared`. Leaves the GL state as it found it.
void DrawPolarDiagram(const CPolarDiagram& diagram, bool compared, IFarFieldView& view);

// ---- the solid ------------------------------------------------------------------

// The triangles of a solid (`drawTriangles`), counter-clockwise fronts, in
// lines for view mode 2 and filled otherwise: lit when it stands alone,
// blended by its vertex alpha and unculled when it is a compared far field.
// Leaves the polygon mode filled, the fronts clockwise and lighting,
// blending and culling as the view keeps them.
void DrawSolidTriangles(const std::function<void()>& drawTriangles, int viewMode, bool compared);

// The cutting plane at C angle phi: a white square of half-size `halfSize`
// through the vertical axis, its label "PHI C_.../C_..." in black at its
// corner and, while the mirror command waits for its click (`pickMode` 1),
// the pulsing arrows on the side of the pointer. Returns whether the cursor
// point lies on the mirror side (false when pickMode is not 1).
bool DrawCuttingPlane(float phi, float halfSize, int pickMode, IFarFieldView& view);

// ---- texts ------------------------------------------------------------------------

// The overlay lines at x = 10 in the view's text font.
void DrawOverlayLines(const std::vector<OverlayLine>& lines, IFarFieldView& view);
// The mirror command's prompt in red, centred near the top of the client area.
void DrawMirrorPrompt(IFarFieldView& view);
