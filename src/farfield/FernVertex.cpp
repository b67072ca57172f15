/*
 * Rotates a vertex's position about the X, Y or Z axis by an angle in degrees and keeps its RGBA
 * colour. Each rotation takes cosine and sine in double and narrows them to float. Position then
 * builds the result with colour 0, and WithColour copies the source colour back.
 */
#include "farfield/FernVertex.h"

#include <cmath>

namespace {
// pi as 3.1415926535897 / 180: the factor the far-field rotations have always used.
constexpr double kRadiansPerDegree = 0.01745329251994278;

FernVertex Position(double x, double y, double z) {
    FernVertex v;
    v.x = float(x);
    v.y = float(y);
    v.z = float(z);
    return v;
}

FernVertex WithColour(FernVertex v, const FernVertex& colour) {
    v.r = colour.r;
    v.g = colour.g;
    v.b = colour.b;
    v.a = colour.a;
    return v;
}
}  // namespace

// Example: 90 degrees turns (0, 1, 0) into about (0, 0, -1), because y' = y c + z s and z' = z c -
// y s with c near 0 and s = 1.
FernVertex RotateFernVertexX(float degrees, const FernVertex& v) {
    const float c = float(std::cos(degrees * kRadiansPerDegree)), s = float(std::sin(degrees * kRadiansPerDegree));
    return WithColour(Position(v.x, v.y * c + v.z * s, v.z * c - v.y * s), v);
}

FernVertex RotateFernVertexY(float degrees, const FernVertex& v) {
    const float c = float(std::cos(degrees * kRadiansPerDegree)), s = float(std::sin(degrees * kRadiansPerDegree));
    return WithColour(Position(v.x * c - v.z * s, v.y, v.x * s + v.z * c), v);
}

FernVertex RotateFernVertexZ(float degrees, const FernVertex& v) {
    const float c = float(std::cos(degrees * kRadiansPerDegree)), s = float(std::sin(degrees * kRadiansPerDegree));
    return WithColour(Position(v.x * c + v.y * s, v.y * c - v.x * s, v.z), v);
}
