#pragma once
// The plain records of the photometric solid that the drawing code shares with
// the far-field document, and the small vector functions the solid, the plane
// curves and the far-field edits work with.
#include <cmath>
#include <cstdint>

// A vertex of the solid: a position (or, in the normal array, a normal) and an
// RGBA colour. Colour ramps also use it as a 2D point (x = position inside a
// segment, y = channel value). A new one is all zero.
struct FernVertex {
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0, a = 0;
};
static_assert(sizeof(FernVertex) == 28, "FernVertex is seven packed floats: vertex arrays use a 28-byte stride");

inline void CopyFernVertex(const FernVertex& source, FernVertex& target) { target = source; }

// One triangle of the solid: the indices of its corners in the solid's vertex
// array (the same index addresses the normal array). Indices survive a
// reallocation of the arrays that pointers would not.
struct FernTriangle {
    uint32_t corners[3] = {0, 0, 0};
};

// b - a (position only); colour 0.
inline FernVertex SubtractFernVertex(const FernVertex& a, const FernVertex& b) {
    FernVertex v;
    v.x = b.x - a.x;
    v.y = b.y - a.y;
    v.z = b.z - a.z;
    return v;
}
// The cross product b x a: (a.z b.y - a.y b.z, a.x b.z - a.z b.x, a.y b.x - a.x b.y).
inline FernVertex FernVertexCross(const FernVertex& a, const FernVertex& b) {
    FernVertex v;
    v.x = float(double(a.z) * b.y - double(a.y) * b.z);
    v.y = float(double(a.x) * b.z - double(a.z) * b.x);
    v.z = float(double(a.y) * b.x - double(a.x) * b.y);
    return v;
}
// The unit vector; a zero vector stays zero. Colour 0. Inline: solids
// normalise every triangle's normal and every vertex's.
inline FernVertex FernVertexNormalize(const FernVertex& v) {
    const float length = float(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
    FernVertex n;
    if (length == 0.0f) {
        n.x = v.x, n.y = v.y, n.z = v.z;
        return n;
    }
    const float inverse = float(1.0 / length);
    n.x = v.x * inverse, n.y = v.y * inverse, n.z = v.z * inverse;
    return n;
}
// (q - p) x (w - p), not normalised; colour 0.
inline FernVertex TriangleNormal(const FernVertex& p, const FernVertex& q, const FernVertex& w) {
    return FernVertexCross(SubtractFernVertex(p, w), SubtractFernVertex(p, q));
}
// Rotations about the axes by `degrees`; the colour is kept.
FernVertex RotateFernVertexX(float degrees, const FernVertex& v);
FernVertex RotateFernVertexY(float degrees, const FernVertex& v);
FernVertex RotateFernVertexZ(float degrees, const FernVertex& v);
// The three positions are exactly equal.
inline bool SamePosition(const FernVertex& a, const FernVertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
