/*
 * Runs the main window. The constructor builds the menus and toolbar from the tables, the view,
 * the tool windows and their links, and the accelerators, then binds every command. Command states
 * are never toggled ad hoc: UpdateUI gathers a CommandSituation from the frame and the current
 * data set, ComputeCommandStates turns it into states, and ApplyStates touches only the items that
 * differ from the last applied states. Closing is staged: a far-field edit or a load, filter or
 * similar pass that yields to the event loop must unwind first, and export threads are waited for
 * before the window is destroyed.
 */
#include "app/gui/MainFrame.h"
#include "ui/gui/FileChooser.h"
#include "ui/gui/ToolWindow.h"

#include <wx/aui/auibook.h>
#include <wx/busyinfo.h>
#include <wx/dialog.h>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "app/AppSettings.h"
#include "app/CameraPresets.h"
#include "app/MainMenus.h"
#include "app/gui/AboutDlg.h"
#include "app/gui/App.h"
#include "app/gui/CommandIds.h"
#include "app/gui/MainFrameFarFieldHost.h"
#include "app/gui/MainFrameFarFieldEditHost.h"
#include "app/gui/OpenedFilesDlg.h"
#include "app/gui/ScreenshotDialog.h"
#include "app/gui/MainFrameFarFieldToolsHost.h"
#include "app/gui/ToolCommands.h"
#include "app/gui/ToolWindows.h"
#include "app/gui/ToolBitmaps.h"
#include "app/gui/ViewAccelerators.h"
#include "farfield/FernInterface.h"
#include "farfield/VisiblePlanes.h"
#include "farfield/gui/SelectVisPlainesFrame.h"
#include "farfield/gui/CompareLDT.h"
#include "farfield/gui/FernfeldTools.h"
#include "view/gui/FernfeldVis.h"
#include "farfield/gui/LdtEditDlg.h"
#include "core/JobRegistry.h"
#include "rayfile/RayFileDocument.h"
#include "core/Settings.h"
#include "tools/gui/CmpFilesFrame.h"
#include "tools/gui/CorrectRayFileDlg.h"
#include "tools/gui/DisShuffleDlg.h"
#include "rayfile/gui/RaytraceInfoDlg.h"
#include "tools/gui/FileConverter.h"
#include "tools/gui/FileHistoryLog.h"
#include "tools/gui/FileUndoListFrame.h"
#include "tools/gui/FilterStepFollower.h"
#include "tools/gui/GeometryDlg.h"
#include "tools/gui/Histogram.h"
#include "tools/gui/RandomCheckFrame.h"
#include "tools/gui/RayFilterPanel.h"
#include "tools/gui/RaysetDlg.h"
#include "tools/gui/TransformDlg.h"
#include "tools/gui/UnitConverterDlg.h"
#include "view/Camera.h"
#include "view/FileLoading.h"
#include "view/RenderLoop.h"
#include "view/gui/FilterViews.h"
#include "view/gui/ViewFrame.h"
#include "view/gui/ViewLoading.h"

namespace {
// Converts the toolkit string to a UTF-8 std::string for the settings code.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

const char* const CloseAllQuestion =
    "You are about to close all files. All unsaved data will be lost. Do you want to continue?";
const char* const GalleryCloseQuestion =
    "There are opened files in the gallery.\nAre you sure you want to close the programm?";
const char* const WaitingForExportsText = "Waiting for the running exports to finish ...";
}  // namespace

namespace {
// The visible-planes windows float over the main window and carry the
// view's keys; a changed choice redraws the current far field's curves.
class CPlaneChoicesFactory final : public IPlaneChoicesFactory {
public:
    // The factory holds the frame by reference; the frame's destructor unregisters it before the
    // frame goes away.
    explicit CPlaneChoicesFactory(CMainFrame& frame) : frame_(frame) {}
    std::unique_ptr<IPlaneChoices> Create(IFernInterface& document) override {
        CMainFrame& frame = frame_;
        // The first callback runs after a plane choice changes: it rebuilds the current data set's
        // plane curves and redraws the view. The second installs the view keys on the new window.
        return MakeVisiblePlanesWindow(
            &frame, document,
            [&frame] {
                if (DataSet* dataSet = frame.GetCurrentDataSet()) dataSet->UpdatePlaneCurves();
                if (frame.View) frame.View->Invalidate();
            },
            [](wxWindow* window) { InstallViewAccelerators(window); });
    }

private:
    CMainFrame& frame_;
};
}  // namespace

CMainFrame::CMainFrame(wxWindow* parent, const wxString& title)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN,
              "frame"),
      ToolStatusText(_(InitialStatusText)) {
    // Called again for every top-level child once the tool windows exist.
    ShowWithoutWaitingForFrameExtents(this);
    BuildMenus();
    CreateStatusBar(1, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE, 0, "status_line");
    wxFont bold = wxNORMAL_FONT->Bold();
    GetStatusBar()->SetFont(bold);
    BuildToolBar();

    // The sizer is set before the view is added to it; the view joins it only after all tool
    // windows and hooks exist.
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    View = new CViewFrame(this, *this);
    SetSizer(sizer);
    // Screenshots are written as PNG or BMP.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    // The frame registers itself as the window host before the tool windows are made.
    SetWindowHost(this);

    CreateToolWindows();
    for (wxWindow* window : GetChildren())
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(window)) ShowWithoutWaitingForFrameExtents(top);
    planeChoicesFactory_ = std::make_unique<CPlaneChoicesFactory>(*this);
    SetPlaneChoicesFactory(planeChoicesFactory_.get());
    farFieldEditHost_ = MakeFarFieldEditHost(*this);
    SetFarFieldEditHost(farFieldEditHost_.get());
    InstallViewAccelerators(this);
    sizer->Add(View, 1, wxEXPAND);
    BindCommands();
    // UpdateUI runs after CreateToolWindows because Situation reads the histogram and the filter
    // panel.
    UpdateUI();

    // The height leaves 2.5 % for the desktop, for example 1080 - 27 = 1053. The window is
    // maximized afterwards.
    const int width = ScreenWidth > 0 ? ScreenWidth : 1024;
    const int height = ScreenHeight > 0 ? ScreenHeight - int(0.025 * ScreenHeight) : 768;
    SetSize(0, 0, width, height, wxSIZE_AUTO);
    Maximize();
    // Tool windows are placed only after the frame has its size.
    for (const ToolWindowRow& row : ToolWindows())
        if (row.place) row.place(*this);
}

CMainFrame::~CMainFrame() {
    // Each global hook is cleared only while it still points at this frame, so a registration made
    // by a newer frame survives.
    if (PlaneChoicesFactory() == planeChoicesFactory_.get()) SetPlaneChoicesFactory(nullptr);
    if (&FarFieldEditHost() == farFieldEditHost_.get()) SetFarFieldEditHost(nullptr);
    if (&WindowHost() == this) SetWindowHost(nullptr);
    if (MainFrame == this) MainFrame = nullptr;
    // The passes stopped for the close are over; a main window made after
    // this one runs its passes again.
    ResumePasses();
}

// The menu bar is built from MainMenus in table order; radio items become toolkit radio items and
// all other kinds become normal items.
void CMainFrame::BuildMenus() {
    auto* bar = new wxMenuBar;
    for (const MenuDef& def : MainMenus()) {
        auto* menu = new wxMenu;
        for (const MenuItemDef& item : def.items) {
            if (item.kind == ItemKind::Separator) {
                menu->AppendSeparator();
                continue;
            }
            const wxItemKind kind = item.kind == ItemKind::Radio ? wxITEM_RADIO : wxITEM_NORMAL;
            menu->Append(WxId(item.id), _(item.label), _(item.help), kind);
            // ID_VideoHigh is the last radio item, so the group is complete when the item picked
            // for the current budget is checked.
            if (item.id == ID_VideoHigh) menu->Check(WxId(VideoItemForBudget(RenderedRayBudget.load())), true);
        }
        bar->Append(menu, _(def.title));
    }
    SetMenuBar(bar);
    // The items that start disabled are disabled in a second pass, once the bar is attached to the
    // frame.
    for (const MenuDef& def : MainMenus())
        for (const MenuItemDef& item : def.items)
            if (item.kind != ItemKind::Separator && !item.enabledAtStart) bar->Enable(WxId(item.id), false);
}

void CMainFrame::BuildToolBar() {
    // The toolbar's own id is WxId(ID_Toolbar), which the tool-enter handler is bound to.
    toolBar_ = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxNO_BORDER, WxId(ID_Toolbar), "toolbar");
    toolBar_->SetToolBitmapSize(wxSize(32, 32));
    for (const ToolDef& tool : MainToolbar()) {
        if (tool.kind == ItemKind::Separator) {
            toolBar_->AddSeparator();
            continue;
        }
        // The disabled look is derived from the same bitmap.
        const wxBitmap bitmap = MakeToolBitmap(tool.id);
        const wxBitmap disabled = bitmap.ConvertToDisabled();
        toolBar_->AddTool(WxId(tool.id), wxEmptyString, bitmap, disabled,
                          tool.kind == ItemKind::Check ? wxITEM_CHECK : wxITEM_NORMAL, _(tool.shortHelp),
                          wxEmptyString);
    }
    // Pressed and enabled states are set after every tool is added and before Realize.
    for (const ToolDef& tool : MainToolbar()) {
        if (tool.kind == ItemKind::Separator) continue;
        if (tool.toggledAtStart) toolBar_->ToggleTool(WxId(tool.id), true);
        if (!tool.enabledAtStart) toolBar_->EnableTool(WxId(tool.id), false);
    }
    toolBar_->Realize();
}

// The rows of the tool-window table must create FilterPanel, Histogram and HistoryLog, because the
// links below dereference them without checks.
void CMainFrame::CreateToolWindows() {
    RaytraceView = std::make_unique<CRaytraceResultDialogView>(this);
    farFieldToolsHost_ = std::make_unique<CMainFrameFarFieldToolsHost>(*this);
    for (const ToolWindowRow& row : ToolWindows()) {
        wxTopLevelWindow* window = row.make ? row.make(*this) : nullptr;
        if (window && row.viewKeys) InstallViewAccelerators(window);
    }

    // How the windows follow each other.
    stepFollower_ = std::make_unique<CFilterStepFollower>(*FilterPanel, *Histogram);
    // FilterStarting returns whether the undo list was open; the panel passes this value back to
    // FilterApplied, which reopens the list and the filter views.
    FilterPanel->FilterStarting = [this] {
        HistoryLog->Hide();
        const bool undoListShown = UndoList && UndoList->IsShown();
        if (undoListShown) ShowUndoList(false);
        return undoListShown;
    };
    FilterPanel->HistogramChanged = [this](const HistogramBin* bins, int type) { Histogram->SetData(bins, type); };
    FilterPanel->FilterApplied = [this](bool undoListWasShown) {
        // The panel has written the new step and its histogram itself.
        stepFollower_->Shown(GetCurrentDataSet());
        UpdateUI();
        RefreshUndoList();
        if (undoListWasShown) {
            ShowUndoList(true);
            FilterViewList::ShowAll();
        }
    };
    Histogram->DecadeChosen = [this](int exponent) { FilterPanel->FilterByDecade(exponent); };
    // HideToolWindows also hides the history, so it is shown again after the file has loaded.
    HistoryLog->OpenFile = [this](const std::string& path) {
        HideToolWindows();
        View->LoadFile(path, RenderedRayBudget.load());
        // The history stays in sight, now with the page of the file opened.
        HistoryLog->Show();
        UpdateTitle();
        UpdateUI();
    };
    // The position page turns the view to points.
    FilterPanel->PositionPageSelected = [this] { SwitchToPointsView(); };
}

void CMainFrame::BindCommands() {
    // Binds a menu or tool command to one member handler by its toolkit id.
    auto on = [this](CommandId id, void (CMainFrame::*handler)(wxCommandEvent&)) {
        Bind(wxEVT_MENU, handler, this, WxId(id));
    };
    // Each tool window or dialog is one row of the tool-command table.
    for (const ToolCommand& row : ToolCommands())
        Bind(
            wxEVT_MENU, [this, open = row.open](wxCommandEvent&) { open(*this); }, WxId(row.id));
    on(ID_Quit, &CMainFrame::OnQuit);
    on(ID_LoadFile, &CMainFrame::OnLoadFile);
    on(ID_LoadFileTool, &CMainFrame::OnLoadFile);
    // All seven camera commands share one handler, which looks up the preset by id.
    for (CommandId id : {ID_CameraIsometric, ID_CameraTop, ID_CameraBottom, ID_CameraLeft, ID_CameraRight,
                         ID_CameraFront, ID_CameraBack})
        on(id, &CMainFrame::OnCamera);
    on(ID_SaveUserCamera, &CMainFrame::OnSaveUserCamera);
    on(ID_ApplyUserCamera, &CMainFrame::OnApplyUserCamera);
    on(ID_CloseAll, &CMainFrame::OnCloseAll);
    for (CommandId id : {ID_VideoLow, ID_VideoMiddle, ID_VideoHigh}) on(id, &CMainFrame::OnVideo);
    on(ID_SelectOutputDir, &CMainFrame::OnSelectOutputDir);
    on(ID_OpenOutputDir, &CMainFrame::OnOpenOutputDir);
    on(ID_ToggleGallery, &CMainFrame::OnToggleGallery);
    on(ID_GalleryKey, &CMainFrame::OnToggleGallery);
    // Close, idle and tool-enter events are bound directly, not through command ids.
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(wxEVT_TOOL_ENTER, &CMainFrame::OnToolEnter, this, WxId(ID_Toolbar));
    on(ID_LinearScaling, &CMainFrame::OnScaling);
    on(ID_AnalyticalScaling, &CMainFrame::OnScaling);
    on(ID_PointsView, &CMainFrame::OnRayDisplayMode);
    on(ID_ColorPointsView, &CMainFrame::OnRayDisplayMode);
    on(ID_RaysView, &CMainFrame::OnRayDisplayMode);
    on(ID_ToggleIntensityReadout, &CMainFrame::OnToggleIntensityReadout);
    on(ID_IntensityKey, &CMainFrame::OnToggleIntensityReadout);
    on(ID_Undo, &CMainFrame::OnUndo);
    on(ID_Redo, &CMainFrame::OnRedo);
    on(ID_Export, &CMainFrame::OnExport);
    on(ID_Split, &CMainFrame::OnSplit);
    on(ID_Reload, &CMainFrame::OnReload);
    on(ID_View2DDiagram, &CMainFrame::OnView2DDiagram);
    on(ID_View3DWireframe, &CMainFrame::OnView3D);
    on(ID_View3DMesh, &CMainFrame::OnView3D);
    Bind(wxEVT_ICONIZE, &CMainFrame::OnIconize, this);
}

// A null argument selects the built-in launcher or memory probe.
void CMainFrame::SetPlatform(IFileManagerLauncher* launcher, IMemoryProbe* memory) {
    launcher_ = launcher ? launcher : &xdgOpen_;
    memory_ = memory ? memory : &procMemory_;
}

DataSet* CMainFrame::GetCurrentDataSet() const { return View ? View->CurrentDataSet : nullptr; }

// ---- command states ------------------------------------------------------------------

CommandSituation CMainFrame::Situation() const {
    // The window-state fields are filled before the early return, so they hold even without a data
    // set. Without a data set the data fields keep their defaults: kind 1, display mode 1, linear
    // lengths.
    CommandSituation s;
    const DataSet* dataSet = GetCurrentDataSet();
    s.galleryMode = View && View->GalleryMode;
    s.screenshotDialogShown = ScreenshotDialogShown;
    s.batchScreenshotRunning = BatchScreenshotRunning;
    s.histogramShown = Histogram && Histogram->IsShown();
    s.filterPanelShown = FilterPanel && FilterPanel->IsShown();
    s.farFieldToolsOpen = farFieldToolsOpen_;
    s.userCameraSaved = userCameraSaved_;
    s.intensityReadout = ShowIntensityUnderCursor;
    // A far-field edit yields to the event loop: nothing may start meanwhile.
    s.suspended = FarFieldEditRunning();
    if (!dataSet) return s;
    s.hasDataSet = true;
    s.kind = dataSet->Kind;
    s.hasRayFile = dataSet->RayFile != nullptr;
    s.hasFarField = dataSet->FarField != nullptr;
    if (const IFile* file = dataSet->RayFile.get()) {
        s.singleFlux = file->IsSingleFlux();
        s.linearRayLengths = dataSet->RayDisplay.linearRayLengths;
        // Any text that differs from the translated no-history text, compared in UTF-8, counts as
        // a history.
        s.hasHistory = file->HistoryHtml() != wxGetTranslation(NoHistoryHtml).utf8_str().data();
    }
    s.displayMode = dataSet->GetDisplayMode();
    s.canUndo = dataSet->CanUndo();
    s.canRedo = dataSet->CanRedo();
    s.hasFilterSteps = dataSet->HasFilterSteps();
    // A job still registered for this data set's id counts as a running export.
    s.exportRunning = !JobRegistry::IsIdle(dataSet->Id);
    return s;
}

// Only the menu bar or toolbar that holds the id is touched; a command that is only an accelerator
// touches neither.
void CMainFrame::EnableCommand(CommandId id, bool enable) {
    wxMenuBar* bar = GetMenuBar();
    if (bar && bar->FindItem(WxId(id))) bar->Enable(WxId(id), enable);
    if (toolBar_ && toolBar_->FindById(WxId(id))) toolBar_->EnableTool(WxId(id), enable);
}

void CMainFrame::ToggleTool(CommandId id, bool pressed) {
    // The tool is toggled only when its state differs, so nothing repaints for nothing.
    if (toolBar_ && toolBar_->GetToolState(WxId(id)) != pressed) toolBar_->ToggleTool(WxId(id), pressed);
}

// Presses exactly the tool named by pressed; an id outside the group releases every tool in it.
void CMainFrame::PressOne(std::initializer_list<CommandId> group, CommandId pressed) {
    for (CommandId id : group) ToggleTool(id, id == pressed);
}

void CMainFrame::ApplyStates(const CommandStates& states) {
    // Idle events recompute the states hundreds of times a second: only
    // what changed is touched, so nothing repaints for nothing.
    for (int i = 0; i < ID_Toolbar; ++i) {
        const auto id = CommandId(i);
        const bool enable = states.enabled.count(id) != 0;
        if (!statesApplied_ || enable != (applied_.enabled.count(id) != 0)) EnableCommand(id, enable);
    }
    for (CommandId id : CheckTools()) ToggleTool(id, states.toggled.count(id) != 0);
    // filterButton is set on every call; only FilterPanel is checked for null.
    if (FilterPanel) FilterPanel->filterButton->Enable(states.filterButtonEnabled);
    // Before the tools window is shown its information is refreshed; before it is hidden its pick
    // modes are reset.
    if (FarFieldTools && FarFieldTools->IsShown() != states.farFieldToolsShown) {
        if (states.farFieldToolsShown) {
            FarFieldTools->UpdateInfo();
            FarFieldTools->Show();
        } else {
            FarFieldTools->ResetPickModes();
            FarFieldTools->Hide();
        }
    }
    // Remembered so the next call can compare against it.
    applied_ = states;
    statesApplied_ = true;
}

void CMainFrame::UpdateUI() {
    // The pressed state is read back from the toolbar, so a tool whose state the function does not
    // decide keeps the state the user gave it.
    CommandSet toggled;
    if (toolBar_)
        for (CommandId id : CheckTools())
            if (toolBar_->GetToolState(WxId(id))) toggled.insert(id);
    const CommandSituation situation = Situation();
    const CommandStates states = ComputeCommandStates(situation, toggled);
    ApplyStates(states);
    // OnIdle compares the running export with this value to notice a job that starts or ends.
    appliedExportRunning_ = situation.exportRunning;
    // Every change of the current data set comes through here.
    UpdateTitle();
    DataSet* dataSet = GetCurrentDataSet();
    // Keep leaves the visible-planes window as it is; it is only shown or hidden on request and
    // only with a data set.
    if (dataSet && states.visiblePlanes != WindowChange::Keep)
        dataSet->ShowVisiblePlanesFrame(states.visiblePlanes == WindowChange::Show);
    if (states.showHistoryPage && dataSet && HistoryLog)
        HistoryLog->SetPage(wxString::FromUTF8(dataSet->GetHistoryHtml()));
    if (states.setSwitchLabel && View && View->FarFieldView) View->FarFieldView->SetSwitchLabel(_(states.switchLabel));
    if (stepFollower_) stepFollower_->Follow(dataSet);
}

// Computes the states as UpdateUI does, with suspended forced, but leaves the title and the tool
// windows alone. toolBar_ is used without a check, so this must not run before BuildToolBar.
void CMainFrame::DisableAllCommands() {
    CommandSet toggled;
    for (CommandId id : CheckTools())
        if (toolBar_->GetToolState(WxId(id))) toggled.insert(id);
    CommandSituation s = Situation();
    s.suspended = true;
    ApplyStates(ComputeCommandStates(s, toggled));
}

void CMainFrame::UpdateTitle() {
    const DataSet* current = GetCurrentDataSet();
    // The title is converted with the file-name encoding and set only when it changes.
    const std::string title = MainWindowTitle(current ? current->GetFilePath() : std::string(), current != nullptr);
    const wxString text(title.c_str(), *wxConvFileName);
    if (GetTitle() != text) SetTitle(text);
}

void CMainFrame::HideToolWindows() {
    // The far field's own window first: closing the undo list or the
    // geometry dialog updates the commands, which may show it again.
    if (DataSet* dataSet = GetCurrentDataSet()) dataSet->ShowVisiblePlanesFrame(false);
    for (const ToolWindowRow& row : ToolWindows())
        if (row.hide) row.hide(*this);
}

// The undo list shows the steps of the current data set's id and stays as it is without a data
// set.
void CMainFrame::RefreshUndoList() {
    const DataSet* dataSet = GetCurrentDataSet();
    if (UndoList && dataSet) UndoList->RefreshList(dataSet->Id);
}

void CMainFrame::ShowUndoList(bool show) {
    if (UndoList) UndoList->Show(show);
}

// Returns null while the converter dialog is hidden, so callers only reach a visible dialog.
FileConverter* CMainFrame::GetShownFileConverter() const {
    return FileConverterDialog && FileConverterDialog->IsShown() ? FileConverterDialog : nullptr;
}

void CMainFrame::RepaintShuffleDialog() {
    if (ShuffleDialog) ShuffleDialog->Update();
}

// Display mode 2 draws rays as points.
void CMainFrame::SwitchToPointsView() {
    PressOne({ID_PointsView, ID_ColorPointsView, ID_RaysView}, ID_PointsView);
    if (DataSet* dataSet = GetCurrentDataSet()) dataSet->SetDisplayMode(2);
    if (View) View->Invalidate();
}

void CMainFrame::FocusMainWindow() { SetFocus(); }

// The host lives only while the modal dialog runs; the result tells whether the dialog closed the
// document.
bool CMainFrame::RunFarFieldSaveDialog(DataSet&, bool markRequiredFields) {
    CMainFrameFarFieldHost host(*this);
    CLdtEditDlg dialog(this, host, false);
    if (markRequiredFields) dialog.MarkRequiredFields();
    dialog.CentreOnParent(wxBOTH);
    dialog.ShowModal();
    return dialog.DocumentClosed;
}

bool CMainFrame::IsTransformDialogShown() { return TransformDialog && TransformDialog->IsShown(); }

// The histogram and the filter panel are reset before UpdateUI, so the states are computed from
// the reloaded data.
void CMainFrame::AfterReload(DataSet& dataSet) {
    Histogram->SetData(dataSet.GetCurrentHistogram(), dataSet.GetRayFileType());
    FilterPanel->Reset();
    UpdateUI();
    RefreshUndoList();
}

// Only ray files can be repaired; a far field returns at once.
void CMainFrame::OfferRepair(DataSet& dataSet) {
    if (!dataSet.RayFile) return;
    CCorrectRayFileDlg repair(this, *dataSet.RayFile, *this);
    repair.Centre(wxBOTH);
    repair.ShowModal();
}

// Each tool window keeps the data set its command was given, whatever the
// view shows next.
void CMainFrame::ShowDataSetInToolWindows(DataSet*) {}

// Each row of the tool-window table runs its hook if it has one; rows without a hook are skipped.
void CMainFrame::RenderToolWindows() {
    for (const ToolWindowRow& row : ToolWindows())
        if (row.render) row.render(*this);
}

void CMainFrame::ForgetDataSet(int32_t id) {
    for (const ToolWindowRow& row : ToolWindows())
        if (row.forget) row.forget(*this, id);
}

// Only rows marked as ray windows and having a hide hook are hidden.
void CMainFrame::HideRayWindows() {
    for (const ToolWindowRow& row : ToolWindows())
        if (row.rayWindow && row.hide) row.hide(*this);
}

// ---- files ------------------------------------------------------------------------

void CMainFrame::OnLoadFile(wxCommandEvent&) {
    // A cancelled or empty selection queues nothing; paths are converted with the file-name
    // encoding.
    std::vector<std::string> paths;
    for (const wxString& path : ChooseFilesToOpen(this, _(OpenFileMessage), _(OpenFileWildcard)))
        paths.emplace_back(path.fn_str());
    if (!paths.empty()) View->QueueFiles(paths);
}

void CMainFrame::OnCloseAll(wxCommandEvent&) {
    // Nothing is asked when no data set is open; No is the default answer.
    if (!GetCurrentDataSet()) return;
    wxMessageDialog question(this, _(CloseAllQuestion), _("Warrning"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    if (question.ShowModal() == wxID_YES) View->CloseAllDocuments();
}

bool CMainFrame::ConfirmClose(const wxString& caption) {
    // The tool windows are hidden in every case. The question comes only when the gallery shows
    // cards and no data set is current.
    HideToolWindows();
    if (View && View->Overlays().gallery.CardCount() > 0 && !GetCurrentDataSet()) {
        wxMessageDialog question(this, _(GalleryCloseQuestion), caption, wxYES_NO);
        if (question.ShowModal() != wxID_YES) return false;
    }
    return true;
}

bool CMainFrame::WaitForExports() {
    // Returns whether it had to wait; with no live job thread it returns at once.
    if (LiveJobThreads() == 0) return false;
    // The export threads write into documents the view is about to free.
    wxBusyInfo note(_(WaitingForExportsText), this);
    WaitForAllJobs();
    return true;
}

void CMainFrame::OnQuit(wxCommandEvent&) {
    // A far-field edit lies below on the stack, so quitting is deferred until it ends.
    if (FarFieldEditRunning()) {
        // The edit on the stack below still works on the documents.
        QuitAfterFarFieldEdit();
        return;
    }
    // A close that is already under way is not started twice.
    if (closing_ || closeAfterPasses_ || !ConfirmClose(_("Iformation"))) return;
    CloseWhenPassesEnd();
}

void CMainFrame::QuitAfterFarFieldEdit() {
    // The flag prevents a second deferred quit from being queued while one waits; it is cleared
    // just before Close, so the close then runs through OnClose as usual.
    if (quitAfterEdit_) return;
    quitAfterEdit_ = true;
    // Posted: the edit's own frames are still on the stack when it ends.
    RunAfterFarFieldEdit([this] {
        CallAfter([this] {
            quitAfterEdit_ = false;
            Close();
        });
    });
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    // closing_ is set only by CloseNow, so the default handling may proceed.
    if (closing_) {
        event.Skip();
        return;
    }
    if (FarFieldEditRunning() && event.CanVeto()) {
        event.Veto();
        QuitAfterFarFieldEdit();
        return;
    }
    if (closeAfterPasses_ && event.CanVeto()) {
        event.Veto();
        return;
    }
    if (!ConfirmClose(_("Information")) && event.CanVeto()) {
        event.Veto();
        return;
    }
    // A close that cannot be vetoed does not wait for passes to unwind: they are stopped and the
    // window is destroyed at once.
    if (!event.CanVeto()) {
        // Forced (the session ends): whatever runs below stops where it is.
        StopAllPasses();
        CloseNow();
        return;
    }
    // CloseWhenPassesEnd either destroys the window, which sets closing_, or defers the close; a
    // deferred close is vetoed now and completed from OnIdle.
    CloseWhenPassesEnd();
    if (!closing_) event.Veto();
}

void CMainFrame::CloseWhenPassesEnd() {
    // Because of the short-circuit, modal dialogs are ended only when no pass is yielding. An
    // ended dialog returns from its ShowModal later, so that case is deferred as well.
    if (!InsidePassYield() && !EndModalDialogs()) {
        CloseNow();
        return;
    }
    // A load, filter, conversion, trace or randomize lies below on the
    // stack, in one of its yields, and works on what the window would free:
    // it stops at its next look at its progress, and the window closes from
    // the event loop once the pass has unwound.
    closeAfterPasses_ = true;
    StopAllPasses();
}

// Cancels every modal top-level dialog and reports whether there was one.
bool CMainFrame::EndModalDialogs() {
    bool ended = false;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
            ended = true;
        }
    return ended;
}

void CMainFrame::CloseNow() {
    // closing_ is set before the wait, so idle and close handlers that run meanwhile return early.
    closeAfterPasses_ = false;
    closing_ = true;
    WaitForExports();
    Destroy();
}

// ---- camera -------------------------------------------------------------------------

void CMainFrame::OnCamera(wxCommandEvent& event) {
    // An id without a preset leaves the camera unchanged.
    const auto rotation = CameraPreset(CommandOf(event.GetId()));
    if (!rotation) return;
    SetCameraRotation(rotation->x, rotation->y, rotation->z, rotation->w);
    View->RefreshSecondaryViews();
    View->Invalidate();
}

void CMainFrame::OnSaveUserCamera(wxCommandEvent&) {
    SavedUserCamera = CameraRotation;
    userCameraSaved_ = true;
    // The item is enabled directly and recorded in applied_, so the next ApplyStates sees no
    // difference to apply.
    EnableCommand(ID_ApplyUserCamera, true);
    applied_.enabled.insert(ID_ApplyUserCamera);
}

void CMainFrame::OnApplyUserCamera(wxCommandEvent&) {
    CameraRotation = SavedUserCamera;
    View->RefreshSecondaryViews();
    View->Invalidate();
}

// ---- settings -------------------------------------------------------------------------

void CMainFrame::WriteConfig() {
    // A settings file that cannot be written is not reported: the setting
    // still holds for this run.
    WriteConfigFile(ConfigFilePath, RenderedRayBudget.load(), GetOutputDirectory());
}

void CMainFrame::OnVideo(wxCommandEvent& event) {
    // Any id that is not a video item gives 0 and is ignored. The new budget is written to the
    // settings file at once.
    const int budget = BudgetForVideoItem(CommandOf(event.GetId()));
    if (budget <= 0) return;
    RenderedRayBudget = budget;
    WriteConfig();
}

void CMainFrame::OnSelectOutputDir(wxCommandEvent&) {
    wxMessageDialog warning(this, _("Please don't select path with unicode symbols."), _("Warning"), wxOK | wxCENTRE);
    warning.ShowModal();
    // The chooser accepts only existing directories.
    wxDirDialog chooser(this, _("Please select output directory"), wxEmptyString,
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    // An empty answer must not make the root the output directory.
    if (chooser.ShowModal() != wxID_OK || chooser.GetPath().empty()) return;
    // The trailing slash lets the output directory be used as a prefix for file names.
    SetOutputDirectory(Utf8(chooser.GetPath()) + "/");
    WriteConfig();
}

void CMainFrame::OnOpenOutputDir(wxCommandEvent&) {
    launcher_->OpenDirectory(wxString::FromUTF8(GetOutputDirectory()));
}

// ---- view ------------------------------------------------------------------------------

void CMainFrame::SendKeyToView(int keyCode) {
    // The frame and then the view take focus, and a key-down event built here goes straight to the
    // view's handler, so the gallery and the readout commands reuse the view's own key handling.
    SetFocus();
    View->SetFocus();
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = keyCode;
    key.SetEventObject(View);
    View->GetEventHandler()->ProcessEvent(key);
}

void CMainFrame::OnToggleGallery(wxCommandEvent&) { SendKeyToView(WXK_F12); }

void CMainFrame::OnToggleIntensityReadout(wxCommandEvent&) { SendKeyToView('i'); }

void CMainFrame::OnExport(wxCommandEvent&) {
    DataSet* dataSet = GetCurrentDataSet();
    // No data set, or an export already running for this one, makes the command do nothing.
    if (!dataSet || !JobRegistry::IsIdle(dataSet->Id)) return;
    dataSet->Export();  // may close the data set: not touched again
    UpdateUI();
}

void CMainFrame::OnSplit(wxCommandEvent&) {
    DataSet* dataSet = GetCurrentDataSet();
    // Split is refused while a job runs for the data set, like an export.
    if (!dataSet || !JobRegistry::IsIdle(dataSet->Id)) return;
    dataSet->Split();
    UpdateUI();
}

void CMainFrame::OnReload(wxCommandEvent&) {
    DataSet* dataSet = GetCurrentDataSet();
    if (!dataSet) return;
    // The reload runs with the view's context current; the filter panel is reset and the undo list
    // refreshed afterwards.
    View->MakeContextCurrent();
    dataSet->Reload();
    FilterPanel->Reset();
    UpdateUI();
    RefreshUndoList();
    View->Invalidate();
}

void CMainFrame::OnUndo(wxCommandEvent&) { StepThroughHistory(false); }

void CMainFrame::OnRedo(wxCommandEvent&) { StepThroughHistory(true); }

void CMainFrame::StepThroughHistory(bool forward) {
    // Everything stays disabled while the undo or redo runs; UpdateUI at the end restores the
    // states.
    DisableAllCommands();
    if (DataSet* dataSet = GetCurrentDataSet()) {
        View->MakeContextCurrent();
        if (forward) dataSet->Redo();
        else dataSet->Undo();
        // After a redo the file is always at a filter step.
        if (forward || dataSet->IsFiltered()) FilterPanel->filterAndReloadButton->Enable();
    }
    UpdateUI();
    RefreshUndoList();
    View->Invalidate();
}

void CMainFrame::OnScaling(wxCommandEvent& event) {
    // The pressed tool changes in every case; the ray lengths change only for a near-field data
    // set with a ray file.
    const bool linear = CommandOf(event.GetId()) == ID_LinearScaling;
    PressOne({ID_LinearScaling, ID_AnalyticalScaling}, linear ? ID_LinearScaling : ID_AnalyticalScaling);
    DataSet* dataSet = GetCurrentDataSet();
    if (dataSet && dataSet->Kind == KindNearField && dataSet->RayFile) {
        View->MakeContextCurrent();
        dataSet->RayDisplay.SetRayLengthMode(*dataSet->RayFile, linear);
        View->Invalidate();
    }
}

void CMainFrame::OnRayDisplayMode(wxCommandEvent& event) {
    const CommandId tool = CommandOf(event.GetId());
    // The display modes follow the header: points 2, coloured points 4 and rays 1.
    PressOne({ID_PointsView, ID_ColorPointsView, ID_RaysView}, tool);
    if (DataSet* dataSet = GetCurrentDataSet())
        dataSet->SetDisplayMode(tool == ID_PointsView ? 2 : tool == ID_ColorPointsView ? 4 : 1);
    View->Invalidate();
}

void CMainFrame::OnView2DDiagram(wxCommandEvent&) {
    // The tools window is hidden directly here, and UpdateUI then decides the window states for
    // the 2D diagram.
    PressOne({ID_View2DDiagram, ID_View3DWireframe, ID_View3DMesh}, ID_View2DDiagram);
    if (FarFieldTools->IsShown()) FarFieldTools->Hide();
    if (DataSet* dataSet = GetCurrentDataSet()) {
        dataSet->SetDisplayMode(1);
        dataSet->ShowVisiblePlanesFrame(true);
    }
    UpdateUI();
    View->Invalidate();
}

void CMainFrame::OnView3D(wxCommandEvent& event) {
    const CommandId tool = CommandOf(event.GetId());
    PressOne({ID_View2DDiagram, ID_View3DWireframe, ID_View3DMesh}, tool);
    if (DataSet* dataSet = GetCurrentDataSet()) {
        // Wireframe is mode 2 and the solid mesh mode 4; the visible-planes window belongs to the
        // 2D diagram only.
        dataSet->SetDisplayMode(tool == ID_View3DWireframe ? 2 : 4);
        dataSet->ShowVisiblePlanesFrame(false);
    }
    // The tools window comes back when the user had it open.
    UpdateUI();
    View->Invalidate();
}

// ---- status bar, idle, iconize --------------------------------------------------------

void CMainFrame::OnToolEnter(wxCommandEvent& event) {
    // The selection holds the hovered tool's toolkit id, or a negative value when the mouse leaves
    // the toolbar. Kind 0 stands for no data set.
    const int id = event.GetSelection();
    const DataSet* dataSet = GetCurrentDataSet();
    const CommandId tool = id < 0 ? ID_Toolbar : CommandOf(id);
    if (const auto text = ToolStatusTextFor(tool, dataSet ? dataSet->Kind : 0)) ToolStatusText = _(*text);
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    // The event is skipped so other handlers still see it. While a close waits for a pass,
    // RequestMore keeps idle events coming until the close can run.
    event.Skip();
    if (closeAfterPasses_ && !InsidePassYield()) {
        CloseWhenPassesEnd();
        if (!closing_) event.RequestMore();
    }
    if (closing_) return;
    // While the screenshot dialog is open, the commands are disabled again on every idle event.
    if (ScreenshotDialogShown) DisableAllCommands();
    // An export that started or ended changes what may be exported again.
    const DataSet* dataSet = GetCurrentDataSet();
    // A full update runs only when the running state of the current data set's export differs from
    // the last applied one.
    if (statesApplied_ && dataSet && !JobRegistry::IsIdle(dataSet->Id) != appliedExportRunning_) UpdateUI();
    // Idle events come hundreds of times a second; the bar repaints only
    // when its text changes.
    wxStatusBar* bar = GetStatusBar();
    if (bar && bar->GetStatusText(0) != ToolStatusText) bar->SetStatusText(ToolStatusText, 0);
}

// Minimizing hides the filter views; the event is skipped so the default handling still runs.
void CMainFrame::OnIconize(wxIconizeEvent& event) {
    if (event.IsIconized()) FilterViewList::HideAll();
    event.Skip();
}
