#pragma once
// The main window's 3D view as the GUI tests start from it: on screen, GL set
// up and, with `layout`, the overlays laid out. For the GUI test binary only.
#include <gtest/gtest.h>

#include <wx/app.h>

#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "gui/GuiTest.h"
#include "view/gui/ViewFrame.h"

// Call as ASSERT_NO_FATAL_FAILURE(ShowMainView(view)).
inline void ShowMainView(CViewFrame*& view, bool layout = true) {
    ASSERT_TRUE(MainFrame);
    view = MainFrame->GetView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(PumpUntil([&] { return view->IsShownOnScreen() && view->GetClientSize().x > 100; }));
    view->Render();
    ASSERT_TRUE(view->GLInitialised);
    if (layout) view->LayoutOverlays();
}

// Makes the program active, as a user's click on its window would: its load
// queue runs from idle time, which rests while the program is inactive, and
// the window manager may leave the focus where another program had it (the
// start-up tests run the real program). Then the test says it itself.
inline void ActivateMainWindow() {
    MainFrame->Raise();
    if (!PumpUntil([] { return wxTheApp->IsActive(); }, 1000)) wxTheApp->SetActive(true, MainFrame);
}
