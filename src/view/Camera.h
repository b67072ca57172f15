#pragma once
// The one camera every canvas looks through: an orthographic view whose
// half-extent is the zoom, turned by a unit quaternion about the scene
// origin. The state is process-wide and GUI-thread only; the GL side
// (view/gl/CameraGl.h) turns it into matrices. What needs no GL is here.
#include <cstddef>
#include <cstdint>

#include "geometry/Intersection.h"
#include "geometry/Quaternion.h"

// The isometric preset the view starts with (normalised at start-up).
Quaternion IsometricCameraRotation();

extern Quaternion CameraRotation;
// Stored by "Save user camera".
extern Quaternion SavedUserCamera;
// Half-extent of the view volume along the shorter window side, in scene
// units. Every drawing routine sets it before it projects.
extern float CameraZoom;
// Pending turns in degrees about x and y, folded in by ApplyCamera.
extern float CameraStepX;
extern float CameraStepY;
// The size last given to SetViewportSize, at least 1 x 1.
extern int32_t ViewportWidth;
extern int32_t ViewportHeight;

constexpr size_t kPickBufferSize = 1024;
extern uint32_t PickBuffer[kPickBufferSize];

// Replaces the rotation as given: no normalisation, no redraw.
void SetCameraRotation(double x, double y, double z, double w);

struct OrthoBox {
    double left, right, bottom, top, zNear, zFar;
};
// The view volume for a zoom and a viewport: the shorter side spans
// -zoom..zoom and the longer one is stretched by the aspect ratio; the depth
// range is eight half-extents to either side of the centre. Sizes below one
// pixel (a minimised window, a canvas before its first size event) count as
// one, so the ratio is always finite.
OrthoBox CameraOrthoBox(float zoom, int width, int height);

// Folds CameraStepX/Y into CameraRotation (step applied after the current
// rotation, result normalised) and clears both steps. Steps of (0, 0) leave
// the rotation exactly as it is.
void FoldCameraSteps();

// The first name of the nearest hit record (smallest minimum depth, the
// earlier one on a tie), or 0 when there are no hits, or the nearest record
// has no names. Records are read only as far as `bufferSize` entries reach:
// a hit count that claims more (a selection-buffer overflow) stops there.
uint32_t NearestPickName(int hitCount, const uint32_t* buffer, size_t bufferSize = kPickBufferSize);

// Side of the square thumbnail texture for a client area whose smaller side
// is `side`: the smallest power of two, at least 2, that is not below side / 2.
int ViewTextureSize(int side);

inline void CopyRayVectors(TraceRay& destination, const TraceRay& source) { destination = source; }
