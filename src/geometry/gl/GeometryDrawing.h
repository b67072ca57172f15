#pragma once
// Draws the raytrace shape over the rays: white with the shape's alpha,
// with black outlines where the shape has edges. Needs a current context;
// blending uses whatever blend function the caller set. Leaves OpenGL in
// the view's defaults: blending off, front faces clockwise, face culling
// on, line width 1, polygons filled.
class CGeometry;

void DrawGeometry(const CGeometry& shape);
