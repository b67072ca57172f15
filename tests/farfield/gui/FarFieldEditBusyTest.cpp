// One far-field edit at a time, in the program: while an edit yields to the
// event loop, the gallery key, the close button, the reload key, undo and a
// second edit are dropped; the commands stay off and the far-field tools
// window stays hidden however often the main window updates them; when the
// edit ends everything comes back and nothing that was dropped runs late.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/toolbar.h>

#include <functional>
#include <string>

#include "app/gui/App.h"
#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "farfield/FarFieldEdit.h"
#include "farfield/LdtFile.h"
#include "farfield/gui/FernfeldTools.h"
#include "gui/GuiTest.h"
#include "view/FileLoading.h"
#include "view/gui/ViewFrame.h"
#include "support/MainViewFixture.h"

namespace {
const std::string kSample2 = std::string(LS_SHARED_DATA_DIR) + "/ldt/pyldt_sample2.ldt";

// The program's host, with a script run at each yield of the edit.
class ScriptedHost final : public IFarFieldEditHost {
public:
    ScriptedHost() : program_(&FarFieldEditHost()), previous_(SetFarFieldEditHost(this)) {}
    ~ScriptedHost() override { SetFarFieldEditHost(previous_); }
    void SetOverlay(const std::string& text, bool bar) override { program_->SetOverlay(text, bar); }
    void SetOverlayProgress(double fraction) override { program_->SetOverlayProgress(fraction); }
    void Render() override { program_->Render(); }
    void Yield() override {
        ++yields;
        program_->Yield();
        if (onYield) onYield();
    }
    void UpdateToolsInfo() override { program_->UpdateToolsInfo(); }
    // Every reading 60 ms later: each pacing step yields.
    double Now() override { return clock += 0.06; }

    std::function<void()> onYield;
    int yields = 0;
    double clock = 0;

private:
    IFarFieldEditHost* program_;
    IFarFieldEditHost* previous_;
};

// Undo and reload are tools of the tool bar.
bool ToolEnabled(CMainFrame* frame, CommandId id) { return frame->GetToolBar()->GetToolEnabled(WxId(id)); }
}  // namespace

TEST(FarFieldEditBusy, InputDuringAnEditIsDroppedAndCommandsStayOff) {
    CViewFrame* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowMainView(view, false));
    CMainFrame* frame = MainFrame;
    ActivateMainWindow();
    view->QueueFiles({kSample2});
    ASSERT_TRUE(PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy() && view->CurrentDataSet; }, 30000));
    Pump(20);
    DataSet* dataSet = view->CurrentDataSet;
    auto* doc = dynamic_cast<LDTFile*>(dataSet->FarField.get());
    ASSERT_TRUE(doc);
    // The solid with the tools window open, as the user left it; one edit to undo.
    frame->GetToolBar()->ToggleTool(WxId(ID_View3DMesh), true);
    wxCommandEvent solid(wxEVT_MENU, WxId(ID_View3DMesh));
    solid.SetInt(1);
    frame->ProcessWindowEvent(solid);
    wxCommandEvent open(wxEVT_MENU, WxId(ID_ShowFarFieldTools));
    frame->ProcessWindowEvent(open);
    doc->Rotate(0, 0, 15);
    frame->UpdateUI();
    ASSERT_TRUE(ToolEnabled(frame, ID_Undo));
    ASSERT_TRUE(frame->FarFieldTools->IsShown());

    ScriptedHost host;
    int checks = 0;
    host.onYield = [&] {
        ++checks;
        frame->UpdateUI();
        EXPECT_FALSE(ToolEnabled(frame, ID_Undo)) << "commands stay off while the edit runs";
        EXPECT_FALSE(ToolEnabled(frame, ID_Reload));
        EXPECT_FALSE(frame->FarFieldTools->IsShown());
        EXPECT_TRUE(view->IsDocumentBusy());
        view->ToggleGallery();  // F12
        EXPECT_FALSE(view->GalleryMode);
        view->ClickCloseButton();
        EXPECT_EQ(view->CurrentDataSet, dataSet) << "the document stays open under the edit";
        wxKeyEvent f11(wxEVT_KEY_DOWN);
        f11.m_keyCode = WXK_F11;
        view->ProcessWindowEvent(f11);
        wxCommandEvent undo(wxEVT_MENU, WxId(ID_Undo));
        frame->ProcessWindowEvent(undo);
        doc->Rotate(0, 90, 0);
    };
    doc->Rotate(10, 0, 0);
    host.onYield = nullptr;
    EXPECT_GT(checks, 2);
    EXPECT_FALSE(FarFieldEditRunning());
    EXPECT_EQ(doc->undoStack.size(), 2u) << "only the two rotations of the test pushed";
    EXPECT_TRUE(doc->redoStack.empty());
    Pump(20);
    EXPECT_FALSE(view->GalleryMode) << "nothing dropped runs afterwards";
    EXPECT_EQ(view->CurrentDataSet, dataSet);
    frame->UpdateUI();
    EXPECT_TRUE(ToolEnabled(frame, ID_Undo));
    EXPECT_TRUE(frame->FarFieldTools->IsShown()) << "the tools window comes back when the edit ends";

    frame->HideToolWindows();
    view->CloseAllDocuments();
    Pump(20);
    frame->UpdateUI();
}
