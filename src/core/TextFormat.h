#pragma once
// Formatting and placing the texts that the GL overlays print. Pure logic, so
// that label layout is tested without a window.
#include <cstdarg>
#include <string>

// Overlay texts are formatted into a buffer of this size: longer results are
// cut to kGlTextBufferSize - 1 bytes, never written past it.
constexpr int kGlTextBufferSize = 256;

// printf formatting with the C locale whatever the process locale is (a label
// reads "1.50e+03" under a German locale too). Null format gives "". The
// result holds at most kGlTextBufferSize - 1 bytes: the bytes of a Latin-1
// text, as the GL fonts draw it.
std::string FormatGlText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatGlTextV(const char* format, va_list args);

// Left edge of a bitmap text of `length` characters drawn at x. A centred text
// assumes characters height / 1.7 pixels wide and moves left by that width
// (truncated to whole pixels) times length / 2 (integer halves: one character
// does not move).
int BitmapTextStartX(int x, bool centred, int pixelHeight, size_t length);

// Width in scene units that a centred 3D text of `length` characters is
// assumed to take at `size` scene units per em (size / 2.5 per character,
// summed in single precision as the text is laid out).
float Text3DWidth(float size, size_t length);
