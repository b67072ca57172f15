#pragma once
// The fixture of the tests that drive the main window as a user does: its
// view on screen, its menu commands and tools sent as a click sends them, and
// the tidying that leaves the window as the next test expects it.
#include <gtest/gtest.h>

#include <wx/toolbar.h>

#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "gui/GuiTest.h"
#include "support/MainViewFixture.h"
#include "view/gui/ViewFrame.h"

class MainWindowTest : public ::testing::Test {
protected:
    // Call as ASSERT_NO_FATAL_FAILURE(ShowMainWindow()) from SetUp; `layout`
    // lays the view's overlays out as well.
    void ShowMainWindow(bool layout = true) {
        ASSERT_NO_FATAL_FAILURE(ShowMainView(view, layout));
        frame = MainFrame;
    }
    // Hides every tool window and closes every data set.
    void CloseEverything() {
        frame->HideToolWindows();
        view->CloseAllDocuments();
        Pump(20);
        frame->UpdateUI();
    }
    // A menu command or a normal tool. A hand-sent command runs even when
    // its item is disabled: tests that need the enabled state check it.
    void Command(CommandId id) {
        wxCommandEvent command(wxEVT_MENU, WxId(id));
        frame->ProcessWindowEvent(command);
    }
    // A check tool pressed by the user: the toolbar presses it first.
    void PressTool(CommandId id) {
        frame->GetToolBar()->ToggleTool(WxId(id), true);
        wxCommandEvent command(wxEVT_MENU, WxId(id));
        command.SetInt(1);
        frame->ProcessWindowEvent(command);
    }

    CMainFrame* frame = nullptr;
    CViewFrame* view = nullptr;
};
