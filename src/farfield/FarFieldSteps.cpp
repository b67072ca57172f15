#include "farfield/FarFieldSteps.h"

#include <cmath>

#include "farfield/Eulumdat.h"

const char* const FarFieldStepsInvalidText = "The new phi and theta steps are not valid.";

namespace {
// A step in whole hundredths of a degree that divides `span` hundredths.
bool DividesInHundredths(double step, long span) {
    if (!(step >= 0.1) || step > span / 100.0) return false;
    const double hundredths = std::round(step * 100);
    // 2.501 is no step: the grid would not close on 360 degrees.
    if (std::fabs(step * 100 - hundredths) > 1e-6) return false;
    return span % long(hundredths) == 0;
}
}  // namespace

bool FarFieldStepsValid(double phi, double theta) {
    return DividesInHundredths(phi, 36000) && DividesInHundredths(theta, 18000);
}

bool ReadFarFieldSteps(const std::string& phiText, const std::string& thetaText, double& phi, double& theta) {
    phi = LdtLeadingReal(phiText);
    theta = LdtLeadingReal(thetaText);
    return FarFieldStepsValid(phi, theta);
}
