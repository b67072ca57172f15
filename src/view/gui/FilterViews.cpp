/*
 * Provides small OpenGL canvases that draw in the main view's context, plus the mini frames that
 * show one filter-history step on such a canvas, and a static list of those frames. Each canvas
 * joins `liveCanvases` when built and leaves it when destroyed, so `ReleaseAllGlObjects` reaches
 * every canvas, including those not yet destroyed. `Render` makes the shared context current here,
 * sets up GL state once, then draws either the far field of the main view's current data set or
 * the canvas's own line data. A mouse drag or key press changes the shared camera, then redraws
 * every view in turn. Frames are listed from construction until they are closed or destroyed.
 */
#include "view/gui/FilterViews.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "farfield/FarFieldEdit.h"
#include "farfield/FernInterface.h"
#include "farfield/gl/FarFieldDrawing.h"
#include "rayfile/RayFileDocument.h"
#include "view/Camera.h"
#include "view/DataSet.h"
#include "view/FarFieldOfRays.h"
#include "view/ViewInput.h"
#include "view/gl/CameraGl.h"
#include "view/gui/ViewFrame.h"
#include "view/gui/ViewKeys.h"

namespace {
// The previous mouse position of all small canvases together (the main view
// keeps its own).
bool canvasMouseSeen = false;
// Shared by every canvas: a drag that passes from one canvas to another measures its first step
// against the other canvas's coordinates.
int canvasLastMouseX = 0, canvasLastMouseY = 0;

// Holds the frames for `FilterViewList`; it owns none of them.
std::vector<CFilterViewFrame*> filterViews;
// Every canvas alive, filter views waiting for their deferred destruction included.
std::vector<FilterGLCanvas*> liveCanvases;
}  // namespace

// ---- FilterGLCanvas ---------------------------------------------------------------

FilterGLCanvas::FilterGLCanvas(wxWindow* parent, CViewFrame* mainView, std::unique_ptr<IVertexData> vertexData,
                               const wxString& name)
    : wxGLCanvas(parent, ViewCanvasAttributes(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxSUNKEN_BORDER | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS, name),
      VertexData(std::move(vertexData)),
      mainView_(mainView) {
    Bind(wxEVT_SIZE, &FilterGLCanvas::OnSize, this);
    Bind(wxEVT_PAINT, &FilterGLCanvas::OnPaint, this);
    // Swallowing the erase event keeps wx from clearing the window before GL paints it.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    // Every mouse event, buttons held or not, reaches `OnMouse`, so the stored position follows
    // the pointer and a drag starts from where the pointer last was.
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_RIGHT_DOWN,
                             wxEVT_RIGHT_UP, wxEVT_MOTION, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DCLICK,
                             wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW})
        Bind(type, &FilterGLCanvas::OnMouse, this);
    // The small canvases do not zoom.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
    Bind(wxEVT_KEY_DOWN, &FilterGLCanvas::OnKeyDown, this);
    liveCanvases.push_back(this);
}

FilterGLCanvas::FilterGLCanvas(wxWindow* parent, CViewFrame* mainView, const wxString& name)
    : FilterGLCanvas(parent, mainView, nullptr, name) {}

FilterGLCanvas::~FilterGLCanvas() {
    // The constructor's `push_back` ensures `find` succeeds here.
    liveCanvases.erase(std::find(liveCanvases.begin(), liveCanvases.end(), this));
    // Buffer objects belong to the shared context: free them with it current.
    if (VertexData && mainView_ && mainView_->Context()) mainView_->SetCurrent(*mainView_->Context());
    // Reset only after the context is current, so the buffers are deleted in the context that
    // holds them.
    VertexData.reset();
}

void FilterGLCanvas::SetVertexData(std::unique_ptr<IVertexData> vertexData) {
    // Move-assignment frees the old data, so the context is made current only when there is old
    // data to free.
    if (VertexData && mainView_ && mainView_->Context()) mainView_->SetCurrent(*mainView_->Context());
    VertexData = std::move(vertexData);
}

// Clearing `GLInitialised` makes the next `Render` run `InitGL` again, in whatever context the
// main view creates next.
void FilterGLCanvas::ReleaseAllGlObjects() {
    for (FilterGLCanvas* canvas : liveCanvases) {
        canvas->VertexData.reset();
        canvas->GLInitialised = false;
    }
}

bool FilterGLCanvas::BuildFarField(const ::FarField& field) {
    // The old document may be the one an edit works on.
    if (FarFieldEditRunning()) return false;
    DataSet* dataSet = mainView_ ? mainView_->CurrentDataSet : nullptr;
    // True marks the request as handled even though nothing was built.
    if (!dataSet || !dataSet->RayFile) return true;
    // The solid's buffers go into the shared context; the old document's
    // leave it.
    mainView_->MakeContextCurrent();
    // When building fails, `FarField` keeps its previous value, and the call still counts as
    // handled.
    if (!SetFarFieldOfRays(*dataSet, field)) return true;
    // Not owned: the data set keeps the document, and `ShownFarField` checks it again before each
    // use.
    FarField = dataSet->FarField.get();
    const CanvasSize size = ViewportSizeOf(Width, Height);
    FarField->SetViewportSize(size.width, size.height);
    return true;
}

IFernInterface* FilterGLCanvas::ShownFarField() const {
    const DataSet* current = mainView_ ? mainView_->CurrentDataSet : nullptr;
    // The stored pointer is only compared here, never dereferenced, so a replaced or closed
    // document yields null.
    if (!FarField || !current || current->FarField.get() != FarField) return nullptr;
    return FarField;
}

bool FilterGLCanvas::MakeCurrent() {
    // A hidden canvas, or a main view without a context, returns false, and `Render` then draws
    // nothing.
    if (!mainView_ || !mainView_->GLInitialised || !mainView_->Context() || !IsShownOnScreen()) return false;
    return SetCurrent(*mainView_->Context());
}

void FilterGLCanvas::InitGL() {
    // These settings go into the main view's context, because that is the context current here.
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glClearDepth(1.0);
    glShadeModel(GL_SMOOTH);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    ApplyView();
    glFlush();
}

void FilterGLCanvas::ApplyView() {
    // A canvas painted before its first size event has no size yet: take
    // the window's own, and never less than one pixel.
    if (Width <= 0 || Height <= 0) {
        const wxSize client = GetClientSize();
        Width = client.x;
        Height = client.y;
    }
    const CanvasSize size = ViewportSizeOf(Width, Height);
    SetViewportSize(size.width, size.height);
    ApplyCamera();
}

void FilterGLCanvas::Render() {
    if (!MakeCurrent()) return;
    if (!GLInitialised) {
        InitGL();
        GLInitialised = true;
    }
    // The context is the main view's: its clear colour is the view's grey.
    glClearColor(0.3f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyView();
    // A far field that is still valid is drawn in place of the canvas's own lines.
    if (ShownFarField()) {
        DrawFarFieldAsGuest();
    } else if (VertexData) {
        VertexData->DrawLines();
        if (CAxisTriad* triad = mainView_->Scene().axisTriad.get()) {
            // The triad scales with the shared zoom: a zoom of 5 gives a length of 4.
            triad->length = CameraZoom * 0.8f;
            triad->Draw();
        }
    }
    SwapBuffers();
    // The main view's own clear colour and viewport come back with its next frame.
    mainView_->Invalidate();
}

// Saves the document's view mode, viewport, mirror mode and text overlay, draws with this canvas's
// settings, then restores all four, so the main view sees the document as it was.
void FilterGLCanvas::DrawFarFieldAsGuest() {
    IFernInterface& far = *FarField;
    const int32_t mode = far.viewMode;
    const int32_t width = far.viewportWidth, height = far.viewportHeight;
    const int32_t mirror = far.mirrorMode;
    const bool texts = far.textOverlay;
    // Beside a far field in the main view, this canvas shows the other
    // presentation of it.
    const DataSet* current = mainView_->CurrentDataSet;
    if (current && current->Kind == KindFarField)
        far.SetViewMode(mode == FarFieldPolarDiagram ? FarFieldSolid : FarFieldPolarDiagram);
    const CanvasSize size = ViewportSizeOf(Width, Height);
    far.SetViewportSize(size.width, size.height);
    far.textOverlay = false;
    far.mirrorMode = 0;
    CFarFieldViewHost view(mainView_->Scene().FarFieldParts(), size.width, size.height, 0, 0);
    // This draw leaves the document's cursor point as it is.
    view.updatesCursorPoint = false;
    DrawFarField(far, view);
    far.SetViewMode(mode);
    far.SetViewportSize(width, height);
    far.textOverlay = texts;
    far.mirrorMode = mirror;
}

void FilterGLCanvas::OnSize(wxSizeEvent& event) {
    const wxSize client = GetClientSize();
    Width = client.x;
    Height = client.y;
    // Only a far field that is still valid gets the new size.
    if (IFernInterface* far = ShownFarField()) {
        const CanvasSize size = ViewportSizeOf(Width, Height);
        far->SetViewportSize(size.width, size.height);
    }
    event.Skip();
}

void FilterGLCanvas::OnPaint(wxPaintEvent&) {
    // A paint DC must exist during a paint event, even though GL does the drawing.
    wxPaintDC dc(this);
    Render();
}

// The secondary views are redrawn first, then this canvas, then the main view.
void FilterGLCanvas::RefreshAllViews() {
    if (!mainView_) return;
    mainView_->RefreshSecondaryViews();
    Render();
    mainView_->Render();
}

void FilterGLCanvas::OnMouse(wxMouseEvent& event) {
    // The first event only seeds the position, so its step is zero.
    if (!canvasMouseSeen) {
        canvasMouseSeen = true;
        canvasLastMouseX = event.GetX();
        canvasLastMouseY = event.GetY();
    }
    // The step is the old position minus the new one: going from x 100 to x 90 gives `movedX` 10.
    const int movedX = canvasLastMouseX - event.GetX();
    const int movedY = canvasLastMouseY - event.GetY();
    // The main view's handles move from here too; otherwise the one camera turns.
    if (event.LeftIsDown() && mainView_ && !mainView_->DragSelectedGizmo(event.GetX(), event.GetY(), movedX, movedY)) {
        DragCameraSteps(movedX, movedY, CameraStepX, CameraStepY);
        RefreshAllViews();
    }
    // The position is recorded on every event, so the next drag step starts from here.
    canvasLastMouseX = event.GetX();
    canvasLastMouseY = event.GetY();
    event.Skip();
}

void FilterGLCanvas::OnKeyDown(wxKeyEvent& event) {
    // A zero step in the effect keeps the current step; the views are redrawn for any key.
    const ViewKeyEffect effect = InterpretViewKey(ViewKeyOf(event), event.ControlDown());
    if (effect.cameraStepX != 0) CameraStepX = effect.cameraStepX;
    if (effect.cameraStepY != 0) CameraStepY = effect.cameraStepY;
    RefreshAllViews();
}

// ---- CFilterViewFrame -----------------------------------------------------------

CFilterViewFrame::CFilterViewFrame(wxWindow* parent, int32_t dataSetId, int step, const wxString& text,
                                   const wxPoint& position, const wxSize& size, long style)
    : wxMiniFrame(parent, wxID_ANY, wxEmptyString, position, size, style, "frame") {
    // `view` may be null; the canvas then refuses to draw.
    CViewFrame* view = WindowHost().GetView();
    DataSet* dataSet = OpenDocuments ? OpenDocuments->Get(dataSetId) : nullptr;
    std::unique_ptr<IVertexData> preview;
    if (dataSet) {
        const auto history = dataSet->GetFilterHistory();
        // Steps count from 1: step 3 names itself after `history[2]`, and an out-of-range step
        // leaves the title empty.
        if (step >= 1 && size_t(step) <= history.size())
            SetTitle(wxString::FromUTF8(FilterViewTitle(history[size_t(step) - 1])));
        // The preview's buffers go into the shared context.
        if (dataSet->Kind == KindNearField && dataSet->RayFile && view && view->MakeContextCurrent())
            if (const std::optional<RaySample> rays = dataSet->RayFile->BuildStepPreview(step))
                preview = dataSet->RayDisplay.BuildSample(*dataSet->RayFile, *rays);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    Canvas = new FilterGLCanvas(this, view, std::move(preview), "FilterGLCanvas");
    // With proportions 2 and 1, the canvas takes two thirds of the height and the text one third.
    sizer->Add(Canvas, 2, wxALL | wxEXPAND, 2);
    Text = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                          wxTE_READONLY | wxTE_MULTILINE | wxTE_RICH | wxTE_CENTRE, wxDefaultValidator, "text");
    sizer->Add(Text, 1, wxALL | wxEXPAND, 2);
    SetSizer(sizer);
    Layout();
    Refresh();
    Bind(wxEVT_CLOSE_WINDOW, &CFilterViewFrame::OnClose, this);
    FilterViewList::Add(this);
}

CFilterViewFrame::~CFilterViewFrame() { FilterViewList::Remove(this); }

void CFilterViewFrame::OnClose(wxCloseEvent& event) {
    // Removing the frame at close keeps the list functions away from a frame waiting for deferred
    // destruction.
    Hide();
    FilterViewList::Remove(this);
    event.Skip();  // the default handling destroys the window
}

// ---- FilterViewList -------------------------------------------------------------

void FilterViewList::Add(CFilterViewFrame* frame) { filterViews.push_back(frame); }

// A frame that is not in the list is ignored, so removing it both on close and in the destructor
// is harmless.
void FilterViewList::Remove(CFilterViewFrame* frame) {
    const auto found = std::find(filterViews.begin(), filterViews.end(), frame);
    if (found != filterViews.end()) filterViews.erase(found);
}

void FilterViewList::HideAll() {
    // Hidden frames stay listed, so `ShowAll` can bring them back.
    for (CFilterViewFrame* frame : filterViews) frame->Hide();
}

void FilterViewList::ShowAll() {
    // Showing without activating leaves the keyboard with the window that has it.
    for (CFilterViewFrame* frame : filterViews)
        if (!frame->IsShown()) frame->ShowWithoutActivating();
}

void FilterViewList::RenderAll() {
    // `Canvas` is set in every frame's constructor before the frame is listed.
    for (CFilterViewFrame* frame : filterViews) frame->Canvas->Render();
}

// Returns the live vector, which changes as frames open and close.
const std::vector<CFilterViewFrame*>& FilterViewList::Frames() { return filterViews; }
