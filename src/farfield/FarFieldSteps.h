#pragma once
// The angular steps a far field computed from rays may be given.
#include <string>

extern const char* const FarFieldStepsInvalidText;  // "The new phi and theta steps are not valid."

// Both steps are at least 0.1 degree and a whole number of hundredths of a
// degree that divides 360 (phi, the C step) or 180 (theta, the gamma step)
// exactly. Judged in double: 0.45, 0.9, 1.8 or 14.4, which float32 turns
// into a hair less, are valid; 7, 0.05, a negative step or NaN are not.
bool FarFieldStepsValid(double phi, double theta);

// The steps as the user typed them: each text's leading number, a decimal
// comma read as a point, 0 when it starts with none. True when both are
// valid (above).
bool ReadFarFieldSteps(const std::string& phiText, const std::string& thetaText, double& phi, double& theta);
