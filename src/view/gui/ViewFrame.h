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

#include "core/Platform.h"
#include "core/JobRegistry.h"
#include "rayfile/RayFormat.h"
#include "view/DataSet.h"
#include "view/RenderLoop.h"
#include "view/WindowHost.h"
#include "view/gl/HardwareVertexBuffer.h"
#include "view/gl/ViewScene.h"

class CFernfeldVis;
class CViewOverlays;
class IFernInterface;

// The attributes of every canvas: RGBA, double buffer and a 24-bit depth
// buffer (without Depth the canvas gets none).
wxGLAttributes ViewCanvasAttributes();

// The size of the small windows beside the view that show the current data
// set (the far-field window, the random check).
constexpr int kSecondaryWindowWidth = 342;
constexpr int kSecondaryWindowHeight = 359;

// Tight RGB rows, top row first, as an image; empty when they do not fit.
wxImage FrameImage(const std::vector<unsigned char>& pixels, int width, int height);

class CViewFrame : public wxGLCanvas, private IJobListener {
public:
    // `host`: the main window, which must outlive the view.
    CViewFrame(wxWindow* parent, IWindowHost& host);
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

    // ---- opening and closing files, the gallery (ViewLoading.cpp)
    // Opens a file as a new data set, registered with one reference, given a
    // gallery card and made current: a ray file by its content, else a
    // far-field file by its extension. A path already open is made current
    // instead (true). False when the file is of no kind we open or does not
    // load (the document has shown why).
    bool LoadFile(const std::string& path, int budget);
    // Replaces the paths waiting for the idle handler to load them.
    void QueueFiles(const std::vector<std::string>& paths);
    // Makes the open data set of `path` current; a path not open changes nothing.
    void SwitchToDocument(const std::string& path);
    // Makes the data set current and sets the panels for it (null: none).
    void SetCurrentDocument(DataSet* dataSet);
    // A statistics-only ray file, or a far field, outside the registry and
    // the gallery; the caller owns it. Null when it cannot be opened.
    std::unique_ptr<DataSet> OpenRayFileStatistics(const std::string& path);
    std::unique_ptr<IFernInterface> OpenFarFieldFile(const std::string& path);
    // Close gallery entries; a data set whose export still runs stays.
    void CloseAllDocuments();
    void CloseDocumentByPath(const std::string& path);
    // The loading overlay of long operations.
    void SetLoadingOverlay(bool on, const std::string& text, bool showBar);
    void SetLoadingProgress(float fraction);
    // F12: into the gallery, or open its selected card.
    void ToggleGallery();
    // A click on the close button: closes the current data set's card.
    void ClickCloseButton();
    // A document is being loaded or filtered (its pass yields to the event
    // loop): nothing may close a document now.
    bool IsDocumentBusy() const;
    CViewOverlays& Overlays() { return *overlays_; }
    // Makes a registered data set current (null: none, the gallery).
    void SetCurrentDataSet(DataSet* dataSet);
    // Closes the current data set's card: drops the view's reference.
    void CloseCurrentDataSet();
    // Something to show changed: the next idle step draws a frame.
    void Invalidate() { pacer_->Invalidate(); }
    int64_t FramesDrawn = 0;  // swapped frames since start

    // One step of the idle handler: the batch, a frame when one is due, the
    // first layout, the memory check, finished exports, queued files.
    // `wantMore`: frames should keep coming without waiting for events.
    void IdleStep(bool& wantMore);
    // Minimised, or the program is not the active one.
    bool InBackground() const;

    wxGLContext* Context() const { return context_.get(); }
    // The view's context current (documents rebuild their buffers in it);
    // false before the window can have one.
    bool MakeContextCurrent() { return MakeCurrent(); }

    // ---- input (ViewInputHandlers.cpp)
    // A left drag of (dx, dy) pixels (old minus new) at (x, y) moves the
    // selected box or sphere handle; false when none is selected. Also used
    // by the small canvases, which drag the main view's handles.
    bool DragSelectedGizmo(int x, int y, int dx, int dy);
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
    IWindowHost& Host() { return host_; }

    // The clock and memory probe of the loop (both must outlive the view);
    // tests replace them with fakes, null restores the steady clock and
    // /proc/meminfo.
    void SetPlatform(IFrameClock* clock, IMemoryProbe* memory);
    const CMemoryWatch& MemoryWatch() const { return *memoryWatch_; }

private:
    IWindowHost& host_;
    friend class CViewOverlays;
    void YieldToEvents();
    void CaptureSelectedThumbnail();
    void RefreshCurrentThumbnail();
    DataSet* RegisterDataSet(std::unique_ptr<DataSet> dataSet, int width, int height);
    bool OpenRayDataSet(const std::string& path, RayFileType type, int budget, int width, int height);
    bool OpenFarFieldDataSet(const std::string& path, const std::string& extension, int width, int height);
    void BeforeClosingDocuments();

    void InitGL();
    // The scene's and the overlays' GL objects, in the current context.
    bool CreateGlObjects();
    // With no document left, the context goes with everything made in it
    // (the next frame makes a fresh one): Mesa keeps the storage of the last
    // large drawing in the context, and only its end gives that back.
    void ReleaseContextWhenEmpty();
    // Everything of a frame up to the swap; false when nothing was drawn.
    bool DrawFrame();
    // Swaps and times the frame.
    void FinishFrame();
    bool MakeCurrent();
    bool MainWindowShown() const;
    void UpdateFarFieldWindow();
    void CaptureBatchFrame(const std::vector<unsigned char>& pixels);
    void BatchStep();
    // The last image is written (or the last file failed): the batch ends
    // with no data set current.
    void EndBatch();
    void ProcessLoadQueue();
    void OpenFinishedFile(const std::string& path) override;
    void ExportSaved(int32_t jobId) override;

    void OnEraseBackground(wxEraseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    // The main view's viewport, projection and camera for picks and drags:
    // a small canvas may have drawn in the shared context since.
    bool PrepareScenePick();
    // Highlights the handle under the mouse.
    void PickHover();
    // The right button aims the direction filter, or the plane filter's
    // normal, at the point of the scene under the mouse.
    void PickFilterDirection();
    void PickFilterPlane();
    // The right press on a far field in mirror mode: copies the half under
    // the pointer across the cutting plane.
    void MirrorHalfUnderPointer(IFernInterface& farField);
    // The view and the small canvases that show the same camera.
    void RenderAllViews();
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnWakeTimer(wxTimerEvent& event);

    std::unique_ptr<wxGLContext> context_;
    CViewScene scene_;
    CGlVertexDataFactory vertexFactory_;
    CGlSolidBufferFactory solidFactory_;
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
    std::unique_ptr<CViewOverlays> overlays_;
    bool closeInProgress_ = false;
    // The previous mouse event's position, from the first event on.
    bool mouseSeen_ = false;
    int lastMouseX_ = 0, lastMouseY_ = 0;
    // Batch screenshots: the image of each listed file, in list order, and
    // whether the shown file's image is written.
    std::vector<std::string> screenshotImages_;
    size_t nextScreenshotImage_ = 0;
    std::string pendingScreenshotImage_;

    wxDECLARE_EVENT_TABLE();
};
