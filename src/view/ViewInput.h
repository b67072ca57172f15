#pragma once
// The decisions of mouse and key input in the 3D view and its small
// canvases, without windows: how a drag turns the camera, what a wheel turn
// and each key do, the angles a right-click aims a filter at, and the title
// of a filter view. The canvases (view/gui/) apply them.
#include <string>

#include "geometry/Vector.h"
#include "rayfile/Ray.h"

// Degrees the camera turns per mouse event of a drag or per arrow key,
// however far the mouse went.
constexpr float kCameraStepDegrees = 5.0f;

// A drag moved the mouse by (movedX, movedY) = previous position minus new
// position (positive: left or up). Sets the pending turn about y for a
// horizontal move and about x for a vertical one; an axis without movement
// keeps its step.
void DragCameraSteps(int movedX, int movedY, float& stepX, float& stepY);

// The zoom step of one wheel event: 4 frame times, negative (zoom in) when
// the wheel turned forward.
float WheelZoomStep(int wheelRotation, float frameSeconds);

// The keys the view knows, as the toolkit reports them.
enum class ViewKey {
    Other,
    F11,
    F12,
    PageUp,
    PageDown,
    KeypadPlus,
    KeypadMinus,
    Left,
    Right,
    Up,
    Down,
    LetterI,  // i, I and Shift+I alike
};

struct ViewKeyEffect {
    // Zoom by zoomFrames x frame time (-1 in, +1 out); 0 none.
    int zoomFrames = 0;
    // Rays longer (+1) or shorter (-1) by one step; 0 none.
    int rayLengthSteps = 0;
    bool toggleGallery = false;
    bool reload = false;
    // The arrow keys: pending camera turns (degrees); 0 none.
    float cameraStepX = 0;
    float cameraStepY = 0;
    bool toggleIntensityReadout = false;
};

// What a key does with a current data set. Page Up and Page Down zoom with
// Ctrl held and change the ray length without it. Without a data set only
// F12 does anything; the caller checks that.
ViewKeyEffect InterpretViewKey(ViewKey key, bool ctrlDown);

// The horizontal and vertical angle (degrees) of the direction from the
// origin to `point`, as the filter panel's direction and plane-normal fields
// take them: vertical = angle from +z (0..180), horizontal = angle in the xy
// plane (asin of y over the xy length, mirrored for negative x: -90..270).
// Always finite: along the z axis (no xy part) the horizontal angle is 0,
// and rounding past +-1 is clamped before acos and asin. False, with both
// left as they are, when the point is zero or not finite.
bool AimAngles(const Vector3d& point, double& horizontal, double& vertical);

// The title of a filter view for a step of the filter history:
// "[ <percent> % luminous flux. Luminous flux = <flux> ][ Ray count = <n>]",
// the two numbers as "%g" in the C locale.
std::string FilterViewTitle(const FilterState& step);

// A canvas that is painted before its first size event has no size yet:
// its viewport is at least 1 x 1 pixel.
struct CanvasSize {
    int width = 1, height = 1;
};
CanvasSize ViewportSizeOf(int clientWidth, int clientHeight);
