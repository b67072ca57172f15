#pragma once
// Converting between scene points and the angles of the photometric solid:
// C-plane azimuth and gamma polar angle in degrees. Pure maths, shared by
// the far-field drawing, the filter-region outlines and the intensity readout.
#include "farfield/FernVertex.h"

struct SphericalPoint {
    float radius = 0;
    float polar = 0;    // degrees: 0 along +z, 180 along -z
    float azimuth = 0;  // degrees in (0, 360]: +x 360, +y 90, -x 180, -y 270
};

// The origin gives all zeros; a point on the z axis has the azimuth 270.
SphericalPoint CartesianToSpherical(float x, float y, float z);

// (r cos c sin g, r sin c sin g, r cos g) with every component below 1e-8 in
// magnitude set to exactly 0; the colour stays 0.
FernVertex SphericalToCartesian(float azimuth, float polar, float radius);

// The same from the cosines and sines of the two angles, for grids that
// share them among many points; gives the same bits as the angle form.
struct AngleTrig {
    double cosine = 1, sine = 0;
};
AngleTrig DegreeTrig(float degrees);
// Inline: a solid places every vertex through it.
inline FernVertex SphericalToCartesian(const AngleTrig& azimuth, const AngleTrig& polar, float radius) {
    auto snap = [](double value) { return std::fabs(value) < 1e-8 ? 0.0f : static_cast<float>(value); };
    FernVertex v;
    if (radius == 0.0f) return v;
    v.x = snap(radius * azimuth.cosine * polar.sine);
    v.y = snap(radius * azimuth.sine * polar.sine);
    v.z = snap(radius * polar.cosine);
    return v;
}
