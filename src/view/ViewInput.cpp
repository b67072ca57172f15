/*
 * Pure functions turn raw input into view decisions: drag and wheel deltas into camera and zoom
 * steps, a key plus the Ctrl state into a ViewKeyEffect, a picked point into aiming angles, a
 * filter step into a title, and a client size into a viewport of at least one pixel. None of them
 * touches a window or GL, and the callers apply the results.
 */
#include "view/ViewInput.h"

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;
}

// Only the sign of each move counts. A drag of (12, 0) sets stepY to -5 degrees and leaves stepX
// as it was, so a diagonal drag turns about both axes in the same event.
void DragCameraSteps(int movedX, int movedY, float& stepX, float& stepY) {
    if (movedX > 0) stepY = -kCameraStepDegrees;
    else if (movedX < 0) stepY = kCameraStepDegrees;
    if (movedY > 0) stepX = -kCameraStepDegrees;
    else if (movedY < 0) stepX = kCameraStepDegrees;
}

float WheelZoomStep(int wheelRotation, float frameSeconds) {
    // With a 0.02 s frame the step is 0.08. A forward turn (rotation > 0) gives -0.08, and any
    // other rotation, 0 included, gives +0.08.
    const float step = 4.0f * frameSeconds;
    return wheelRotation > 0 ? -step : step;
}

ViewKeyEffect InterpretViewKey(ViewKey key, bool ctrlDown) {
    ViewKeyEffect effect;
    switch (key) {
        case ViewKey::KeypadPlus: effect.zoomFrames = -1; break;
        case ViewKey::KeypadMinus: effect.zoomFrames = 1; break;
        case ViewKey::PageUp:
            if (ctrlDown) effect.zoomFrames = -1;
            else effect.rayLengthSteps = 1;
            break;
        case ViewKey::PageDown:
            if (ctrlDown) effect.zoomFrames = 1;
            else effect.rayLengthSteps = -1;
            break;
        case ViewKey::F12: effect.toggleGallery = true; break;
        case ViewKey::F11: effect.reload = true; break;
        case ViewKey::Left: effect.cameraStepY = -kCameraStepDegrees; break;
        case ViewKey::Right: effect.cameraStepY = kCameraStepDegrees; break;
        case ViewKey::Up: effect.cameraStepX = -kCameraStepDegrees; break;
        case ViewKey::Down: effect.cameraStepX = kCameraStepDegrees; break;
        case ViewKey::LetterI: effect.toggleIntensityReadout = true; break;
        case ViewKey::Other: break;
    }
    return effect;
}

bool AimAngles(const Vector3d& point, double& horizontal, double& vertical) {
    const double length = std::sqrt(point.x * point.x + point.y * point.y + point.z * point.z);
    if (!std::isfinite(length) || length == 0) return false;
    const double x = point.x / length, y = point.y / length, z = point.z / length;
    // For the point (0, -3, 4) the length is 5 and z = 0.8, so vertical is about 36.87 degrees.
    vertical = std::acos(std::clamp(z, -1.0, 1.0)) * kDegreesPerRadian;
    const double xy = std::sqrt(x * x + y * y);
    if (xy == 0) {
        // Straight up or down: every horizontal angle names this direction.
        horizontal = 0;
        return true;
    }
    // Continuing (0, -3, 4): xy = 0.6 and y/xy = -1, so asin gives -90 degrees, and x = 0 counts
    // as non-negative, so horizontal = -90.
    const double a = std::asin(std::clamp(y / xy, -1.0, 1.0));
    // For negative x the angle is mirrored: (-1, 1, 0) gives asin 45, then 180 - 45 = 135.
    horizontal = (x >= 0 ? a : kPi - a) * kDegreesPerRadian;
    return true;
}

std::string FilterViewTitle(const FilterState& step) {
    return "[ " + FormatInCLocale("%g", step.resultPercent) +
           " % luminous flux. Luminous flux = " + FormatInCLocale("%g", step.resultFlux) +
           " ][ Ray count = " + std::to_string(step.resultRayCount) + "]";
}

CanvasSize ViewportSizeOf(int clientWidth, int clientHeight) {
    // A zero or negative client size, such as -3 x 0, becomes 1 x 1.
    return {std::max(clientWidth, 1), std::max(clientHeight, 1)};
}
