// The right click that mirrors a far field: on the solid in mirror mode the
// press copies the half under the pointer across the cutting plane, once per
// press, and is dropped while a far-field edit runs; without mirror mode
// the right button does what it did before.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>

#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "farfield/FarFieldEdit.h"
#include "farfield/FarFieldOverlay.h"
#include "farfield/FarFieldSymmetry.h"
#include "farfield/LdtFile.h"
#include "farfield/gui/FernfeldTools.h"
#include "gui/GuiTest.h"
#include "gui/MainWindowTest.h"
#include "support/MainViewFixture.h"
#include "core/Settings.h"
#include "view/RenderLoop.h"
#include "view/gui/ViewFrame.h"

namespace {
const std::string kUplight = std::string(LS_SHARED_DATA_DIR) + "/ldt/pyldt_sample3.ldt";

class ViewMirrorTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShowMainWindow());
        ASSERT_TRUE(view->LoadFile(kUplight, RenderedRayBudget.load()));
        Command(ID_View3DMesh);
        doc = dynamic_cast<LDTFile*>(view->CurrentDataSet->FarField.get());
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->viewMode, FarFieldSolid);
    }
    void TearDown() override { CloseEverything(); }
    void Mouse(wxEventType type, int x, int y, bool right) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetRightDown(right);
        view->GetEventHandler()->ProcessEvent(event);
    }
    // Mirror mode at C 45 of the 24 planes (the file is far from symmetric
    // about it), as the tools window's check box and three steps leave it.
    void EnterMirrorMode() {
        doc->pickMode = 1;
        doc->mirrorMode = 1;
        doc->cuttingPlaneIndex = 3;
        doc->cuttingPlaneAngle = 45;
        view->Render();
    }
    // The side of the cutting plane the solid's point under (x, y) is on.
    bool SideAt(int x, int y) {
        Mouse(wxEVT_MOTION, x, y, false);
        view->Render();
        return CursorOnMirrorSide(45, FarFieldCursorPoint);
    }

    LDTFile* doc = nullptr;
};
}  // namespace

TEST_F(ViewMirrorTest, RightPressCopiesTheHalfUnderThePointerOncePerPress) {
    // Left and right of the solid's middle, where the default camera shows
    // the plane C 45 edge-on.
    const int cy = view->ClientHeight / 2 - view->ClientHeight / 16;
    const int left = view->ClientWidth / 2 - view->ClientHeight / 16,
              right = view->ClientWidth / 2 + view->ClientHeight / 16;
    EnterMirrorMode();
    const wxImage solid = ReadCanvasPixels(view);
    for (const int x : {left, right})
        ASSERT_FALSE(solid.GetRed(x, cy) == solid.GetGreen(x, cy) && solid.GetGreen(x, cy) == solid.GetBlue(x, cy))
            << "the pointer at " << x << " is on the solid, not the grey background";
    const bool leftSide = SideAt(left, cy), rightSide = SideAt(right, cy);
    ASSERT_NE(leftSide, rightSide) << "the two points lie on either side of the plane";
    const std::vector<float> loaded = doc->GetInfo()->intensities;

    for (const int x : {left, right}) {
        SCOPED_TRACE(x == left ? "left" : "right");
        EnterMirrorMode();
        Mouse(wxEVT_MOTION, x, cy, false);
        view->Render();
        const wxImage prompt = ReadCanvasPixels(view);
        SaveScreenshot(prompt, x == left ? "view-mirror-prompt-left" : "view-mirror-prompt-right");
        Mouse(wxEVT_RIGHT_DOWN, x, cy, true);
        TLdtInfo expected = *doc->CloneInfo();
        expected.intensities = loaded;
        MirrorPlanes(expected, 3, x == left ? leftSide : rightSide);
        EXPECT_EQ(doc->GetInfo()->intensities, expected.intensities);
        EXPECT_EQ(doc->undoStack.size(), 1u);
        EXPECT_EQ(doc->pickMode, 0);
        EXPECT_EQ(doc->mirrorMode, 0);
        EXPECT_TRUE(view->CurrentDataSet->CanUndo());
        view->Render();
        SaveScreenshot(ReadCanvasPixels(view), x == left ? "view-mirrored-left" : "view-mirrored-right");

        // Held and dragged: even with the mode back, motion mirrors nothing.
        doc->pickMode = 1;
        doc->mirrorMode = 1;
        for (int step = 1; step <= 5; ++step) Mouse(wxEVT_MOTION, x + 3 * step, cy, true);
        Mouse(wxEVT_RIGHT_UP, x + 15, cy, false);
        EXPECT_EQ(doc->undoStack.size(), 1u);
        doc->Undo();
        ASSERT_EQ(doc->GetInfo()->intensities, loaded);
        doc->undoStack.clear();
        doc->redoStack.clear();
    }
}

TEST_F(ViewMirrorTest, PressWhileAFarFieldEditRunsIsDropped) {
    const int x = view->ClientWidth / 2 + view->ClientHeight / 8, cy = view->ClientHeight / 2;
    EnterMirrorMode();
    const std::vector<float> loaded = doc->GetInfo()->intensities;
    {
        FarFieldEditGuard running;
        ASSERT_TRUE(running);
        Mouse(wxEVT_RIGHT_DOWN, x, cy, true);
        Mouse(wxEVT_RIGHT_UP, x, cy, false);
        EXPECT_EQ(doc->GetInfo()->intensities, loaded);
        EXPECT_FALSE(doc->CanUndo());
    }
    // Not replayed once the edit is over.
    Pump(50);
    EXPECT_EQ(doc->GetInfo()->intensities, loaded);
    EXPECT_EQ(doc->pickMode, 1);
    Mouse(wxEVT_RIGHT_DOWN, x, cy, true);
    Mouse(wxEVT_RIGHT_UP, x, cy, false);
    EXPECT_TRUE(doc->CanUndo());
}

TEST_F(ViewMirrorTest, WithoutMirrorModeOrInTheGalleryNothingIsMirrored) {
    const int x = view->ClientWidth / 2 + view->ClientHeight / 8, cy = view->ClientHeight / 2;
    view->Render();
    Mouse(wxEVT_RIGHT_DOWN, x, cy, true);
    Mouse(wxEVT_RIGHT_UP, x, cy, false);
    EXPECT_FALSE(doc->CanUndo());
    EnterMirrorMode();
    view->GalleryMode = true;
    Mouse(wxEVT_RIGHT_DOWN, x, cy, true);
    Mouse(wxEVT_RIGHT_UP, x, cy, false);
    view->GalleryMode = false;
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_EQ(doc->pickMode, 1);
}

TEST_F(ViewMirrorTest, TheToolsWindowsMirrorGroupEndsWithTheMirror) {
    Command(ID_ShowFarFieldTools);
    ASSERT_TRUE(PumpUntil([&] { return MainFrame->FarFieldTools->IsShownOnScreen(); }));
    CFernfeldToolsImp& tools = *MainFrame->FarFieldTools;
    // "Mirror against plane" checked, then ">" three times: C 45.
    tools.MirrorCheck->SetValue(true);
    wxCommandEvent check(wxEVT_CHECKBOX, tools.MirrorCheck->GetId());
    check.SetEventObject(tools.MirrorCheck);
    check.SetInt(1);
    tools.MirrorCheck->GetEventHandler()->ProcessEvent(check);
    ASSERT_EQ(doc->pickMode, 1);
    for (int step = 0; step < 3; ++step) ClickButton(tools.MirrorNext);
    ASSERT_EQ(doc->cuttingPlaneIndex, 3);
    const std::vector<float> loaded = doc->GetInfo()->intensities;

    const int x = view->ClientWidth / 2 + view->ClientHeight / 16, y = view->ClientHeight / 2 - view->ClientHeight / 16;
    Mouse(wxEVT_MOTION, x, y, false);
    view->Render();
    Pump(150);
    SaveScreenScreenshot("view-mirror-tools-before");
    Mouse(wxEVT_RIGHT_DOWN, x, y, true);
    Mouse(wxEVT_RIGHT_UP, x, y, false);
    EXPECT_NE(doc->GetInfo()->intensities, loaded);
    EXPECT_TRUE(doc->CanUndo());
    // The window shows the mode as ended: unchecked, its plane buttons off.
    EXPECT_FALSE(tools.MirrorCheck->GetValue());
    EXPECT_FALSE(tools.MirrorNext->IsEnabled());
    EXPECT_FALSE(tools.MirrorFind->IsEnabled());
    EXPECT_EQ(doc->mirrorMode, 0);
    EXPECT_FALSE(view->LoadingOverlayShown);
    view->Render();
    Pump(150);
    SaveScreenScreenshot("view-mirror-tools-after");
}
