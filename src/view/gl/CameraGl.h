#pragma once
// The shared camera turned into GL matrices, picking in selection mode, and
// the mapping between window pixels and scene points. Window coordinates are
// pixels with y from the TOP, as mouse events give them. Every call works on
// the current GL context and keeps no per-canvas state.
#include <functional>

#include "geometry/Intersection.h"
#include "view/Camera.h"
#include "view/gl/Textures.h"

// Stores the size (at least 1 x 1), sets the viewport and the projection.
void SetViewportSize(int width, int height);
// Loads the camera's orthographic box; leaves the projection matrix selected.
void SetProjection();
// SetProjection, then the model-view: the head light (light 0, fixed to the
// viewer) and the camera rotation with pending steps folded in. Leaves the
// model-view matrix selected.
void ApplyCamera();
// Plain 2D pixels for overlays: viewport (0, 0, width, height), y from the
// bottom, identity model-view.
void BeginOverlay2D(int width, int height);

// Enters selection mode for the objects drawn next, 5 x 5 pixels about the
// mouse. The projection matrix is pushed: the caller pops it, returns to
// render mode and hands the hit count to NearestPickName with PickBuffer.
void BeginPick(int mouseX, int mouseY);

// The scene point under the pixel from the depth buffer (w = 1). The top
// row, which maps to window y = viewport height, reads its depth from the
// nearest row inside the viewport.
Vector4d UnprojectPixel(int mouseX, int mouseY);
// The ray from the near plane through the pixel, direction normalised.
TraceRay PickRay(int mouseX, int mouseY);
// The window position of a scene point: x, y from the top, depth 0..1.
// False when the projection fails (window untouched).
bool ProjectToWindow(const Vector3d& point, Vector3d& window);

// Renders the scene with `render` into a square of ViewTextureSize(side)
// pixels and keeps it as an RGB texture. The viewport and projection stay at
// the square. Null when the pixel block cannot be had or GL gives no name.
TextureHolder CaptureViewTexture(int side, const std::function<void()>& render);
