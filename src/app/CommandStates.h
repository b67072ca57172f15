#pragma once
// Which commands of the main window are enabled and which check tools are
// pressed, as one function of the situation: what data set is current and
// in what state, which windows are open. The main window recomputes the
// states from scratch after every change (a new current data set, a filter
// step, the gallery, the screenshot dialog) and applies them.
#include <set>
#include <string>

#include "app/Commands.h"

using CommandSet = std::set<CommandId>;

struct CommandSituation {
    // The current data set; none in the gallery or before a file is loaded.
    bool hasDataSet = false;
    int kind = 1;  // 1 rays shown, 2 a far field shown
    bool hasRayFile = false;
    bool hasFarField = false;
    bool singleFlux = false;  // every ray of the file carries one flux
    bool linearRayLengths = true;
    // Rays: 1 rays, 2 points, 4 coloured points. Far fields: 1 polar
    // diagram, 2 wireframe, 4 solid.
    int displayMode = 1;
    bool canUndo = false;
    bool canRedo = false;
    bool hasFilterSteps = false;
    bool hasHistory = false;  // the ray file's history is not the "no history" text
    // An export of the current data set runs: it must not be exported,
    // split or reloaded again until it ends.
    bool exportRunning = false;

    bool galleryMode = false;
    // Everything data-dependent is off for a moment: an undo or redo runs,
    // or the view takes over (the gallery key, the screenshot dialog).
    bool suspended = false;
    bool screenshotDialogShown = false;
    bool batchScreenshotRunning = false;

    bool histogramShown = false;
    bool filterPanelShown = false;
    // The user opened the far-field tools and has not closed them since.
    bool farFieldToolsOpen = false;
    bool userCameraSaved = false;
    bool intensityReadout = false;  // the "i" readout is on
};

enum class WindowChange { Keep, Show, Hide };

struct CommandStates {
    CommandSet enabled;
    // Pressed check tools. Tools whose state is not decided keep the state
    // they had (`previousToggled`).
    CommandSet toggled;
    bool filterButtonEnabled = false;
    // The far field's visible-planes window.
    WindowChange visiblePlanes = WindowChange::Keep;
    // The far-field tools window is on screen after the update.
    bool farFieldToolsShown = false;
    // The history window shows the current file's history.
    bool showHistoryPage = false;
    // The label of the far-field window's switch button ("" hides it); only
    // with a current data set.
    bool setSwitchLabel = false;
    std::string switchLabel;
};

// `previousToggled`: the pressed check tools before the update.
CommandStates ComputeCommandStates(const CommandSituation& situation, const CommandSet& previousToggled);

// The menu items and tools whose state the function decides; every other
// command (camera, video, settings, "Quit") is always enabled.
const CommandSet& DataDependentCommands();
// The commands that are never disabled.
const CommandSet& AlwaysEnabledCommands();
// The check tools whose pressed state the function decides.
const CommandSet& CheckTools();
