// A new user edits a far field through the far-field tools window: opens
// pyldt_sample2.ldt with "Load file", rotates it, undoes and redoes, changes
// the resolution and undoes it, mirrors one half across a cutting plane,
// finds the symmetry plane, makes the solid rotationally symmetric, smooths
// it, and reloads the file as it was loaded; and one who saves a rotated
// far field and opens it again.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/ModalTesting.h"

#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "farfield/Eulumdat.h"
#include "farfield/LdtEdit.h"
#include "farfield/LdtFile.h"
#include "farfield/gui/FernfeldTools.h"
#include "farfield/gui/LdtEditDlg.h"
#include "gui/GuiTest.h"
#include "gui/MainWindowTest.h"
#include "support/Fakes.h"
#include "support/MainViewFixture.h"
#include "view/Camera.h"
#include "view/FileLoading.h"
#include "view/gui/ViewFrame.h"

namespace {
const std::string kSample2 = LS_SHARED_DATA_DIR "/ldt/pyldt_sample2.ldt";

struct Table {
    int32_t planes = 0, rows = 0;
    std::vector<float> values;
    bool operator==(const Table& other) const {
        return planes == other.planes && rows == other.rows && values == other.values;
    }
};

Table TableOf(const LDTFile& document) {
    const TLdtInfo& info = *document.GetInfo();
    return {info.Mc, info.Ng, info.intensities};
}

class FarFieldEditWalkTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShowMainWindow());
        ActivateMainWindow();
    }
    void TearDown() override { CloseEverything(); }
    bool Enabled(CommandId id) { return frame->GetToolBar()->GetToolEnabled(WxId(id)); }
    static void Click(wxButton* button) {
        ASSERT_TRUE(button->IsEnabled()) << button->GetLabel();
        ClickButton(button);
    }
    static void Check(wxCheckBox* check) {
        ASSERT_TRUE(check->IsShown());
        check->SetValue(true);
        wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
        event.SetEventObject(check);
        event.SetInt(1);
        check->GetEventHandler()->ProcessEvent(event);
    }
    LDTFile* Document() {
        if (!view->CurrentDataSet) return nullptr;
        return dynamic_cast<LDTFile*>(view->CurrentDataSet->FarField.get());
    }
    void OpenTools() {
        Command(ID_ShowFarFieldTools);
        // Mapped by the server, and by the window manager after it: a late
        // map would undo a hide or close that an edit makes.
        ASSERT_TRUE(PumpUntil([&] { return MappedByServer(frame->FarFieldTools); }));
        Pump(100);
    }
    // The tools work on the solid: the mesh view, then the window.
    void OpenToolsOnTheMesh() {
        frame->GetToolBar()->ToggleTool(WxId(ID_View3DMesh), true);
        wxCommandEvent mesh(wxEVT_MENU, WxId(ID_View3DMesh));
        mesh.SetInt(1);
        frame->ProcessWindowEvent(mesh);
        ASSERT_NO_FATAL_FAILURE(OpenTools());
    }
    void Mouse(wxEventType type, int x, int y, bool right) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetRightDown(right);
        view->GetEventHandler()->ProcessEvent(event);
    }
    void Shot(const char* name) {
        view->Render();
        Pump(150);
        SaveScreenScreenshot(name);
    }
};
}  // namespace

TEST_F(FarFieldEditWalkTest, ANewUserEditsAFarFieldThroughTheToolsWindow) {
    wxTEST_DIALOG(
        {
            Command(ID_LoadFileTool);
            PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy(); }, 30000);
        },
        wxExpectModal<wxFileDialog>(wxString(kSample2.c_str(), *wxConvFileName)));
    LDTFile* document = Document();
    ASSERT_TRUE(document);
    const Table loaded = TableOf(*document);
    ASSERT_EQ(loaded.planes, 72);
    ASSERT_EQ(loaded.rows, 37);
    ASSERT_NO_FATAL_FAILURE(OpenToolsOnTheMesh());
    CFernfeldToolsImp& tools = *frame->FarFieldTools;

    // Rotate about X by 90, then undo and redo.
    tools.XAngle->SetValue("90");
    Click(tools.RotateButton);
    EXPECT_EQ(tools.XAngle->GetValue(), "0.0");
    EXPECT_TRUE(tools.IsShown()) << "the window comes back after the edit";
    const Table rotated = TableOf(*document);
    double rotatedC = 0, rotatedGamma = 0;
    const float rotatedMaximum = document->GetMaximum(rotatedC, rotatedGamma);
    EXPECT_FALSE(rotated == loaded);
    frame->UpdateUI();
    ASSERT_TRUE(Enabled(ID_Undo));
    EXPECT_FALSE(Enabled(ID_Redo));
    Shot("farfield-walk-rotated");
    Command(ID_Undo);
    EXPECT_TRUE(TableOf(*document) == loaded);
    EXPECT_TRUE(Enabled(ID_Redo));
    Command(ID_Redo);
    EXPECT_TRUE(TableOf(*document) == rotated);
    EXPECT_FALSE(Enabled(ID_Redo));

    // A coarser grid, and back.
    ASSERT_TRUE(tools.PhiStepChoice->SetStringSelection("10"));
    ASSERT_TRUE(tools.ThetaStepChoice->SetStringSelection("10"));
    Click(tools.UpdateButton);
    EXPECT_EQ(document->GetInfo()->Mc, 36);
    EXPECT_EQ(document->GetInfo()->Ng, 19);
    EXPECT_EQ(tools.ThetaStepChoice->GetCount(), 2u) << "the steps offered follow the new grid";
    EXPECT_FALSE(tools.ThetaStepChoice->IsEnabled());
    Command(ID_Undo);
    EXPECT_TRUE(TableOf(*document) == rotated);
    EXPECT_FALSE(view->LoadingOverlayShown) << "every edit takes its overlay away";

    // The camera turns to the maximum; the far field stays as it is.
    const Quaternion before = CameraRotation;
    ClickButton(tools.ShowMaximumButton);
    EXPECT_FALSE(CameraRotation.x == before.x && CameraRotation.y == before.y && CameraRotation.z == before.z &&
                 CameraRotation.w == before.w);
    EXPECT_TRUE(TableOf(*document) == rotated);
    CameraRotation = before;

    // The maximum turned to +Z: up to four rotations, each undoable.
    const size_t undoSteps = document->undoStack.size();
    ClickButton(tools.MaximumToZButton);
    EXPECT_FALSE(TableOf(*document) == rotated);
    const size_t rotations = document->undoStack.size() - undoSteps;
    EXPECT_GE(rotations, 1u);
    EXPECT_LE(rotations, 4u);
    for (size_t k = 0; k < rotations; ++k) Command(ID_Undo);
    EXPECT_TRUE(TableOf(*document) == rotated);

    // Mirror: the check box, ">" twice to C 10, and a right press on one
    // half of the solid below the centre.
    Check(tools.MirrorCheck);
    Click(tools.MirrorNext);
    Click(tools.MirrorNext);
    EXPECT_EQ(document->cuttingPlaneIndex, 2);
    EXPECT_EQ(document->cuttingPlaneAngle, 10.0f);
    const int x = view->ClientWidth / 2 + view->ClientHeight / 16, y = view->ClientHeight / 2 + view->ClientHeight / 12;
    Mouse(wxEVT_MOTION, x, y, false);
    Shot("farfield-walk-mirror-plane");
    // The press lands on the beam's half (increasing C angles from the
    // plane), which is copied onto the other.
    ASSERT_EQ(document->cuttingPlaneSide, 0);
    const size_t beforeMirror = document->undoStack.size();
    Mouse(wxEVT_RIGHT_DOWN, x, y, true);
    Mouse(wxEVT_RIGHT_UP, x, y, false);
    EXPECT_EQ(document->undoStack.size(), beforeMirror + 1);
    double c = 0, g = 0;
    EXPECT_FLOAT_EQ(document->GetMaximum(c, g), rotatedMaximum) << "the beam stays";
    EXPECT_EQ(document->pickMode, 0);
    EXPECT_FALSE(tools.MirrorCheck->GetValue()) << "the mirror ends its group";
    EXPECT_FALSE(tools.MirrorNext->IsEnabled());
    const TLdtInfo& info = *document->GetInfo();
    for (int k = 1; k < 36; ++k)
        for (int g = 0; g < info.Ng; ++g)
            ASSERT_EQ(info.Intensity((72 + 2 - k) % 72, g), info.Intensity((2 + k) % 72, g)) << k << " " << g;

    // "Find" goes back to the plane the table is now symmetric about.
    document->cuttingPlaneIndex = 0;
    document->cuttingPlaneAngle = 0;
    Check(tools.MirrorCheck);
    Click(tools.MirrorFind);
    EXPECT_EQ(document->cuttingPlaneIndex, 2);
    EXPECT_EQ(document->cuttingPlaneAngle, 10.0f);
    EXPECT_TRUE(tools.MirrorFind->IsEnabled());
    EXPECT_EQ(document->undoStack.size(), beforeMirror + 1) << "finding is no edit";

    // Every gamma row the same in all planes; the window closes and stays
    // closed until the user opens it again.
    Click(tools.RotationSymmetryButton);
    EXPECT_FALSE(tools.IsShown());
    frame->UpdateUI();
    EXPECT_FALSE(tools.IsShown());
    EXPECT_TRUE(Enabled(ID_ShowFarFieldTools));
    for (int c = 1; c < info.Mc; ++c)
        for (int g = 0; g < info.Ng; ++g) ASSERT_EQ(info.Intensity(c, g), info.Intensity(0, g)) << c << " " << g;
    EXPECT_EQ(document->undoStack.size(), beforeMirror + 2);
    EXPECT_FALSE(view->LoadingOverlayShown);

    // Smoothing with the defaults.
    ASSERT_NO_FATAL_FAILURE(OpenTools());
    Check(tools.ShowSmoothCheck);
    ASSERT_TRUE(tools.SmoothButton->IsShown());
    const Table symmetric = TableOf(*document);
    Click(tools.SmoothButton);
    EXPECT_EQ(document->undoStack.size(), beforeMirror + 3);
    EXPECT_FALSE(TableOf(*document) == symmetric);
    const float symmetricMaximum = *std::max_element(symmetric.values.begin(), symmetric.values.end());
    EXPECT_NEAR(document->GetMaximum(c, g), symmetricMaximum, 0.1 * symmetricMaximum)
        << "smoothing keeps the beam near its height";
    EXPECT_TRUE(tools.IsShown());
    EXPECT_TRUE(PumpUntil([&] { return MappedByServer(&tools); })) << "the window is back on screen";
    EXPECT_FALSE(view->LoadingOverlayShown);
    Shot("farfield-walk-smoothed");

    // Reload: the file as it was loaded, nothing left to undo.
    Command(ID_Reload);
    EXPECT_TRUE(TableOf(*document) == loaded);
    frame->UpdateUI();
    EXPECT_FALSE(Enabled(ID_Undo));
    EXPECT_FALSE(Enabled(ID_Redo));
}

// Rotated by 30 degrees about X, pyldt_sample2.ldt holds less light than
// its LORL of 100 % says; saved through the EULUMDAT editor and opened
// again, the program called its own file wrong ("Light output ratio
// luminaire in file is wrong and it will be corected! From
// File(100.0%)/Calculated(98.3%)"). The ratio moves with the light now.
TEST_F(FarFieldEditWalkTest, ARotatedFarFieldSavedThroughTheEditorOpensAsItWasSaved) {
    TempDir dir;
    const std::string saved = dir.File("rotated.ldt");
    auto open = [&](const std::string& path) {
        wxTEST_DIALOG(
            {
                Command(ID_LoadFileTool);
                PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy() && Document(); }, 30000);
            },
            wxExpectModal<wxFileDialog>(wxString(path.c_str(), *wxConvFileName)));
        return Document();
    };
    LDTFile* document = open(kSample2);
    ASSERT_TRUE(document);
    const float loadedLorl = document->GetInfo()->LORL;
    ASSERT_NO_FATAL_FAILURE(OpenToolsOnTheMesh());
    CFernfeldToolsImp& tools = *frame->FarFieldTools;
    tools.XAngle->SetValue("30");
    Click(tools.RotateButton);
    const float lorl = document->GetInfo()->LORL;
    EXPECT_LT(lorl, loadedLorl - 1) << "the rotated table holds less light";
    EXPECT_NEAR(lorl, WrittenTableRatio(*document->GetInfo()), 1.0);
    Shot("farfield-rotated-before-save");

    wxTEST_DIALOG(Command(ID_Export), DriveDialog<CLdtEditDlg>([&](CLdtEditDlg& editor) {
                      EXPECT_EQ(editor.LorlText->GetValue(), LdtFixedText(lorl, 1)) << "the editor shows the new ratio";
                      ClickButton(editor.SaveButton);
                      EXPECT_TRUE(editor.DocumentClosed);
                      return wxID_CANCEL;
                  }),
                  wxExpectModal<wxFileDialog>(wxString(saved.c_str(), *wxConvFileName)));
    ASSERT_TRUE(wxFileExists(wxString(saved.c_str(), *wxConvFileName)));
    ASSERT_EQ(Document(), nullptr) << "the saved file was closed";

    RecordingMessages messages;
    LDTFile* reopened = open(saved);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_NEAR(reopened->GetInfo()->LORL, lorl, 1e-4 * lorl);
}
