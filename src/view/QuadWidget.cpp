/*
 * Holds the plain logic of the overlay quad: setters that fill the record, a hit test against its
 * offset rectangle, and the colour-key conversion used to build transparent textures. None of it
 * touches GL.
 */
#include "view/QuadWidget.h"

#include <cstddef>

void QuadWidget::SetRect(int newX, int newY, int newW, int newH) {
    x = newX;
    y = newY;
    w = newW;
    h = newH;
    scaleX = scaleY = 1;
    rotationX = rotationY = 0;
    offsetX = offsetY = 0;
}

void QuadWidget::SetCornerColors(const RGBA& newTopLeft, const RGBA& newTopRight, const RGBA& newBottomLeft,
                                 const RGBA& newBottomRight) {
    topLeft = newTopLeft;
    topRight = newTopRight;
    bottomLeft = newBottomLeft;
    bottomRight = newBottomRight;
}

void QuadWidget::SetColor(const RGBA& color) { topLeft = topRight = bottomLeft = bottomRight = color; }

bool QuadWidget::Contains(int px, int py) const { return ContainsShifted(px, py, 0); }

bool QuadWidget::ContainsShifted(int px, int py, int shift) const {
    // The offsets are floats, so the edges are kept in double and compared without rounding to
    // whole pixels; `shift` moves only x.
    const double left = double(x) + offsetX + shift;
    const double bottom = double(y) + offsetY;
    return px >= left && px <= left + w && py >= bottom && py <= bottom + h;
}

std::vector<unsigned char> ColorKeyToRgba(const unsigned char* rgb, int width, int height) {
    // A null picture or a size of zero or less gives an empty vector, not a buffer of zero length.
    if (!rgb || width <= 0 || height <= 0) return {};
    // The product is taken in size_t so that a large picture cannot overflow int.
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<unsigned char> rgba(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* in = rgb + i * 3;
        unsigned char* out = rgba.data() + i * 4;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        // Only red and green decide: (255, 0, 17) turns transparent, but (255, 1, 0) stays opaque.
        out[3] = (in[0] == 255 && in[1] == 0) ? 0 : 255;
    }
    return rgba;
}
