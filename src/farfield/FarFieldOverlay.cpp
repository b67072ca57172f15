/*
 * Builds the text overlay's lines from one far field's values, labels the cutting plane, tells
 * which half of that plane the pointer is on, and picks the half-extent the solid is shown at.
 * FarFieldOverlayLines stacks its lines at fixed heights, 110 down to 22 from the bottom, plus one
 * line placed from the viewport height. The other three functions are independent computations on
 * their arguments.
 */
#include "farfield/FarFieldOverlay.h"

#include <cmath>

#include "core/PathParts.h"
#include "core/NumberText.h"

const char* const MirrorPromptText = "Right click on halfbody, which you want to mirror.";

namespace {
constexpr double kDegToRad = 0.01745329251994278;
}  // namespace

std::vector<FarFieldTextLine> FarFieldOverlayLines(const FarFieldOverlayValues& values, int viewportHeight) {
    std::vector<FarFieldTextLine> lines;
    if (values.hasCompared)
        lines.push_back({FormatInCLocale("Second far-field: %s", FileNameOfAnyPath(values.comparedPath).c_str()),
                         viewportHeight - 22, false});
    lines.push_back({FormatInCLocale("File(lamp) name: %s", values.name.c_str()), 110, false});
    // The gamma of the maximum is shown by its absolute value, so a maximum at gamma -30 reads
    // "Theta: 30.00°".
    lines.push_back({FormatInCLocale("Maximum: %.2f[cd/klm] @ Phi: %.2f\xB0, Theta: %.2f\xB0", values.maximum,
                                     values.maximumCAngle, std::fabs(values.maximumGamma)),
                     88, false});
    // The record's steps: a one-plane or one-row grid has no second angle to
    // take a step from.
    lines.push_back(
        {FormatInCLocale("Phi: %.2f\xB0 step, Theta: %.2f\xB0 step", values.cStep, std::fabs(values.gammaStep)), 66,
         false});
    // Written as a negated open range, so a NaN percentage also counts as changed and turns the
    // line red; exactly 99 or 101 is red as well.
    const bool fluxChanged = !(values.fluxPercentage > 99 && values.fluxPercentage < 101);
    lines.push_back(
        {FormatInCLocale("Total luminous flux of lamps (lumens): %.1f lm", values.lampFlux), 44, fluxChanged});
    lines.push_back({FormatInCLocale("Output ratio luminaire: %.1f %%", values.outputRatio), 22, false});
    return lines;
}

std::string CuttingPlaneLabel(float phi) {
    float opposite = phi + 180;
    // One subtraction suffices for phi in 0 .. 360: phi 270 gives 450, reduced to 90, and the
    // label "PHI C_270.00/C_90.00".
    if (opposite >= 360) opposite -= 360;
    return FormatInCLocale("PHI C_%.2f/C_%.2f", phi, opposite);
}

bool CursorOnMirrorSide(float phi, const double point[3]) {
    const double angle = phi * kDegToRad;
    // The signed distance from the plane, z ignored; a point exactly on the plane (0) is not on
    // the mirror side.
    return -std::sin(angle) * point[0] + std::cos(angle) * point[1] < 0;
}

float SolidViewExtent(float ownExtent, const float* comparedExtent) {
    float extent = ownExtent;
    if (comparedExtent && *comparedExtent > extent) extent = *comparedExtent;
    // Own 2 with compared 5 gives 5; own 0 without a compared extent gives 1. A NaN own extent
    // stays NaN, because no comparison with it succeeds, and then falls back to 1.
    return extent > 0 && std::isfinite(extent) ? extent : 1.0f;
}
