#pragma once
// Drawing a ray document into the view: the full scene (camera, axis
// triad, filter outlines and handles, rays under the document's transform,
// raytrace geometry, colour legend, statistics text), the bare scene for
// thumbnails, and the pick pass of the filter handles. The document holds
// the data and RayDisplayModel how the view shows it; everything GL about it
// is here. Needs the view's context.
class IFile;
class IFilterPanel;
class MoveGizmo;
class SphereGizmo;
class FilterRegionGizmo;
class CAxisTriad;
struct ColorLegend;
class BitmapFont;
struct RayDisplayModel;

// The view's handles, outlines and widgets, which every ray document draws
// with; a missing one is not drawn.
struct RayFileGizmos {
    MoveGizmo* box = nullptr;
    SphereGizmo* sphere = nullptr;
    FilterRegionGizmo* region = nullptr;
    CAxisTriad* axisTriad = nullptr;
    ColorLegend* colorLegend = nullptr;
    BitmapFont* overlayFont = nullptr;  // the statistics text
};

// The frame has been cleared. Lines in mode 1, start points in black in
// mode 2, start points in the flux colour in mode 4; the position handles
// only in the point modes, on the Position page, for the filters ticked on
// the panel.
void DrawRayFile(IFile& file, const RayDisplayModel& display, const RayFileGizmos& gizmos, IFilterPanel& panel);
// Camera, triad and rays (without the document's transform); nothing else.
void DrawRayFileForImage(const RayDisplayModel& display, const RayFileGizmos& gizmos);
// In selection mode: the handles of the Position page (whatever the draw
// mode, at the sizes the last DrawRayFile gave them) and the outline of the
// Direction page.
void DrawRayFileFilterGizmos(const RayDisplayModel& display, const RayFileGizmos& gizmos, IFilterPanel& panel);
