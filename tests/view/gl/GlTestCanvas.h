#pragma once
// One shown frame with a GL canvas (24-bit depth, as every canvas of the
// program) and its context, shared by the GL tests of the view. Each test
// makes it current and draws into its back buffer, then reads pixels back
// before any swap.
#include <wx/image.h>

class wxFrame;
class wxGLCanvas;
class wxGLContext;

class GlTestCanvas {
public:
    // Makes the canvas current, resets the state the tests touch, clears
    // colour and depth to black and sets a full-size viewport. Fails the
    // calling test (through ASSERT in the caller) when it returns false.
    static bool Begin();
    static int Width();
    static int Height();
    // The back buffer, top row first.
    static wxImage Read();

private:
    static wxFrame* frame_;
    static wxGLCanvas* canvas_;
    static wxGLContext* context_;
};

// Pixels of `image` whose red, green or blue exceeds `threshold`, within the
// rectangle x0 <= x < x1, y0 <= y < y1 given with y from the BOTTOM as GL
// counts it.
int LitPixels(const wxImage& image, int x0, int y0, int x1, int y1, int threshold = 64);
