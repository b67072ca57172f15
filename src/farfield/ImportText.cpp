#include "farfield/ImportText.h"

#include <charconv>
#include <cmath>

int PlaneCountForStep(double cStep) { return int(std::floor(360.0 / cStep + 0.5)); }

int GammaCountForStep(double gammaStep) { return int(std::floor(180.0 / gammaStep + 0.5)) + 1; }

FarFieldGrid GridForSteps(double cStep, double gammaStep) {
    FarFieldGrid grid;
    grid.cStep = cStep;
    grid.gammaStep = gammaStep;
    grid.planes = PlaneCountForStep(cStep);
    grid.gammaSteps = GammaCountForStep(gammaStep) - 1;
    return grid;
}

bool ParseDecimal(std::string_view token, double& value) {
    // from_chars refuses a plus sign and knows no decimal comma: hand it a
    // copy with both mended. Numbers longer than this are not numbers.
    char buffer[64];
    if (token.empty() || token.size() >= sizeof buffer) return false;
    std::size_t n = 0;
    std::size_t i = 0;
    if (token[0] == '+') {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) return false;
    }
    for (; i < token.size(); ++i) buffer[n++] = token[i] == ',' ? '.' : token[i];
    if (n == 0) return false;
    double parsed = 0;
    const auto result = std::from_chars(buffer, buffer + n, parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != buffer + n || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool ParseWholeNumber(std::string_view token, long long low, long long high, long long& value) {
    double parsed = 0;
    if (!ParseDecimal(token, parsed) || parsed != std::floor(parsed)) return false;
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

std::string FormatNumber(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}
