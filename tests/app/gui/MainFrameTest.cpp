// The main window as a user drives it: its menus, tools and accelerators,
// the command states after each change, the handlers of the commands, the
// mouse and keys in the view, and batch screenshots, in the real window
// under Xvfb.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

// Failed expectations of modal dialogs become test failures.
#include "gui/ModalTesting.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/AppSettings.h"
#include "app/CameraPresets.h"
#include "app/MainMenus.h"
#include "app/gui/App.h"
#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "app/gui/OpenedFilesDlg.h"
#include "app/gui/ScreenshotDialog.h"
#include "farfield/FernInterface.h"
#include "farfield/gui/FernfeldTools.h"
#include "farfield/gui/SelectVisPlainesFrame.h"
#include "view/gui/FernfeldVis.h"
#include "gui/GuiTest.h"
#include "gui/MainWindowTest.h"
#include "support/MainViewFixture.h"
#include "core/JobRegistry.h"
#include "rayfile/RayFileDocument.h"
#include "core/Settings.h"
#include "support/Fakes.h"
#include "support/RayFileWriter.h"
#include "tools/gui/CorrectRayFileDlg.h"
#include "tools/gui/DisShuffleDlg.h"
#include "tools/gui/FileHistoryLog.h"
#include "tools/gui/FileUndoListFrame.h"
#include "tools/gui/GeometryDlg.h"
#include "tools/gui/FileConverter.h"
#include "tools/gui/Histogram.h"
#include "tools/gui/RandomCheckFrame.h"
#include "tools/gui/RayFilterPanel.h"
#include "tools/gui/TransformDlg.h"
#include "view/Camera.h"
#include "view/FileLoading.h"
#include "view/RenderLoop.h"
#include "view/gui/ViewFrame.h"
#include "view/gui/ViewLoading.h"

namespace {
// The test files come from the shared data directory fixed at build time. This one is the file the
// tests filter, undo and reload, and the window title names its type.
const std::string kCylinder = std::string(LS_SHARED_DATA_DIR) + "/rays/tm25_Cyl10k.1.ray";
// The file loaded where any ray file will do. Its name also fixes the batch image name further
// down: only the last extension is replaced, giving ansys_test_08_dat.bmp.
const std::string kZemax = std::string(LS_SHARED_DATA_DIR) + "/rays/ansys_test_08_dat.DAT";

using ExpectMessage = ExpectMessageBox;

// Picks a directory in the chooser, or cancels it (empty path).
class ExpectDirDialog final : public wxExpectModalBase<wxDirDialog> {
public:
    // An empty path means the dialog is to be cancelled. Any other path is handed back as the
    // user's choice.
    explicit ExpectDirDialog(const wxString& path) : path_(path) {}

protected:
    // The return value becomes the dialog's ShowModal result, so the command under test sees
    // either a cancel or an OK with the stored path.
    int OnInvoked(wxDirDialog* dialog) const override {
        if (path_.empty()) return wxID_CANCEL;
        // GTK's own SetPath only moves the chooser: the path the dialog
        // answers with is the one the base class keeps.
        dialog->wxDirDialogBase::SetPath(path_);
        // The answer is OK only after the base class holds the path, so the handler reads back the
        // chosen directory.
        return wxID_OK;
    }

private:
    // The answer given when the dialog comes up; it stays empty for a cancel.
    wxString path_;
};

// Takes the place of the platform's file manager. It records each directory it is asked to open
// and reports success, so the command follows its success path without a real window opening.
class RecordingLauncher final : public IFileManagerLauncher {
public:
    bool OpenDirectory(const wxString& directory) override {
        opened.push_back(directory);
        return true;
    }
    // The directories in the order they were asked for; the output-directory test expects exactly
    // one.
    std::vector<wxString> opened;
};

// Takes the place of the platform's free-memory query. The test sets the figure directly to move
// around the warning threshold.
class FakeMemory final : public IMemoryProbe {
public:
    int64_t AvailableBytes() override { return bytes; }
    // The default is 8 << 30 bytes (8 GiB), far above the warning threshold, so no test sees the
    // memory warning unless it lowers this.
    int64_t bytes = int64_t(8) << 30;
};

// A far field that notes where its visible-planes window was sent.
class RecordingFarField final : public IFernInterface {
public:
    // Stores 1 for shown and 0 for hidden, so a test can tell the window's last state apart from
    // "never asked".
    void ShowVisiblePlanesWindow(bool show) override { planesShown = show ? 1 : 0; }
    // A fixed, nonzero scene extent, so view code that scales by the far field's size has a value
    // to work with.
    float GetSceneExtent() const override { return 10; }
    // -1 until the first call, so a test can tell "hidden" apart from "never touched".
    int planesShown = -1;
};

// A status bar that counts the writes of its text (each repaints it).
class CountingStatusBar final : public wxStatusBar {
public:
    // Built with the frame as parent, so it can be swapped in with SetStatusBar and destroyed by
    // the test afterwards.
    explicit CountingStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY) {}
    int writes = 0;

protected:
    // Counts the write before passing it on to the base class, so the text still shows and the
    // count matches the repaints one for one.
    void DoUpdateStatusText(int number) override {
        ++writes;
        wxStatusBar::DoUpdateStatusText(number);
    }
};

// Ends a modal dialog of our own with `answer`; notes that it came up.
template <class Dialog>
class ExpectDialog final : public wxExpectModalBase<Dialog, ExpectDialog<Dialog>> {
public:
    // `shown` may be null when the test only cares about the answer. When it is set, it must
    // outlive the wxTEST_DIALOG call that uses it.
    explicit ExpectDialog(int answer, bool* shown = nullptr) : answer_(answer), shown_(shown) {}

protected:
    // Returns `answer_` as the dialog's modal result without showing the dialog, and first marks
    // that it came up.
    int OnInvoked(Dialog*) const override {
        if (shown_) *shown_ = true;
        return answer_;
    }

private:
    int answer_;
    bool* shown_;
};

// Compares the four components exactly, with no tolerance. The tests compare rotations made by the
// same code path, and any rounding difference counts as a different rotation.
bool SameQuaternion(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Drives the one main window that MainWindowTest shows. Every test starts with the fakes installed
// and ends with no document open and the global settings restored.
class MainFrameTest : public MainWindowTest {
protected:
    // The window has to be shown before anything touches `frame`, and a failed show aborts SetUp.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShowMainWindow());
        // A fresh temporary directory for the files this test writes.
        dir = std::string(TestTempDir().fn_str());
        // Installs the fake launcher and memory probe, so output-directory and memory checks never
        // reach the real system.
        frame->SetPlatform(&launcher, &memory);
        // The commands rewrite the ray budget and the output directory, so both are saved here and
        // restored in TearDown.
        savedBudget = RenderedRayBudget.load();
        savedOutput = GetOutputDirectory();
        // Focus and activation come first, so keys and accelerators reach the window.
        BringToFront();
    }
    // Clears the global screenshot, batch and readout flags before anything else, since each of
    // them changes which commands are enabled.
    void TearDown() override {
        ScreenshotDialogShown = false;
        BatchScreenshotRunning = false;
        ShowIntensityUnderCursor = false;
        // The screenshot dialog and tool windows are hidden, not destroyed. The main window keeps
        // pointers to them across tests.
        frame->ScreenshotDialog->Hide();
        view->GalleryMode = false;
        frame->HideToolWindows();
        // Pump lets the closing of documents, and the idle updates it causes, finish before the
        // count is checked.
        view->CloseAllDocuments();
        Pump(20);
        EXPECT_EQ(OpenDocuments->Count(), 0u) << "a test left a data set open";
        // The frame outlives this fixture, whose `launcher` and `memory` members it would
        // otherwise keep pointing at.
        frame->SetPlatform(nullptr, nullptr);
        RenderedRayBudget = savedBudget;
        SetOutputDirectory(savedOutput);
        // Puts the camera back to the isometric preset, so camera tests start from a known
        // rotation.
        CameraRotation = IsometricCameraRotation();
        // Recomputes the command states after all the resets, so the next test starts with fresh
        // states.
        frame->UpdateUI();
    }

    // A new main window in place of one that quit, for the tests that follow.
    void ReplaceQuitMainWindow() {
        // Used only after a test has quit. It makes the new window the global MainFrame and the
        // application's top window, so later tests find it as they found the old one.
        auto* fresh = new CMainFrame(nullptr, _("KORVA LumaScope"));
        MainFrame = fresh;
        wxTheApp->SetTopWindow(fresh);
        fresh->Show();
        frame = fresh;
        // Sets up the view inside the new window; an ASSERT failure here returns from this helper
        // only.
        ASSERT_NO_FATAL_FAILURE(ShowMainView(view, false));
        // The new frame starts without the fakes, so they are installed again, as in SetUp.
        frame->SetPlatform(&launcher, &memory);
    }
    void BringToFront() {
        // Focus alone does not raise the window, so activation follows.
        frame->SetFocus();
        ActivateMainWindow();
    }
    // Looks in the menu bar first; a command that only has a tool falls through to the toolbar's
    // state.
    bool Enabled(CommandId id) {
        if (const wxMenuItem* item = frame->GetMenuBar()->FindItem(WxId(id))) return item->IsEnabled();
        return frame->GetToolBar()->GetToolEnabled(WxId(id));
    }
    // Reads the toggle state of a check tool. It is meaningful only for tools of check kind.
    bool Pressed(CommandId id) { return frame->GetToolBar()->GetToolState(WxId(id)); }
    // The ids of every menu item and tool that is enabled now ("Apply user
    // camera" aside: it follows the first saved camera, whatever else happens).
    CommandSet EnabledCommands() {
        // Goes through every command id from 0 up to, but not including, ID_Toolbar. Each id that
        // is enabled in the menu or on the toolbar goes into the set, so the sets can be compared
        // as wholes.
        CommandSet enabled;
        for (int i = 0; i < ID_Toolbar; ++i)
            if (i != ID_ApplyUserCamera && Enabled(CommandId(i))) enabled.insert(CommandId(i));
        return enabled;
    }
    void Load(const std::string& path) {
        // Loads with the budget in force now. Because ASSERT in a helper returns only from the
        // helper, a failed load is reported here and the calling test carries on.
        ASSERT_TRUE(view->LoadFile(path, RenderedRayBudget.load())) << path;
        // Lets the events queued by the load run, so the UI matches the new current file.
        Pump(20);
    }
    // Filters the current ray file: the rays whose start has x >= 0.
    void FilterHalf(int axis = 0) {
        // The box is centred at 1000 on `axis`, with a half size of 1000 on every axis. For axis 0
        // it keeps x in [0, 2000] and y, z in [-1000, 1000], which is "x >= 0" for rays inside
        // that range.
        FilterState box;
        box.flags = BoxFilter;
        box.boxCenter[axis] = 1000;
        for (float& h : box.boxHalfSize) h = 1000;
        // The filter runs with the view's context current, since ApplyFilter works on the data set
        // the view draws.
        view->MakeContextCurrent();
        view->CurrentDataSet->ApplyFilter(&box);
        // Each filter adds a step, and the command states change only when UpdateUI runs.
        frame->UpdateUI();
    }
    void Key(int code, bool ctrl = false, bool shift = false) {
        // The event goes straight to the view's handler, so it skips accelerators and needs no
        // focus.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetControlDown(ctrl);
        key.SetShiftDown(shift);
        view->GetEventHandler()->ProcessEvent(key);
    }
    void Mouse(wxEventType type, int x, int y, bool left = false, bool right = false) {
        // Synthetic mouse events: the left and right flags give the button-held state that a drag
        // handler checks.
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetLeftDown(left);
        event.SetRightDown(right);
        view->GetEventHandler()->ProcessEvent(event);
    }
    // Registers a far field as the current data set, as the loader would.
    RecordingFarField* ShowFarField(int mode) {
        // The data set takes ownership of the far field. The raw pointer returned stays valid only
        // while that data set lives.
        auto farField = std::make_unique<RecordingFarField>();
        RecordingFarField* far = farField.get();
        far->viewMode = mode;
        far->path = dir + "/far.ldt";
        auto* dataSet = new DataSet(std::move(farField));
        // Add assigns the id, the data set is told its id, and Acquire takes the reference that
        // DropFarField gives back.
        farFieldId = OpenDocuments->Add(dataSet);
        dataSet->SetId(farFieldId);
        OpenDocuments->Acquire(farFieldId);
        // Making it current is what the command states follow.
        view->SetCurrentDataSet(dataSet);
        return far;
    }
    void DropFarField() {
        // The view lets go of the data set before its reference is released, so the view never
        // holds one that may be gone.
        view->SetCurrentDataSet(nullptr);
        OpenDocuments->Release(farFieldId);
    }

    std::string dir;
    RecordingLauncher launcher;
    FakeMemory memory;
    int savedBudget = 0;
    std::string savedOutput;
    // -1 until ShowFarField registers a data set.
    int32_t farFieldId = -1;
};

// The commands enabled in every state the tests check: with no file, in the gallery, while the
// screenshot dialog is open, and during a batch.
const CommandSet kAlways = {ID_Quit,        ID_CameraIsometric, ID_CameraTop,       ID_CameraBottom,   ID_CameraLeft,
                            ID_CameraRight, ID_CameraFront,     ID_CameraBack,      ID_SaveUserCamera, ID_VideoLow,
                            ID_VideoMiddle, ID_VideoHigh,       ID_SelectOutputDir, ID_OpenOutputDir};
}  // namespace

TEST_F(MainFrameTest, MenusToolbarAndStatusBarAreBuiltFromTheTablesInOrder) {
    wxMenuBar* bar = frame->GetMenuBar();
    // The menu bar must have exactly one menu per table entry, in order. An extra or missing menu
    // stops the test here.
    ASSERT_EQ(bar->GetMenuCount(), MainMenus().size());
    for (size_t m = 0; m < MainMenus().size(); ++m) {
        const MenuDef& def = MainMenus()[m];
        SCOPED_TRACE(def.title);
        EXPECT_EQ(bar->GetMenuLabelText(m), def.title);
        // The items are compared in table order. A separator entry is checked only as a separator,
        // since it has no id or label.
        const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
        ASSERT_EQ(items.size(), def.items.size());
        size_t i = 0;
        for (const wxMenuItem* item : items) {
            const MenuItemDef& expected = def.items[i++];
            if (expected.kind == ItemKind::Separator) {
                EXPECT_TRUE(item->IsSeparator());
                continue;
            }
            EXPECT_EQ(item->GetId(), WxId(expected.id));
            EXPECT_EQ(item->GetItemLabel(), expected.label);
            EXPECT_EQ(item->GetHelp(), expected.help);
            // Radio entries become radio items; every other non-separator kind is expected to be a
            // normal item.
            EXPECT_EQ(item->GetKind(), expected.kind == ItemKind::Radio ? wxITEM_RADIO : wxITEM_NORMAL);
        }
    }
    // The budget of the test program (10000) is at most 250000: "Low".
    EXPECT_TRUE(bar->FindItem(WxId(ID_VideoLow))->IsChecked());

    wxToolBar* tools = frame->GetToolBar();
    // Tool positions follow the table one to one, separators included, so a tool is found by its
    // index.
    ASSERT_EQ(tools->GetToolsCount(), MainToolbar().size());
    for (size_t t = 0; t < MainToolbar().size(); ++t) {
        const ToolDef& def = MainToolbar()[t];
        const wxToolBarToolBase* tool = tools->GetToolByPos(int(t));
        ASSERT_TRUE(tool);
        if (def.kind == ItemKind::Separator) {
            EXPECT_TRUE(tool->IsSeparator()) << t;
            continue;
        }
        SCOPED_TRACE(CommandName(def.id));
        EXPECT_EQ(tool->GetId(), WxId(def.id));
        EXPECT_EQ(tool->GetKind(), def.kind == ItemKind::Check ? wxITEM_CHECK : wxITEM_NORMAL);
        EXPECT_EQ(tool->GetShortHelp(), def.shortHelp);
        // Every non-separator tool carries a 32 by 32 bitmap.
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(32, 32));
    }
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 1);
    EXPECT_EQ(frame->GetStatusBar()->GetName(), "status_line");
    EXPECT_EQ(frame->GetTitle(), "KORVA LumaScope");
}

TEST_F(MainFrameTest, CommandStatesFollowTheCurrentFileAndItsSteps) {
    // Built by a lambda called on the spot, so the set can be const. With no file, only kAlways
    // and the file-level commands are enabled.
    const CommandSet noFile = [] {
        CommandSet s = kAlways;
        for (CommandId id :
             {ID_LoadFile, ID_LoadFileTool, ID_CloseAll, ID_ListOpenedFiles, ID_About, ID_TakeScreenshots,
              ID_RandomizeFile, ID_ExportRaySubset, ID_ConvertRayFile, ID_ConvertUnits})
            s.insert(id);
        return s;
    }();
    // The states are recomputed before they are read, so they reflect "no file" and not a leftover
    // state.
    frame->UpdateUI();
    EXPECT_EQ(EnabledCommands(), noFile);
    // The scaling and diagram tools stay pressed even with no file, at their defaults.
    EXPECT_TRUE(Pressed(ID_LinearScaling));
    EXPECT_TRUE(Pressed(ID_View2DDiagram));

    Load(kCylinder);
    // The title is the program name, the file type and the full path, followed by a trailing
    // space.
    EXPECT_EQ(frame->GetTitle(), wxString("KORVA LumaScope - LIGHT TOOLS FILE - ") + kCylinder + " ");
    CommandSet atStepZero = noFile;
    for (CommandId id :
         {ID_Reload, ID_ToggleGallery, ID_RandomCheck, ID_RaytraceOnGeometry, ID_TransformRays, ID_ShowHistogram,
          ID_ShowFilterTools, ID_RaysView, ID_PointsView, ID_ColorPointsView, ID_LinearScaling, ID_AnalyticalScaling})
        atStepZero.insert(id);
    // A freshly loaded file is at step zero. Reload, view and tool commands come on, but nothing
    // that needs a filter step does.
    EXPECT_EQ(EnabledCommands(), atStepZero);
    EXPECT_TRUE(Pressed(ID_RaysView));
    EXPECT_FALSE(Pressed(ID_PointsView));
    EXPECT_TRUE(frame->FilterPanel->filterButton->IsEnabled());

    // Two box filters give two steps, so one undo still leaves a filtered file.
    FilterHalf(0);
    FilterHalf(1);
    CommandSet filtered = atStepZero;
    for (CommandId id : {ID_Split, ID_Undo, ID_Export, ID_UndoList}) filtered.insert(id);
    EXPECT_EQ(EnabledCommands(), filtered);
    // A file exported before brings the history of its filters along.
    view->CurrentDataSet->RayFile->historyHtml = "<p>box filter</p>";
    // History only comes on after UpdateUI sees the stored history text, which also fills the log
    // page.
    frame->UpdateUI();
    EXPECT_TRUE(Enabled(ID_History));
    EXPECT_EQ(frame->HistoryLog->GetPage(), "<p>box filter</p>");

    // Step 2 goes to step 1. Redo comes on, because there is now a step ahead.
    Command(ID_Undo);
    EXPECT_EQ(view->CurrentDataSet->RayFile->currentStep, 1);
    EXPECT_TRUE(Enabled(ID_Redo));
    EXPECT_TRUE(frame->FilterPanel->filterAndReloadButton->IsEnabled()) << "still filtered after the undo";
    // Back at step zero, split, export and undo have nothing left to work on.
    Command(ID_Undo);
    EXPECT_FALSE(Enabled(ID_Undo));
    EXPECT_FALSE(Enabled(ID_Split));
    EXPECT_FALSE(Enabled(ID_Export)) << "nothing filtered to export";
    // Redo goes forward one step, from 0 to 1.
    Command(ID_Redo);
    EXPECT_EQ(view->CurrentDataSet->RayFile->currentStep, 1);

    // An export of the file runs: no second one, no split, no reload.
    JobRegistry::AddJob(view->CurrentDataSet->Id, "export");
    // The job is noticed on idle, not when it is added, so pumping is what disables export, reload
    // and split.
    Pump(30);
    EXPECT_FALSE(Enabled(ID_Export));
    EXPECT_FALSE(Enabled(ID_Reload));
    EXPECT_FALSE(Enabled(ID_Split));
    JobRegistry::RemoveJob(view->CurrentDataSet->Id);
    Pump(30);
    // Pumping alone, with no command, has to bring export back once the job is removed.
    EXPECT_TRUE(Enabled(ID_Export)) << "the end of the export is noticed without another command";

    // In the gallery nothing data-dependent works, not even "Load file".
    wxKeyEvent f12(wxEVT_KEY_DOWN);
    f12.m_keyCode = WXK_F12;
    // Checks that F12 is bound to the gallery command, then sends that command directly.
    ASSERT_EQ(frame->GetAcceleratorTable()->GetCommand(f12), WxId(ID_GalleryKey));
    Command(ID_GalleryKey);
    ASSERT_TRUE(view->GalleryMode);
    // In the gallery, exactly the kAlways commands stay enabled.
    EXPECT_EQ(EnabledCommands(), kAlways);

    // The screenshot dialog keeps them off at every idle step.
    view->GalleryMode = false;
    frame->UpdateUI();
    // The tool is forced on after the flag is set. The next idle pass has to turn it off again.
    ScreenshotDialogShown = true;
    frame->GetToolBar()->EnableTool(WxId(ID_LoadFileTool), true);
    Pump(30);
    EXPECT_FALSE(Enabled(ID_LoadFileTool));
}

TEST_F(MainFrameTest, StatusTextFollowsTheHoveredToolAndIsWrittenOnlyWhenItChanges) {
    wxStatusBar* original = frame->GetStatusBar();
    // Swaps in a status bar that counts its writes; the original is hidden, not destroyed, and
    // comes back at the end.
    auto* counting = new CountingStatusBar(frame);
    frame->SetStatusBar(counting);
    original->Hide();
    // Sends the toolbar's hover event with the hovered tool's id in the event's int; -1 means the
    // pointer has left the tools. Pumping lets the idle handler write the text.
    auto hover = [&](int toolId) {
        wxCommandEvent enter(wxEVT_TOOL_ENTER, WxId(ID_Toolbar));
        enter.SetInt(toolId);
        frame->ProcessWindowEvent(enter);
        Pump(30);
    };
    hover(WxId(ID_Reload));
    EXPECT_EQ(counting->GetStatusText(0), "Reload data.");
    // A hundred idle events with an unchanged text must not rewrite it: the count stays where it
    // was.
    const int writes = counting->writes;
    Pump(100);  // many idle events, one text
    EXPECT_EQ(counting->writes, writes);

    hover(WxId(ID_Export));
    // With no data set, hovering Export changes nothing, so the previous tool's text stays.
    EXPECT_EQ(counting->GetStatusText(0), "Reload data.") << "no data set: the export text stays as it was";
    Load(kZemax);
    hover(WxId(ID_Export));
    EXPECT_EQ(counting->GetStatusText(0), "Export the current filter to file.");
    hover(-1);
    // Leaving the tools puts back the resting text.
    EXPECT_EQ(counting->GetStatusText(0), "KORVA");
    // A long operation's text stays only until the next idle event.
    counting->wxStatusBar::SetStatusText("Reading data from x", 0);
    // One idle pass is enough to replace the text that was written directly.
    Pump(30);
    EXPECT_EQ(counting->GetStatusText(0), "KORVA");

    frame->SetStatusBar(original);
    original->Show();
    counting->Destroy();
    // The size event lays the frame out again around the restored status bar.
    frame->SendSizeEvent();
}

TEST_F(MainFrameTest, ViewKeysWorkFromEveryToolWindowAndDialog) {
    Load(kZemax);
    // Returns -1 for a window that has no usable accelerator table, so a missing table fails the
    // comparison instead of crashing.
    auto commandOf = [](wxWindow* window, int code, bool shift) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetShiftDown(shift);
        const wxAcceleratorTable* table = window->GetAcceleratorTable();
        return table && table->IsOk() ? table->GetCommand(key) : -1;
    };
    // The main window and each tool window and dialog must carry the same view keys.
    const std::vector<wxTopLevelWindow*> windows = {frame,
                                                    frame->Histogram,
                                                    frame->FilterPanel,
                                                    frame->HistoryLog,
                                                    frame->FarFieldTools,
                                                    frame->GeometryDialog,
                                                    frame->TransformDialog,
                                                    frame->ScreenshotDialog};
    for (wxTopLevelWindow* window : windows) {
        SCOPED_TRACE(window->GetTitle().utf8_str().data());
        EXPECT_EQ(commandOf(window, WXK_F12, false), WxId(ID_GalleryKey));
        // GTK reports the letter as 'I', whether Shift is held or not.
        EXPECT_EQ(commandOf(window, 'I', false), WxId(ID_IntensityKey));
        EXPECT_EQ(commandOf(window, 'I', true), WxId(ID_IntensityKey));
    }
    // A dialog keeps command events to itself: the key must still reach
    // the main window, once.
    ASSERT_FALSE(ShowIntensityUnderCursor);
    // The event is processed by the dialog's own handler; the main window must still act on it.
    wxCommandEvent fromDialog(wxEVT_MENU, WxId(ID_IntensityKey));
    frame->GeometryDialog->GetEventHandler()->ProcessEvent(fromDialog);
    EXPECT_TRUE(ShowIntensityUnderCursor);
    // The readout tool's pressed state follows the flag set by the key.
    EXPECT_TRUE(Pressed(ID_ToggleIntensityReadout)) << "the readout tool follows the key";
    wxCommandEvent fromFrame(wxEVT_MENU, WxId(ID_IntensityKey));
    frame->Histogram->GetEventHandler()->ProcessEvent(fromFrame);
    // A second event through another window turns the readout back off: each event toggles it
    // once.
    EXPECT_FALSE(ShowIntensityUnderCursor) << "pressing i twice leaves the readout as it was";
}

TEST_F(MainFrameTest, VideoSettingsAndOutputDirectoryRewriteConfigIni) {
    const struct {
        CommandId item;
        int budget;
    } cases[] = {{ID_VideoMiddle, 500000}, {ID_VideoHigh, 1000000}, {ID_VideoLow, 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(CommandName(c.item));
        Command(c.item);
        EXPECT_EQ(RenderedRayBudget.load(), c.budget);
        // The file must match the formatter's output exactly, and parsing it must give the budget
        // back.
        EXPECT_EQ(ReadBytes(ConfigFilePath), FormatConfig(c.budget, GetOutputDirectory()));
        EXPECT_EQ(ParseConfig(ReadBytes(ConfigFilePath)).budget, c.budget);
    }

    const std::string chosen = dir + "/out";
    wxFileName::Mkdir(chosen, 0700, wxPATH_MKDIR_FULL);
    // Cancelled: nothing changes.
    const std::string before = ReadBytes(ConfigFilePath);
    // The warning comes before the directory chooser even when the chooser is then cancelled.
    wxTEST_DIALOG(Command(ID_SelectOutputDir),
                  ExpectMessage("Warning", "Please don't select path with unicode symbols.", wxID_OK),
                  ExpectDirDialog(""));
    // A cancel leaves both the config file and the output directory as they were.
    EXPECT_EQ(ReadBytes(ConfigFilePath), before);
    EXPECT_EQ(GetOutputDirectory(), savedOutput);
    wxTEST_DIALOG(Command(ID_SelectOutputDir),
                  ExpectMessage("Warning", "Please don't select path with unicode symbols.", wxID_OK),
                  ExpectDirDialog(chosen));
    // The chosen path comes back with a trailing slash.
    EXPECT_EQ(GetOutputDirectory(), chosen + "/");
    // The rewritten config pairs the new directory with the budget left by the last case, 100000.
    EXPECT_EQ(ReadBytes(ConfigFilePath), FormatConfig(100000, chosen + "/"));

    Command(ID_OpenOutputDir);
    // The command hands the output directory to the launcher exactly once.
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0], chosen + "/");
}

TEST_F(MainFrameTest, RandomizeWarnsBelow250MegabytesOfFreeMemory) {
    Load(kZemax);
    // 249 << 20 is 261095424 bytes, just below the threshold. The warning comes first, and the
    // shuffle dialog still opens after it.
    memory.bytes = int64_t(249) << 20;
    wxTEST_DIALOG(Command(ID_RandomizeFile),
                  ExpectMessage("Warning",
                                "You are running out of memory. This may cause program instability. Please free "
                                "some memory.",
                                wxID_OK),
                  ExpectDialog<CDisShuffleDlg>(wxID_CANCEL));
    // 250 << 20 is 262144000 bytes, exactly at the threshold: no warning, just the dialog.
    memory.bytes = int64_t(250) << 20;
    wxTEST_DIALOG(Command(ID_RandomizeFile), ExpectDialog<CDisShuffleDlg>(wxID_CANCEL));
}

TEST_F(MainFrameTest, CameraPresetsAndTheUserCamera) {
    // Nothing has been saved yet, so applying the user camera is disabled.
    EXPECT_FALSE(Enabled(ID_ApplyUserCamera)) << "nothing saved yet";
    const struct {
        CommandId command;
        Quaternion rotation;
    } presets[] = {{ID_CameraTop, QuatFromEulerDeg(0, 0, 0)},       {ID_CameraBottom, QuatFromEulerDeg(0, 180, 0)},
                   {ID_CameraLeft, QuatFromEulerDeg(-90, 0, 0)},    {ID_CameraRight, QuatFromEulerDeg(90, 0, 180)},
                   {ID_CameraFront, QuatFromEulerDeg(0, -90, -90)}, {ID_CameraBack, QuatFromEulerDeg(0, 90, 0)},
                   {ID_CameraIsometric, IsometricCameraRotation()}};
    for (const auto& p : presets) {
        Command(p.command);
        // Each preset sets the rotation exactly, compared component by component.
        EXPECT_TRUE(SameQuaternion(CameraRotation, p.rotation)) << CommandName(p.command);
    }
    Command(ID_CameraLeft);
    const Quaternion saved = CameraRotation;
    // Saving stores the current rotation, the Left preset, and enables applying it.
    Command(ID_SaveUserCamera);
    EXPECT_TRUE(Enabled(ID_ApplyUserCamera));
    Command(ID_CameraBack);
    // Applying after moving to Back restores the saved rotation exactly.
    Command(ID_ApplyUserCamera);
    EXPECT_TRUE(SameQuaternion(CameraRotation, saved));
    frame->UpdateUI();
    EXPECT_TRUE(Enabled(ID_ApplyUserCamera)) << "stays usable after every update";
}

TEST_F(MainFrameTest, QuitAndCloseAskOnlyWhenFilesWaitInTheGallery) {
    Load(kZemax);
    // Opening the histogram disables its own command while the window is shown.
    Command(ID_ShowHistogram);
    ASSERT_TRUE(frame->Histogram->IsShown());
    EXPECT_FALSE(Enabled(ID_ShowHistogram)) << "its window is open";
    // Back in the gallery there is no current file, but the file stays open, which is what
    // triggers the question.
    view->ReturnToGallery();
    ASSERT_FALSE(view->CurrentDataSet);
    const wxString question = "There are opened files in the gallery.\nAre you sure you want to close the programm?";
    // Answering No keeps the window: it is not scheduled for destruction.
    wxTEST_DIALOG(Command(ID_Quit), ExpectMessage("Iformation", question, wxID_NO));
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_FALSE(frame->Histogram->IsShown()) << "the tool windows are hidden whatever the answer";
    // Closing the window asks too; this path's dialog title is checked separately.
    wxTEST_DIALOG(frame->Close(), ExpectMessage("Information", question, wxID_NO));
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_TRUE(frame->IsShown());
}

TEST_F(MainFrameTest, CloseAllAndTheListOfOpenedFiles) {
    Load(kZemax);
    // One file: the list is not worth showing.
    bool listShown = false;
    // Optional, so the dialog not appearing is no failure. `listShown` records whether it did.
    wxTEST_DIALOG(Command(ID_ListOpenedFiles), ExpectDialog<COpenedFilesDlg>(wxID_CANCEL, &listShown).Optional());
    EXPECT_FALSE(listShown);
    Load(kCylinder);
    // With two files open, the list dialog must appear.
    wxTEST_DIALOG(Command(ID_ListOpenedFiles), ExpectDialog<COpenedFilesDlg>(wxID_CANCEL, &listShown));
    EXPECT_TRUE(listShown);

    // From the gallery (no current file) "Close all" does nothing.
    view->ReturnToGallery();
    bool asked = false;
    // If a question did come up, it would be answered Yes, which would close files. The unchanged
    // count shows that nothing happened.
    wxTEST_DIALOG(Command(ID_CloseAll), ExpectDialog<wxMessageDialog>(wxID_YES, &asked).Optional());
    EXPECT_FALSE(asked);
    EXPECT_EQ(OpenDocuments->Count(), 2u);
    // Switching by path makes that file current again, so "Close all" acts.
    view->SwitchToDocument(kZemax);
    ASSERT_TRUE(view->CurrentDataSet);
    wxTEST_DIALOG(Command(ID_CloseAll),
                  ExpectMessage("Warrning",
                                "You are about to close all files. All unsaved data will be lost. Do you want to "
                                "continue?",
                                wxID_NO));
    // No keeps both files.
    EXPECT_EQ(OpenDocuments->Count(), 2u);
    // Yes closes every document.
    wxTEST_DIALOG(Command(ID_CloseAll), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_EQ(OpenDocuments->Count(), 0u);
}

TEST_F(MainFrameTest, ToolWindowsAreShownAndHiddenByTheirCommands) {
    Load(kCylinder);
    // One box filter, so the filter panel opens on the page of that step.
    FilterHalf();
    Command(ID_ShowFilterTools);
    ASSERT_TRUE(frame->FilterPanel->IsShown());
    EXPECT_FALSE(Enabled(ID_ShowFilterTools));
    // With a box-filter step, page code 1 is active.
    EXPECT_EQ(frame->FilterPanel->GetActivePageCode(), 1) << "the step is a box filter: the Position page";
    EXPECT_TRUE(Pressed(ID_PointsView)) << "the Position page shows points";
    EXPECT_TRUE(frame->FilterPanel->filterAndReloadButton->IsEnabled());
    // Closing the panel only hides it, and its command comes back on.
    frame->FilterPanel->Close();
    EXPECT_FALSE(frame->FilterPanel->IsShown());
    EXPECT_TRUE(Enabled(ID_ShowFilterTools)) << "closing the panel brings its tool back";

    Command(ID_TransformRays);
    EXPECT_TRUE(frame->TransformDialog->IsShown());
    EXPECT_TRUE(frame->IsTransformDialogShown());
    Command(ID_History);
    EXPECT_TRUE(frame->HistoryLog->IsShown());
    Command(ID_UndoList);
    ASSERT_TRUE(frame->UndoList);
    EXPECT_TRUE(frame->UndoList->IsShown());
    // HideToolWindows hides all three tool windows at once.
    frame->HideToolWindows();
    EXPECT_FALSE(frame->TransformDialog->IsShown());
    EXPECT_FALSE(frame->HistoryLog->IsShown());
    EXPECT_FALSE(frame->UndoList->IsShown());

    // Opening the geometry dialog asks first, because it reloads the data. OK reloads, which drops
    // the filter step.
    wxTEST_DIALOG(Command(ID_RaytraceOnGeometry),
                  ExpectMessage("Warning",
                                "To continue you must reload all your data. This will delete all applyed filters "
                                "until now.\nDo you wish to continue?",
                                wxID_OK));
    EXPECT_TRUE(frame->GeometryDialog->IsShown());
    EXPECT_EQ(view->CurrentDataSet->RayFile->currentStep, 0) << "reloaded";
    // While the geometry dialog is up, the filter tools stay off, but the display tools remain.
    EXPECT_FALSE(Enabled(ID_ShowFilterTools));
    EXPECT_TRUE(Enabled(ID_RaysView)) << "the display tools stay usable";
}

TEST_F(MainFrameTest, DisplayModesScalingReloadAndFarFieldModes) {
    Load(kCylinder);
    DataSet* dataSet = view->CurrentDataSet;
    // The display tools act like radio buttons: pressing one sets the data set's mode and releases
    // the others.
    PressTool(ID_PointsView);
    EXPECT_EQ(dataSet->GetDisplayMode(), 2);
    PressTool(ID_ColorPointsView);
    EXPECT_EQ(dataSet->GetDisplayMode(), 4);
    EXPECT_FALSE(Pressed(ID_PointsView));
    PressTool(ID_RaysView);
    EXPECT_EQ(dataSet->GetDisplayMode(), 1);
    // Analytical scaling turns off linear ray lengths; the linear tool is released.
    PressTool(ID_AnalyticalScaling);
    EXPECT_FALSE(dataSet->RayDisplay.linearRayLengths);
    EXPECT_FALSE(Pressed(ID_LinearScaling));
    PressTool(ID_LinearScaling);
    EXPECT_TRUE(dataSet->RayDisplay.linearRayLengths);

    FilterHalf();
    // Reload returns to step zero and empties the history.
    Command(ID_Reload);
    EXPECT_EQ(dataSet->RayFile->currentStep, 0);
    EXPECT_TRUE(dataSet->RayFile->history.empty()) << "reload drops the filter steps";
}

TEST_F(MainFrameTest, FarFieldToolsStayAsTheUserLeftThem) {
    // A solid far field starts with the 3D mesh tool pressed and its planes window hidden.
    RecordingFarField* far = ShowFarField(FarFieldSolid);
    EXPECT_TRUE(Enabled(ID_ShowFarFieldTools));
    EXPECT_TRUE(Enabled(ID_ToggleIntensityReadout));
    EXPECT_TRUE(Pressed(ID_View3DMesh));
    EXPECT_EQ(far->planesShown, 0);
    EXPECT_FALSE(frame->FarFieldTools->IsShown());

    // Opening the far-field tools disables their command, and an UpdateUI must leave the window
    // open.
    Command(ID_ShowFarFieldTools);
    EXPECT_TRUE(frame->FarFieldTools->IsShown());
    EXPECT_FALSE(Enabled(ID_ShowFarFieldTools));
    frame->UpdateUI();
    EXPECT_TRUE(frame->FarFieldTools->IsShown()) << "an update keeps it open";

    // The 2D diagram hides the tools window and shows the planes window. The tools and readout
    // commands turn off.
    PressTool(ID_View2DDiagram);
    EXPECT_EQ(far->viewMode, FarFieldPolarDiagram);
    EXPECT_FALSE(frame->FarFieldTools->IsShown());
    EXPECT_EQ(far->planesShown, 1);
    EXPECT_FALSE(Enabled(ID_ShowFarFieldTools));
    EXPECT_FALSE(Enabled(ID_ToggleIntensityReadout));
    // Back in 3D, the tools window the user had opened comes back and the planes window is hidden.
    PressTool(ID_View3DWireframe);
    EXPECT_EQ(far->viewMode, FarFieldWireframe);
    EXPECT_TRUE(frame->FarFieldTools->IsShown()) << "back in 3D the window the user opened comes back";
    EXPECT_EQ(far->planesShown, 0);

    // Closed by the user, the window comes back neither after an update nor on a later 3D switch.
    frame->FarFieldTools->Close();
    EXPECT_FALSE(frame->FarFieldTools->IsShown());
    EXPECT_TRUE(Enabled(ID_ShowFarFieldTools));
    frame->UpdateUI();
    PressTool(ID_View3DMesh);
    EXPECT_FALSE(frame->FarFieldTools->IsShown()) << "closed by the user, it stays closed";
    // Clears the current data set and releases the reference taken in ShowFarField.
    DropFarField();
}

TEST_F(MainFrameTest, QuittingWaitsForRunningExports) {
    // An export job that spins until `release` is set, checking every 5 ms, so the test decides
    // exactly when it ends.
    class SlowExport final : public CJobThread {
    public:
        explicit SlowExport(std::atomic<bool>& release) : release_(release) {}
        int Entry() override {
            while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 0;
        }
        int32_t JobId() const override { return 4711; }
        std::string JobText() const override { return "slow export"; }

    private:
        std::atomic<bool>& release_;
    };
    // With no job running, WaitForExports returns false at once.
    EXPECT_FALSE(frame->WaitForExports()) << "nothing runs: no wait, no note";
    std::atomic<bool> release{false};
    ASSERT_TRUE(RunJobThread(std::make_unique<SlowExport>(release), kExportThreadPriority));
    ASSERT_EQ(LiveJobThreads(), 1);
    // Sets the flag after 300 ms, so WaitForExports must block at least that long. The check
    // allows 250 ms for timer slack.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(frame->WaitForExports());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    // By the time the wait returns, the job thread has ended.
    EXPECT_EQ(LiveJobThreads(), 0) << "the export ended before anything was freed";
    releaser.join();
    // Clears the registry, so the finished job cannot affect later tests.
    JobRegistry::Clear();
}

TEST_F(MainFrameTest, DraggingTurnsFiveDegreesPerEventWheelAndKeysZoom) {
    Load(kCylinder);
    IFile& file = *view->CurrentDataSet->RayFile;
    const RayDisplayModel& display = view->CurrentDataSet->RayDisplay;
    // Starts from the top preset, so the drag results are comparable.
    Command(ID_CameraTop);
    // A slow and a fast drag from right to left turn the same: one step per event.
    auto dragTurn = [&](int distance) {
        Command(ID_CameraTop);
        Mouse(wxEVT_MOTION, 400, 300);
        Mouse(wxEVT_LEFT_DOWN, 400, 300, true);
        Mouse(wxEVT_MOTION, 400 - distance, 300, true);
        Mouse(wxEVT_LEFT_UP, 400 - distance, 300);
        return CameraRotation;
    };
    // A 1-pixel drag and a 200-pixel drag must give the same rotation: one camera step per motion
    // event, whatever its length.
    const Quaternion slow = dragTurn(1), fast = dragTurn(200);
    EXPECT_TRUE(SameQuaternion(slow, fast));
    // Exactly 5 degrees about the view's vertical axis.
    CameraRotation = *CameraPreset(ID_CameraTop);
    // Builds the expected rotation the way the view does: top preset, a step of -5 on Y for a
    // leftward drag, 0 on X, then folded in.
    CameraStepX = 0;
    CameraStepY = -5;
    FoldCameraSteps();
    EXPECT_TRUE(SameQuaternion(slow, CameraRotation));

    // The zoom scales with FrameTime, so it is fixed at 0.05 before the event is sent.
    FrameTime = 0.05f;
    const float extent = display.zoomExtent;
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // One notch of 120 zooms in by a quarter of the radius times FrameTime. Example: extent 300,
    // radius 100 gives 300 + 100 * 0.5 * (-0.2) = 290, never below 0.5.
    wheel.m_wheelRotation = 120;
    wheel.SetPosition(wxPoint(300, 300));
    FrameTime = 0.05f;
    view->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_FLOAT_EQ(display.zoomExtent, std::max(extent + file.sceneRadius * 0.5f * (-4 * 0.05f), 0.5f));

    const float zoomed = display.zoomExtent, scale = display.rayLengthScale;
    FrameTime = 0.05f;
    // Ctrl with Page Down changes only the zoom; the ray length scale stays.
    Key(WXK_PAGEDOWN, true);
    EXPECT_GT(display.zoomExtent, zoomed) << "Ctrl+Page Down zooms out";
    EXPECT_EQ(display.rayLengthScale, scale);
    const float afterZoom = display.zoomExtent;
    // Page Up without Ctrl changes only the ray length scale; the zoom stays.
    Key(WXK_PAGEUP);
    EXPECT_EQ(display.zoomExtent, afterZoom);
    EXPECT_GT(display.rayLengthScale, scale) << "Page Up alone lengthens the rays";

    // F11 brings a filtered file back to all its rays.
    FilterHalf();
    // The box check is set first, so the test can see the reset clear it.
    frame->FilterPanel->boxCheck->SetValue(true);
    // F11 goes back to step zero and resets the filter panel.
    Key(WXK_F11);
    EXPECT_EQ(file.currentStep, 0);
    EXPECT_FALSE(frame->FilterPanel->boxCheck->GetValue()) << "the panel is reset";

    // Nothing moves while a batch of screenshots runs.
    BatchScreenshotRunning = true;
    const Quaternion before = CameraRotation;
    Mouse(wxEVT_MOTION, 400, 300, true);
    Mouse(wxEVT_MOTION, 300, 200, true);
    Key(WXK_LEFT);
    BatchScreenshotRunning = false;
    // Rendering after the flag is cleared would fold in any queued camera steps. An unchanged
    // rotation therefore means none were queued during the batch.
    view->Render();
    EXPECT_TRUE(SameQuaternion(CameraRotation, before));
}

TEST_F(MainFrameTest, AimingTheFiltersAtThePoleWritesFiniteAngles) {
    Load(kCylinder);
    // The render makes the viewport and camera current before the mouse maps to directions.
    Command(ID_CameraTop);  // looking down the z axis onto its pole
    view->Render();
    Command(ID_ShowFilterTools);
    CRayFilter& panel = *frame->FilterPanel;
    // The centre of the view's client area is where the pole lies, seen from the top.
    const int cx = view->ClientWidth / 2, cy = view->ClientHeight / 2;
    // False when the field does not parse as a number, or parses to infinity or NaN.
    auto finite = [&](wxTextCtrl* field) {
        double value = NAN;
        return field->GetValue().ToCDouble(&value) && std::isfinite(value);
    };

    // Page code 2 holds the cone filter. The vertical angle is set to 33, so a change to near zero
    // is visible.
    ASSERT_TRUE(panel.SelectPageByCode(2));
    panel.coneCheck->SetValue(true);
    panel.directionVerticalText->SetValue("33.0");
    // A right press at the centre aims the cone at the pole: the vertical angle drops below one
    // degree, and the horizontal angle, undefined there, must still be finite.
    Mouse(wxEVT_RIGHT_DOWN, cx, cy, false, true);
    auto degrees = [&](wxTextCtrl* field) {
        double value = NAN;
        field->GetValue().ToCDouble(&value);
        return value;
    };
    EXPECT_LT(degrees(panel.directionVerticalText), 1.0) << panel.directionVerticalText->GetValue();
    EXPECT_TRUE(finite(panel.directionHorizontalText)) << panel.directionHorizontalText->GetValue();
    // Off the pole the direction tilts towards where the mouse is.
    Mouse(wxEVT_MOTION, cx + view->ClientHeight / 8, cy, false, true);
    double vertical = 0;
    ASSERT_TRUE(panel.directionVerticalText->GetValue().ToCDouble(&vertical));
    EXPECT_GT(vertical, 1.0);
    EXPECT_LT(vertical, 90.0);
    Mouse(wxEVT_RIGHT_UP, cx, cy);

    // Page code 8 holds the plane filter; the same check is made on the pole.
    ASSERT_TRUE(panel.SelectPageByCode(8));
    panel.planeCheck->SetValue(true);
    Mouse(wxEVT_RIGHT_DOWN, cx, cy, false, true);
    EXPECT_LT(degrees(panel.planeVerticalText), 1.0) << panel.planeVerticalText->GetValue();
    EXPECT_TRUE(finite(panel.planeHorizontalText)) << panel.planeHorizontalText->GetValue();
    Mouse(wxEVT_RIGHT_UP, cx, cy);
    // Clears the panel, so its checks and texts do not carry into later tests.
    panel.Reset();
}

TEST_F(MainFrameTest, BatchScreenshotsThroughTheDialog) {
    RecordingMessages messages;
    // Two files of one name in different directories, and a third file.
    for (const char* sub : {"/a", "/b", "/shots"}) wxFileName::Mkdir(dir + sub, 0700, wxPATH_MKDIR_FULL);
    const std::vector<std::string> files = {dir + "/a/rays.dat", dir + "/b/rays.dat", dir + "/a/other.dat"};
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, files[0], SpreadRays(300, 1)));
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, files[1], SpreadRays(2000, 7)));
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, files[2], SpreadRays(500, 3)));

    Command(ID_TakeScreenshots);
    CScreenshotDialog& dialog = *frame->ScreenshotDialog;
    ASSERT_TRUE(dialog.IsShown());
    EXPECT_TRUE(ScreenshotDialogShown);
    // Opening the dialog leaves only the kAlways commands enabled.
    EXPECT_EQ(EnabledCommands(), kAlways);

    // The dialog lives as long as the main window and keeps the folder of
    // its last batch; start from none, as a user's first batch does.
    dialog.DirectoryPicker->SetPath("");
    // Adding files to an empty list loads the first one, for aiming the camera.
    dialog.AddPaths(files);
    ASSERT_TRUE(view->CurrentDataSet) << "the first file is shown for turning the camera";
    EXPECT_EQ(view->CurrentDataSet->GetFilePath(), files[0]);
    EXPECT_EQ(dialog.ListedFiles(), files);

    wxCommandEvent take(wxEVT_BUTTON, dialog.TakeButton->GetId());
    take.SetEventObject(dialog.TakeButton);
    dialog.TakeButton->GetEventHandler()->ProcessEvent(take);
    // With no directory set, Take only shows this message and starts nothing.
    ASSERT_EQ(messages.Texts(),
              std::vector<std::string>{"Enter a valid directory, where the image files have to be stored."});
    dialog.DirectoryPicker->SetPath(dir + "/shots");
    dialog.ImageType->SetStringSelection("PNG");
    // The camera is set before the batch starts and must be the same afterwards.
    Command(ID_CameraFront);
    dialog.TakeButton->GetEventHandler()->ProcessEvent(take);
    // A second press, with a valid directory, adds no message.
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_TRUE(BatchScreenshotRunning);
    EXPECT_FALSE(ScreenshotDialogShown);
    // Starting the batch empties the list, hides the dialog and clears its flag.
    EXPECT_TRUE(dialog.ListedFiles().empty());

    // The first step shows and captures the first file; a further frame of
    // it must not write its image again.
    bool more = false;
    // The first idle step loads and captures the first file.
    view->IdleStep(more);
    const wxString first = dir + "/shots/rays.png";
    ASSERT_TRUE(wxFileExists(first));
    // The image is deleted, then rendered again, to prove a later frame of the same file does not
    // write it a second time.
    wxRemoveFile(first);
    view->Render();
    EXPECT_FALSE(wxFileExists(first)) << "each image is written once";
    // At most ten steps; the loop stops as soon as the batch ends.
    for (int step = 0; step < 10 && BatchScreenshotRunning; ++step) view->IdleStep(more);
    EXPECT_FALSE(BatchScreenshotRunning);
    EXPECT_FALSE(view->CurrentDataSet);
    const wxString second = dir + "/shots/rays_2.png", third = dir + "/shots/other.png";
    // The second rays.dat gets the suffix _2 instead of overwriting the first file's image.
    ASSERT_TRUE(wxFileExists(second)) << "the second rays.dat does not overwrite the first one's image";
    ASSERT_TRUE(wxFileExists(third));
    EXPECT_TRUE(SameQuaternion(CameraRotation, *CameraPreset(ID_CameraFront))) << "the camera stays";
    const wxImage image(second);
    // Images are taken at the view's client size.
    EXPECT_EQ(image.GetSize(), view->GetClientSize());
    // The batch end recomputes the command states, so Load file is enabled again.
    EXPECT_TRUE(Enabled(ID_LoadFile)) << "the end of the batch updates the commands";
}

// An image the folder does not take (full disk, no rights) leaves no file,
// says which image and why, and the batch still ends.
TEST_F(MainFrameTest, ABatchImageThatCannotBeWrittenLeavesNothingAndSaysWhy) {
    RecordingMessages messages;
    const std::string shots = dir + "/refusing";
    wxFileName::Mkdir(shots, 0700, wxPATH_MKDIR_FULL);
    const std::string file = dir + "/lamp.dat";
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, file, SpreadRays(300, 5)));

    Command(ID_TakeScreenshots);
    CScreenshotDialog& dialog = *frame->ScreenshotDialog;
    dialog.AddPaths({file});
    dialog.DirectoryPicker->SetPath(shots);
    dialog.ImageType->SetStringSelection("PNG");
    // The folder is kept unwritable for the rest of the test.
    ReadOnlyFolder refusing(shots);
    // Collects the log messages, where the write failure is to be reported.
    CollectingLog log;
    wxCommandEvent take(wxEVT_BUTTON, dialog.TakeButton->GetId());
    take.SetEventObject(dialog.TakeButton);
    dialog.TakeButton->GetEventHandler()->ProcessEvent(take);
    ASSERT_TRUE(BatchScreenshotRunning);
    bool more = false;
    for (int step = 0; step < 10 && BatchScreenshotRunning; ++step) view->IdleStep(more);
    EXPECT_FALSE(BatchScreenshotRunning);
    // The folder opens and holds no file of any kind afterwards.
    EXPECT_TRUE(wxDir(shots).IsOpened() && !wxDir(shots).HasFiles()) << "no image, whole or cut, and no temporary";
    ASSERT_FALSE(log.texts.empty());
    // The message is the target path, a newline, and the system's reason.
    EXPECT_EQ(log.texts[0], "Failed to write " + shots + "/lamp.png\nPermission denied");
    // The failure goes to the log only, never to a message box.
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(MainFrameTest, ScreenshotDialogListAndClose) {
    RecordingMessages messages;
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(dir + "/f" + std::to_string(i) + ".dat");
        ASSERT_TRUE(WriteTestRayFile(RayFileZemax, files.back(), SpreadRays(100, uint32_t(i + 1))));
    }
    Command(ID_TakeScreenshots);
    CScreenshotDialog& dialog = *frame->ScreenshotDialog;
    // Only the first file added to an empty list is loaded; later additions are only listed.
    dialog.AddPaths({files[0]});
    dialog.AddPaths({files[1], files[2], files[3], files[4]});
    EXPECT_EQ(OpenDocuments->Count(), 1u) << "only the first file of an empty list loads";
    // Selecting entries 1 and 3 together and pressing Delete removes both: f0 to f4 become f0, f2,
    // f4.
    dialog.FileList->SetSelection(1);
    dialog.FileList->SetSelection(3);
    wxKeyEvent del(wxEVT_KEY_DOWN);
    del.m_keyCode = WXK_DELETE;
    dialog.FileList->GetEventHandler()->ProcessEvent(del);
    EXPECT_EQ(dialog.ListedFiles(), (std::vector<std::string>{files[0], files[2], files[4]}));
    // With every entry selected, Delete empties the list.
    for (unsigned i = 0; i < dialog.FileList->GetCount(); ++i) dialog.FileList->SetSelection(int(i));
    dialog.FileList->GetEventHandler()->ProcessEvent(del);
    EXPECT_TRUE(dialog.ListedFiles().empty());
    EXPECT_TRUE(view->CurrentDataSet) << "removing entries closes no file";
    dialog.DirectoryPicker->SetPath(dir);
    wxCommandEvent take(wxEVT_BUTTON, dialog.TakeButton->GetId());
    dialog.TakeButton->GetEventHandler()->ProcessEvent(take);
    // An empty list with a valid directory gives only this message.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"File list is empty."});

    // Closing the dialog clears its flag and closes the file that was loaded for aiming, so Load
    // file is enabled again.
    dialog.Close();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_FALSE(ScreenshotDialogShown);
    EXPECT_EQ(OpenDocuments->Count(), 0u) << "the file shown for orienting is closed";
    EXPECT_TRUE(Enabled(ID_LoadFile));
}

// A new user's first session: two real ray files through "Load file", the
// three ray displays, a camera preset, a mouse turn, the gallery, a batch
// of screenshots of both, and quitting.
TEST_F(MainFrameTest, ANewUsersFirstSession) {
    // Each file goes through the real file dialog; the load queue is pumped empty, with a 30 s
    // limit, before the current file is checked.
    for (const std::string& path : {kCylinder, kZemax}) {
        // Both files' headers claim another flux than their rays carry: the
        // repair is offered, and the user leaves the file as it is.
        wxTEST_DIALOG(
            {
                Command(ID_LoadFileTool);
                PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy(); }, 30000);
            },
            wxExpectModal<wxFileDialog>(wxString(path.c_str(), *wxConvFileName)),
            ExpectDialog<CCorrectRayFileDlg>(wxID_CANCEL).Optional());
        ASSERT_TRUE(view->CurrentDataSet);
        EXPECT_EQ(view->CurrentDataSet->GetFilePath(), path);
    }
    view->SwitchToDocument(kCylinder);
    // Each display mode is rendered once, so a fault in any one of them shows up.
    for (CommandId mode : {ID_PointsView, ID_ColorPointsView, ID_RaysView}) {
        PressTool(mode);
        view->Render();
    }
    Command(ID_CameraIsometric);
    const Quaternion preset = CameraRotation;
    Mouse(wxEVT_MOTION, 500, 400);
    // Six motion events with the left button held, from x = 500 to x = 450 in 10-pixel steps.
    for (int x = 500; x > 440; x -= 10) Mouse(wxEVT_MOTION, x, 400, true);
    Mouse(wxEVT_LEFT_UP, 440, 400);
    EXPECT_FALSE(SameQuaternion(CameraRotation, preset));
    Pump(100);
    const wxImage shot = view->RenderAndCapture();
    ASSERT_TRUE(shot.IsOk());
    // Images of the view and of the screen are saved for inspection.
    SaveScreenshot(shot, "main-window-view-cylinder");
    SaveScreenScreenshot("main-window-cylinder");

    wxKeyEvent f12(wxEVT_KEY_DOWN);
    f12.m_keyCode = WXK_F12;
    ASSERT_EQ(frame->GetAcceleratorTable()->GetCommand(f12), WxId(ID_GalleryKey));
    Command(ID_GalleryKey);
    EXPECT_TRUE(view->GalleryMode);
    // Lets the gallery draw before its screenshot.
    Pump(300);
    SaveScreenScreenshot("main-window-gallery");
    view->GalleryMode = false;

    Command(ID_TakeScreenshots);
    CScreenshotDialog& dialog = *frame->ScreenshotDialog;
    dialog.AddPaths({kCylinder, kZemax});
    const std::string shots = dir + "/shots";
    wxFileName::Mkdir(shots, 0700, wxPATH_MKDIR_FULL);
    dialog.DirectoryPicker->SetPath(shots);
    dialog.ImageType->SetStringSelection("BMP");
    wxCommandEvent take(wxEVT_BUTTON, dialog.TakeButton->GetId());
    dialog.TakeButton->GetEventHandler()->ProcessEvent(take);
    // Waits, at most 20 s, for the batch to finish both files.
    ASSERT_TRUE(PumpUntil([] { return !BatchScreenshotRunning; }, 20000));
    // Each image name is the file name with its last extension replaced, so tm25_Cyl10k.1.ray
    // becomes tm25_Cyl10k.1.bmp.
    EXPECT_TRUE(wxFileExists(shots + "/tm25_Cyl10k.1.bmp"));
    EXPECT_TRUE(wxFileExists(shots + "/ansys_test_08_dat.bmp"));

    // Quitting with no file current and the gallery emptied by the batch:
    // no question, the window goes, and a new one takes its place for the
    // tests that follow.
    Load(kZemax);
    // Removes the fakes, since this window is about to be destroyed.
    frame->SetPlatform(nullptr, nullptr);
    Command(ID_Quit);
    // Quitting destroys the window, which sets MainFrame to null, and the open documents go with
    // it.
    ASSERT_TRUE(PumpUntil([] { return MainFrame == nullptr; }, 5000)) << "the main window is destroyed";
    EXPECT_EQ(OpenDocuments, nullptr) << "the documents went with the view";
    // The following tests need a main window, so a fresh one is made.
    ReplaceQuitMainWindow();
}

// A few real presses and drags through the X server, as a user makes them.
TEST_F(MainFrameTest, RealInputTurnsTheViewAndTogglesGalleryAndReadout) {
    Load(kCylinder);
    BringToFront();
    // The view has to have focus for real key presses to reach it.
    view->SetFocus();
    Pump(100);
    wxUIActionSimulator input;
    // wxUIActionSimulator works in screen coordinates, so the view's centre is converted.
    const wxPoint centre = view->ClientToScreen(wxPoint(view->ClientWidth / 2, view->ClientHeight / 2));
    const Quaternion before = CameraRotation;
    input.MouseMove(centre);
    Pump(50);
    input.MouseDown();
    // Eight 10-pixel steps to the left, 80 pixels in all, each pumped like real motion.
    for (int step = 1; step <= 8; ++step) {
        input.MouseMove(centre + wxPoint(-10 * step, 0));
        Pump(20);
    }
    input.MouseUp();
    EXPECT_TRUE(PumpUntil([&] { return !SameQuaternion(CameraRotation, before); }, 3000)) << "a real drag turns";

    input.Char('i');
    EXPECT_TRUE(PumpUntil([] { return ShowIntensityUnderCursor; }, 3000)) << "a real i press";
    Pump(100);
    // After extra pumping the readout is still on: one press toggled it once.
    EXPECT_TRUE(ShowIntensityUnderCursor) << "one press flips the readout once";
    input.Char(WXK_F12);
    EXPECT_TRUE(PumpUntil([&] { return view->GalleryMode; }, 3000)) << "a real F12 press";
}

// Every tool window the main window or the view keeps a pointer to outlives
// its close box: closed, it is only hidden, and every command that touches
// the tool windows afterwards (screenshots, the gallery, close all, quit)
// finds it still there.
TEST_F(MainFrameTest, EveryToolWindowSurvivesItsCloseBox) {
    Load(kZemax);
    // The undo list is created on first use, so the command runs before its pointer is checked.
    Command(ID_UndoList);  // made on first use
    ASSERT_TRUE(frame->UndoList);
    ASSERT_TRUE(frame->RandomCheckFrame && view->FarFieldView);
    // Every tool window the main window or the view keeps a pointer to; each must be owned by the
    // main window.
    const std::vector<wxTopLevelWindow*> named = {
        frame->TransformDialog, frame->ScreenshotDialog, frame->ShuffleDialog,    frame->HistoryLog,
        frame->Histogram,       frame->FilterPanel,      frame->GeometryDialog,   frame->FileConverterDialog,
        frame->FarFieldTools,   frame->UndoList,         frame->RandomCheckFrame, view->FarFieldView,
    };
    // Also any window the main window owns that has no name above, but for
    // the visible-planes windows of far fields (a ray file's too): their
    // documents own them and destroy them when they go.
    std::vector<wxTopLevelWindow*> tools;
    // Every top-level window whose parent is the main window, except the visible-planes windows.
    for (wxWindow* window : wxTopLevelWindows)
        if (window != frame && window->GetParent() == frame && !dynamic_cast<CSelectVisPlainesFrame*>(window))
            if (auto* top = dynamic_cast<wxTopLevelWindow*>(window)) tools.push_back(top);
    for (wxTopLevelWindow* window : named) {
        ASSERT_TRUE(window);
        EXPECT_NE(std::find(tools.begin(), tools.end(), window), tools.end()) << window->GetName();
    }
    // A window counts as alive if it is still in the top-level list and not queued for
    // destruction.
    auto alive = [](wxTopLevelWindow* window) {
        return std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), window) != wxTopLevelWindows.end() &&
               !wxTheApp->IsScheduledForDestruction(window);
    };
    for (wxTopLevelWindow* window : tools) {
        const wxString name = window->GetTitle() + " (" + window->GetClassInfo()->GetClassName() + ")";
        SCOPED_TRACE(name.utf8_str().data());
        if (!view->CurrentDataSet) Load(kZemax);  // the screenshot dialog closes the file on show
        // Each window is shown, mapped by the server, and then closed as by its close box.
        window->Show();
        // Mapped first: GTK shows a window it was still mapping after a
        // Hide that came too soon.
        ASSERT_TRUE(PumpUntil([&] { return MappedByServer(window); }, 10000));
        Pump(100);
        window->Close();  // what the close box does
        Pump(30);         // a destroyed window would be gone by now
        // After pumping, a destroyed window would already be out of the list, so being alive here
        // means it was only hidden.
        ASSERT_TRUE(alive(window));
        // The far-field window has no close box: the view shows it again
        // with every frame that has a far field to draw.
        if (window != view->FarFieldView) {
            EXPECT_FALSE(window->IsShown());
        }
    }

    // The commands that reach every tool window.
    if (!view->CurrentDataSet) Load(kZemax);
    // Each closed only once mapped: under load a map that comes after the
    // close shows the window again.
    Command(ID_RandomCheck);
    // Each window is waited for until mapped before it is closed, so a late map cannot show it
    // again.
    ASSERT_TRUE(PumpUntil([&] { return MappedByServer(frame->RandomCheckFrame); }, 10000));
    frame->RandomCheckFrame->Close();
    Command(ID_TakeScreenshots);
    ASSERT_TRUE(PumpUntil([&] { return MappedByServer(frame->ScreenshotDialog); }, 10000));
    frame->ScreenshotDialog->Close();
    EXPECT_FALSE(frame->RandomCheckFrame->IsShown());
    EXPECT_FALSE(frame->ScreenshotDialog->IsShown());
    if (!view->CurrentDataSet) Load(kZemax);
    // F12 twice enters and leaves the gallery; the flag is cleared in case it is still set.
    Command(ID_GalleryKey);
    Pump(30);
    Command(ID_GalleryKey);
    Pump(30);
    if (view->GalleryMode) view->GalleryMode = false;
    if (!view->CurrentDataSet) Load(kZemax);
    // Optional: if no file is current, no question comes.
    wxTEST_DIALOG(Command(ID_CloseAll), wxExpectModal<wxMessageDialog>(wxID_YES).Optional());
    // None of the tool windows was destroyed by these commands.
    for (wxTopLevelWindow* window : tools) ASSERT_TRUE(alive(window));

    Load(kZemax);
    frame->SetPlatform(nullptr, nullptr);
    // Quitting with a file current and no gallery files asks nothing.
    Command(ID_Quit);
    ASSERT_TRUE(PumpUntil([] { return MainFrame == nullptr; }, 5000)) << "the main window is destroyed";
    // A fresh main window is made for the tests that follow.
    ReplaceQuitMainWindow();
}

// The far-field window shows only with something to draw: an empty one would
// only cover the colour legend. A ray file brings its far field along.
TEST_F(MainFrameTest, FarFieldWindowNeverShowsEmpty) {
    // Starts from no open files. The question, if it comes, is answered Yes.
    wxTEST_DIALOG(Command(ID_CloseAll), wxExpectModal<wxMessageDialog>(wxID_YES).Optional());
    view->Render();
    ASSERT_TRUE(view->FarFieldView);
    // With nothing loaded, the far-field window has no content and stays hidden after a render.
    EXPECT_FALSE(view->FarFieldView->HasContent());
    EXPECT_FALSE(view->FarFieldView->IsShown());
    for (const std::string& path : {kZemax, kCylinder}) {
        Load(path);
        view->Render();
        // Each ray file's own far field becomes what the window shows; the window appears within 2
        // s.
        EXPECT_TRUE(view->FarFieldView->HasContent()) << path;
        EXPECT_EQ(view->FarFieldView->ShownFarField(), view->CurrentDataSet->FarField.get());
        EXPECT_TRUE(PumpUntil([&] { return view->FarFieldView->IsShown(); }, 2000)) << path;
    }
    wxTEST_DIALOG(Command(ID_CloseAll), wxExpectModal<wxMessageDialog>(wxID_YES).Optional());
    view->Render();
    // After Close all, the window drops the closed file's far field and hides.
    EXPECT_FALSE(view->FarFieldView->HasContent()) << "nothing of a closed file stays";
    EXPECT_FALSE(view->FarFieldView->IsShown());
    // A far-field file has the view to itself.
    Load(std::string(LS_SHARED_DATA_DIR) + "/ldt/pyldt_sample1.ldt");
    // Two renders with pumping in between: a far-field file must not bring the window up even
    // after a later frame.
    view->Render();
    Pump(50);
    view->Render();
    EXPECT_FALSE(view->FarFieldView->HasContent());
    EXPECT_FALSE(view->FarFieldView->IsShown());
}
