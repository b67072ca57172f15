#pragma once
// Drawing a ray document into the view: the full scene (camera, axis
// triad, filter outlines and handles, rays under the document's transform,
// raytrace geometry, colour legend, statistics text), the bare scene for
// thumbnails, and the pick pass of the filter handles. The document only
// holds the data; everything GL about it is here. Needs the view's context.
class IFile;
class IFilterPanel;
class MoveGizmo;
class SphereGizmo;
class FilterRegionGizmo;

// The view's handles and outlines, which every ray document draws with.
struct RayFileGizmos {
    MoveGizmo* box = nullptr;
    SphereGizmo* sphere = nullptr;
    FilterRegionGizmo* region = nullptr;
};

// The frame has been cleared. Lines in mode 1, start points in black in
// mode 2, start points in the flux colour in mode 4; the position handles
// only in the point modes, on the Position page, for the filters ticked on
// the panel.
void DrawRayFile(IFile& file, const RayFileGizmos& gizmos, IFilterPanel& panel);
// Camera, triad and rays (without the document's transform); nothing else.
void DrawRayFileForImage(IFile& file);
// In selection mode: the handles of the Position page (whatever the draw
// mode, at the sizes the last DrawRayFile gave them) and the outline of the
// Direction page.
void DrawRayFileFilterGizmos(IFile& file, const RayFileGizmos& gizmos, IFilterPanel& panel);
