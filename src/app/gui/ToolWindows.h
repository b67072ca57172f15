#pragma once
// The tool windows the main window keeps for its whole life, one row each:
// how the window is made and placed, and what the main window's lifecycle
// does to it (hidden with the tool windows or with the ray windows, told
// that a data set went, redrawn with the view). The main window loops over
// the rows. A window's command is its row of ToolCommands(); a window the
// commands reach by name also has its member in CMainFrame, which its make
// fills.
#include <cstdint>
#include <vector>

class CMainFrame;
class wxTopLevelWindow;

struct ToolWindowRow {
    // Makes the window hidden, with the main window as parent, and returns
    // it; null for a window made on its first use (its command makes it).
    wxTopLevelWindow* (*make)(CMainFrame& frame) = nullptr;
    // Gets the view's keys (F12, i) as the main window has them.
    bool viewKeys = false;
    // Moves the window beside the main window once that has its size.
    void (*place)(CMainFrame& frame) = nullptr;
    // Hides the window when the main window hides its tool windows.
    void (*hide)(CMainFrame& frame) = nullptr;
    // Shows the current ray file: hidden as well when the ray windows go.
    bool rayWindow = false;
    // Lets go of the data set with this id, which is closing.
    void (*forget)(CMainFrame& frame, int32_t id) = nullptr;
    // Redrawn with the view's frames while it is shown.
    void (*render)(CMainFrame& frame) = nullptr;
};

// In the order the tool windows are hidden.
const std::vector<ToolWindowRow>& ToolWindows();
