#pragma once
// The rotations of the "Camera view" menu's seven presets.
#include <optional>

#include "app/Commands.h"
#include "geometry/Quaternion.h"

// The rotation a camera command sets; no value for any other command.
std::optional<Quaternion> CameraPreset(CommandId command);
