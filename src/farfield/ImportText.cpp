/*
 * Derives the even far-field grid from two angular steps, and reads or quotes the tokens the IES
 * and TTL readers meet.
 */
#include "farfield/ImportText.h"

#include <charconv>
#include <cmath>

#include "core/NumberText.h"

// Rounds 360 / step to the nearest count: a step of 7.5 gives 48.
int PlaneCountForStep(double cStep) { return int(std::floor(360.0 / cStep + 0.5)); }

// Adds one because 0 and 180 are both rows: a step of 5 gives 37.
int GammaCountForStep(double gammaStep) { return int(std::floor(180.0 / gammaStep + 0.5)) + 1; }

FarFieldGrid GridForSteps(double cStep, double gammaStep) {
    FarFieldGrid grid;
    grid.cStep = cStep;
    grid.gammaStep = gammaStep;
    grid.planes = PlaneCountForStep(cStep);
    // Stores intervals, one fewer than rows: 36 for a 5-degree step.
    grid.gammaSteps = GammaCountForStep(gammaStep) - 1;
    return grid;
}

bool ParseWholeNumber(std::string_view token, long long low, long long high, long long& value) {
    double parsed = 0;
    // A fraction such as 2.5 reads as a number but fails the floor test.
    if (!ReadWholeDecimal(token, DecimalComma::Allowed, parsed) || parsed != std::floor(parsed)) return false;
    if (parsed < double(low) || parsed > double(high)) return false;
    value = (long long)parsed;
    return true;
}

std::string QuoteToken(std::string_view token) {
    std::string quoted;
    for (std::size_t i = 0; i < token.size() && i < 24; ++i) {
        const unsigned char c = (unsigned char)token[i];
        quoted += c >= 0x20 && c < 0x7f ? char(c) : '?';
    }
    return quoted;
}
