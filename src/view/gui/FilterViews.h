#pragma once
// The small OpenGL canvases beside the main view and the filter views built
// on them. Every canvas draws with the main view's context (and so its
// fonts, textures and vertex buffers) and through the one process-wide
// camera: turning any of them turns all.
#include <GL/glew.h>  // before wx's canvas pulls in gl.h

#include <wx/glcanvas.h>
#include <wx/minifram.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/VertexData.h"

class CViewFrame;
class IFernInterface;
struct FarField;
class wxTextCtrl;

class FilterGLCanvas : public wxGLCanvas {
public:
    // Takes the vertex data over (null: nothing to draw yet).
    FilterGLCanvas(wxWindow* parent, CViewFrame* mainView, std::unique_ptr<IVertexData> vertexData,
                   const wxString& name);
    FilterGLCanvas(wxWindow* parent, CViewFrame* mainView, const wxString& name);
    ~FilterGLCanvas() override;

    void SetVertexData(std::unique_ptr<IVertexData> vertexData);
    // Makes the far field the main view's current data set gathered from its
    // rays (`field`, at the field's own steps) the data set's far-field
    // document, sized to this canvas, and draws it. False, nothing changed,
    // while a far-field edit runs (the old document is in use; hand the grid
    // again when it is over); true once handled, also when the data set has
    // no rays or the field no grid.
    bool BuildFarField(const ::FarField& field);
    // Draws now and swaps; nothing before the main view has set GL up.
    void Render();
    // The main view lets its context go (its context current): every canvas
    // drops its vertex data and sets its GL state up again in the next one.
    static void ReleaseAllGlObjects();

    int Width = 0, Height = 0;
    bool GLInitialised = false;
    // Drawn instead of rays when set and still the far field of the main
    // view's current data set; never owned.
    IFernInterface* FarField = nullptr;
    // FarField while the current data set still holds it, else null: the
    // data set that owned it may have closed or replaced it since it was set,
    // and a resize or paint can come before the next frame sets it again.
    IFernInterface* ShownFarField() const;
    std::unique_ptr<IVertexData> VertexData;

private:
    bool MakeCurrent();
    void InitGL();
    // The shared camera in this canvas's viewport.
    void ApplyView();
    void DrawFarFieldAsGuest();

    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    // After the shared camera turned: every canvas shows it.
    void RefreshAllViews();

    CViewFrame* mainView_;
};

// A filter view: the rays that one step of a ray file's filter history keeps.
class CFilterViewFrame : public wxMiniFrame {
public:
    // `step` counts from 1. Lists itself in FilterViewList.
    CFilterViewFrame(wxWindow* parent, int32_t dataSetId, int step, const wxString& text, const wxPoint& position,
                     const wxSize& size, long style);
    ~CFilterViewFrame() override;

    FilterGLCanvas* Canvas = nullptr;
    wxTextCtrl* Text = nullptr;

private:
    void OnClose(wxCloseEvent& event);
};

// The open filter views, in the order they were opened; not owned.
class FilterViewList {
public:
    static void Add(CFilterViewFrame* frame);
    static void Remove(CFilterViewFrame* frame);
    static void HideAll();
    static void ShowAll();
    static void RenderAll();
    static const std::vector<CFilterViewFrame*>& Frames();
};
