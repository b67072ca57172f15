// Opening files into the view, switching and closing them, and the layers
// the view draws over its scene.
#include "view/gui/ViewLoading.h"

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <algorithm>

#include "ui/gui/ProgressDialogs.h"
#include "farfield/FarFieldEdit.h"
#include "farfield/FarFieldLoader.h"
#include "farfield/FernInterface.h"
#include "view/gui/FernfeldVis.h"
#include "rayfile/RayDetection.h"
#include "core/JobRegistry.h"
#include "rayfile/RayFileDocument.h"
#include "core/Settings.h"
#include "view/Camera.h"
#include "view/RenderLoop.h"
#include "view/gl/CameraGl.h"
#include "view/gl/GlSetup.h"
#include "view/gl/OverlayDrawing.h"
#include "view/gui/ViewFrame.h"

const char* const NoBufferObjectsQuestion =
    "Your video card does not support VBO. Update your video drivers. \nThe software can be unstable. Do you want "
    "to continue?";

namespace {
wxString FromPath(const std::string& path) { return wxString(path.c_str(), *wxConvFileName); }

// Counts a load for as long as it runs, however it ends.
class LoadScope {
public:
    explicit LoadScope(int& running) : running_(running) { ++running_; }
    ~LoadScope() { --running_; }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    int& running_;
};

// A document of the format, showing its passes in the view's overlay.
std::unique_ptr<IFile> NewRayDocument(CLoadingOverlayDriver& driver, RayFileType type) {
    std::unique_ptr<IFile> document = CreateRayFileDocument(type);
    if (!document) return nullptr;
    document->SetLoadingOverlay(&driver);
    document->SetProgress(&driver);
    return document;
}
}  // namespace

// ---- the overlays ------------------------------------------------------------------

CViewOverlays::CViewOverlays(CViewFrame& view)
    : driver(
          loading, view.LoadingOverlayShown, clock_, [&view] { view.Render(); },
          [] {
              // Only when no yield runs already: a nested one would process
              // events out of order.
              PassYieldScope pass;
              if (wxTheApp) wxTheApp->Yield(true);
          }),
      view_(view) {}

CViewOverlays::~CViewOverlays() = default;

void CViewOverlays::InitGL(BitmapFont* smallFont) {
    loading.font = smallFont;
    gallery.font = smallFont;
    saveIndicator.font = smallFont;
    CreateOverlayTextures(closeButton, saveIndicator, gallery);
}

void CViewOverlays::ReleaseGL() {
    loading.font = gallery.font = saveIndicator.font = nullptr;
    closeButton.icon.reset();
    saveIndicator.icon.reset();
    gallery.closeMarkTexture.reset();
}

void CViewOverlays::Layout(int width, int height) {
    loading.width = width;
    loading.height = height;
    gallery.Layout(width, height);
    saveIndicator.Layout(width, height);
    closeButton.Layout(width, height);
}

void CViewOverlays::DrawLoading() { DrawLoadingOverlay(loading); }

void CViewOverlays::UpdateAndDrawGallery(int mouseX, int mouseY, float seconds) {
    gallery.Update(mouseX, view_.ClientHeight - mouseY, seconds);
    if (view_.GalleryMode) DrawGallery(gallery);
}

void CViewOverlays::DrawCloseButton() { ::DrawCloseButton(closeButton); }

void CViewOverlays::DrawSaveIndicator(float seconds) {
    // One list, taken under the registry's lock: its length is the job count.
    std::vector<int32_t> percentages;
    JobRegistry::GetProgressList(percentages);
    if (percentages.empty()) return;
    saveIndicator.Animate(seconds);
    ::DrawSaveIndicator(saveIndicator, percentages);
}

bool CViewOverlays::IsAnimating() const {
    if (view_.GalleryMode) return gallery.IsAnimating();
    return view_.CurrentDataSet && JobRegistry::AnyJobRunning();
}

// ---- what the gallery asks ----------------------------------------------------------

namespace {
DataSet* Registered(int32_t id) { return OpenDocuments ? OpenDocuments->Get(id) : nullptr; }
}  // namespace

std::string CViewOverlays::DataSetPath(int32_t id) {
    const DataSet* dataSet = Registered(id);
    return dataSet ? dataSet->GetFilePath() : std::string();
}

GalleryCardLabel CViewOverlays::CardLabel(int32_t id) {
    GalleryCardLabel label;
    const DataSet* dataSet = Registered(id);
    if (!dataSet) return label;
    const std::string filter = dataSet->HasRaysAndFarField() ? dataSet->RayFile->GetFileDialogFilter()
                                                             : dataSet->GetFileDialogFilter();
    label.caption = GalleryCaption(filter);
    label.hasRayFile = dataSet->RayFile != nullptr;
    label.farFieldShown = dataSet->Kind == KindFarField;
    return label;
}

bool CViewOverlays::IsCurrent(int32_t id) { return view_.CurrentDataSet && view_.CurrentDataSet->Id == id; }

bool CViewOverlays::IsExporting(int32_t id) {
    const DataSet* dataSet = Registered(id);
    return !JobRegistry::IsIdle(id) || (dataSet && dataSet->IsExporting());
}

bool CViewOverlays::IsSaved(int32_t id) {
    const DataSet* dataSet = Registered(id);
    return !dataSet || dataSet->IsSaved();
}

bool CViewOverlays::IsBusy() { return view_.IsDocumentBusy(); }

void CViewOverlays::ShowFileInUse() {
    wxMessageBox(wxGetTranslation(FileInUseText), wxGetTranslation(GalleryInfoCaption), wxOK | wxICON_INFORMATION,
                 view_.Host().DialogParent());
}

bool CViewOverlays::ConfirmCloseUnsaved() {
    wxMessageDialog question(view_.Host().DialogParent(), wxGetTranslation(UnsavedChangesText),
                             wxGetTranslation(GalleryInfoCaption), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    return question.ShowModal() == wxID_YES;
}

void CViewOverlays::ClearCurrent() {
    view_.CurrentDataSet = nullptr;
    view_.Host().UpdateUI();
}

void CViewOverlays::Release(int32_t id) {
    if (!OpenDocuments) return;
    // The random-check window would keep pointing at the freed data set.
    view_.Host().ForgetDataSet(id);
    // A document's vertex buffers go with it: the context must be current.
    view_.MakeCurrent();
    OpenDocuments->Release(id);
    view_.Invalidate();
}

void CViewOverlays::LeaveGallery() {
    view_.GalleryMode = false;
    view_.Invalidate();
}

void CViewOverlays::OpenFromGallery(int32_t id, const Quaternion& camera) {
    DataSet* dataSet = Registered(id);
    if (!dataSet) return;
    dataSet->SetViewportSize(view_.ClientWidth, view_.ClientHeight);
    view_.SetCurrentDocument(dataSet);
    view_.GalleryMode = false;
    view_.Host().UpdateTitle();
    view_.Host().UpdateUI();
    SetCameraRotation(camera.x, camera.y, camera.z, camera.w);
    dataSet->SetActiveFilterPage(4);
    if (view_.FarFieldView) view_.FarFieldView->ShowFarField(dataSet->FarField.get());
    view_.Invalidate();
}

// ---- the load queue ----------------------------------------------------------------

void CViewOverlays::BeginQueue(size_t count) {
    progressDialog_ = std::make_unique<CProgressDialog>(&view_, wxEmptyString, wxSize(365, 84));
    if (count <= 1) return;
    progressDialog_->StaticText->SetLabel(wxGetTranslation(LoadingFilesProgressText));
    progressDialog_->Gauge->SetRange(int(count));
    progressDialog_->Layout();
    progressDialog_->Move(view_.GetScreenPosition());
    progressDialog_->Show();
}

void CViewOverlays::QueueStep(size_t number) {
    if (progressDialog_ && int(number) <= progressDialog_->Gauge->GetRange())
        progressDialog_->Gauge->SetValue(int(number));
}

bool CViewOverlays::LoadFile(const std::string& path) { return view_.LoadFile(path, RenderedRayBudget.load()); }

void CViewOverlays::LoadFailed(const std::string& path) { wxLogError(LoadFailedText, FromPath(path)); }

void CViewOverlays::AfterQueuedLoad() {
    DataSet* dataSet = view_.CurrentDataSet;
    if (!dataSet || !dataSet->RayFile || dataSet->RayFile->IsHeaderFluxConsistent()) return;
    view_.Host().OfferRepair(*dataSet);
}

void CViewOverlays::EndQueue() {
    view_.Host().UpdateTitle();
    view_.Host().UpdateUI();
    progressDialog_.reset();
}

// ---- the view's operations -----------------------------------------------------------

void CViewFrame::QueueFiles(const std::vector<std::string>& paths) {
    LoadQueue = paths;
    Invalidate();
}

void CViewFrame::ProcessLoadQueue() { ::ProcessLoadQueue(LoadQueue, *overlays_); }

bool CViewFrame::IsDocumentBusy() const {
    if (overlays_->loadsRunning > 0 || LoadQueueBusy() || FarFieldEditRunning()) return true;
    if (!OpenDocuments) return false;
    for (const auto& [id, dataSet] : OpenDocuments->Entries)
        if (dataSet && (dataSet->Filtering || (dataSet->RayFile && dataSet->RayFile->IsPassRunning()))) return true;
    return false;
}

void CViewFrame::YieldToEvents() {
    PassYieldScope pass;
    if (wxTheApp) wxTheApp->Yield(true);
}

void CViewFrame::CaptureSelectedThumbnail() {
    if (!CurrentDataSet || !GLInitialised || !MakeCurrent()) return;
    Gallery& gallery = overlays_->gallery;
    if (!gallery.selectedCard || gallery.selectedCard->dataSetId != CurrentDataSet->Id) return;
    const wxSize size = GetClientSize();
    const int side = std::max(1, std::min(size.x, size.y));
    TextureRef thumbnail = ShareTexture(CaptureViewTexture(side, [this] { RenderThumbnailScene(); }));
    gallery.SetSelectedThumbnail(std::move(thumbnail), CameraRotation);
    Invalidate();
}

void CViewFrame::RefreshCurrentThumbnail() {
    if (!CurrentDataSet) return;
    overlays_->gallery.SelectCard(CurrentDataSet->Id);
    CaptureSelectedThumbnail();
}

// The new card gets its picture when it is next seen in the gallery: every
// way there (F12, the screenshot dialog, loading or switching to another
// file) captures the current data set first. A capture now would draw the
// whole ray set once more and cost a fifth of a large file's load.
DataSet* CViewFrame::RegisterDataSet(std::unique_ptr<DataSet> dataSet, int width, int height) {
    DataSet* added = dataSet.release();
    const int32_t id = OpenDocuments->Add(added);
    added->SetId(id);
    OpenDocuments->Acquire(id);
    SetCurrentDataSet(added);
    added->SetViewportSize(width, height);
    overlays_->gallery.AddCard(std::make_unique<GalleryCard>(id));
    return added;
}

bool CViewFrame::LoadFile(const std::string& path, int budget) {
    // Counted from before the first yield: an idle step inside this load must
    // not start another one (batch screenshots, finished exports).
    LoadScope loading(overlays_->loadsRunning);
    YieldToEvents();
    // Vertex buffers go to the card, so GL must be set up and current.
    if (!GLInitialised) Render();
    if (!GLInitialised || !MakeCurrent() || !OpenDocuments) return false;
    if (!HasBufferObjects()) {
        wxMessageDialog question(this, wxGetTranslation(NoBufferObjectsQuestion), _("Information"), wxYES_NO);
        if (question.ShowModal() != wxID_YES) return false;
    }
    if (OpenDocuments->FindByPath(path)) {
        SwitchToDocument(path);
        return true;
    }

    if (FarFieldView) FarFieldView->Hide();
    FrameTime = 0;
    // Closed by hiding: the window lives as long as the view.
    host_.HideRayWindows();
    host_.DisableAllCommands();
    YieldToEvents();
    const wxSize size = GetClientSize();
    const int width = std::max(size.x, 1), height = std::max(size.y, 1);
    // The file shown so far leaves its look in its card (the capture draws
    // the scene itself).
    if (CurrentDataSet) {
        RefreshCurrentThumbnail();
        CurrentDataSet->ShowVisiblePlanesFrame(false);
    }

    bool loaded = false;
    const FileKind kind = ClassifyFile(path);
    if (kind.kind == FileKind::RayFile) loaded = OpenRayDataSet(path, kind.rayType, budget, width, height);
    else if (kind.kind == FileKind::FarFieldFile) loaded = OpenFarFieldDataSet(path, kind.extension, width, height);
    else if (!kind.refusal.empty()) ShowError(kind.refusal);
    host_.UpdateUI();
    return loaded;
}

bool CViewFrame::OpenRayDataSet(const std::string& path, RayFileType type, int budget, int width, int height) {
    MakeCurrent();
    std::unique_ptr<IFile> document = NewRayDocument(overlays_->driver, type);
    if (!document) return false;
    if (!document->Load(path, budget)) {
        MakeCurrent();
        return false;
    }
    MakeCurrent();
    IFile* file = document.get();
    auto dataSet = std::make_unique<DataSet>(std::move(document));
    // Its vertex buffer goes to the card when the card has buffer objects.
    dataSet->RayDisplay.useVbo = HasBufferObjects();
    RegisterDataSet(std::move(dataSet), width, height);
    if (file->FarFieldToShow() && FarFieldView && FarFieldView->BuildFarField(file->FarFieldToShow()))
        file->FarFieldTaken();
    return true;
}

bool CViewFrame::OpenFarFieldDataSet(const std::string& path, const std::string& extension, int width, int height) {
    // The document builds its vertex buffer while it loads.
    MakeCurrent();
    std::unique_ptr<IFernInterface> farField = LoadFarFieldFile(path, extension, &overlays_->driver,
                                                                &overlays_->driver);
    MakeCurrent();
    if (!farField) return false;
    DataSet* dataSet = RegisterDataSet(std::make_unique<DataSet>(std::move(farField)), width, height);
    const bool screenshots = ScreenshotDialogShown || BatchScreenshotRunning;
    if (extension == "LDT") {
        dataSet->UpdatePlaneCurves();
        if (screenshots) dataSet->SetDisplayMode(FarFieldSolid);
    } else {
        dataSet->SetDisplayMode(screenshots ? FarFieldSolid : FarFieldPolarDiagram);
        dataSet->UpdatePlaneCurves();
    }
    return true;
}

void CViewFrame::SwitchToDocument(const std::string& path) {
    DataSet* target = OpenDocuments ? OpenDocuments->FindByPath(path) : nullptr;
    // A path that is not open changes nothing: the current data set stays.
    if (!target) return;
    if (CurrentDataSet) {
        if (CurrentDataSet->GetFilePath() == path) return;
        RefreshCurrentThumbnail();
    }
    SetCurrentDocument(target);
    host_.UpdateUI();
}

void CViewFrame::SetCurrentDocument(DataSet* dataSet) {
    if (!dataSet) {
        CurrentDataSet = nullptr;
        Invalidate();
        return;
    }
    SetCurrentDataSet(dataSet);
}

std::unique_ptr<DataSet> CViewFrame::OpenRayFileStatistics(const std::string& path) {
    YieldToEvents();
    RefreshCurrentThumbnail();
    const RayFileType type = DetectRayFileType(path);
    if (type == RayFileUnknown) return nullptr;
    MakeCurrent();
    std::unique_ptr<IFile> document = NewRayDocument(overlays_->driver, type);
    if (!document) return nullptr;
    LoadScope loading(overlays_->loadsRunning);
    if (!document->Load(path, 0)) return nullptr;
    return std::make_unique<DataSet>(std::move(document));
}

std::unique_ptr<IFernInterface> CViewFrame::OpenFarFieldFile(const std::string& path) {
    YieldToEvents();
    RefreshCurrentThumbnail();
    const wxSize size = GetClientSize();
    MakeCurrent();
    LoadScope loading(overlays_->loadsRunning);
    std::unique_ptr<IFernInterface> farField = LoadFarFieldFile(path, UpperExtension(path), &overlays_->driver,
                                                                &overlays_->driver);
    if (farField) farField->SetViewportSize(size.x, size.y);
    return farField;
}

void CViewFrame::BeforeClosingDocuments() {
    // The tool windows show the file that goes.
    host_.HideToolWindows();
    host_.HideRayWindows();
    if (FarFieldView) FarFieldView->ShowFarField(nullptr);
    MakeCurrent();
}

void CViewFrame::CloseAllDocuments() {
    BeforeClosingDocuments();
    overlays_->gallery.CloseAll();
    ReleaseContextWhenEmpty();
    ReturnFreedMemory();
    host_.UpdateTitle();
    Invalidate();
}

void CViewFrame::CloseDocumentByPath(const std::string& path) {
    BeforeClosingDocuments();
    overlays_->gallery.CloseByPath(path);
    ReleaseContextWhenEmpty();
    ReturnFreedMemory();
    host_.UpdateTitle();
    Invalidate();
}

void CViewFrame::SetLoadingOverlay(bool on, const std::string& text, bool showBar) {
    overlays_->driver.Set(on, text, showBar);
    Invalidate();
}

void CViewFrame::SetLoadingProgress(float fraction) { overlays_->loading.SetProgress(fraction); }

void CViewFrame::ToggleGallery() {
    Gallery& gallery = overlays_->gallery;
    // The edit works on the current document until it ends.
    if (gallery.CardCount() == 0 || FarFieldEditRunning()) return;
    if (!GalleryMode) {
        GalleryMode = true;
        if (CurrentDataSet) RefreshCurrentThumbnail();
        host_.HideToolWindows();
        host_.DisableAllCommands();
    } else {
        if (gallery.selectedCard) {
            gallery.openPending = true;
            gallery.preview.zoomIn = true;
        }
        host_.UpdateUI();
    }
    Invalidate();
}

void CViewFrame::ClickCloseButton() {
    DataSet* dataSet = CurrentDataSet;
    if (!dataSet || closeInProgress_) return;
    // The far field of a ray file is left through the far-field window's switch.
    if (dataSet->HasRaysAndFarField() && dataSet->Kind == KindFarField) return;
    // A pass on a document yields to the event loop: closing now would free
    // the document under it.
    if (IsDocumentBusy()) return;
    closeInProgress_ = true;
    const int32_t id = dataSet->Id;
    if (overlays_->IsExporting(id)) {
        overlays_->ShowFileInUse();
    } else {
        bool close = dataSet->IsSaved();
        if (!close) {
            wxMessageDialog question(this, wxGetTranslation(UnsavedChangesText), _("Warrning"),
                                     wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
            close = question.ShowModal() == wxID_YES;
        }
        // The question ran the event loop: the data set must still be the one shown.
        if (close && CurrentDataSet == dataSet && !IsDocumentBusy()) {
            BeforeClosingDocuments();
            overlays_->gallery.CloseCard(id);
            ReleaseContextWhenEmpty();
            ReturnFreedMemory();
            host_.UpdateTitle();
            ToggleGallery();
        }
    }
    closeInProgress_ = false;
}
