// The far-field window beside the view: the far field of a ray file's rays,
// the switch between rays and far field, and "Change resolution".
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "core/Settings.h"
#include "farfield/FarFieldSteps.h"
#include "farfield/LdtFile.h"
#include "gui/GuiTest.h"
#include "gui/MainWindowTest.h"
#include "gui/ModalTesting.h"
#include "rayfile/RayFileDocument.h"
#include "support/Fakes.h"
#include "support/MainViewFixture.h"
#include "view/DataSet.h"
#include "view/gui/ChangeResDlg.h"
#include "view/gui/FernfeldVis.h"
#include "view/gui/FilterViews.h"
#include "view/gui/ViewFrame.h"

namespace {
// Ten thousand rays from a cylinder, their directions spread: a far field
// with a shape.
const std::string kCylinder = std::string(LS_SHARED_DATA_DIR) + "/rays/tm25_Cyl10k.1.ray";

// Types the two steps into the dialog and clicks "Update".
class EnterSteps final : public wxExpectModalBase<CChangeResDlg, EnterSteps> {
public:
    EnterSteps(const wxString& phi, const wxString& theta) : phi_(phi), theta_(theta) {}

protected:
    int OnInvoked(CChangeResDlg* dialog) const override {
        EXPECT_EQ(dialog->GetTitle(), "Change resolution");
        EXPECT_EQ(dialog->PhiText->GetValue(), "5.0");
        EXPECT_EQ(dialog->ThetaText->GetValue(), "5.0");
        dialog->PhiText->SetValue(phi_);
        dialog->ThetaText->SetValue(theta_);
        ClickButton(dialog->UpdateButton);
        stillShown_ = dialog->IsShown();
        return wxID_OK;
    }

private:
    wxString phi_, theta_;

public:
    mutable bool stillShown_ = false;
};

class FernfeldVisTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShowMainWindow());
        wxTEST_DIALOG(Command(ID_CloseAll), wxExpectModal<wxMessageDialog>(wxID_YES).Optional());
    }
    void TearDown() override {
        wxTEST_DIALOG(Command(ID_CloseAll), wxExpectModal<wxMessageDialog>(wxID_YES).Optional());
        Pump(20);
    }
    // Frames until the window is on screen, laid out, with its far field drawn.
    void ShowWindow() {
        ASSERT_TRUE(PumpUntil(
            [&] {
                view->Render();
                return window()->IsShownOnScreen() && window()->Canvas->GetClientSize().x > 50;
            },
            3000));
        Pump(50);
        view->Render();
    }
    CFernfeldVis* window() { return view->FarFieldView; }
    LDTFile* FarFieldOf(DataSet* dataSet) { return dynamic_cast<LDTFile*>(dataSet->FarField.get()); }
};
}  // namespace

TEST_F(FernfeldVisTest, SwitchLabelSetsTheButtons) {
    // A window of its own: the view's follows the main window's commands.
    auto* vis = new CFernfeldVis(frame, view, "", wxSize(kSecondaryWindowWidth, kSecondaryWindowHeight));
    EXPECT_EQ(vis->GetTitle(), "Far-field");
    EXPECT_FALSE(vis->SwitchButton->IsShown()) << "both hidden until the main window says";
    EXPECT_FALSE(vis->ChangeResolutionButton->IsShown());
    EXPECT_EQ(vis->SwitchButton->GetLabel(), "Change to far-field");
    EXPECT_FALSE(vis->HasContent());
    struct Case {
        const char* label;
        bool switchShown, changeShown;
        const char* switchText;
    };
    const Case cases[] = {
        {"Switch to far-field", true, false, "Switch to far-field"},
        {"Switch back to near-field", true, true, "Switch back to near-field"},
        {"something else changes nothing", true, true, "Switch back to near-field"},
        {"", false, false, "Switch back to near-field"},
        {"something else", false, false, "Switch back to near-field"},
        {"Switch to far-field", true, false, "Switch to far-field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        vis->SetSwitchLabel(c.label);
        EXPECT_EQ(vis->SwitchButton->IsShown(), c.switchShown);
        EXPECT_EQ(vis->ChangeResolutionButton->IsShown(), c.changeShown);
        EXPECT_EQ(vis->SwitchButton->GetLabel(), c.switchText);
    }
    vis->Destroy();
    Pump(20);
}

TEST_F(FernfeldVisTest, WindowHasNoCloseBoxAndSitsInTheViewsCorner) {
    ASSERT_TRUE(view->LoadFile(kCylinder, RenderedRayBudget.load()));
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    EXPECT_EQ(window()->GetTitle(), "Far-field");
    EXPECT_FALSE(window()->HasFlag(wxCLOSE_BOX));
    EXPECT_TRUE(window()->HasFlag(wxRESIZE_BORDER));
    const wxRect area = view->GetScreenRect();
    const wxRect placed = window()->GetScreenRect();
    EXPECT_GT(placed.GetLeft(), area.GetLeft() + area.GetWidth() / 2) << "in the view's right half";
    EXPECT_GT(placed.GetTop(), area.GetTop() + area.GetHeight() / 3) << "low in the view";
}

// The walk of a user: a ray file, its far field beside it, the switch,
// a change of resolution, undo, and back to the rays.
TEST_F(FernfeldVisTest, RayFileFarFieldSwitchChangeResolutionAndBack) {
    ASSERT_TRUE(view->LoadFile(kCylinder, RenderedRayBudget.load()));
    DataSet* dataSet = view->CurrentDataSet;
    ASSERT_TRUE(dataSet && dataSet->RayFile);
    ASSERT_NO_FATAL_FAILURE(ShowWindow());

    // The far field of the rays, at their own 5-degree steps, in the window.
    LDTFile* far = FarFieldOf(dataSet);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->GetCPlaneCount(), 72);
    EXPECT_EQ(far->GetGammaCount(), 37);
    EXPECT_EQ(window()->ShownFarField(), far);
    EXPECT_EQ(window()->Canvas->FarField, far);
    EXPECT_TRUE(window()->SwitchButton->IsShown());
    EXPECT_EQ(window()->SwitchButton->GetLabel(), "Switch to far-field");
    EXPECT_FALSE(window()->ChangeResolutionButton->IsShown());
    // A new far field of the rays replaces the document once; every
    // pointer follows.
    dataSet->RayFile->farFieldValid = true;
    view->Render();
    EXPECT_FALSE(dataSet->RayFile->farFieldValid);
    far = FarFieldOf(dataSet);
    EXPECT_EQ(window()->ShownFarField(), far);

    ClickButton(window()->SwitchButton);
    view->Render();
    EXPECT_EQ(dataSet->Kind, KindFarField);
    EXPECT_EQ(window()->SwitchButton->GetLabel(), "Switch back to near-field");
    EXPECT_TRUE(window()->ChangeResolutionButton->IsShown());
    EXPECT_EQ(FarFieldOf(dataSet), far) << "the switch keeps the far field";

    // Refused steps: the message, and the dialog stays.
    {
        RecordingMessages messages;
        EnterSteps refused("7", "5");
        wxTEST_DIALOG(ClickButton(window()->ChangeResolutionButton), refused);
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_EQ(messages.Texts()[0], FarFieldStepsInvalidText);
        EXPECT_EQ(far->GetCPlaneCount(), 72);
    }
    {
        RecordingMessages messages;
        wxTEST_DIALOG(ClickButton(window()->ChangeResolutionButton), EnterSteps("2.5", "2.5"));
        EXPECT_TRUE(messages.Texts().empty());
    }
    EXPECT_EQ(FarFieldOf(dataSet), far);
    EXPECT_EQ(far->GetCPlaneCount(), 144);
    EXPECT_EQ(far->GetGammaCount(), 73);
    EXPECT_EQ(FarFieldCStep, 5.0);
    EXPECT_EQ(FarFieldGammaStep, 5.0);
    EXPECT_FALSE(view->LoadingOverlayShown);
    EXPECT_EQ(dataSet->Kind, KindFarField);
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    const wxString shot = SaveScreenScreenshot("far-field-window-2.5");
    if (!shot.empty()) {
        wxImage screen(shot);
        const wxRect placed = window()->GetScreenRect().Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
        if (screen.IsOk() && !placed.IsEmpty()) SaveScreenshot(screen.GetSubImage(placed), "far-field-window");
    }

    // Back to the rays: the changed far field would be lost, so the user is asked.
    wxTEST_DIALOG(ClickButton(window()->SwitchButton),
                  ExpectMessageBox("Question",
                                   "You are about to lose all the modifications on the file. Continue anyway?",
                                   wxID_NO));
    EXPECT_EQ(dataSet->Kind, KindFarField) << "No keeps the far field";

    // One undo: the rays' 5-degree far field again, still shown as the far field.
    Command(ID_Undo);
    EXPECT_EQ(FarFieldOf(dataSet), far);
    EXPECT_EQ(far->GetCPlaneCount(), 72);
    EXPECT_EQ(far->GetGammaCount(), 37);
    EXPECT_EQ(dataSet->Kind, KindFarField);

    // Undone, it is the rays' own far field: nothing is lost, nothing asked.
    ASSERT_TRUE(dataSet->IsSaved());
    ClickButton(window()->SwitchButton);
    EXPECT_EQ(dataSet->Kind, KindNearField);
    view->Render();
    ASSERT_TRUE(FarFieldOf(dataSet));
    EXPECT_EQ(FarFieldOf(dataSet)->GetCPlaneCount(), 72) << "the rays' own far field again";
    EXPECT_EQ(window()->ShownFarField(), dataSet->FarField.get());
    EXPECT_EQ(window()->SwitchButton->GetLabel(), "Switch to far-field");
}

// The dialog as GTK lays it out: every control inside it, the labels
// beside their fields, "Update" below them.
TEST_F(FernfeldVisTest, ChangeResolutionDialogLayout) {
    auto* dialog = new CChangeResDlg(frame, view);
    dialog->Show();
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen() && dialog->UpdateButton->GetSize().y > 10; }, 3000));
    Pump(50);
    EXPECT_EQ(dialog->GetTitle(), "Change resolution");
    EXPECT_EQ(dialog->PhiLabel->GetLabel(), "Phi step");
    EXPECT_EQ(dialog->ThetaLabel->GetLabel(), "Theta step");
    EXPECT_EQ(dialog->UpdateButton->GetLabel(), "Update");
    const wxRect client(wxPoint(0, 0), dialog->GetClientSize());
    for (wxWindow* control : std::initializer_list<wxWindow*>{dialog->PhiLabel, dialog->PhiText, dialog->ThetaLabel,
                                                              dialog->ThetaText, dialog->UpdateButton})
        EXPECT_TRUE(client.Contains(control->GetRect())) << control->GetClassInfo()->GetClassName();
    EXPECT_LT(dialog->PhiLabel->GetRect().GetRight(), dialog->PhiText->GetRect().GetLeft());
    EXPECT_GT(dialog->UpdateButton->GetRect().GetTop(), dialog->ThetaText->GetRect().GetBottom());
    // The field takes only what makes a number.
    EXPECT_TRUE(dialog->PhiText->GetValidator());
    const wxString shot = SaveScreenScreenshot("change-resolution-screen");
    if (!shot.empty()) {
        wxImage screen(shot);
        const wxRect placed = dialog->GetScreenRect().Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
        if (screen.IsOk() && !placed.IsEmpty()) SaveScreenshot(screen.GetSubImage(placed), "change-resolution-dialog");
    }
    dialog->Destroy();
    Pump(20);
}

// The canvas keeps the far field it was shown until the next frame; a resize
// or paint before that frame must not reach a far field its data set has
// replaced in the meantime.
TEST_F(FernfeldVisTest, CanvasNeverReachesAFarFieldItsDataSetReplaced) {
    ASSERT_TRUE(view->LoadFile(kCylinder, RenderedRayBudget.load()));
    DataSet* dataSet = view->CurrentDataSet;
    ASSERT_TRUE(dataSet && dataSet->FarField);
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    FilterGLCanvas* canvas = window()->Canvas;
    ASSERT_EQ(canvas->FarField, dataSet->FarField.get());

    view->MakeContextCurrent();
    dataSet->SetFarField(nullptr);  // frees the document the canvas still points at
    EXPECT_EQ(window()->ShownFarField(), nullptr);
    EXPECT_FALSE(window()->HasContent());
    wxSizeEvent resize(canvas->GetSize(), canvas->GetId());
    resize.SetEventObject(canvas);
    canvas->ProcessWindowEvent(resize);
    canvas->Render();
}
