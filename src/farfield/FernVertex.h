#pragma once
// The plain records of the photometric solid that the drawing code shares with
// the far-field document.

// A vertex of the solid: a position (or, in the normal array, a normal) and an
// RGBA colour. Colour ramps also use it as a 2D point (x = position inside a
// segment, y = channel value). A new one is all zero.
struct FernVertex {
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0, a = 0;
};
static_assert(sizeof(FernVertex) == 28, "FernVertex is seven packed floats: vertex arrays use a 28-byte stride");

inline void CopyFernVertex(const FernVertex& source, FernVertex& target) { target = source; }

// One triangle of the solid. The corners point into the solid's vertex array,
// which the document owns; the index of a corner is its offset in that array.
struct FernTriangle {
    FernVertex* corners[3] = {nullptr, nullptr, nullptr};
};
