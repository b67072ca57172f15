#include "core/TextFormat.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace {
// One C locale for the whole process: newlocale is not free and the handle is
// never changed once made.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}
}  // namespace

std::string FormatGlTextV(const char* format, va_list args) {
    if (!format) return {};
    char buffer[kGlTextBufferSize];
    // uselocale changes this thread only, so another thread's labels are not
    // disturbed while we format.
    const locale_t c = CLocale();
    const locale_t previous = c ? uselocale(c) : locale_t(nullptr);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (c) uselocale(previous);
    if (written < 0) return {};
    const size_t length = size_t(written) < sizeof buffer ? size_t(written) : sizeof buffer - 1;
    return std::string(buffer, length);
}

std::string FormatGlText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatGlTextV(format, args);
    va_end(args);
    return text;
}

int BitmapTextStartX(int x, bool centred, int pixelHeight, size_t length) {
    if (!centred) return x;
    const int charWidth = int(pixelHeight / 1.7);
    return x - charWidth * int(length / 2);
}

float Text3DWidth(float size, size_t length) {
    float width = 0.0f;
    for (size_t i = 0; i < length; ++i) width = float(width + size / 2.5);
    return width;
}
