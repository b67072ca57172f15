/*
 * Converts between Cartesian points and the photometric solid's angles in degrees (radius, gamma
 * from +z, C azimuth). The angle-based Cartesian form goes through the cosine/sine form, so grid
 * callers get the same bits.
 */
#include "farfield/SphericalCoordinates.h"

#include <cmath>

#include "core/NumberText.h"

namespace {
constexpr double kDegreesPerRadian = 180.0 / kPi;
}  // namespace

SphericalPoint CartesianToSpherical(float x, float y, float z) {
    SphericalPoint p;
    p.radius = static_cast<float>(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
    // The origin keeps radius, polar and azimuth at zero.
    if (p.radius == 0.0f) return p;
    // Rounding may carry a quotient a hair past 1; acos would give NaN.
    auto angle = [](double cosine) { return std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) * kDegreesPerRadian; };
    p.polar = static_cast<float>(angle(double(z) / p.radius));
    const double rho = std::sqrt(double(x) * x + double(y) * y);
    // On the z axis cx = 0, so acos gives 90 and the branch below turns it into 270.
    const double cx = rho == 0 ? 0.0 : x / rho;
    const double cy = rho == 0 ? 0.0 : y / rho;
    double azimuth = angle(cx);
    // acos alone gives 0 to 180; a y that is not positive mirrors the angle. Thus +x (cx = 1, cy =
    // 0) gives 360 rather than 0.
    if (cy <= 0) azimuth = 360.0 - azimuth;
    p.azimuth = static_cast<float>(azimuth);
    return p;
}

AngleTrig DegreeTrig(float degrees) {
    const double radians = degrees / kDegreesPerRadian;
    return {std::cos(radians), std::sin(radians)};
}

FernVertex SphericalToCartesian(float azimuth, float polar, float radius) {
    return SphericalToCartesian(DegreeTrig(azimuth), DegreeTrig(polar), radius);
}
