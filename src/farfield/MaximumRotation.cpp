#include "farfield/MaximumRotation.h"

#include <algorithm>
#include <cmath>

#include "farfield/SphericalCoordinates.h"

namespace {
constexpr double kDegreesPerRadian = 57.29577950560105;

// acos of `cosine` over the length of (cosine, other), both taken as they
// are when the two are 0.
double AngleOf(double cosine, double other) {
    const double length = std::sqrt(cosine * cosine + other * other);
    if (length != 0) cosine /= length;
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * kDegreesPerRadian;
}
}  // namespace

MaximumAngles MaximumRotationAngles(float cAngle, float gamma) {
    const FernVertex d = SphericalToCartesian(cAngle, gamma, 1.0f);
    MaximumAngles angles;
    angles.a1 = AngleOf(d.z, d.y);
    if (d.y >= 0) angles.a1 = -angles.a1;
    const double s = gamma < 90 ? -1.0 : 1.0;
    angles.a2 = AngleOf(s * d.z, d.x);
    if (d.x >= 0) angles.a2 = -angles.a2;
    return angles;
}
