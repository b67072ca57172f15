/*
 * Holds the process-wide camera state and the arithmetic on it that needs no GL. Rotation, zoom
 * and pending steps are plain globals. FoldCameraSteps merges the steps into the rotation,
 * CameraOrthoBox turns a zoom and a viewport into a view volume, and NearestPickName reads a
 * selection buffer.
 */
#include "view/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

Quaternion IsometricCameraRotation() {
    Quaternion q{-0.191341716182544, -0.46193976625564, -0.8001031451912, 0.3314135740355};
    const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quaternion CameraRotation = IsometricCameraRotation();
Quaternion SavedUserCamera{0, 0, 0, 1};
float CameraZoom = 0;
float CameraStepX = 0;
float CameraStepY = 0;
int32_t ViewportWidth = 0;
int32_t ViewportHeight = 0;
uint32_t PickBuffer[kPickBufferSize] = {};

void SetCameraRotation(double x, double y, double z, double w) { CameraRotation = {x, y, z, w}; }

OrthoBox CameraOrthoBox(float zoom, int width, int height) {
    const double z = zoom;
    const float w = float(std::max(width, 1)), h = float(std::max(height, 1));
    // Example: zoom 10 on 800 x 400 gives x -20..20, y -10..10 and depth -80..80.
    if (w > h) {
        const double aspect = double(w) / double(h);
        return {-z * aspect, z * aspect, -z, z, -8 * z, 8 * z};
    }
    const double aspect = double(h) / double(w);
    return {-z, z, -z * aspect, z * aspect, -8 * z, 8 * z};
}

void FoldCameraSteps() {
    if (CameraStepX != 0 || CameraStepY != 0)
        CameraRotation = QuatMul(QuatFromEulerDeg(CameraStepX, CameraStepY, 0), CameraRotation);
    CameraStepX = 0;
    CameraStepY = 0;
}

uint32_t NearestPickName(int hitCount, const uint32_t* buffer, size_t bufferSize) {
    if (!buffer) return 0;
    uint32_t nearestDepth = std::numeric_limits<uint32_t>::max();
    const uint32_t* nearest = nullptr;
    size_t at = 0;
    for (int hit = 0; hit < hitCount; ++hit) {
        // Each record is a name count, a minimum depth and a maximum depth, then the names. Both
        // checks stop before a record's header or its names would run past bufferSize.
        if (bufferSize - at < 3) break;
        const size_t names = buffer[at];
        if (names > bufferSize - at - 3) break;
        const uint32_t minDepth = buffer[at + 1];
        if (minDepth < nearestDepth) {
            nearestDepth = minDepth;
            nearest = buffer + at;
        }
        at += 3 + names;
    }
    if (!nearest || nearest[0] == 0) return 0;
    return nearest[3];
}

int ViewTextureSize(int side) {
    int size = 1;
    // For side 100 the loop goes 2, 4, ... 64, the first value not below 50.
    do size *= 2;
    while (size < side / 2);
    return size;
}
