#include "view/gui/ViewFrame.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "ui/gui/ProgressDialogs.h"
#include "view/BatchScreenshots.h"
#include "farfield/FernInterface.h"
#include "view/gui/FernfeldVis.h"
#include "view/gui/FilterViews.h"
#include "rayfile/FilteredExport.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayFileDocument.h"
#include "core/FileCommit.h"
#include "core/Settings.h"
#include "view/FilterPanel.h"
#include "view/gl/GlSetup.h"
#include "view/gui/ViewLoading.h"

// Frames are timed on the steady clock, which every Linux system has: the
// missing-timer refusal of other platforms cannot happen here.
static_assert(std::chrono::steady_clock::is_steady, "frame timing needs a steady clock");

namespace {
// While resting, the view still looks for finished exports, queued files
// and low memory this often.
constexpr int kWakeMilliseconds = 250;
}  // namespace

wxImage FrameImage(const std::vector<unsigned char>& pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height) * 3) return wxImage();
    wxImage image(width, height, false);
    std::memcpy(image.GetData(), pixels.data(), pixels.size());
    return image;
}

wxGLAttributes ViewCanvasAttributes() {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    return attributes;
}

wxBEGIN_EVENT_TABLE(CViewFrame, wxGLCanvas) EVT_ERASE_BACKGROUND(CViewFrame::OnEraseBackground)
    EVT_KEY_DOWN(CViewFrame::OnKeyDown) EVT_MOUSE_EVENTS(CViewFrame::OnMouse) EVT_SIZE(CViewFrame::OnSize)
        EVT_IDLE(CViewFrame::OnIdle) EVT_PAINT(CViewFrame::OnPaint) EVT_TIMER(wxID_ANY, CViewFrame::OnWakeTimer)
            wxEND_EVENT_TABLE()

                CViewFrame::CViewFrame(wxWindow* parent, IWindowHost& host)
    : wxGLCanvas(parent, ViewCanvasAttributes(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER,
                 "GLCanvasViewFrame"),
      host_(host),
      wakeTimer_(this),
      registry_(std::make_unique<DocumentRegistry>()) {
    SetPlatform(nullptr, nullptr);
    OpenDocuments = registry_.get();
    overlays_ = std::make_unique<CViewOverlays>(*this);
    Show();
    wakeTimer_.Start(kWakeMilliseconds);
}

CViewFrame::~CViewFrame() {
    wakeTimer_.Stop();
    if (FarFieldView) FarFieldView->Hide();
    // Export threads read their documents until they end.
    WaitForAllJobs();
    // Documents hold vertex buffers and the scene textures and display
    // lists: they go while the context is still current.
    const bool current = context_ && MakeCurrent();
    registry_->DestroyAll();
    // Thumbnails and overlay textures go while the context is current.
    overlays_.reset();
    OpenDocuments = nullptr;
    registry_.reset();
    CurrentDataSet = nullptr;
    if (GLInitialised) SetVertexDataFactory(nullptr);
    if (SolidBufferFactory() == &solidFactory_) SetSolidBufferFactory(nullptr);
    // The scene's members go next, then the context.
    (void)current;
}

void CViewFrame::SetPlatform(IFrameClock* clockOrNull, IMemoryProbe* memoryOrNull) {
    IFrameClock& clock = clockOrNull ? *clockOrNull : steadyClock_;
    IMemoryProbe& memory = memoryOrNull ? *memoryOrNull : procMemory_;
    frameTimer_ = std::make_unique<CFrameTimer>(clock);
    frameTimer_->Start();
    housekeepingTimer_ = std::make_unique<CFrameTimer>(clock);
    housekeepingTimer_->Start();
    memoryWatch_ = std::make_unique<CMemoryWatch>(memory);
    pacer_ = std::make_unique<CRenderPacer>(clock);
}

bool CViewFrame::MainWindowShown() const {
    const wxWindow* top = wxGetTopLevelParent(const_cast<CViewFrame*>(this));
    return top && top->IsShown() && IsShownOnScreen();
}

bool CViewFrame::MakeCurrent() {
    if (!context_) {
        if (!IsShownOnScreen()) return false;
        context_ = std::make_unique<wxGLContext>(this);
        if (!context_->IsOK()) {
            context_.reset();
            return false;
        }
        if (!SetCurrent(*context_)) return false;
        // It replaces a context let go of: what was made in that one is made again.
        if (GLInitialised) CreateGlObjects();
        return true;
    }
    return SetCurrent(*context_);
}

bool CViewFrame::CreateGlObjects() {
    if (!scene_.Init()) return false;
    overlays_->InitGL(scene_.smallFont.get());
    return true;
}

void CViewFrame::InitGL() {
    if (!MakeCurrent()) return;
    if (!CreateGlObjects()) {
        wxLogError("OpenGL could not be set up on this display.");
        return;
    }
    SetVertexDataFactory(&vertexFactory_);
    SetSolidBufferFactory(&solidFactory_);
    frameTimer_->Start();
}

void CViewFrame::ReleaseContextWhenEmpty() {
    if (!context_ || !GLInitialised || registry_->Count() > 0 || overlays_->loadsRunning > 0 || IsDocumentBusy())
        return;
    if (!SetCurrent(*context_)) return;
    FilterGLCanvas::ReleaseAllGlObjects();
    overlays_->ReleaseGL();
    scene_.Release();
    glFinish();
    context_.reset();
}

// ---- one frame -------------------------------------------------------------------

bool CViewFrame::DrawFrame() {
    if (!MainWindowShown()) return false;
    if (!GLInitialised) {
        InitGL();
        if (!scene_.IsInitialised()) return false;
        wxWindow* main = wxGetTopLevelParent(this);
        const wxSize secondary(kSecondaryWindowWidth, kSecondaryWindowHeight);
        FarFieldView = new CFernfeldVis(main, this, wxEmptyString, secondary);

        GLInitialised = true;
    }
    UpdateFarFieldWindow();

    if (!MakeCurrent()) return false;
    scene_.Clear();
    if (LoadingOverlayShown) {
        overlays_->DrawLoading();
    } else if (GalleryMode && !BatchScreenshotRunning) {
        overlays_->UpdateAndDrawGallery(MouseX, MouseY, FrameTime);
    } else if (CurrentDataSet) {
        CurrentDataSet->SetViewportSize(ClientWidth, ClientHeight);
        scene_.DrawDataSet(*CurrentDataSet, FilterPanel(), MouseX, MouseY);
        // Drawn over the scene, so that no ray hides it.
        const bool farFieldOfRays = CurrentDataSet->HasRaysAndFarField() && CurrentDataSet->Kind == KindFarField;
        if (!ScreenshotDialogShown && !BatchScreenshotRunning && !farFieldOfRays) overlays_->DrawCloseButton();
        overlays_->DrawSaveIndicator(FrameTime);
        scene_.DrawIntensityReadout(*CurrentDataSet, MouseX, MouseY, ClientHeight);
    }
    if (ScreenshotDialogShown && CurrentDataSet) scene_.DrawScreenshotHint(ClientWidth, ClientHeight);
    if (!CurrentDataSet && !GalleryMode && !ScreenshotDialogShown && !BatchScreenshotRunning && !LoadingOverlayShown)
        scene_.DrawGalleryHint(int(overlays_->gallery.CardCount()), ClientWidth, ClientHeight);
    return true;
}

void CViewFrame::FinishFrame() {
    SwapBuffers();
    ++FramesDrawn;
    FrameTime = frameTimer_->Tick();
    pacer_->FrameDrawn();
    if (overlays_->IsAnimating()) KeepAnimating();
    animating_ = AnimationRequested();
    ClearAnimationRequest();
}

void CViewFrame::Render() {
    // Each file of a batch is captured once, in the first frame it is shown;
    // a far field shows its solid in that frame, so the mode is set before
    // the frame is drawn.
    DataSet* captured = BatchScreenshotRunning && !pendingScreenshotImage_.empty() ? CurrentDataSet : nullptr;
    if (captured && captured->FarField) captured->FarField->SetViewMode(FarFieldSolid);
    if (!DrawFrame()) return;
    // A batch frame is read before the swap: the back buffer is undefined
    // after it.
    std::vector<unsigned char> capture;
    if (captured) capture = ReadFramePixels(ClientWidth, ClientHeight);
    FinishFrame();
    if (captured) CaptureBatchFrame(capture);
}

wxImage CViewFrame::RenderAndCapture() {
    if (!DrawFrame()) return wxImage();
    const std::vector<unsigned char> pixels = ReadFramePixels(ClientWidth, ClientHeight);
    FinishFrame();
    return FrameImage(pixels, ClientWidth, ClientHeight);
}

void CViewFrame::UpdateFarFieldWindow() {
    if (!FarFieldView) return;
    // The window gets the far field of the current data set first: whether
    // it has anything to show depends on it.
    if (CurrentDataSet && CurrentDataSet->Kind == KindNearField) {
        IFile* file = CurrentDataSet->RayFile.get();
        // Kept for a later frame while an edit of the old far field runs.
        if (file && file->FarFieldToShow() && FarFieldView->BuildFarField(file->FarFieldToShow()))
            file->FarFieldTaken();
    }
    // The window draws the far field of the current ray file's rays,
    // whatever replaced it; a far-field file has the view to itself.
    FarFieldView->ShowFarField(CurrentDataSet && CurrentDataSet->RayFile ? CurrentDataSet->FarField.get() : nullptr);
    const bool wanted = FarFieldWindowWanted(FarFieldView->HasContent(), CurrentDataSet != nullptr, GalleryMode,
                                             LoadingOverlayShown, ScreenshotDialogShown || BatchScreenshotRunning,
                                             host_.IsTransformDialogShown());
    if (!wanted) {
        if (FarFieldView->IsShown()) FarFieldView->Hide();
        return;
    }
    if (FarFieldView->IsShown()) FarFieldView->RenderCanvas();
    else {
        // Into the view's bottom-right corner: left to itself the window lands
        // in the screen's top-left corner, over the menus and the toolbar.
        const wxRect viewArea = GetScreenRect();
        const wxSize size = FarFieldView->GetSize();
        FarFieldView->Move(std::max(0, viewArea.GetRight() - size.x - 5),
                           std::max(0, viewArea.GetBottom() - size.y - 5));
        // The view keeps the keyboard: the window beside it must not take it.
        FarFieldView->ShowWithoutActivating();
    }
}

void CViewFrame::CaptureBatchFrame(const std::vector<unsigned char>& pixels) {
    if (!pixels.empty() && CurrentDataSet) {
        const wxImage image = FrameImage(pixels, ClientWidth, ClientHeight);
        const bool png = wxString::FromUTF8(ScreenshotFormat) == _("PNG");
        // Encoded in memory and put in place whole, so that a full disk
        // leaves no cut image; the batch goes on with its next file, as
        // after a file it cannot load.
        wxMemoryOutputStream encoded;
        std::string reason = "the image could not be encoded";
        bool saved = false;
        {
            wxLogNull quiet;
            saved = image.SaveFile(encoded, png ? wxBITMAP_TYPE_PNG : wxBITMAP_TYPE_BMP);
        }
        if (saved) {
            std::string bytes(encoded.GetLength(), '\0');
            encoded.CopyTo(bytes.data(), bytes.size());
            saved = WriteFileReplacing(pendingScreenshotImage_, bytes, &reason);
        }
        if (!saved)
            wxLogError("%s", wxString::FromUTF8(WithReason(FailedToWriteText + pendingScreenshotImage_, reason)));
    }
    pendingScreenshotImage_.clear();
    if (ScreenshotFiles.empty()) EndBatch();
}

void CViewFrame::EndBatch() {
    CloseCurrentDataSet();
    BatchScreenshotRunning = false;
    screenshotImages_.clear();
    nextScreenshotImage_ = 0;
    pendingScreenshotImage_.clear();
    host_.UpdateUI();
    Invalidate();
}

void CViewFrame::RenderThumbnailScene() {
    if (!CurrentDataSet || !MakeCurrent()) return;
    scene_.DrawThumbnail(*CurrentDataSet);
}

void CViewFrame::ReturnToGallery() {
    if (!CurrentDataSet) return;
    Render();
    RefreshCurrentThumbnail();
    overlays_->gallery.preview.Reset();
    CurrentDataSet = nullptr;
    Invalidate();
}

void CViewFrame::RefreshSecondaryViews() {
    if (!CurrentDataSet) return;
    host_.RenderToolWindows();
}

void CViewFrame::LayoutOverlays() {
    const wxSize size = GetClientSize();
    const int w = std::max(size.x, 1), h = std::max(size.y, 1);
    MakeCurrent();
    if (CurrentDataSet) CurrentDataSet->SetViewportSize(w, h);
    scene_.Layout(w, h);
    overlays_->Layout(w, h);
    ClientWidth = w;
    ClientHeight = h;
    Invalidate();
}

// ---- data sets -------------------------------------------------------------------

void CViewFrame::SetCurrentDataSet(DataSet* dataSet) {
    CurrentDataSet = dataSet;
    if (dataSet) {
        GalleryMode = false;
        dataSet->GetBounds(Bounds);
        dataSet->SetViewportSize(ClientWidth, ClientHeight);
        host_.ShowDataSetInToolWindows(dataSet);
    }
    Invalidate();
    host_.UpdateUI();
}

void CViewFrame::CloseCurrentDataSet() {
    DataSet* dataSet = CurrentDataSet;
    if (!dataSet) return;
    CurrentDataSet = nullptr;
    // A document its export thread still reads stays open, and so does its card.
    if (!dataSet->IsExporting() && registry_ && MakeCurrent()) {
        if (overlays_->gallery.HasCardFor(dataSet->Id)) overlays_->gallery.CloseCard(dataSet->Id);
        else registry_->Release(dataSet->Id);
    }
    Invalidate();
}

// ---- the idle loop ---------------------------------------------------------------

void CViewFrame::BatchStep() {
    if (BatchScreenshotRunning && !ScreenshotFiles.empty()) {
        // The names are fixed for the whole list at its start: files of the
        // same name from different directories each get their own image.
        if (screenshotImages_.empty()) {
            const bool png = wxString::FromUTF8(ScreenshotFormat) == _("PNG");
            screenshotImages_ = BatchScreenshotImagePaths(ScreenshotDirectory, ScreenshotFiles, png ? "PNG" : "BMP");
            nextScreenshotImage_ = 0;
        }
        if (CurrentDataSet) CloseCurrentDataSet();
        const std::string path = ScreenshotFiles.front();
        const std::string image = nextScreenshotImage_ < screenshotImages_.size()
                                      ? screenshotImages_[nextScreenshotImage_]
                                      : std::string();
        ++nextScreenshotImage_;
        if (LoadFile(path, RenderedRayBudget.load())) {
            pendingScreenshotImage_ = image;
        } else {
            CurrentDataSet = nullptr;
            pendingScreenshotImage_.clear();
            wxLogError(LoadFailedText, wxString::FromUTF8(path));
        }
        ScreenshotFiles.erase(ScreenshotFiles.begin());
    }
    // Only a frame of a loaded file ends the batch; when the last file
    // failed to load no such frame comes.
    if (BatchScreenshotRunning && ScreenshotFiles.empty() && !CurrentDataSet) EndBatch();
}

bool CViewFrame::InBackground() const {
    const auto* main = dynamic_cast<const wxTopLevelWindow*>(wxGetTopLevelParent(const_cast<CViewFrame*>(this)));
    return !main || main->IsIconized() || !wxTheApp || !wxTheApp->IsActive();
}

void CViewFrame::IdleStep(bool& wantMore) {
    wantMore = false;
    // A load in progress yields to the event loop: no second load may start
    // inside it.
    if (!IsDocumentBusy()) BatchStep();
    auto busy = [&] { return animating_ || BatchScreenshotRunning || LoadingOverlayShown || !LoadQueue.empty(); };
    // A document's pass draws its own overlay frames, spaced in time; a frame
    // at each of its yields would cost more than the pass itself.
    if (!IsDocumentBusy() && pacer_->ShouldRender(busy())) Render();
    if (!LayoutDone) {
        LayoutOverlays();
        LayoutDone = true;
        return;
    }
    if (memoryWatch_->Advance(housekeepingTimer_->Tick(kMemoryCheckSeconds)))
        UserMessages().ShowMessage(LowMemoryText, "Warning", MessageIcon::Warning);
    JobRegistry::OpenFinishedFiles(*this);
    ProcessLoadQueue();
    wantMore = pacer_->WantsMoreIdle(busy());
}

void CViewFrame::OpenFinishedFile(const std::string& path) { LoadQueue.push_back(path); }

void CViewFrame::ExportSaved(int32_t jobId) {
    DataSet* dataSet = OpenDocuments ? OpenDocuments->Get(jobId) : nullptr;
    if (dataSet && dataSet->RayFile) dataSet->RayFile->MarkSaved();
    Invalidate();
}

// ---- events ----------------------------------------------------------------------

void CViewFrame::OnEraseBackground(wxEraseEvent&) {}

void CViewFrame::OnSize(wxSizeEvent& event) {
    if (MainWindowShown() && GLInitialised) LayoutOverlays();
    event.Skip();
}

void CViewFrame::OnIdle(wxIdleEvent& event) {
    // Minimised or behind another program the view draws only for the
    // progress of running exports; otherwise it waits for the next event.
    if (InBackground() && !JobRegistry::AnyJobRunning()) return;
    // Idle follows every event the program handled: a menu command, a tool
    // window or a finished job may have changed what the view shows, so each
    // gets a fresh frame. Only the view's own wake-up timer changes nothing.
    if (!wokenByTimer_ && !InsideDialogOperationYield()) Invalidate();
    wokenByTimer_ = false;
    bool more = false;
    IdleStep(more);
    if (more) event.RequestMore();
}

void CViewFrame::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    Invalidate();
    Render();
}

void CViewFrame::OnWakeTimer(wxTimerEvent&) {
    wokenByTimer_ = true;
    wxWakeUpIdle();
}
