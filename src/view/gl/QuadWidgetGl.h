#pragma once
// The GL half of QuadWidget; the record and its hit tests are in the engine.
// Both need the view's GL context current.
#include "view/QuadWidget.h"

// One quad about the centre (x + w / 2, y + h / 2), integer halves, with the
// current texture state: the texture's first row at the top, or at the
// bottom with `flip` (images stored bottom row first).
void DrawQuad(const QuadWidget& quad, bool flip);
// The border as a closed line in (r, g, b) with each corner's alpha.
void DrawQuadOutline(const QuadWidget& quad, float r, float g, float b);
