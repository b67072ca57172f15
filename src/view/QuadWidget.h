#pragma once
// The textured, colour-graded rectangle every 2D overlay is made of. The
// record and its hit tests are pure; DrawQuad and DrawQuadOutline are the GL
// layer's (view/gl/QuadWidgetGl.h) and need a current context.
#include <array>
#include <cstddef>
#include <vector>

using RGBA = std::array<float, 4>;

struct QuadWidget {
    QuadWidget() = default;
    QuadWidget(int x, int y, int w, int h) : x(x), y(y), w(w), h(h) {}

    // Moves and sizes the quad and drops any animation (offsets, rotations,
    // scales); the colours stay.
    void SetRect(int x, int y, int w, int h);
    void SetCornerColors(const RGBA& topLeft, const RGBA& topRight, const RGBA& bottomLeft, const RGBA& bottomRight);
    void SetColor(const RGBA& color);

    // True when (px, py), window pixels with y from the bottom, lies in the
    // rectangle moved by its offsets, all edges included. Scale and rotation
    // are not taken into account.
    bool Contains(int px, int py) const;
    // As Contains with the rectangle moved `shift` pixels along x (the
    // scroll position of a strip of quads).
    bool ContainsShifted(int px, int py, int shift) const;

    int x = 0, y = 0;  // lower-left corner, window pixels, y from the bottom
    int w = 0, h = 0;
    float scaleX = 1, scaleY = 1;        // about the centre
    float rotationX = 0, rotationY = 0;  // degrees about the centre, x axis then y axis
    float offsetX = 0, offsetY = 0;      // pixels, for sliding animations
    RGBA topLeft{1, 1, 1, 1};
    RGBA topRight{1, 1, 1, 1};
    RGBA bottomLeft{1, 1, 1, 1};
    RGBA bottomRight{1, 1, 1, 1};
};

// Turns a colour-keyed RGB picture (3 bytes a pixel, rows in order) into RGBA
// (4 bytes a pixel): pixels with red 255 and green 0, whatever their blue,
// become fully transparent, all others opaque.
std::vector<unsigned char> ColorKeyToRgba(const unsigned char* rgb, int width, int height);
