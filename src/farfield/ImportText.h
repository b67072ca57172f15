#pragma once
// What the IES and TTL readers share: numbers read from raw bytes without the
// locale, and the even grid of the far field both of them produce.
#include <string>
#include <string_view>
#include <vector>

#include "farfield/FarField.h"

// The plane and row counts the document derives from two steps (> 0).
int PlaneCountForStep(double cStep);
int GammaCountForStep(double gammaStep);

// The even grid of two steps with those counts: C planes 0, cStep, ... and
// gamma rows 0, gammaStep, ..., 180. The readers fill a FarField on it.
FarFieldGrid GridForSteps(double cStep, double gammaStep);

// The whole token read as one decimal number, a decimal comma allowed
// (ReadWholeDecimal), that is a whole number within [low, high].
bool ParseWholeNumber(std::string_view token, long long low, long long high, long long& value);

// The token as a message may quote it: at most 24 bytes, and every byte that
// is not printable ASCII shown as '?'.
std::string QuoteToken(std::string_view token);
