/*
 * Produces the overlay's statistics lines and the legend range from a ray file. RayOverlayLines
 * starts from the file's totals. A step that lies within the history replaces them. The lines are
 * printed with C-locale formatting at fixed heights.
 */
#include "view/RayOverlay.h"

#include "rayfile/RayFileDocument.h"
#include "core/NumberText.h"

std::vector<OverlayLine> RayOverlayLines(const IFile& file) {
    // The values of the step on show, else of the whole file.
    const RayBounds bounds = file.Bounds();
    double flux = file.TotalFlux(), percent = 100.0;
    float minFlux = bounds.minFlux, maxFlux = bounds.maxFlux;
    int rays = file.RayCount();
    float low[3] = {bounds.minX, bounds.minY, bounds.minZ};
    float high[3] = {bounds.maxX, bounds.maxY, bounds.maxZ};
    // CurrentStep counts from 1 into the history: step 3 reads History()[2]. A step of 0, or one
    // beyond the history, keeps the file's totals at 100 %.
    if (file.CurrentStep() > 0 && size_t(file.CurrentStep()) <= file.History().size()) {
        const FilterState& step = file.History()[size_t(file.CurrentStep() - 1)];
        flux = step.resultFlux;
        percent = step.resultPercent;
        minFlux = step.resultMinFlux;
        maxFlux = step.resultMaxFlux;
        rays = step.resultRayCount;
        for (int i = 0; i < 3; ++i) {
            low[i] = step.resultMin[i];
            high[i] = step.resultMax[i];
        }
    }
    // A step that passed no ray gives only the one message.
    if (rays == 0) return {{10, "There are no rays in current filter"}};

    const char* unit = file.UnitText().c_str();
    std::vector<OverlayLine> lines;
    // The counts here are always the file's shown and total rays, even when a step is on show. The
    // lines stack from y 10 upward in steps of 20, so the x range ends up on top.
    lines.push_back(
        {10, FormatInCLocale("Visualizing %d from %d rays. Filtered rays - luminous flux %.2e [lm] (%.2f%%)",
                             file.ShownRayCount(), file.RayCount(), flux, percent)});
    lines.push_back({30, file.IsSingleFlux() ? FormatInCLocale("Light Intensity: %.2e [lm]", double(minFlux))
                                             : FormatInCLocale("Min - Max Light Intensity: %.2e - %.2e [lm]",
                                                               double(minFlux), double(maxFlux))});
    lines.push_back(
        {50, FormatInCLocale("Z Range (Min - Max): %0.4f - %0.4f [%s]", double(low[2]), double(high[2]), unit)});
    lines.push_back(
        {70, FormatInCLocale("Y Range (Min - Max): %0.4f - %0.4f [%s]", double(low[1]), double(high[1]), unit)});
    lines.push_back(
        {90, FormatInCLocale("X Range (Min - Max): %0.4f - %0.4f [%s]", double(low[0]), double(high[0]), unit)});
    return lines;
}

LegendRange RayLegendRange(const IFile& file) {
    // A file without rays still holds the running start values of its range.
    const RayBounds bounds = file.Bounds();
    // An inverted or NaN range fails the test and gives a legend of 0 with step 0.
    if (!(bounds.maxFlux >= bounds.minFlux)) return {0, 0};
    // With a minimum of 2 and a maximum of 12 the step is 2, taken in double.
    return {bounds.minFlux, static_cast<float>((double(bounds.maxFlux) - double(bounds.minFlux)) / 5.0)};
}
