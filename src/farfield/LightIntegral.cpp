/*
 * Integrates a far-field intensity table over the sphere: each cell between neighbouring C-planes
 * and gamma angles adds its solid angle times the mean of its four corner values. Both public
 * overloads, for float and for double tables, run the same template, so the two kinds of table are
 * summed the same way. The CPlaneCircle choice decides whether a last cell closes the circle or a
 * partial span is scaled up to a full turn.
 */
#include "farfield/LightIntegral.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

template <class Angle, class Value>
double Integrate(std::span<const Angle> cAngles, std::span<const Angle> gammaAngles, std::span<const Value> values,
                 CPlaneCircle circle) {
    const size_t mc = cAngles.size(), ng = gammaAngles.size();
    if (mc == 0 || ng < 2 || values.size() / ng < mc) return 0;
    std::vector<double> cosines(ng);
    for (size_t g = 0; g < ng; ++g) cosines[g] = std::cos(double(gammaAngles[g]) * kRadiansPerDegree);
    // A repeated span has no cell after its last plane; a closed circle's
    // last cell reaches the first plane one turn on.
    const bool closed = circle == CPlaneCircle::Closed || mc == 1;
    const size_t cells = closed ? mc : mc - 1;
    double light = 0;
    for (size_t c = 0; c < cells; ++c) {
        const size_t next = (c + 1) % mc;
        const double upper = c + 1 < mc ? double(cAngles[c + 1]) : cAngles[0] + 360.0;
        const double width = (mc == 1 ? 360.0 : upper - cAngles[c]) * kRadiansPerDegree;
        for (size_t g = 0; g + 1 < ng; ++g) {
            // The cosine difference times the C width in radians is the cell's solid angle: gamma
            // 0 to 90 over one plane of 360 gives 1 x 2π.
            const double band = cosines[g] - cosines[g + 1];
            const double mean = (double(values[c * ng + g]) + values[c * ng + g + 1] + values[next * ng + g] +
                                 values[next * ng + g + 1]) /
                                4.0;
            light += width * band * mean;
        }
    }
    if (closed) return light;
    const double span = double(cAngles[mc - 1]) - cAngles[0];
    // Planes 0 to 90 span 90 degrees, so their light counts 4 times. A span of 0, where the first
    // and last angles are equal, gives 0 instead of a division by zero.
    return span > 0 ? light * (360.0 / span) : 0;
}

}  // namespace

double TableLight(std::span<const float> cAngles, std::span<const float> gammaAngles, std::span<const float> values,
                  CPlaneCircle circle) {
    return Integrate(cAngles, gammaAngles, values, circle);
}

double TableLight(std::span<const double> cAngles, std::span<const double> gammaAngles, std::span<const double> values,
                  CPlaneCircle circle) {
    return Integrate(cAngles, gammaAngles, values, circle);
}
