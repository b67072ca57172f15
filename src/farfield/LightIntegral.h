#pragma once
// How much light a far-field table holds, reckoned as photometric tools
// reckon it, so that a file's light output ratio, an import's luminaire flux
// and the flux of a far field of rays agree with each other and with those
// tools. (The zone sum of TBaseInfo::ComputeFlux serves ratios of one table
// to itself: the flux percentage after edits, the row fluxes, DFF.)
#include <span>

// How the listed C-planes stand for the whole circle. One plane stands for
// all of it either way.
enum class CPlaneCircle {
    // The planes run round the circle: the last cell ends at the first plane
    // one turn on.
    Closed,
    // The planes span the part of the circle that symmetry repeats round it
    // (0-90, 0-180, 90-270, or 0-360 with a closing plane of its own): the
    // span's light counts 360 / span times, as the expanded table's would.
    Repeated,
};

// The light of a table of cAngles.size() planes of gammaAngles.size() values
// each (plane-major: plane c, gamma g at c x gammas + g), angles in degrees,
// ascending. Every cell between two neighbouring C-planes and two
// neighbouring gamma angles adds its solid angle times the mean of its four
// corners; nothing lies beyond the first and the last gamma angle. The unit
// is the values' times a steradian: lm of candela, lm per klm of cd/klm.
// 0 for fewer than two gamma angles, no plane or too few values.
double TableLight(std::span<const float> cAngles, std::span<const float> gammaAngles, std::span<const float> values,
                  CPlaneCircle circle);
double TableLight(std::span<const double> cAngles, std::span<const double> gammaAngles, std::span<const double> values,
                  CPlaneCircle circle);
