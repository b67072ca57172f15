#pragma once
// The tool windows and dialogs of the main window, one row each: the command
// that opens it and how the window is made or shown. The main window binds
// every row in one loop. A command's menu item or tool is its row of
// MainMenus() or MainToolbar(), its enabled state a rule of
// ComputeCommandStates; the window itself lives in its own files.
#include <vector>

#include "app/Commands.h"

class CMainFrame;

struct ToolCommand {
    CommandId id;
    // Makes or shows the window for the main window's current data set.
    void (*open)(CMainFrame& frame);
    // False for a command that no menu item or tool sends (another window
    // does, or nothing yet).
    bool hasMenuPlace = true;
};

const std::vector<ToolCommand>& ToolCommands();
