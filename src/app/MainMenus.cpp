/*
 * Keeps the main window's menus, toolbar, accelerators and status-bar texts in static tables that
 * are built on first use and live until the program ends, and maps between the "Video settings"
 * items and the rendered-ray budget. The main window walks these tables in order to build its menu
 * bar and toolbar, so the order of the rows is the order on screen. Separators carry kNone instead
 * of a real command and are skipped before any id is turned into a toolkit id. The status-text
 * lookup runs each time the mouse enters a tool, and it can leave the current text unchanged.
 */
#include "app/MainMenus.h"

#include "rayfile/RayFormat.h"

const char* const InitialStatusText = "KORVA LumaScope";

// The wildcard is assembled during static initialisation as pairs of description and pattern
// joined by "|". The ray formats are spliced in between a trailing and a leading "|", so
// RayFormatWildcards must return whole pairs with no "|" at either end.
const std::string OpenFileWildcard =
    "All supported files|*.dis;*.dat;*.src;*.ray;*.txt;*.ldt;*.ttl;*.ies|"
    "All supported ray files|*.dis;*.dat;*.src;*.ray;*.txt|"
    "All supported far-field files|*.ldt;*.ttl;*.ies|" +
    RayFormatWildcards() +
    "|Eulum files (*.ldt)|*.ldt|Import form TTL files (*.ttl)|*.ttl|Import from IES files (*.ies)|*.ies";
const char* const OpenFileMessage = "Open file";

namespace {
// One-letter aliases keep each table row on one line; they are visible only in this file.
constexpr ItemKind N = ItemKind::Normal;
constexpr ItemKind R = ItemKind::Radio;
constexpr ItemKind C = ItemKind::Check;
constexpr ItemKind S = ItemKind::Separator;
// CommandCount is no command: CommandOf also returns it for a foreign toolkit id, and separators
// never reach WxId because both builders skip them.
constexpr CommandId kNone = CommandCount;
}  // namespace

// A function-local static, so the language builds the table once, even on concurrent first calls,
// and the returned reference stays valid. Only "Apply user camera" (until a camera is saved) and
// "History" start disabled.
const std::vector<MenuDef>& MainMenus() {
    static const std::vector<MenuDef> menus = {
        {"File",
         {
             {ID_LoadFile, "Load file", "Load file", N, true},
             {ID_CloseAll, "Close all opened files", "Close all opened files", N, true},
             {ID_ListOpenedFiles, "List all opened files", "List all opened files", N, true},
             {kNone, "", "", S, true},
             {ID_Quit, "Quit\tAlt-F4", "Quit the application", N, true},
         }},
        {"Camera view",
         {
             {ID_CameraIsometric, "Isometric", "Set camera to isometric view.", N, true},
             {ID_CameraTop, "Top / along -Z", "Set camera to top view.", N, true},
             {ID_CameraBottom, "Bottom / along +Z", "Set camera to bottom view.", N, true},
             {ID_CameraLeft, "Left / along +Y", "Set camera to left view.", N, true},
             {ID_CameraRight, "Right / along -Y", "Set camera to right view.", N, true},
             {ID_CameraFront, "Front / along -X", "Set camera to front view.", N, true},
             {ID_CameraBack, "Back / along +X", "Set camera to back view.", N, true},
             {kNone, "", "", S, true},
             {ID_SaveUserCamera, "Save user camera", "Save current camera for later use.", N, true},
             {ID_ApplyUserCamera, "Apply user camera", "Apply saved camera.", N, false},
         }},
        {"Ray file tools",
         {
             {ID_ExportRaySubset, "Export ray-subset", "Exports a ray-subset from current ray.", N, true},
             {ID_RandomizeFile, "Randomize file", "Randomize the current ray file.", N, true},
             {ID_ConvertUnits, "Convert unit of measurement", "Converts units of mesurement in ray file.", N, true},
             {ID_ConvertRayFile, "Convert ray file", "Converts the current ray file to another ray file format.", N,
              true},
             {kNone, "", "", S, true},
             {ID_RaytraceOnGeometry, "Raytrace on geometry", "Raytrace current rays on specified geometry.", N, true},
             {ID_TransformRays, "Transform rays", "Rotates or translate rays in file.", N, true},
             {kNone, "", "", S, true},
             {ID_History, "History", "Shows the ray file history (if any).", N, false},
             {ID_UndoList, "Undo list", "Shows previous operations on the current ray file.", N, true},
             {ID_RandomCheck, "Random check", "Checks if the loaded file is randomized.", N, true},
             {ID_CompareFiles, "Compare files", "Compares the emission directions of several ray files.", N, true},
         }},
        {"Far-field file tools",
         {
             {ID_LoadSecondFarField, "Load second far-field file",
              "Loads a second far-field file for comparing with the current file.", N, true},
             {ID_ViewEulumdatInfo, "View eulumdat information", "View the full eulumdat information in file.", N, true},
             {ID_ExportVrml, "Export VRML", "Exports the far-field solid as a VRML 2.0 scene.", N, true},
         }},
        {"Video settings",
         {
             {ID_VideoLow, "Low", "Chose this if you have a low-end graphic card.", R, true},
             {ID_VideoMiddle, "Middle", "Chose this if you have a mainstream graphic card.", R, true},
             {ID_VideoHigh, "High", "Chose this if you have a high-end graphic card.", R, true},
         }},
        {"Settings",
         {
             {ID_SelectOutputDir, "Select output directory",
              "Select an output directory, where all the files will be exported.", N, true},
             {ID_OpenOutputDir, "Go to output directory", "Opens the output directory in windows explorer.", N, true},
         }},
        {"Info",
         {
             {ID_About, "About\tF1", "Show info about this application", N, true},
         }},
    };
    return menus;
}

// Exactly one tool of each pressed group starts toggled: linear scaling and the 2D diagram.
// ID_About is also the id of the "Info" menu item, so enabling it in one place enables it in the
// other. The far-field tools button starts disabled.
const std::vector<ToolDef>& MainToolbar() {
    static const std::vector<ToolDef> tools = {
        {ID_ToggleGallery, N, "Show all opened files.", false, true},
        {ID_LoadFileTool, N, "", false, true},
        {ID_Export, N, "", false, true},
        {ID_Split, N, "", false, true},
        {ID_Reload, N, "", false, true},
        {kNone, S, "", false, true},
        {ID_Undo, N, "", false, true},
        {ID_Redo, N, "", false, true},
        {kNone, S, "", false, true},
        {ID_TakeScreenshots, N, "", false, true},
        {kNone, S, "", false, true},
        {ID_ShowFilterTools, N, "", false, true},
        {ID_ShowHistogram, N, "", false, true},
        {ID_LinearScaling, C, "", true, true},
        {ID_AnalyticalScaling, C, "", false, true},
        {ID_PointsView, C, "", false, true},
        {ID_ColorPointsView, C, "", false, true},
        {ID_RaysView, C, "", false, true},
        {kNone, S, "", false, true},
        {ID_View2DDiagram, C, "", true, true},
        {ID_View3DWireframe, C, "", false, true},
        {ID_View3DMesh, C, "", false, true},
        {ID_ToggleIntensityReadout, C, "Show intensity under the mouse cursor.", false, true},
        {ID_ShowFarFieldTools, N, "", false, false},
        {kNone, S, "", false, true},
        {ID_About, N, "", false, true},
    };
    return tools;
}

// Every row sends ID_IntensityKey, so the readout toggles whichever of the three key codes
// arrives. F12 takes neither flag.
const std::vector<AcceleratorDef>& ViewAccelerators() {
    static const std::vector<AcceleratorDef> accelerators = {
        {AccelKey::F12, false, false, ID_GalleryKey},
        {AccelKey::LetterI, false, false, ID_IntensityKey},
        {AccelKey::LetterI, true, false, ID_IntensityKey},
        {AccelKey::LetterI, true, true, ID_IntensityKey},
    };
    return accelerators;
}

// The bounds are asymmetric: 250000 gives Low, 250001 and 999999 give Middle, and 1000000 gives
// High. Zero and negative budgets give Low. Each budget from BudgetForVideoItem maps back to its
// own item: 100000 to Low, 500000 to Middle and 1000000 to High.
CommandId VideoItemForBudget(int budget) {
    if (budget <= 250000) return ID_VideoLow;
    if (budget < 1000000) return ID_VideoMiddle;
    return ID_VideoHigh;
}

// 0 means "not a video item"; OnVideo ignores any budget of 0 or less.
int BudgetForVideoItem(CommandId id) {
    switch (id) {
        case ID_VideoLow: return 100000;
        case ID_VideoMiddle: return 500000;
        case ID_VideoHigh: return 1000000;
        default: return 0;
    }
}

// The export tool's text depends on the data set: kind 0 (no data set) gives no value, kind 1
// gives the ray-filter text, and any other kind gives the eulumdat text. Tools that are not listed
// here, such as ID_About, also give no value and leave the bar unchanged.
std::optional<std::string> ToolStatusTextFor(CommandId tool, int dataSetKind) {
    switch (tool) {
        // The mouse left the toolbar: the bar falls back to the short program name.
        case ID_Toolbar: return "KORVA";
        case ID_TakeScreenshots: return "Take screenshots.";
        case ID_ToggleGallery: return "Show all opened files.";
        case ID_LoadFileTool: return "Load file.";
        case ID_Export:
            if (dataSetKind == 0) return std::nullopt;
            return dataSetKind == 1 ? "Export the current filter to file." : "Save to eulumdat file.";
        case ID_Reload: return "Reload data.";
        case ID_Split: return "Split the main data into two files.";
        case ID_Undo: return "Undo last operation.";
        case ID_Redo: return "Redo last operation.";
        case ID_ShowFilterTools: return "Show ray filter tools.";
        case ID_ShowHistogram: return "Show intensity histogram.";
        case ID_LinearScaling: return "Linear ray scaling.";
        case ID_AnalyticalScaling: return "Analytical ray scaling.";
        case ID_PointsView: return "Points view.";
        case ID_ColorPointsView: return "Color points view.";
        case ID_RaysView: return "Rays view.";
        case ID_View2DDiagram: return "View 2D diagram visualisation.";
        case ID_View3DWireframe: return "View 3D wireframe model visualisation.";
        case ID_View3DMesh: return "View 3D mesh visualisation.";
        case ID_ToggleIntensityReadout: return "Show intensity under the mouse cursor.";
        case ID_ShowFarFieldTools: return "Show the far-field tools.";
        default: return std::nullopt;
    }
}
