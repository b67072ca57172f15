#pragma once
// The main window: the 3D view fills it, with the menus, the toolbar and the
// status bar around it and the tool windows beside it. It creates every
// tool window once, up front and hidden (the undo list on first use), so
// that commands only show, hide or re-target them.
#include <wx/frame.h>

#include <memory>

#include "app/CommandStates.h"
#include "core/Platform.h"
#include "app/gui/FileManager.h"
#include "view/DataSet.h"
#include "view/WindowHost.h"

class CViewFrame;
class CRayFilter;
class CHistogram;
class CDisShuffleDlg;
class CFileHistoryLog;
class CFileUndoListFrame;
class CFilterStepFollower;
class CScreenshotDialog;
class CGeometryDlg;
class FileConverter;
class CRaytraceResultDialogView;
class CFernfeldToolsImp;
class CTransformDlg;
class CRandomCheckFrame;
class wxToolBar;

class CMainFrame : public wxFrame, public IWindowHost {
public:
    CMainFrame(wxWindow* parent, const wxString& title);
    ~CMainFrame() override;

    // IWindowHost
    // The one way to reach the current data set; null in the gallery.
    DataSet* GetCurrentDataSet() const override;
    CViewFrame* GetView() const override { return View; }
    wxWindow* DialogParent() override { return this; }
    // Recomputes every enabled and pressed state from the current data set
    // and the open windows.
    void UpdateUI() override;
    void UpdateTitle() override;
    void DisableAllCommands() override;
    void HideToolWindows() override;
    void FocusMainWindow() override;
    void AfterReload(DataSet& dataSet) override;
    void OfferRepair(DataSet& dataSet) override;
    bool RunFarFieldSaveDialog(DataSet& dataSet, bool markRequiredFields) override;
    bool IsTransformDialogShown() override;
    void ShowDataSetInToolWindows(DataSet* dataSet) override;
    void RenderToolWindows() override;
    void ForgetDataSet(int32_t id) override;
    void HideRayWindows() override;

    void RefreshUndoList();
    void ShowUndoList(bool show);
    // The converter dialog while it is shown, else null.
    FileConverter* GetShownFileConverter() const;
    void RepaintShuffleDialog();
    // The filter panel's Position page became the selected page.
    void SwitchToPointsView();

    // The platform services of the commands; tests replace them (null
    // restores xdg-open and /proc/meminfo).
    void SetPlatform(IFileManagerLauncher* launcher, IMemoryProbe* memory);
    // Waits for running exports before the documents go, with a note on
    // screen while it waits. True when it had to wait.
    bool WaitForExports();
    // The pressed and enabled state last applied.
    const CommandStates& AppliedStates() const { return applied_; }
    // Applies states decided elsewhere than in UpdateUI (a tool that keeps
    // only some commands while its window is open).
    void ApplyStates(const CommandStates& states);
    // The probe of free memory (the platform's or a test's).
    IMemoryProbe& MemoryProbe() { return *memory_; }
    // The far-field tools window is open by the user's choice: it comes
    // back after every update until the user closes it.
    void SetFarFieldToolsOpen(bool open) { farFieldToolsOpen_ = open; }
    // The main window as the far-field tools window sees it.
    class IFarFieldToolsHost& FarFieldToolsHost() {
        return *farFieldToolsHost_;
    }
    // Presses one tool of a group and releases the others.
    void PressOne(std::initializer_list<CommandId> group, CommandId pressed);

    CViewFrame* View = nullptr;
    // The tool windows the commands reach by name; each is made by its row
    // of ToolWindows() (the undo list by its command, on first use).
    CRayFilter* FilterPanel = nullptr;
    CHistogram* Histogram = nullptr;
    CDisShuffleDlg* ShuffleDialog = nullptr;
    CFileHistoryLog* HistoryLog = nullptr;
    CFileUndoListFrame* UndoList = nullptr;
    CScreenshotDialog* ScreenshotDialog = nullptr;
    CGeometryDlg* GeometryDialog = nullptr;
    FileConverter* FileConverterDialog = nullptr;
    CFernfeldToolsImp* FarFieldTools = nullptr;
    CTransformDlg* TransformDialog = nullptr;
    CRandomCheckFrame* RandomCheckFrame = nullptr;
    // Every raytrace shows its notice and result over this window.
    std::unique_ptr<CRaytraceResultDialogView> RaytraceView;

    // What the idle handler writes into the status bar.
    wxString ToolStatusText;

private:
    // Makes the visible-planes window of each far field.
    std::unique_ptr<class IPlaneChoicesFactory> planeChoicesFactory_;
    // The main window as the far-field tools window sees it.
    std::unique_ptr<class IFarFieldToolsHost> farFieldToolsHost_;
    // The view and the tools window as the far-field edits see them.
    std::unique_ptr<class IFarFieldEditHost> farFieldEditHost_;
    // Keeps the filter panel and the histogram on the step on show.
    std::unique_ptr<CFilterStepFollower> stepFollower_;

    void BuildMenus();
    void BuildToolBar();
    void CreateToolWindows();
    void BindCommands();

    CommandSituation Situation() const;
    void EnableCommand(CommandId id, bool enable);
    void ToggleTool(CommandId id, bool pressed);
    // Sends a key to the view as if typed there.
    void SendKeyToView(int keyCode);
    void WriteConfig();
    // Undo (false) or redo (true) on the current data set.
    void StepThroughHistory(bool forward);
    // Closing with a question when files wait in the gallery; false when
    // the user keeps the program open.
    bool ConfirmClose(const wxString& caption);

    void OnLoadFile(wxCommandEvent& event);
    void OnCloseAll(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // A quit asked for while a far-field edit runs closes once it is over.
    void QuitAfterFarFieldEdit();
    // Closes now, or stops the passes that run below on the stack and
    // closes once they have ended.
    void CloseWhenPassesEnd();
    // Ends the modal runs of dialogs (a pass's window); true when one ran.
    bool EndModalDialogs();
    void CloseNow();
    void OnCamera(wxCommandEvent& event);
    void OnSaveUserCamera(wxCommandEvent& event);
    void OnApplyUserCamera(wxCommandEvent& event);
    void OnVideo(wxCommandEvent& event);
    void OnSelectOutputDir(wxCommandEvent& event);
    void OnOpenOutputDir(wxCommandEvent& event);
    void OnToggleGallery(wxCommandEvent& event);
    void OnToggleIntensityReadout(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnSplit(wxCommandEvent& event);
    void OnReload(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnScaling(wxCommandEvent& event);
    void OnRayDisplayMode(wxCommandEvent& event);
    void OnView2DDiagram(wxCommandEvent& event);
    void OnView3D(wxCommandEvent& event);
    void OnToolEnter(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnIconize(wxIconizeEvent& event);

    wxToolBar* toolBar_ = nullptr;
    CommandStates applied_;
    bool statesApplied_ = false;
    bool appliedExportRunning_ = false;  // of the current data set at the last UpdateUI
    bool farFieldToolsOpen_ = false;
    bool userCameraSaved_ = false;
    bool closing_ = false;
    bool quitAfterEdit_ = false;
    bool closeAfterPasses_ = false;
    CXdgOpenLauncher xdgOpen_;
    CProcMemoryProbe procMemory_;
    IFileManagerLauncher* launcher_ = &xdgOpen_;
    IMemoryProbe* memory_ = &procMemory_;
};
