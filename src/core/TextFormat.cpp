/*
 * Places overlay labels from character counts, with fixed width ratios.
 */
#include "core/TextFormat.h"

int BitmapTextStartX(int x, bool centred, int pixelHeight, size_t length) {
    if (!centred) return x;
    // A height of 12 gives 7-pixel characters, so 5 characters move left 7 × 2 = 14.
    const int charWidth = int(pixelHeight / 1.7);
    return x - charWidth * int(length / 2);
}

float Text3DWidth(float size, size_t length) {
    float width = 0.0f;
    for (size_t i = 0; i < length; ++i) width = float(width + size / 2.5);
    return width;
}
