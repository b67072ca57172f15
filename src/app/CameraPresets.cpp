/*
 * Maps each of the seven camera commands to a fixed rotation: isometric from the view code, the
 * rest from Euler angles in degrees. Any other command gives no value.
 */
#include "app/CameraPresets.h"

#include "view/Camera.h"

std::optional<Quaternion> CameraPreset(CommandId command) {
    switch (command) {
        case ID_CameraIsometric: return IsometricCameraRotation();
        case ID_CameraTop: return QuatFromEulerDeg(0, 0, 0);
        case ID_CameraBottom: return QuatFromEulerDeg(0, 180, 0);
        case ID_CameraLeft: return QuatFromEulerDeg(-90, 0, 0);
        case ID_CameraRight: return QuatFromEulerDeg(90, 0, 180);
        case ID_CameraFront: return QuatFromEulerDeg(0, -90, -90);
        case ID_CameraBack: return QuatFromEulerDeg(0, 90, 0);
        default: return std::nullopt;
    }
}
