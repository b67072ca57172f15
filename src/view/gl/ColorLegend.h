#pragma once
// The colour legend at the right edge of the 3D view: a bar textured with
// the heat ramp (or the grey ramp when all values are equal) and its value
// labels. Needs the view's GL context current for every call.
#include "view/gl/Textures.h"

class BitmapFont;

struct ColorLegend {
    BitmapFont* font = nullptr;  // the 11-pixel overlay font; not owned
    TextureHolder heatTexture;   // 4 x 512, top of the ramp in the first row
    TextureHolder greyTexture;
    int width = 0, height = 0;  // the view's client size
    float minimum = 0;          // lowest value shown
    float step = 0;             // a fifth of the range; 0 shows the grey bar and one label
};

// Makes both ramp textures and stores the font; returns the legend.
ColorLegend& CreateColorLegend(ColorLegend& legend, BitmapFont* font);

// Draws the bar and its labels ("%.2e", C locale) over the current frame.
// Restores the viewport and both matrices; leaves 2D texturing off and the
// depth test on.
void DrawColorLegend(const ColorLegend& legend);
