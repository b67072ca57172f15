/*
 * Table tests for ComputeCommandStates. It takes a CommandSituation (what is open, shown or
 * running) and the tools pressed before, and gives the enabled commands, the pressed tools and
 * some window hints: the planes' visibility, the far-field tools window, the filter button, the
 * history page and the switch label. Expected sets are built by joining the named building blocks
 * below, so each row lists only what it adds to them. Further tests check that a busy view turns
 * off every command in DataDependentCommands, and how the history page and switch label follow the
 * data shown.
 */
#include "app/CommandStates.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Turns a set into its command names, so a failed comparison shows readable names rather than ids.
std::string Names(const CommandSet& set) {
    std::string text;
    for (CommandId id : set) text += std::string(CommandName(id)) + " ";
    return text;
}

// Joins the given sets into one; the expected sets of the table are built with it.
CommandSet Union(std::initializer_list<CommandSet> sets) {
    CommandSet all;
    for (const CommandSet& s : sets) all.insert(s.begin(), s.end());
    return all;
}

// Enabled in every row of the table, even with the gallery or a screenshot dialog up.
const CommandSet kAlways = {ID_Quit,        ID_CameraIsometric, ID_CameraTop,       ID_CameraBottom,   ID_CameraLeft,
                            ID_CameraRight, ID_CameraFront,     ID_CameraBack,      ID_SaveUserCamera, ID_VideoLow,
                            ID_VideoMiddle, ID_VideoHigh,       ID_SelectOutputDir, ID_OpenOutputDir};
// Usable without any file: load, list, about and the tools that pick their
// own files.
const CommandSet kNoFile = Union(
    {kAlways,
     {ID_LoadFile, ID_LoadFileTool, ID_CloseAll, ID_ListOpenedFiles, ID_About, ID_TakeScreenshots, ID_RandomizeFile,
      ID_ExportRaySubset, ID_ConvertRayFile, ID_ConvertUnits, ID_CompareFiles}});
// Added once any data set is open. While an export runs, Reload drops out and ToggleGallery stays.
const CommandSet kAnyDataSet = {ID_Reload, ID_ToggleGallery};
// Tools of a shown ray file, whatever its filter state.
const CommandSet kRayFileBase = {ID_RandomCheck,     ID_RaytraceOnGeometry, ID_TransformRays, ID_ShowHistogram,
                                 ID_ShowFilterTools, ID_RaysView,           ID_PointsView,    ID_ColorPointsView};
// Dropped for single-flux ray files; their pressed state then carries over from before.
const CommandSet kScaling = {ID_LinearScaling, ID_AnalyticalScaling};
// Tools of a shown far field. ShowFarFieldTools and the intensity readout come on only in the 3D
// modes.
const CommandSet kFarFieldBase = {ID_View2DDiagram,    ID_View3DWireframe, ID_View3DMesh, ID_LoadSecondFarField,
                                  ID_ViewEulumdatInfo, ID_ExportVrml,      ID_Export};
// The pressed tools right after the window is built.
const CommandSet kStartToggles = {ID_LinearScaling, ID_View2DDiagram};

// A shown ray file in display mode 1, which the table pairs with ID_RaysView. The change runs
// last, so a row can override any field set here.
CommandSituation RayFile(std::function<void(CommandSituation&)> change = nullptr) {
    CommandSituation s;
    s.hasDataSet = true;
    s.kind = 1;
    s.hasRayFile = true;
    s.displayMode = 1;
    if (change) change(s);
    return s;
}

// A shown far field. In the table, mode 1 pairs with ID_View2DDiagram, mode 2 with
// ID_View3DWireframe and mode 4 with ID_View3DMesh.
CommandSituation FarField(int mode, std::function<void(CommandSituation&)> change = nullptr) {
    CommandSituation s;
    s.hasDataSet = true;
    s.kind = 2;
    s.hasFarField = true;
    s.displayMode = mode;
    if (change) change(s);
    return s;
}

// previousToggled is what the toolbar had pressed before the call. The last three fields default
// to Keep, false and false, so only rows that differ spell them out.
struct StateCase {
    const char* name;
    CommandSituation situation;
    CommandSet previousToggled;
    CommandSet enabled;
    CommandSet toggled;
    WindowChange visiblePlanes = WindowChange::Keep;
    bool farFieldToolsShown = false;
    bool filterButton = false;
};

// The rows show these rules. The display mode decides the pressed view tool (for ray files: 1
// rays, 2 points, 4 coloured points). linearRayLengths picks the scaling tool unless the file is
// single-flux. Far-field mode 1 shows the planes, while modes 2 and 4 hide them. Mode tools of a
// file that is closed or hidden fall back to the start toggles.
const StateCase kCases[] = {
    {"no file", CommandSituation{}, kStartToggles, kNoFile, kStartToggles},
    {"gallery shown: even load and about are off",
     [] {
         // An immediately called lambda sets one field in place. With the gallery shown, only
         // kAlways stays enabled even though a ray file is open.
         CommandSituation s = RayFile();
         s.galleryMode = true;
         return s;
     }(),
     kStartToggles, kAlways, kStartToggles},
    {"screenshot dialog shown", RayFile([](auto& s) { s.screenshotDialogShown = true; }), kStartToggles, kAlways,
     kStartToggles},
    {"batch of screenshots running", FarField(2, [](auto& s) { s.batchScreenshotRunning = true; }), kStartToggles,
     kAlways, kStartToggles},
    {"ray file at step 0",
     RayFile(),
     kStartToggles,
     Union({kNoFile, kAnyDataSet, kRayFileBase, kScaling}),
     {ID_LinearScaling, ID_RaysView, ID_View2DDiagram},
     WindowChange::Keep,
     false,
     true},
    {"ray file after two filters, one undone, points, analytical lengths",
     RayFile([](auto& s) {
         // Two filters with one undone leave both undo and redo. Mode 2 presses ID_PointsView, and
         // non-linear lengths press ID_AnalyticalScaling.
         s.canUndo = s.canRedo = s.hasFilterSteps = s.hasHistory = true;
         s.displayMode = 2;
         s.linearRayLengths = false;
     }),
     kStartToggles,
     Union({kNoFile,
            kAnyDataSet,
            kRayFileBase,
            kScaling,
            {ID_Split, ID_Undo, ID_Redo, ID_Export, ID_History, ID_UndoList}}),
     {ID_AnalyticalScaling, ID_PointsView, ID_View2DDiagram},
     WindowChange::Keep,
     false,
     true},
    {"ray file back at step 0 after undo: redo, undo list and history stay",
     RayFile([](auto& s) {
         // Only redo remains at step 0. The previous Analytical and Points tools give way to
         // linear scaling and mode 4's coloured points, because the situation decides them.
         s.canRedo = s.hasFilterSteps = s.hasHistory = true;
         s.displayMode = 4;
     }),
     {ID_AnalyticalScaling, ID_PointsView},
     Union({kNoFile, kAnyDataSet, kRayFileBase, kScaling, {ID_Redo, ID_History, ID_UndoList}}),
     {ID_LinearScaling, ID_ColorPointsView, ID_View2DDiagram},
     WindowChange::Keep,
     false,
     true},
    {"single-flux ray file: the scaling tools keep their state, disabled",
     RayFile([](auto& s) {
         // linearRayLengths is set, yet ID_AnalyticalScaling stays pressed from before: with the
         // scaling tools disabled, their earlier state is kept.
         s.singleFlux = true;
         s.linearRayLengths = true;
     }),
     {ID_AnalyticalScaling, ID_PointsView},
     Union({kNoFile, kAnyDataSet, kRayFileBase}),
     {ID_AnalyticalScaling, ID_RaysView, ID_View2DDiagram},
     WindowChange::Keep,
     false,
     true},
    {"ray file whose export runs: no second export, split or reload",
     RayFile([](auto& s) {
         // A running export takes away Reload, Split and Export, which the history alone would
         // otherwise leave on.
         s.exportRunning = true;
         s.hasFilterSteps = s.hasHistory = true;
     }),
     kStartToggles,
     Union({kNoFile, kRayFileBase, kScaling, {ID_ToggleGallery, ID_History, ID_UndoList}}),
     {ID_LinearScaling, ID_RaysView, ID_View2DDiagram},
     WindowChange::Keep,
     false,
     true},
    {"histogram and filter panel open: their tools are off",
     RayFile([](auto& s) { s.histogramShown = s.filterPanelShown = true; }),
     kStartToggles,
     [] {
         // The usual ray-file set with the tools of the two open panels removed.
         CommandSet e = Union({kNoFile, kAnyDataSet, kRayFileBase, kScaling});
         e.erase(ID_ShowHistogram);
         e.erase(ID_ShowFilterTools);
         return e;
     }(),
     {ID_LinearScaling, ID_RaysView, ID_View2DDiagram},
     WindowChange::Keep,
     false,
     true},
    {"far field as polar diagram",
     FarField(1),
     {ID_LinearScaling, ID_View3DMesh},
     Union({kNoFile, kAnyDataSet, kFarFieldBase}),
     {ID_LinearScaling, ID_View2DDiagram},
     WindowChange::Show},
    {"far field as wireframe, tools window closed",
     FarField(2),
     kStartToggles,
     Union({kNoFile, kAnyDataSet, kFarFieldBase, {ID_ShowFarFieldTools, ID_ToggleIntensityReadout}}),
     {ID_LinearScaling, ID_View3DWireframe},
     WindowChange::Hide},
    {"far field as solid, tools window open, readout on, undo possible",
     FarField(4,
              [](auto& s) {
                  // With the tools window open, ShowFarFieldTools is off and farFieldToolsShown is
                  // set. The readout is both enabled and pressed, and canUndo adds ID_Undo.
                  s.farFieldToolsOpen = true;
                  s.intensityReadout = true;
                  s.canUndo = true;
              }),
     kStartToggles,
     Union({kNoFile, kAnyDataSet, kFarFieldBase, {ID_ToggleIntensityReadout, ID_Undo}}),
     {ID_LinearScaling, ID_View3DMesh, ID_ToggleIntensityReadout},
     WindowChange::Hide,
     true},
    {"far field open in 2D keeps the tools window away", FarField(1, [](auto& s) { s.farFieldToolsOpen = true; }),
     kStartToggles, Union({kNoFile, kAnyDataSet, kFarFieldBase}), kStartToggles, WindowChange::Show},
    {"far field computed from rays, shown",
     FarField(4, [](auto& s) { s.hasRayFile = true; }),
     kStartToggles,
     Union({kNoFile, kAnyDataSet, kFarFieldBase, {ID_ShowFarFieldTools, ID_ToggleIntensityReadout}}),
     {ID_LinearScaling, ID_View3DMesh},
     WindowChange::Hide},
    {"saved user camera can be applied, also in the gallery",
     [] {
         // No file and no previous toggles: ID_ApplyUserCamera is still enabled, and
         // ID_View2DDiagram is still pressed.
         CommandSituation s;
         s.galleryMode = true;
         s.userCameraSaved = true;
         return s;
     }(),
     {},
     Union({kAlways, {ID_ApplyUserCamera}}),
     {ID_View2DDiagram}},
    // The mode tools of a file that is closed, or not on show, are not left
    // pressed under their disabled tools; a file on show keeps its own.
    {"no file left after a solid and points were shown",
     CommandSituation{},
     {ID_AnalyticalScaling, ID_View3DMesh, ID_PointsView, ID_ToggleIntensityReadout},
     kNoFile,
     {ID_AnalyticalScaling, ID_View2DDiagram}},
    {"gallery left after the solid was closed",
     [] {
         // The wireframe tool of the closed far field is dropped, and the start toggles come back.
         CommandSituation s;
         s.galleryMode = true;
         return s;
     }(),
     {ID_LinearScaling, ID_View3DWireframe},
     kAlways,
     kStartToggles},
    {"gallery over the solid keeps its tool",
     FarField(4, [](auto& s) { s.galleryMode = true; }),
     {ID_LinearScaling, ID_View3DMesh},
     kAlways,
     {ID_LinearScaling, ID_View3DMesh}},
    {"ray file shown after a solid",
     RayFile(),
     {ID_LinearScaling, ID_View3DMesh},
     Union({kNoFile, kAnyDataSet, kRayFileBase, kScaling}),
     {ID_LinearScaling, ID_RaysView, ID_View2DDiagram},
     WindowChange::Keep,
     false,
     true},
    {"wireframe shown after coloured points",
     FarField(2),
     {ID_LinearScaling, ID_ColorPointsView},
     Union({kNoFile, kAnyDataSet, kFarFieldBase, {ID_ShowFarFieldTools, ID_ToggleIntensityReadout}}),
     {ID_LinearScaling, ID_View3DWireframe},
     WindowChange::Hide},
};

// Each row is checked on every output, so a change to any of them fails with the row's name.
TEST(CommandStates, Situations) {
    for (const StateCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const CommandStates states = ComputeCommandStates(c.situation, c.previousToggled);
        EXPECT_EQ(Names(states.enabled), Names(c.enabled));
        EXPECT_EQ(Names(states.toggled), Names(c.toggled));
        EXPECT_EQ(states.visiblePlanes, c.visiblePlanes);
        EXPECT_EQ(states.farFieldToolsShown, c.farFieldToolsShown);
        EXPECT_EQ(states.filterButtonEnabled, c.filterButton);
    }
}

TEST(CommandStates, NothingDataDependentIsEnabledWhileTheViewIsBusy) {
    // Member pointers let one loop set each busy flag in turn on a ray file that would otherwise
    // enable undo, redo and split.
    for (auto busy : {&CommandSituation::galleryMode, &CommandSituation::screenshotDialogShown,
                      &CommandSituation::batchScreenshotRunning, &CommandSituation::suspended}) {
        CommandSituation s = RayFile([](auto& r) { r.canUndo = r.canRedo = r.hasFilterSteps = true; });
        // Sets whichever flag busy points at.
        s.*busy = true;
        const CommandStates states = ComputeCommandStates(s, {});
        // Every data-dependent command must be off, whatever the file allows.
        for (CommandId id : DataDependentCommands()) EXPECT_FALSE(states.enabled.count(id)) << CommandName(id);
        EXPECT_FALSE(states.filterButtonEnabled);
        EXPECT_FALSE(states.setSwitchLabel);
    }
}

// The history page shows only for a ray file with history shown as rays. Any data set sets the
// switch label, whose text is non-empty only when rays and their far field are both present and
// names the side not shown.
TEST(CommandStates, HistoryPageAndSwitchLabel) {
    struct Case {
        const char* name;
        CommandSituation situation;
        bool history;
        bool setLabel;
        const char* label;
    };
    const Case cases[] = {
        {"no data set", CommandSituation{}, false, false, ""},
        {"ray file without history", RayFile(), false, true, ""},
        {"ray file with history", RayFile([](auto& s) { s.hasHistory = true; }), true, true, ""},
        {"rays with their far field, rays shown", RayFile([](auto& s) { s.hasFarField = true; }), false, true,
         "Switch to far-field"},
        {"rays with their far field, far field shown",
         FarField(4,
                  [](auto& s) {
                      s.hasRayFile = true;
                      s.hasHistory = true;  // a history of the rays is not shown over the far field
                  }),
         false, true, "Switch back to near-field"},
        {"far-field file", FarField(4), false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandStates states = ComputeCommandStates(c.situation, {});
        EXPECT_EQ(states.showHistoryPage, c.history);
        EXPECT_EQ(states.enabled.count(ID_History) == 1, c.history);
        EXPECT_EQ(states.setSwitchLabel, c.setLabel);
        EXPECT_EQ(states.switchLabel, c.label);
    }
}

}  // namespace
