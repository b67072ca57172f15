#pragma once
// The angular steps a far field computed from rays may be given.

extern const char* const FarFieldStepsInvalidText;  // "The new phi and theta steps are not valid."

// Both steps are at least 0.1 degree and a whole number of hundredths of a
// degree that divides 360 (phi, the C step) or 180 (theta, the gamma step)
// exactly. Judged in double: 0.45, 0.9, 1.8 or 14.4, which float32 turns
// into a hair less, are valid; 7, 0.05, a negative step or NaN are not.
bool FarFieldStepsValid(double phi, double theta);
