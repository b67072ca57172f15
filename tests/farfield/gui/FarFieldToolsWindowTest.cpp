// The far-field tools window: what a new window shows, how its fields, plane
// buttons and smoothing tools answer, and the window beside the main
// window's solid as a new user opens it.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/valtext.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/ModalTesting.h"

#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "farfield/FarFieldTools.h"
#include "farfield/LdtFile.h"
#include "farfield/gui/FernfeldTools.h"
#include "gui/GuiTest.h"
#include "support/FarFieldEditFakes.h"
#include "support/Fakes.h"
#include "support/MainViewFixture.h"
#include "view/FileLoading.h"
#include "view/gui/ViewFrame.h"

namespace {
// Adjacent string literals join the data directory macro and the file name at compile time, so
// this is the full path that LoadSample2 and the main-window test open.
const std::string kSample2 = LS_SHARED_DATA_DIR "/ldt/pyldt_sample2.ldt";

// The main window as a test plays it: one far field (or none) current, and
// every request written down.
class RecordingToolsHost : public IFarFieldToolsHost {
public:
    // With hasDataSet false, all three queries report no far field even when document is set. The
    // default-window test relies on this: every command must find nothing to work on.
    bool HasCurrentDataSet() const override { return hasDataSet; }
    bool CurrentShowsFarField() const override { return hasDataSet && showsFarField; }
    IFernInterface* CurrentFarField() const override { return hasDataSet ? document : nullptr; }
    // Each request is written as a short string in calls, in order. Tests either expect calls to
    // stay empty, meaning the command was refused, or compare it with an exact sequence.
    void FocusMainWindow() override { calls.push_back("focus"); }
    void DisableAllCommands() override { calls.push_back("disable"); }
    void UpdateCommands() override { calls.push_back("update"); }
    void ShowOverlay(const std::string& text, bool bar) override {
        // The text is quoted and " bar" is added when a progress bar is asked for. For example,
        // ShowOverlay("Processing...", false) records "overlay 'Processing...'", and clearing the
        // overlay with an empty text records "overlay ''".
        calls.push_back("overlay '" + text + "'" + (bar ? " bar" : ""));
    }
    // The quaternion is ignored; only the fact that the camera was asked to turn is recorded.
    void SetCameraRotation(double, double, double, double) override { calls.push_back("camera"); }
    bool IsDocumentBusy() const override { return busy; }

    // The defaults are no current data set, a far field shown once there is one, and no busy
    // document. Tests change these fields directly between clicks.
    bool hasDataSet = false;
    bool showsFarField = true;
    bool busy = false;
    IFernInterface* document = nullptr;
    std::vector<std::string> calls;
};

// In wxWidgets, SetValue alone emits no checkbox event. So the value is set first and the event is
// then sent, with its int matching, so the window's handler sees the same state whichever it
// reads.
void Check(wxCheckBox* check, bool on) {
    check->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
    event.SetEventObject(check);
    event.SetInt(on);
    check->GetEventHandler()->ProcessEvent(event);
}

// Only the up or down event is sent, and the spin button's own value is left alone. The expected
// texts in the tests therefore come from the window stepping its text field itself.
void Spin(wxSpinButton* spin, bool up) {
    wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, spin->GetId());
    event.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(event);
}

// The slider is moved and a thumb-track scroll event with the same value is sent, so the handler
// can rewrite the threshold label. For example, 37 gives "T := 0.37".
void Slide(wxSlider* slider, int value) {
    slider->SetValue(value);
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), value, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

// Returns the entries as UTF-8 strings in list order; an emptied choice gives an empty vector, as
// checked after the gamma step is made unusable.
std::vector<std::string> Items(wxChoice* choice) {
    std::vector<std::string> items;
    for (unsigned k = 0; k < choice->GetCount(); ++k) items.emplace_back(choice->GetString(k).utf8_str());
    return items;
}

// Converts wx labels so they can be compared with std::string results from the label helpers.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// A window of its own, destroyed through the toolkit.
struct WindowDeleter {
    // Top-level wx windows are destroyed through Destroy, which defers the deletion. TearDown
    // pumps events after reset so that the deletion can take place.
    void operator()(CFernfeldToolsImp* window) const {
        if (window) window->Destroy();
    }
};
using WindowPtr = std::unique_ptr<CFernfeldToolsImp, WindowDeleter>;

// Each test gets the main view and a fresh tools window of its own, wired to the recording host
// rather than to the main window. Only TheMainWindowKeepsItAsTheUserLeftIt uses the frame's own
// FarFieldTools instead.
class FarFieldToolsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShowMainView(view));
        frame = MainFrame;
        // The window is parented to the main frame but talks only to host, so every request it
        // makes ends up in host.calls.
        window.reset(new CFernfeldToolsImp(frame, host));
    }
    void TearDown() override {
        // The window goes first, while host and document still exist, and the pump lets its
        // deferred deletion complete before the fixture's members are destroyed.
        window.reset();
        Pump(20);
    }
    // Sample 2 as the current far field of the recording host.
    void LoadSample2() {
        // The file is loaded directly, not through the load queue, with the view's context
        // current. Only after a successful load does the host report it as the current far field.
        view->MakeContextCurrent();
        document = std::make_unique<LDTFile>();
        ASSERT_TRUE(document->Load(kSample2));
        host.document = document.get();
        host.hasDataSet = true;
    }

    CViewFrame* view = nullptr;
    CMainFrame* frame = nullptr;
    // Members are destroyed in reverse order, so window always goes before document and host,
    // which it refers to.
    RecordingToolsHost host;
    std::unique_ptr<LDTFile> document;
    WindowPtr window;
};
}  // namespace

TEST_F(FarFieldToolsWindowTest, ANewWindowShowsItsDefaults) {
    CFernfeldToolsImp& w = *window;
    EXPECT_EQ(w.GetTitle(), "Far-field tools");
    EXPECT_FALSE(w.IsShown()) << "it starts hidden";
    EXPECT_FALSE(w.HasFlag(wxRESIZE_BORDER));
    for (wxTextCtrl* angle : {w.XAngle, w.YAngle, w.ZAngle}) EXPECT_EQ(angle->GetValue(), "0.0");
    EXPECT_EQ(w.PhiText->GetValue(), "0.0");
    EXPECT_EQ(w.ThetaText->GetValue(), "90.0");
    EXPECT_EQ(Items(w.PhiStepChoice),
              (std::vector<std::string>{"1", "2", "2.5", "5", "10", "15", "20", "30", "45", "60", "90"}));
    EXPECT_EQ(Items(w.ThetaStepChoice), (std::vector<std::string>{"1", "2", "2.5", "5", "10", "15"}));
    EXPECT_EQ(w.PhiStepChoice->GetStringSelection(), "5");
    EXPECT_EQ(w.ThetaStepChoice->GetStringSelection(), "5");
    EXPECT_EQ(w.ThresholdSlider->GetValue(), 0);
    EXPECT_EQ(w.ThresholdSlider->GetMin(), 0);
    EXPECT_EQ(w.ThresholdSlider->GetMax(), 99);
    EXPECT_EQ(w.NormalIterations->GetValue(), 10);
    EXPECT_EQ(w.VertexIterations->GetValue(), 5);
    EXPECT_EQ(w.NormalIterations->GetMin(), 1);
    EXPECT_EQ(w.VertexIterations->GetMax(), 60);
    // Every plane button starts disabled; ticking a group's check box is what enables that group.
    for (wxButton* button : {w.MirrorPrevious, w.MirrorNext, w.MirrorFind, w.SymmetryPrevious, w.SymmetryNext,
                             w.SymmetryFind, w.SymmetrizeButton})
        EXPECT_FALSE(button->IsEnabled()) << button->GetLabel();
    EXPECT_FALSE(w.MirrorCheck->GetValue());
    EXPECT_FALSE(w.SymmetryCheck->GetValue());
    EXPECT_EQ(w.MirrorCheck->GetLabel(), "");
    EXPECT_EQ(w.RotateButton->GetLabel(), "Rotate");
    EXPECT_EQ(w.RotationSymmetryButton->GetLabel(), "Make rotation symmetry");
    EXPECT_EQ(w.SymmetrizeButton->GetLabel(), "Symmetry");
    EXPECT_EQ(w.ShowMaximumButton->GetLabel(), "Show global maximum");
    EXPECT_EQ(w.MaximumToZButton->GetLabel(), "Rotate global maximum in +Z");
    EXPECT_EQ(w.UpdateButton->GetLabel(), "Update");
    EXPECT_EQ(w.GlobalMaximumText->GetLabel(), "Global maximum");
    EXPECT_EQ(w.GlobalMaximumText->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(w.ValueText->GetLabel(), "Value :=");
    EXPECT_EQ(w.PlaneMaximumText->GetLabel(), "Maximum in PHI[] := (THETA[])");
    EXPECT_EQ(w.ThresholdText->GetLabel(), "T := 0.00");
    EXPECT_EQ(w.EdgesPanel->GetBackgroundColour(), wxColour(192, 192, 192));
    EXPECT_TRUE(w.ShowSmoothCheck->IsShown());
    EXPECT_EQ(w.ShowSmoothCheck->GetLabel(), "Show");
    // The smoothing controls stay hidden until "Show" is ticked, as SmoothingToolsShowAndHide
    // checks.
    for (wxWindow* control :
         {(wxWindow*)w.ThresholdText, (wxWindow*)w.ThresholdSlider, (wxWindow*)w.NormalIterationsLabel,
          (wxWindow*)w.NormalIterations, (wxWindow*)w.VertexIterationsLabel, (wxWindow*)w.VertexIterations,
          (wxWindow*)w.EdgesLabel, (wxWindow*)w.EdgesPanel, (wxWindow*)w.SmoothButton})
        EXPECT_FALSE(control->IsShown()) << control->GetName();
    // The typed angles take only the characters of a signed real.
    const auto* validator = dynamic_cast<wxTextValidator*>(w.PhiText->GetValidator());
    ASSERT_TRUE(validator);
    EXPECT_EQ(validator->GetCharIncludes(), "0123456789.,e-");

    // Without a current data set the commands do nothing at all.
    w.XAngle->SetValue("90");
    ClickButton(w.RotateButton);
    ClickButton(w.UpdateButton);
    ClickButton(w.SmoothButton);
    ClickButton(w.RotationSymmetryButton);
    ClickButton(w.MaximumToZButton);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(w.XAngle->GetValue(), "90");
}

TEST_F(FarFieldToolsWindowTest, ReadOutsAndFieldsOfAFarField) {
    ASSERT_NO_FATAL_FAILURE(LoadSample2());
    // The labels are built under the German locale and compared with the shared label helpers, so
    // both sides format the numbers alike.
    const ScopedGermanLocale german;
    CFernfeldToolsImp& w = *window;
    w.UpdateInfo();
    double c = 0, g = 0;
    const float maximum = document->GetMaximum(c, g);
    EXPECT_EQ(Utf8(w.GlobalMaximumText->GetLabel()), GlobalMaximumLabel(maximum, c, g));
    EXPECT_NE(Utf8(w.GlobalMaximumText->GetLabel()).find("[cd/klm] at [PHI="), std::string::npos);
    // The value and the plane maximum in the typed direction, from the solid.
    w.ThetaText->SetValue("20.0");
    float planeMaximum = 0, gammaOfMaximum = 0;
    const float value = document->RayCastIntensity(0, 20, &planeMaximum, &gammaOfMaximum);
    EXPECT_GT(value, 0);
    EXPECT_GE(planeMaximum, value);
    EXPECT_EQ(Utf8(w.ValueText->GetLabel()), ValueLabel(value));
    EXPECT_EQ(Utf8(w.PlaneMaximumText->GetLabel()), PlaneMaximumLabel(0, planeMaximum, gammaOfMaximum));
    // For sample 2 (72 planes, 37 rows) the step lists shrink from the defaults to these entries,
    // while the default selection of 5 is kept.
    EXPECT_EQ(Items(w.PhiStepChoice), (std::vector<std::string>{"5", "10", "15"}));
    EXPECT_EQ(Items(w.ThetaStepChoice), (std::vector<std::string>{"5", "10"}));
    EXPECT_EQ(w.PhiStepChoice->GetStringSelection(), "5");
    EXPECT_TRUE(w.PhiStepChoice->IsEnabled());
    EXPECT_TRUE(w.ThetaStepChoice->IsEnabled());
    EXPECT_TRUE(w.UpdateButton->IsEnabled());

    // A record whose gamma step no list offers: nothing to change to.
    document->GetInfo()->Dg = 15;
    w.UpdateInfo();
    EXPECT_TRUE(Items(w.ThetaStepChoice).empty());
    EXPECT_FALSE(w.UpdateButton->IsEnabled());
    host.calls.clear();
    ClickButton(w.UpdateButton);
    EXPECT_TRUE(host.calls.empty()) << "no change starts without a step";
    document->GetInfo()->Dg = 5;

    // Out-of-range angles are replaced: phi 400 or -5 becomes "0.0", theta -5 becomes "0.0" and
    // 200 becomes "180.0". A value in range, such as "180", is left exactly as typed.
    w.PhiText->SetValue("400");
    EXPECT_EQ(w.PhiText->GetValue(), "0.0");
    w.PhiText->SetValue("-5");
    EXPECT_EQ(w.PhiText->GetValue(), "0.0");
    w.ThetaText->SetValue("-5");
    EXPECT_EQ(w.ThetaText->GetValue(), "0.0");
    w.ThetaText->SetValue("200");
    EXPECT_EQ(w.ThetaText->GetValue(), "180.0");
    w.ThetaText->SetValue("180");
    EXPECT_EQ(w.ThetaText->GetValue(), "180") << "180 itself is kept";
    // The spin steps shown here are 12.5 down to 12.4 and 12.0 down to 11.0. Phi 359.9 up gives
    // 360, which wraps to 0.0; theta 179.5 up gives 179.6, and theta 0.0 down stays at 0.0.
    w.PhiText->SetValue("12.5");
    Spin(w.PhiSpin, false);
    EXPECT_EQ(w.PhiText->GetValue(), "12.4");
    w.PhiText->SetValue("12.0");
    Spin(w.PhiSpin, false);
    EXPECT_EQ(w.PhiText->GetValue(), "11.0");
    w.PhiText->SetValue("359.9");
    Spin(w.PhiSpin, true);
    EXPECT_EQ(w.PhiText->GetValue(), "0.0") << "360 is turned back to 0";
    w.ThetaText->SetValue("179.5");
    Spin(w.ThetaSpin, true);
    EXPECT_EQ(w.ThetaText->GetValue(), "179.6");
    w.ThetaText->SetValue("0.0");
    Spin(w.ThetaSpin, false);
    EXPECT_EQ(w.ThetaText->GetValue(), "0.0");

    // Angles all 0: "Rotate" does nothing at all.
    host.calls.clear();
    for (wxTextCtrl* angle : {w.XAngle, w.YAngle, w.ZAngle}) angle->SetValue("0");
    ClickButton(w.RotateButton);
    EXPECT_TRUE(host.calls.empty());
    // Nor while another document is busy.
    host.busy = true;
    w.XAngle->SetValue("90");
    ClickButton(w.RotateButton);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(w.XAngle->GetValue(), "90");
}

// Sample 2 has 72 planes, 5 degrees apart, so each press of Next or Previous moves the cutting
// plane by 5 degrees.
TEST_F(FarFieldToolsWindowTest, PlaneGroupsKeepThePickModes) {
    ASSERT_NO_FATAL_FAILURE(LoadSample2());
    CFernfeldToolsImp& w = *window;
    ASSERT_EQ(document->GetInfo()->Mc, 72);
    Check(w.MirrorCheck, true);
    EXPECT_EQ(document->pickMode, 1);
    EXPECT_EQ(document->mirrorMode, 1) << "the cutting plane shows";
    for (wxButton* button : {w.MirrorPrevious, w.MirrorNext, w.MirrorFind}) EXPECT_TRUE(button->IsEnabled());
    EXPECT_FALSE(w.SymmetrizeButton->IsEnabled());

    ClickButton(w.MirrorNext);
    ClickButton(w.MirrorNext);
    EXPECT_EQ(document->cuttingPlaneIndex, 2);
    EXPECT_EQ(document->cuttingPlaneAngle, 10.0f);
    // The plane is put back at C 0 by hand, so that Previous has to wrap around.
    document->cuttingPlaneIndex = 0;
    document->cuttingPlaneAngle = 0;
    ClickButton(w.MirrorPrevious);
    EXPECT_EQ(document->cuttingPlaneIndex, 71) << "below C 0 comes the last plane, never -1";
    EXPECT_EQ(document->cuttingPlaneAngle, 355.0f);
    ClickButton(w.MirrorNext);
    EXPECT_EQ(document->cuttingPlaneIndex, 0);

    // Ticking Symmetry unticks Mirror: pickMode becomes 2, the cutting plane stays shown, and the
    // plane index carries over from the mirror group.
    Check(w.SymmetryCheck, true);
    EXPECT_FALSE(w.MirrorCheck->GetValue()) << "one group at a time";
    EXPECT_FALSE(w.MirrorNext->IsEnabled());
    EXPECT_TRUE(w.SymmetrizeButton->IsEnabled());
    EXPECT_EQ(document->pickMode, 2);
    EXPECT_EQ(document->mirrorMode, 1);
    ClickButton(w.SymmetryNext);
    EXPECT_EQ(document->cuttingPlaneIndex, 1) << "either group's buttons move the one plane";

    // Unticking the last group clears both pickMode and mirrorMode, and disables that group's
    // buttons.
    Check(w.SymmetryCheck, false);
    EXPECT_EQ(document->pickMode, 0);
    EXPECT_EQ(document->mirrorMode, 0);
    EXPECT_FALSE(w.SymmetryFind->IsEnabled());

    Check(w.MirrorCheck, true);
    w.ResetPickModes();
    EXPECT_FALSE(w.MirrorCheck->GetValue());
    EXPECT_FALSE(w.MirrorFind->IsEnabled());
    EXPECT_EQ(document->pickMode, 0);
    EXPECT_EQ(document->mirrorMode, 0);

    // A far field made current in pick mode 1 brings its group back.
    document->pickMode = 1;
    document->mirrorMode = 1;
    w.UpdateInfo();
    EXPECT_TRUE(w.MirrorCheck->GetValue());
    EXPECT_TRUE(w.MirrorNext->IsEnabled());
    document->pickMode = 0;
    w.UpdateInfo();
    EXPECT_FALSE(w.MirrorCheck->GetValue());
}

// After a find, the mirror group's Find stays usable and the other group's Find stays off.
TEST_F(FarFieldToolsWindowTest, FindLeavesBothButtonsAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(LoadSample2());
    CFernfeldToolsImp& w = *window;
    Check(w.MirrorCheck, true);
    ClickButton(w.MirrorFind);
    EXPECT_TRUE(w.MirrorFind->IsEnabled());
    EXPECT_FALSE(w.SymmetryFind->IsEnabled());
}

TEST_F(FarFieldToolsWindowTest, SmoothingToolsShowAndHide) {
    CFernfeldToolsImp& w = *window;
    // The height is taken with the smoothing controls hidden; hiding them again must restore it
    // exactly.
    const int closedHeight = w.GetSize().y;
    Check(w.ShowSmoothCheck, true);
    for (wxWindow* control : {(wxWindow*)w.ThresholdText, (wxWindow*)w.ThresholdSlider, (wxWindow*)w.NormalIterations,
                              (wxWindow*)w.VertexIterations, (wxWindow*)w.EdgesPanel, (wxWindow*)w.SmoothButton})
        EXPECT_TRUE(control->IsShown()) << control->GetName();
    EXPECT_GT(w.GetSize().y, closedHeight + 50) << "the window grows to show them";
    EXPECT_GE(w.EdgesPanel->GetClientSize().x, 40);
    {
        // Even under the German locale the label uses a point: slider value 37, out of a range of
        // 0 to 99, reads 0.37.
        const ScopedGermanLocale german;
        Slide(w.ThresholdSlider, 37);
        EXPECT_EQ(w.ThresholdText->GetLabel(), "T := 0.37");
    }
    Check(w.ShowSmoothCheck, false);
    EXPECT_FALSE(w.SmoothButton->IsShown());
    EXPECT_EQ(w.GetSize().y, closedHeight);
}

// The real path is used here: loading goes through the file dialog, and the main frame's own tools
// window is opened beside the solid view.
TEST_F(FarFieldToolsWindowTest, TheMainWindowKeepsItAsTheUserLeftIt) {
    wxTEST_DIALOG(
        {
            wxCommandEvent command(wxEVT_MENU, WxId(ID_LoadFileTool));
            frame->ProcessWindowEvent(command);
            PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy(); }, 30000);
        },
        wxExpectModal<wxFileDialog>(wxString(kSample2.c_str(), *wxConvFileName)));
    ASSERT_TRUE(view->CurrentDataSet);
    auto* far = dynamic_cast<LDTFile*>(view->CurrentDataSet->FarField.get());
    ASSERT_TRUE(far);
    frame->GetToolBar()->ToggleTool(WxId(ID_View3DMesh), true);
    wxCommandEvent mesh(wxEVT_MENU, WxId(ID_View3DMesh));
    mesh.SetInt(1);
    frame->ProcessWindowEvent(mesh);
    frame->UpdateUI();
    wxCommandEvent open(wxEVT_MENU, WxId(ID_ShowFarFieldTools));
    frame->ProcessWindowEvent(open);
    CFernfeldToolsImp& tools = *frame->FarFieldTools;
    ASSERT_TRUE(PumpUntil([&] { return MappedByServer(&tools); }));
    EXPECT_NE(Utf8(tools.GlobalMaximumText->GetLabel()).find("Global maximum := "), std::string::npos);
    // While the tools window is shown, its tool bar button is off; once the user closes the
    // window, it comes back on.
    EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(WxId(ID_ShowFarFieldTools)));

    Check(tools.MirrorCheck, true);
    ClickButton(tools.MirrorNext);
    ClickButton(tools.MirrorNext);
    EXPECT_EQ(far->pickMode, 1);
    EXPECT_EQ(far->cuttingPlaneAngle, 10.0f);
    view->Render();
    Pump(200);
    SaveScreenScreenshot("farfield-tools-beside-cutting-plane");

    // Commands suspended (an edit, the gallery key): the window goes and
    // the picking ends; it comes back afterwards.
    frame->DisableAllCommands();
    EXPECT_FALSE(tools.IsShown());
    EXPECT_FALSE(tools.MirrorCheck->GetValue());
    EXPECT_EQ(far->pickMode, 0);
    EXPECT_EQ(far->mirrorMode, 0);
    frame->UpdateUI();
    EXPECT_TRUE(tools.IsShown());
    // The window manager may map it once more after the server did.
    ASSERT_TRUE(PumpUntil([&] { return MappedByServer(&tools); }));
    Pump(100);

    // A window that the user closes is not reopened by UpdateUI.
    tools.Close();
    EXPECT_FALSE(tools.IsShown());
    frame->UpdateUI();
    EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(WxId(ID_ShowFarFieldTools)));
    EXPECT_FALSE(tools.IsShown()) << "closed by the user, it stays closed";

    // Tool windows and documents are cleared so that later tests start from an empty main window.
    frame->HideToolWindows();
    view->CloseAllDocuments();
    Pump(20);
    frame->UpdateUI();
}

// Clicks that arrive while another far-field edit yields are dropped: no
// lock, no overlay, nothing changed, nothing replayed afterwards.
TEST_F(FarFieldToolsWindowTest, CommandsDuringAnotherEditAreDropped) {
    ASSERT_NO_FATAL_FAILURE(LoadSample2());
    CFernfeldToolsImp& w = *window;
    Check(w.MirrorCheck, true);
    w.XAngle->SetValue("90");
    // A copy of the table, kept so that the test can show that no refused command changed it.
    const std::vector<float> table = document->GetInfo()->intensities;
    RecordingEditHost editHost;
    int clicks = 0;
    editHost.onYield = [&] {
        // Only the first yield clicks; the counter keeps later yields from clicking again, and it
        // also shows that the yield reached this script exactly once.
        if (clicks++) return;
        for (wxButton* button : {w.RotateButton, w.UpdateButton, w.MaximumToZButton, w.SmoothButton, w.MirrorFind,
                                 w.RotationSymmetryButton})
            ClickButton(button);
    };
    {
        // While the guard is alive an edit counts as running, so every click made during the yield
        // must be dropped before it reaches the host, the overlay or the document.
        FarFieldEditGuard running;
        ASSERT_TRUE(running);
        FarFieldEditYield();
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(editHost.overlays.empty());
    EXPECT_EQ(document->GetInfo()->intensities, table);
    EXPECT_FALSE(document->CanUndo());
    EXPECT_EQ(w.XAngle->GetValue(), "90") << "the refused rotation keeps its angles";
    EXPECT_TRUE(w.MirrorFind->IsEnabled());
    // Pumping after the edit checks that no dropped click was queued to run later.
    Pump(50);
    EXPECT_FALSE(document->CanUndo()) << "nothing is replayed afterwards";
}

// "Symmetry" averages the plane pairs about the cutting plane as one edit,
// ends the symmetry group and leaves the window closed.
TEST_F(FarFieldToolsWindowTest, SymmetryAveragesAboutThePlaneAndClosesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(LoadSample2());
    CFernfeldToolsImp& w = *window;
    bool closed = false;
    // The Closed callback records that the window reported its own closing after Symmetry.
    w.Closed = [&] { closed = true; };
    w.Show();
    // The window manager may map it once more after the server did.
    ASSERT_TRUE(PumpUntil([&] { return MappedByServer(&w); }));
    Pump(100);
    Check(w.SymmetryCheck, true);
    ClickButton(w.SymmetryNext);
    ClickButton(w.SymmetryNext);
    ClickButton(w.SymmetryNext);
    // Three presses from C 0 put the cutting plane at index 3, which is 15 degrees.
    ASSERT_EQ(document->cuttingPlaneIndex, 3);
    ClickButton(w.SymmetrizeButton);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(w.IsShown());
    EXPECT_FALSE(w.SymmetryCheck->GetValue());
    EXPECT_FALSE(w.SymmetrizeButton->IsEnabled());
    EXPECT_EQ(document->pickMode, 0);
    EXPECT_EQ(document->mirrorMode, 0);
    EXPECT_EQ(document->undoStack.size(), 1u);
    const TLdtInfo& info = *document->GetInfo();
    // After averaging, the planes k steps on either side of plane 3 must match. For example, k = 5
    // pairs plane 70 with plane 8.
    for (int k = 1; k < 36; ++k)
        for (int g = 0; g < info.Ng; ++g)
            ASSERT_EQ(info.Intensity((72 + 3 - k) % 72, g), info.Intensity((3 + k) % 72, g)) << k << " " << g;
    // The exact order is checked: focus the main window, show the processing overlay, clear it,
    // then update the commands.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"focus", "overlay 'Processing...'", "overlay ''", "update"}));
}
