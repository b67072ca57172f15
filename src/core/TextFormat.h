#pragma once
// Formatting and placing the texts that the GL overlays print. Pure logic, so
// that label layout is tested without a window.
#include <cstddef>
#include <string>

// Left edge of a bitmap text of `length` characters drawn at x. A centred text
// assumes characters height / 1.7 pixels wide and moves left by that width
// (truncated to whole pixels) times length / 2 (integer halves: one character
// does not move).
int BitmapTextStartX(int x, bool centred, int pixelHeight, size_t length);

// Width in scene units that a centred 3D text of `length` characters is
// assumed to take at `size` scene units per em (size / 2.5 per character,
// summed in single precision as the text is laid out).
float Text3DWidth(float size, size_t length);
