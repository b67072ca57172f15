#include "app/CommandStates.h"

namespace {

// Data-dependent groups: everything here starts disabled at each update.
const CommandSet kFarFieldTools = {ID_View2DDiagram, ID_View3DWireframe, ID_View3DMesh, ID_ShowFarFieldTools,
                                   ID_ToggleIntensityReadout};
const CommandSet kFarFieldMenu = {ID_LoadSecondFarField, ID_ViewEulumdatInfo, ID_ExportVrml};
const CommandSet kRayFileMenu = {ID_UndoList, ID_RandomCheck, ID_History, ID_RaytraceOnGeometry, ID_TransformRays};
const CommandSet kRayFileTools = {ID_ShowHistogram,     ID_ShowFilterTools, ID_Split,      ID_LinearScaling,
                                  ID_AnalyticalScaling, ID_RaysView,        ID_PointsView, ID_ColorPointsView};
const CommandSet kGeneralTools = {ID_ToggleGallery, ID_Export,          ID_Undo, ID_Redo, ID_LoadFileTool,
                                  ID_Reload,        ID_TakeScreenshots, ID_About};
const CommandSet kGeneralMenu = {ID_LoadFile,     ID_CloseAll,      ID_ListOpenedFiles, ID_About,
                                 ID_RandomCheck,  ID_RandomizeFile, ID_ExportRaySubset, ID_ConvertRayFile,
                                 ID_ConvertUnits, ID_CompareFiles};
// Enabled whenever the view is not busy with the gallery or screenshots,
// with or without a data set.
const CommandSet kWithoutDataSet = {ID_LoadFileTool,   ID_TakeScreenshots, ID_About,         ID_LoadFile,
                                    ID_CloseAll,       ID_ListOpenedFiles, ID_RandomizeFile, ID_ExportRaySubset,
                                    ID_ConvertRayFile, ID_ConvertUnits,    ID_CompareFiles};
// Never disabled ("Apply user camera" follows the first "Save user camera").
const CommandSet kAlwaysEnabled = {
    ID_Quit,        ID_CameraIsometric, ID_CameraTop,       ID_CameraBottom,   ID_CameraLeft,
    ID_CameraRight, ID_CameraFront,     ID_CameraBack,      ID_SaveUserCamera, ID_VideoLow,
    ID_VideoMiddle, ID_VideoHigh,       ID_SelectOutputDir, ID_OpenOutputDir};

void Add(CommandSet& to, const CommandSet& from) { to.insert(from.begin(), from.end()); }

void SetIf(CommandSet& set, CommandId id, bool on) {
    if (on) set.insert(id);
    else set.erase(id);
}

// Exactly one of `group` pressed.
void PressOne(CommandSet& toggled, std::initializer_list<CommandId> group, CommandId pressed) {
    for (CommandId id : group) SetIf(toggled, id, id == pressed);
}

void EnableRayFileCommands(const CommandSituation& s, CommandStates& out) {
    Add(out.enabled, kRayFileMenu);
    out.filterButtonEnabled = true;
    // A show-window tool stays off while its window is open.
    SetIf(out.enabled, ID_ShowHistogram, !s.histogramShown);
    SetIf(out.enabled, ID_ShowFilterTools, !s.filterPanelShown);
    SetIf(out.enabled, ID_Split, s.canUndo && !s.exportRunning);
    // With one flux for every ray the length rule changes nothing: the two
    // tools stay as they were, disabled.
    if (!(s.hasRayFile && s.singleFlux)) {
        out.enabled.insert(ID_LinearScaling);
        out.enabled.insert(ID_AnalyticalScaling);
        const bool linear = s.hasRayFile && s.linearRayLengths;
        PressOne(out.toggled, {ID_LinearScaling, ID_AnalyticalScaling},
                 linear ? ID_LinearScaling : ID_AnalyticalScaling);
    }
    Add(out.enabled, {ID_RaysView, ID_PointsView, ID_ColorPointsView});
    const CommandId mode = s.displayMode == 1 ? ID_RaysView : s.displayMode == 2 ? ID_PointsView : ID_ColorPointsView;
    PressOne(out.toggled, {ID_RaysView, ID_PointsView, ID_ColorPointsView}, mode);
}

void EnableFarFieldCommands(const CommandSituation& s, CommandStates& out) {
    Add(out.enabled, {ID_View2DDiagram, ID_View3DWireframe, ID_View3DMesh});
    Add(out.enabled, kFarFieldMenu);
    const auto group = {ID_View2DDiagram, ID_View3DWireframe, ID_View3DMesh};
    switch (s.displayMode) {
        case 1:
            PressOne(out.toggled, group, ID_View2DDiagram);
            out.visiblePlanes = WindowChange::Show;
            break;
        case 2:
        case 4:
            PressOne(out.toggled, group, s.displayMode == 2 ? ID_View3DWireframe : ID_View3DMesh);
            // The tools window stays as the user left it: open again after
            // an update when it was open, closed when the user closed it.
            out.farFieldToolsShown = s.farFieldToolsOpen;
            SetIf(out.enabled, ID_ShowFarFieldTools, !s.farFieldToolsOpen);
            out.enabled.insert(ID_ToggleIntensityReadout);
            out.visiblePlanes = WindowChange::Hide;
            break;
        default: break;
    }
}

}  // namespace

const CommandSet& DataDependentCommands() {
    static const CommandSet all = [] {
        CommandSet set;
        for (const CommandSet* group :
             {&kFarFieldTools, &kFarFieldMenu, &kRayFileMenu, &kRayFileTools, &kGeneralTools, &kGeneralMenu})
            Add(set, *group);
        return set;
    }();
    return all;
}

const CommandSet& AlwaysEnabledCommands() { return kAlwaysEnabled; }

const CommandSet& CheckTools() {
    static const CommandSet tools = {ID_LinearScaling,   ID_AnalyticalScaling, ID_PointsView,
                                     ID_ColorPointsView, ID_RaysView,          ID_View2DDiagram,
                                     ID_View3DWireframe, ID_View3DMesh,        ID_ToggleIntensityReadout};
    return tools;
}

CommandStates ComputeCommandStates(const CommandSituation& s, const CommandSet& previousToggled) {
    CommandStates out;
    out.toggled = previousToggled;
    out.enabled = kAlwaysEnabled;
    if (s.userCameraSaved) out.enabled.insert(ID_ApplyUserCamera);
    // The tool follows the readout, which the "i" key flips as well.
    SetIf(out.toggled, ID_ToggleIntensityReadout, s.intensityReadout);
    // A display-mode group that the current data set does not decide (none
    // is current, or one of the other kind) is drawn as the tool bar starts:
    // the mode of a file closed or not on show stays pressed under no tool.
    if (!(s.hasDataSet && s.kind == 2))
        PressOne(out.toggled, {ID_View2DDiagram, ID_View3DWireframe, ID_View3DMesh}, ID_View2DDiagram);
    if (!(s.hasDataSet && s.kind == 1))
        for (CommandId id : {ID_RaysView, ID_PointsView, ID_ColorPointsView}) out.toggled.erase(id);

    // While the gallery fills the view or screenshots are taken, nothing
    // that works on data can be used, not even "Load file".
    if (s.suspended || s.screenshotDialogShown || s.batchScreenshotRunning || s.galleryMode) return out;

    if (s.hasDataSet) {
        if (s.kind == 1) EnableRayFileCommands(s, out);
        else if (s.kind == 2) EnableFarFieldCommands(s, out);
        SetIf(out.enabled, ID_Undo, s.canUndo);
        SetIf(out.enabled, ID_Redo, s.canRedo);
        const bool history = s.kind == 1 && s.hasRayFile && s.hasHistory;
        SetIf(out.enabled, ID_History, history);
        out.showHistoryPage = history;
        SetIf(out.enabled, ID_UndoList, s.hasFilterSteps);
        SetIf(out.enabled, ID_Export, (s.canUndo || s.kind == 2) && !s.exportRunning);
        SetIf(out.enabled, ID_Reload, !s.exportRunning);
        out.enabled.insert(ID_ToggleGallery);
    }
    Add(out.enabled, kWithoutDataSet);

    if (s.hasDataSet) {
        out.setSwitchLabel = true;
        if (s.hasRayFile && s.hasFarField)
            out.switchLabel = s.kind == 1 ? "Switch to far-field" : "Switch back to near-field";
    }
    return out;
}

const char* CommandName(CommandId id) {
    static const char* const names[] = {
        "LoadFile",
        "CloseAll",
        "ListOpenedFiles",
        "Quit",
        "CameraIsometric",
        "CameraTop",
        "CameraBottom",
        "CameraLeft",
        "CameraRight",
        "CameraFront",
        "CameraBack",
        "SaveUserCamera",
        "ApplyUserCamera",
        "ExportRaySubset",
        "RandomizeFile",
        "ConvertUnits",
        "ConvertRayFile",
        "RaytraceOnGeometry",
        "TransformRays",
        "History",
        "UndoList",
        "RandomCheck",
        "LoadSecondFarField",
        "ViewEulumdatInfo",
        "VideoLow",
        "VideoMiddle",
        "VideoHigh",
        "SelectOutputDir",
        "OpenOutputDir",
        "About",
        "ToggleGallery",
        "LoadFileTool",
        "Export",
        "Split",
        "Reload",
        "Undo",
        "Redo",
        "TakeScreenshots",
        "ShowFilterTools",
        "ShowHistogram",
        "LinearScaling",
        "AnalyticalScaling",
        "PointsView",
        "ColorPointsView",
        "RaysView",
        "View2DDiagram",
        "View3DWireframe",
        "View3DMesh",
        "ToggleIntensityReadout",
        "ShowFarFieldTools",
        "Toolbar",
        "CompareFiles",
        "ExportVrml",
        "GalleryKey",
        "IntensityKey",
    };
    static_assert(sizeof(names) / sizeof(names[0]) == CommandCount, "one name per command");
    return id >= 0 && id < CommandCount ? names[id] : "?";
}
