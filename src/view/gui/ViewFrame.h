#pragma once
// The 3D view: the one OpenGL canvas of the main window. It owns the GL
// context every canvas of the program shares, the document registry, the
// events, the render loop and the screenshots; what it draws comes from
// CViewScene (view/gl/ViewScene.h).
//
// It renders from the idle event while anything moves or the user works
// with it, and rests otherwise; a slow timer keeps the memory check, the
// finished exports and the load queue going while it rests.
#include <GL/glew.h>  // before wx's canvas pulls in gl.h

#include <wx/glcanvas.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Platform.h"
#include "rayfile/JobRegistry.h"
#include "view/DataSet.h"
#include "view/RenderLoop.h"
#include "view/gl/HardwareVertexBuffer.h"
#include "view/gl/ViewScene.h"

class CFernfeldVis;
class CRandomCheckFrame;

// The attributes of every canvas: RGBA, double buffer and a 24-bit depth
// buffer (without Depth the canvas gets none).
wxGLAttributes ViewCanvasAttributes();

extern const char* const BatchLoadFailedText;

// Tight RGB rows, top row first, as an image; empty when they do not fit.
wxImage FrameImage(const std::vector<unsigned char>& pixels, int width, int height);

class CViewFrame : public wxGLCanvas, private IJobListener {
public:
    explicit CViewFrame(wxWindow* parent);
    ~CViewFrame() override;

    // Draws one frame now and swaps; nothing while the main window is not
    // shown. The first call sets GL up. Loaders call it from inside their
    // loops to show progress.
    void Render();
    // Render, with the frame read back before the swap (an empty image when
    // nothing was drawn): what single screenshots and tests look at.
    wxImage RenderAndCapture();
    // The current data set into a square for a gallery thumbnail: cleared,
    // drawn bare, flushed; no overlays, no swap.
    void RenderThumbnailScene();
    // Leaves the current data set for the gallery.
    void ReturnToGallery();
    // Redraws the small canvases that show the current data set.
    void RefreshSecondaryViews();
    // The client size into the viewport, legend and fonts.
    void LayoutOverlays();

    // Opens a ray file as a new data set, registered with one reference and
    // made current. False (with the reason shown) when its type is unknown
    // or it does not load.
    bool LoadFile(const std::string& path, int budget);
    // Makes a registered data set current (null: none, the gallery).
    void SetCurrentDataSet(DataSet* dataSet);
    // Closes the current data set's card: drops the view's reference.
    void CloseCurrentDataSet();
    // Something to show changed: the next idle step draws a frame.
    void Invalidate() { pacer_->Invalidate(); }

    // One step of the idle handler: the batch, a frame when one is due, the
    // first layout, the memory check, finished exports, queued files.
    // `wantMore`: frames should keep coming without waiting for events.
    void IdleStep(bool& wantMore);
    // Minimised, or the program is not the active one.
    bool InBackground() const;

    wxGLContext* Context() const { return context_.get(); }
    CViewScene& Scene() { return scene_; }

    int MouseX = 0, MouseY = 0;
    bool GalleryMode = false;
    bool LoadingOverlayShown = false;
    bool GLInitialised = false;
    bool LayoutDone = false;
    int ClientWidth = 1, ClientHeight = 1;
    std::vector<std::string> LoadQueue;
    std::vector<std::string> ScreenshotFiles;
    std::string ScreenshotDirectory;
    std::string ScreenshotFormat;
    DataSet* CurrentDataSet = nullptr;
    RayFileBounds Bounds;
    CFernfeldVis* FarFieldView = nullptr;
    CRandomCheckFrame* RandomCheckFrame = nullptr;

    // The clock and memory probe of the loop (both must outlive the view);
    // tests replace them with fakes, null restores the steady clock and
    // /proc/meminfo.
    void SetPlatform(IFrameClock* clock, IMemoryProbe* memory);
    const CMemoryWatch& MemoryWatch() const { return *memoryWatch_; }

private:
    void InitGL();
    // Everything of a frame up to the swap; false when nothing was drawn.
    bool DrawFrame();
    // Swaps and times the frame.
    void FinishFrame();
    bool MakeCurrent();
    bool MainWindowShown() const;
    void UpdateFarFieldWindow();
    void CaptureBatchFrame(const std::vector<unsigned char>& pixels);
    void BatchStep();
    void ProcessLoadQueue();
    void OpenFinishedFile(const std::string& path) override;
    void ExportSaved(int32_t jobId) override;

    void OnEraseBackground(wxEraseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnWakeTimer(wxTimerEvent& event);

    std::unique_ptr<wxGLContext> context_;
    CViewScene scene_;
    CGlVertexDataFactory vertexFactory_;
    CSteadyFrameClock steadyClock_;
    CProcMemoryProbe procMemory_;
    std::unique_ptr<CFrameTimer> frameTimer_;
    std::unique_ptr<CMemoryWatch> memoryWatch_;
    std::unique_ptr<CFrameTimer> housekeepingTimer_;
    std::unique_ptr<CRenderPacer> pacer_;
    bool animating_ = false;  // the last frame asked for the next one
    bool wokenByTimer_ = false;
    wxTimer wakeTimer_;
    std::unique_ptr<DocumentRegistry> registry_;

    wxDECLARE_EVENT_TABLE();
};
