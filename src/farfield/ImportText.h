#pragma once
// What the IES and TTL readers share: numbers read from raw bytes without the
// locale, and the regular intensity grid both of them produce.
#include <string>
#include <string_view>
#include <vector>

// A regular far-field grid: `planes` C planes 0, cStep, ... and `gammas` gamma
// rows 0, gammaStep, ..., 180, plane-major (value of plane c, row g at
// c * gammas + g). The counts are those the document derives from the steps:
// planes = floor(360 / cStep + 0.5), gammas = floor(180 / gammaStep + 0.5) + 1.
struct ImportedGrid {
    double cStep = 0;
    double gammaStep = 0;
    int planes = 0;
    int gammas = 0;
    std::vector<double> values;
};

// The plane and row counts the document derives from two steps (> 0).
int PlaneCountForStep(double cStep);
int GammaCountForStep(double gammaStep);

// True for the separators of a number stream: blank, tab, CR, LF, VT, FF.
bool IsNumberSeparator(char c);

// Reads the whole token as one finite number. A decimal comma reads as a
// point and a leading plus sign is allowed; anything else (a second point,
// trailing text, NaN, infinity, a value beyond the double range) is refused.
bool ParseDecimal(std::string_view token, double& value);

// As ParseDecimal, and the value must be a whole number within [low, high].
bool ParseWholeNumber(std::string_view token, long long low, long long high, long long& value);

// The token as a message may quote it: at most 24 bytes, and every byte that
// is not printable ASCII shown as '?'.
std::string QuoteToken(std::string_view token);

// A number for a message, without the locale ("%g").
std::string FormatNumber(double value);
