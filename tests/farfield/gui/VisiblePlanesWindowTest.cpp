// A EULUMDAT file opened as a new user opens it, and its visible-planes
// window: where it stands, what it lists, and the curves its choices leave.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/toolbar.h>

#include "gui/ModalTesting.h"

#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "farfield/Eulumdat.h"
#include "farfield/LdtFile.h"
#include "farfield/gui/SelectVisPlainesFrame.h"
#include "gui/GuiTest.h"
#include "gui/MainWindowTest.h"
#include "support/Fakes.h"
#include "support/MainViewFixture.h"
#include "view/FileLoading.h"
#include "view/Gallery.h"
#include "view/gui/ViewFrame.h"

namespace {
class VisiblePlanesWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShowMainWindow());
        ActivateMainWindow();
    }
    void TearDown() override { CloseEverything(); }
    static void Choose(wxChoice* choice, int item) {
        choice->SetSelection(item);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(item);
        choice->GetEventHandler()->ProcessEvent(event);
    }
    LDTFile* CurrentFarField() {
        if (!view->CurrentDataSet) return nullptr;
        return dynamic_cast<LDTFile*>(view->CurrentDataSet->FarField.get());
    }
};

const std::string kSample4 = LS_SHARED_DATA_DIR "/ldt/pyldt_sample4.ldt";

// The window manager answers a move when it gets to it: wait for the
// window to stand where it was asked to (the checks that follow tell a
// window that never gets there).
void WaitUntilBeside(const wxWindow* window, const wxRect& main) {
    PumpUntil([&] {
        const wxPoint at = window->GetPosition();
        return std::abs(at.x - (main.x + int(0.025 * main.width))) <= 40 &&
               std::abs(at.y - (main.y + main.height / 2 - window->GetSize().y / 2)) <= 40;
    });
}
}  // namespace

TEST_F(VisiblePlanesWindowTest, LoadFileShowsThePolarPlanesAndTheirChoices) {
    RecordingMessages messages;
    wxTEST_DIALOG(
        {
            wxCommandEvent command(wxEVT_MENU, WxId(ID_LoadFileTool));
            frame->ProcessWindowEvent(command);
            PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy(); }, 30000);
        },
        wxExpectModal<wxFileDialog>(wxString(kSample4.c_str(), *wxConvFileName)));
    ASSERT_TRUE(view->CurrentDataSet);
    EXPECT_EQ(view->CurrentDataSet->GetFilePath(), kSample4);
    LDTFile* far = CurrentFarField();
    ASSERT_TRUE(far);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(far->viewMode, FarFieldPolarDiagram) << "an opened file shows as a polar diagram";
    EXPECT_TRUE(far->vertexBuffer) << "the GL buffer was made while the context was current";
    ASSERT_EQ(far->planeCurves.size(), 2u);

    CSelectVisPlainesFrame* window = VisiblePlanesFrameOf(far->planeChoices.get());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetTitle(), "Select visible planes");
    EXPECT_TRUE(window->GetAcceleratorTable() && window->GetAcceleratorTable()->IsOk()) << "the view's keys work on it";
    PressTool(ID_View2DDiagram);
    ASSERT_TRUE(PumpUntil([&] { return window->IsShown(); }));
    const wxRect main = frame->GetRect();
    WaitUntilBeside(window, main);
    const wxPoint at = window->GetPosition();
    EXPECT_NEAR(at.x, main.x + int(0.025 * main.width), 40);
    EXPECT_NEAR(at.y, main.y + main.height / 2 - window->GetSize().y / 2, 40);
    EXPECT_EQ(window->Choices[0]->GetStringSelection(), "C_0.00 / C_180.00");
    EXPECT_EQ(window->Choices[1]->GetStringSelection(), "C_90.00 / C_270.00");
    for (int n = 2; n < 5; ++n) EXPECT_EQ(window->Choices[n]->GetStringSelection(), "No Plain");
    EXPECT_EQ(window->Choices[0]->GetCount(), 13u);
    view->Render();
    SaveScreenScreenshot("visible-planes-window-beside-main");

    Choose(window->Choices[0], 0);
    ASSERT_EQ(far->planeCurves.size(), 1u);
    EXPECT_EQ(far->planeCurves[0].angle, 90);
    wxCommandEvent reset(wxEVT_BUTTON, window->ResetButton->GetId());
    reset.SetEventObject(window->ResetButton);
    window->ResetButton->GetEventHandler()->ProcessEvent(reset);
    EXPECT_EQ(far->planeCurves.size(), 2u);
    EXPECT_EQ(window->Choices[0]->GetStringSelection(), "C_0.00 / C_180.00");

    PressTool(ID_View3DWireframe);
    EXPECT_TRUE(PumpUntil([&] { return !window->IsShown(); }));
    EXPECT_EQ(far->viewMode, FarFieldWireframe);
    view->Render();
    SaveScreenScreenshot("visible-planes-wireframe");
}

// A real file cut short after the user picked it: the two line-count
// messages, and the file that was current stays current.
TEST_F(VisiblePlanesWindowTest, FileCutShortLeavesThePreviousFileCurrent) {
    ASSERT_TRUE(view->LoadFile(kSample4, 1000));
    const std::string whole = ReadBytes(LS_SHARED_DATA_DIR "/ldt/pyldt_sample3.ldt");
    const std::string cut = std::string(TestTempDir().fn_str()) + "/cut.ldt";
    WriteBytes(cut, whole.substr(0, whole.size() / 2));
    RecordingMessages messages;
    CollectingLog log;
    EXPECT_FALSE(view->LoadFile(cut, 1000));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind(std::string(LdtIncompleteText) + "\nThere are ", 0), 0u);
    EXPECT_NE(messages.Texts()[0].find("lines in file, but they must be 991."), std::string::npos);
    ASSERT_TRUE(view->CurrentDataSet);
    EXPECT_EQ(view->CurrentDataSet->GetFilePath(), kSample4);
    EXPECT_EQ(OpenDocuments->Count(), 1u);
}

// The window of a closed file waits hidden and serves the next file: its
// list becomes the new file's, its choices the defaults, and in polar mode it
// stands where a new one would. Files open side by side each have their own.
TEST_F(VisiblePlanesWindowTest, NextFileTakesTheWindowTheClosedOneLeft) {
    ASSERT_TRUE(view->LoadFile(kSample4, 1000));
    LDTFile* first = CurrentFarField();
    ASSERT_TRUE(first);
    CSelectVisPlainesFrame* window = VisiblePlanesFrameOf(first->planeChoices.get());
    ASSERT_TRUE(window);
    Choose(window->Choices[0], 0);  // "No Plain": the next file must not inherit it
    view->CloseAllDocuments();
    Pump(20);
    EXPECT_FALSE(window->IsShown());

    const std::string sample8 = LS_SHARED_DATA_DIR "/ldt/pyldt_sample8.ldt";  // 72 planes, not 24
    ASSERT_TRUE(view->LoadFile(sample8, 1000));
    LDTFile* second = CurrentFarField();
    ASSERT_TRUE(second);
    EXPECT_EQ(VisiblePlanesFrameOf(second->planeChoices.get()), window);
    EXPECT_EQ(window->Choices[0]->GetCount(), 37u);
    EXPECT_EQ(window->Choices[0]->GetStringSelection(), "C_0.00 / C_180.00");
    EXPECT_EQ(window->Choices[1]->GetStringSelection(), "C_90.00 / C_270.00");
    EXPECT_EQ(second->planeCurves.size(), 2u);
    PressTool(ID_View2DDiagram);
    ASSERT_TRUE(PumpUntil([&] { return window->IsShown(); }));
    const wxRect main = frame->GetRect();
    WaitUntilBeside(window, main);
    EXPECT_NEAR(window->GetPosition().x, main.x + int(0.025 * main.width), 40);
    EXPECT_NEAR(window->GetPosition().y, main.y + main.height / 2 - window->GetSize().y / 2, 40);
    view->Render();
    SaveScreenScreenshot("visible-planes-window-taken-by-the-next-file");
    // Its choices now speak for the new file.
    Choose(window->Choices[1], 0);
    EXPECT_EQ(second->planeCurves.size(), 1u);

    // A second file open beside it gets a window of its own.
    ASSERT_TRUE(view->LoadFile(kSample4, 1000));
    LDTFile* third = CurrentFarField();
    ASSERT_TRUE(third && third != second);
    CSelectVisPlainesFrame* own = VisiblePlanesFrameOf(third->planeChoices.get());
    ASSERT_TRUE(own);
    EXPECT_NE(own, window);
    EXPECT_EQ(own->Choices[0]->GetCount(), 13u);
    EXPECT_EQ(window->Choices[0]->GetCount(), 37u);
}

// The window belongs to its far field for the document's life: a close
// request (the window manager's close box) hides it, and the 2D mode shows
// the same window again.
TEST_F(VisiblePlanesWindowTest, CloseBoxHidesTheWindowAndTheTwoDModeBringsItBack) {
    ASSERT_TRUE(view->LoadFile(kSample4, 1000));
    LDTFile* far = CurrentFarField();
    ASSERT_TRUE(far);
    CSelectVisPlainesFrame* window = VisiblePlanesFrameOf(far->planeChoices.get());
    ASSERT_TRUE(window);
    PressTool(ID_View2DDiagram);
    ASSERT_TRUE(PumpUntil([&] { return window->IsShown(); }));

    EXPECT_FALSE(window->Close()) << "the close request is refused: the window only hides";
    EXPECT_TRUE(PumpUntil([&] { return !window->IsShown(); }));
    Pump(20);
    ASSERT_EQ(VisiblePlanesFrameOf(far->planeChoices.get()), window) << "the far field keeps its window";
    EXPECT_FALSE(window->IsBeingDeleted());

    PressTool(ID_View3DWireframe);
    PressTool(ID_View2DDiagram);
    ASSERT_TRUE(PumpUntil([&] { return window->IsShown(); }));
    Choose(window->Choices[1], 0);
    EXPECT_EQ(far->planeCurves.size(), 1u) << "its choices still reach the far field";
    view->Render();
    SaveScreenScreenshot("visible-planes-window-back-after-its-close-box");
}

// Undo back to the state the file holds leaves nothing to save: closing asks
// no question. A redo to the edited state asks again.
TEST_F(VisiblePlanesWindowTest, UndoToTheSavedStateClosesWithoutAsking) {
    ASSERT_TRUE(view->LoadFile(kSample4, 1000));
    LDTFile* far = CurrentFarField();
    ASSERT_TRUE(far);
    far->Rotate(0, 0, 30);
    frame->UpdateUI();
    ASSERT_FALSE(view->CurrentDataSet->IsSaved());
    auto command = [&](CommandId id) {
        frame->UpdateUI();
        wxCommandEvent event(wxEVT_MENU, WxId(id));
        frame->ProcessWindowEvent(event);
    };
    command(ID_Undo);
    EXPECT_TRUE(view->CurrentDataSet->IsSaved());
    command(ID_Redo);
    ASSERT_FALSE(view->CurrentDataSet->IsSaved());
    wxTEST_DIALOG(view->ClickCloseButton(),
                  ExpectMessageBox(_("Warrning"), wxGetTranslation(UnsavedChangesText), wxID_NO));
    ASSERT_EQ(CurrentFarField(), far) << "answered No: the file stays";

    command(ID_Undo);
    ASSERT_TRUE(view->CurrentDataSet->IsSaved());
    view->ClickCloseButton();  // saved: closes without a question
    EXPECT_EQ(view->CurrentDataSet, nullptr);
}
