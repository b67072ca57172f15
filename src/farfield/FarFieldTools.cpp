/*
 * Holds the tools window's logic without its controls. It covers spin stepping and range
 * corrections of the angle fields, checked reading of the rotation and smoothing inputs, the
 * read-out labels, the resolution step lists, stepping of the cutting plane and the threshold
 * panel's picture. Texts are read through the field parsers and written through FormatInCLocale,
 * so no result depends on the process locale.
 */
#include "farfield/FarFieldTools.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/FieldText.h"
#include "core/NumberText.h"
#include "farfield/MaximumRotation.h"

namespace {
// Float32 holds about seven significant digits: past six decimals a value
// never shows a multiple of ten, and the angle texts show one.
constexpr int kMaxDecimals = 6;

// The rotation fields take a turn either way, as the fields' users give one.
constexpr double kLargestRotation = 360;
// The smoothing controls' ranges.
constexpr int kLargestSlider = 99;
// The upper bound of both iteration fields.
constexpr int kMostIterations = 60;

// Coarsest step last; each list offers only the steps not finer than the far field's current one.
const char* const kPhiSteps[] = {"1", "2", "2.5", "5", "10", "15"};
const char* const kThetaSteps[] = {"1", "2", "2.5", "5", "10"};

bool IsPositiveStep(double step) { return std::isfinite(step) && step > 0; }

template <size_t N>
std::vector<std::string> StepsNotFinerThan(const char* const (&steps)[N], double current) {
    std::vector<std::string> items;
    for (const char* step : steps)
        if (ReadFieldDouble(step) >= current) items.emplace_back(step);
    return items;
}
}  // namespace

// ---- fields -----------------------------------------------------------------

float StepLastDecimal(float value, bool up) {
    if (!std::isfinite(value)) return value;
    float shifted = value * 10.0f;
    int decimals = 0;
    // Shifts until the truncated value ends in 0. For 12.5, 125 ends in 5, so it shifts to 1250
    // and stops: 1 decimal, step 0.1. For 12.0, 120 already ends in 0: 0 decimals, step 1. Float
    // noise stops the count at 6.
    while (decimals < kMaxDecimals && std::isfinite(shifted) && std::fmod(std::trunc(shifted), 10.0f) != 0.0f) {
        shifted *= 10.0f;
        ++decimals;
    }
    const float step = decimals == 0 ? 1.0f : float(1.0 / std::pow(10.0, decimals));
    return up ? value + step : value - step;
}

std::string SpinAngleText(std::string_view text, bool up) {
    // Shown with one decimal: 12.34 steps down to 12.33, which shows as "12.3".
    return FormatInCLocale("%.1f", double(StepLastDecimal(ReadFieldFloat(text), up)));
}

std::optional<std::string> PhiFieldCorrection(double phi) {
    // A NaN phi fails both comparisons and is left uncorrected.
    if (phi >= 360 || phi < 0) return std::string("0.0");
    return std::nullopt;
}

std::optional<std::string> ThetaFieldCorrection(double theta) {
    if (theta > 180) return std::string("180.0");
    if (theta < 0) return std::string("0.0");
    return std::nullopt;
}

bool IsNoRotation(double x, double y, double z) { return x == 0 && y == 0 && z == 0; }

const char* const RotationAnglesInvalidText = "Please enter rotation angles from -360 to 360 degrees.";

std::optional<RotationAngles> ReadRotationAngles(std::string_view x, std::string_view y, std::string_view z) {
    RotationAngles angles;
    for (auto [text, angle] : {std::pair{x, &angles.x}, {y, &angles.y}, {z, &angles.z}}) {
        if (!FieldNumberInRange(text)) return std::nullopt;
        *angle = ReadFieldDouble(text);
        // Negated so that NaN is refused too; -360 and 360 themselves are accepted.
        if (!(std::fabs(*angle) <= kLargestRotation)) return std::nullopt;
    }
    return angles;
}

// ---- read-outs --------------------------------------------------------------

std::string GlobalMaximumLabel(float maximum, double cAngle, double gamma) {
    // These read-outs use the UTF-8 degree sign, unlike the Latin-1 overlay texts.
    return FormatInCLocale("Global maximum := %.4f[cd/klm] at [PHI=%.1f\xC2\xB0][THETA=%.1f\xC2\xB0]", double(maximum),
                           cAngle, gamma);
}

std::string ValueLabel(float value) { return FormatInCLocale("Value := %.2f[cd/klm]", double(value)); }

std::string PlaneMaximumLabel(float phi, float planeMaximum, float gammaOfMaximum) {
    return FormatInCLocale("Maximum in Phi[%.1f\xC2\xB0] := %.4f[cd/klm] (Theta[%.1f\xC2\xB0])", double(phi),
                           double(planeMaximum), double(gammaOfMaximum));
}

Quaternion MaximumViewRotation(float cAngle, float gamma) {
    const MaximumAngles angles = MaximumRotationAngles(cAngle, gamma);
    return QuatMul(QuatFromEulerDeg(0, float(angles.a2), 180), QuatFromEulerDeg(float(angles.a1), 0, 0));
}

// ---- resolution steps -------------------------------------------------------

ResolutionChoices ComputeResolutionChoices(double dC, double dG) {
    ResolutionChoices choices;
    if (IsPositiveStep(dC)) {
        choices.phi.items = StepsNotFinerThan(kPhiSteps, dC);
        choices.phi.enabled = choices.phi.items.size() >= 2;
        // This covers both one step and none. dC 12 gives {"15", "12.0"} with 15 selected, dC 15
        // gives {"15", "15.0"}, and dC 20 gives {"20.0"}; all of these are disabled.
        if (!choices.phi.enabled) choices.phi.items.push_back(FormatInCLocale("%.1f", dC));
    }
    if (IsPositiveStep(dG)) {
        choices.theta.items = StepsNotFinerThan(kThetaSteps, dG);
        choices.theta.enabled = choices.theta.items.size() >= 2;
        // dG 10 gives {"10", "10"}; dG 12 leaves the list empty.
        if (choices.theta.items.size() == 1) choices.theta.items.push_back("10");
    }
    // A list without a step would hand the change a step of 0.
    choices.updateEnabled = !(dC >= 15 && dG >= 10) && !choices.phi.items.empty() && !choices.theta.items.empty();
    return choices;
}

std::optional<ResolutionSteps> ChosenResolutionSteps(std::string_view phiText, std::string_view thetaText) {
    const ResolutionSteps steps{ReadFieldDouble(phiText), ReadFieldDouble(thetaText)};
    // Zero, negative, NaN or infinite steps are refused.
    if (!IsPositiveStep(steps.dC) || !IsPositiveStep(steps.dG)) return std::nullopt;
    return steps;
}

// ---- cutting plane ----------------------------------------------------------

std::optional<CuttingPlaneStep> StepCuttingPlane(int32_t index, const std::vector<float>& cAngles, int32_t planeCount,
                                                 bool next) {
    // The plane count is trimmed to the angles available, so the index never reaches past cAngles.
    const int32_t count = std::min<int32_t>(planeCount, int32_t(cAngles.size()));
    if (count <= 0) return std::nullopt;
    const int32_t from = index >= 0 && index < count ? index : 0;
    // With 4 planes, the previous plane of 0 is (0 + 3) % 4 = 3 and the next plane of 3 is 0.
    const int32_t to = next ? (from + 1) % count : (from + count - 1) % count;
    return CuttingPlaneStep{to, cAngles[size_t(to)]};
}

// ---- smoothing tools --------------------------------------------------------

float SmoothingThreshold(int slider) { return float(slider) / 100.0f; }

const char* const SmoothingParametersInvalidText =
    "Please enter a valid value for the smoothing threshold and iterations.";

std::optional<SmoothingParameters> ReadSmoothingParameters(int slider, int normalIterations, int vertexIterations) {
    auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    if (!within(slider, 0, kLargestSlider) || !within(normalIterations, 1, kMostIterations) ||
        !within(vertexIterations, 1, kMostIterations))
        return std::nullopt;
    // Slider 0 (threshold 0) is accepted; 99 gives 0.99, the largest threshold.
    return SmoothingParameters{SmoothingThreshold(slider), normalIterations, vertexIterations};
}

std::string ThresholdLabel(int slider) { return FormatInCLocale("T := %.2f", double(SmoothingThreshold(slider))); }

std::vector<PanelLine> ThresholdPanelLines(int width, int height, int slider) {
    const float t = SmoothingThreshold(slider);
    const int cx = width / 2, cy = height / 2;
    // With width 200: cx 100 and r 90, so the threshold line at T 1 ends at x 190, as the
    // horizontal line does.
    const int r = width - width / 2 - 10;
    // The threshold line ends at (cx + t r, cy - (1 - t) r): at T 0 it rises r straight up, and at
    // T 0.5 with width 200 it ends at (145, cy - 45).
    return {{cx, cy, width - 10, cy}, {cx, cy, int(float(cx) + t * float(r)), int(float(cy) - (1.0f - t) * float(r))}};
}
