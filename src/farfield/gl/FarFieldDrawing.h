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
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "farfield/FarFieldOverlay.h"

class CPolarDiagram;
class IFernInterface;
struct PlaneCurve;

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

// ---- the document ----------------------------------------------------------------

// The view's frame of a far-field document and the far fields it is compared
// with (its pick of the mirror side included). A document of another kind
// draws nothing.
void DrawFarField(IFernInterface& document, IFarFieldView& view);
// Its picture for an image file or a gallery card: see DrawFarFieldPicturesForImage.
void DrawFarFieldForImage(IFernInterface& document, IFarFieldView& view);

// ---- a far field and its compared ones ------------------------------------------

// One far field as a frame draws it, gathered from its document.
struct FarFieldPicture {
    int32_t viewMode = 1;           // 1 polar diagram, 2 wireframe, 4 solid
    int32_t width = 0, height = 0;  // the document's viewport
    float sceneExtent = 0;          // half-size of the drawing volume (zoomed)
    float cuttingPlaneExtent = 0;   // 1.85 x the maximum: the plane is 0.7 times it
    float maximum = 0;              // cd/klm, the top of the legend
    bool textsShown = true;
    int32_t pickMode = 0;  // 1 while the mirror command waits for its click
    bool cuttingPlaneShown = false;
    float cuttingPlaneAngle = 0;          // degrees
    std::function<void()> drawTriangles;  // the uploaded solid; empty draws none
    CPolarDiagram* diagram = nullptr;     // the document's diagram and curves
    const std::vector<PlaneCurve>* curves = nullptr;
    FarFieldOverlayValues overlay;
};

// The per-frame drawing of a document (chain[0]) and its compared far fields
// (chain[1..], drawn translucent or dashed over the same scale). Mode 1: the
// diagrams in a pixel projection of the viewport. Otherwise: the viewport,
// the camera at the larger scene extent of the first two, the solids, the
// cursor point from the depth buffer, the axis triad, the legend, the cutting
// plane, then the prompt of the mirror command or the text overlay. Only the
// document draws texts, legend and cutting plane. Returns the mirror side.
bool DrawFarFieldPictures(std::span<FarFieldPicture> chain, IFarFieldView& view);
// The same for an image file: no texts and no legend; the solid at 1.5 times
// the scene extent, the diagram over the whole image, whose size the view
// gives as its client size. Changes no document and leaves the cursor point
// alone.
void DrawFarFieldPicturesForImage(std::span<FarFieldPicture> chain, IFarFieldView& view);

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
void DrawOverlayLines(const std::vector<FarFieldTextLine>& lines, IFarFieldView& view);
// The mirror command's prompt in red, centred near the top of the client area.
void DrawMirrorPrompt(IFarFieldView& view);
