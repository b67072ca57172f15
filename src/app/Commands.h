#pragma once
// The commands of the main window. A menu item, a tool and an accelerator
// that do the same thing still carry different ids (the menu's "Load file"
// and the toolbar's load tool), so that each can be enabled on its own; the
// window binds them to one handler. The GUI turns an id into the toolkit's
// by adding kFirstCommandId, which lies above every id the toolkit reserves.
#include <cstdint>

constexpr int kFirstCommandId = 6000;

enum CommandId : int {
    // "File"
    ID_LoadFile,
    ID_CloseAll,
    ID_ListOpenedFiles,
    ID_Quit,
    // "Camera view"
    ID_CameraIsometric,
    ID_CameraTop,
    ID_CameraBottom,
    ID_CameraLeft,
    ID_CameraRight,
    ID_CameraFront,
    ID_CameraBack,
    ID_SaveUserCamera,
    ID_ApplyUserCamera,
    // "Ray file tools"
    ID_ExportRaySubset,
    ID_RandomizeFile,
    ID_ConvertUnits,
    ID_ConvertRayFile,
    ID_RaytraceOnGeometry,
    ID_TransformRays,
    ID_History,
    ID_UndoList,
    ID_RandomCheck,
    // "Far-field file tools"
    ID_LoadSecondFarField,
    ID_ViewEulumdatInfo,
    // "Video settings"
    ID_VideoLow,
    ID_VideoMiddle,
    ID_VideoHigh,
    // "Settings"
    ID_SelectOutputDir,
    ID_OpenOutputDir,
    // "Info" (also the last tool)
    ID_About,
    // tools
    ID_ToggleGallery,
    ID_LoadFileTool,
    ID_Export,
    ID_Split,
    ID_Reload,
    ID_Undo,
    ID_Redo,
    ID_TakeScreenshots,
    ID_ShowFilterTools,
    ID_ShowHistogram,
    ID_LinearScaling,
    ID_AnalyticalScaling,
    ID_PointsView,
    ID_ColorPointsView,
    ID_RaysView,
    ID_View2DDiagram,
    ID_View3DWireframe,
    ID_View3DMesh,
    ID_ToggleIntensityReadout,
    ID_ShowFarFieldTools,
    // neither menu item nor tool
    ID_Toolbar,
    ID_CompareFiles,
    ID_ExportVrml,
    // accelerators
    ID_GalleryKey,
    ID_IntensityKey,

    CommandCount
};

// The enumerator's name without "ID_" ("LoadFile"), for test messages.
const char* CommandName(CommandId id);
