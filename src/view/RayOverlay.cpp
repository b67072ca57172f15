#include "view/RayOverlay.h"

#include "rayfile/RayFileDocument.h"
#include "core/TextFormat.h"

std::vector<OverlayLine> RayOverlayLines(const IFile& file) {
    // The values of the step on show, else of the whole file.
    double flux = file.totalFlux, percent = 100.0;
    float minFlux = file.minFlux, maxFlux = file.maxFlux;
    int rays = file.rayCount;
    float low[3] = {file.minX, file.minY, file.minZ};
    float high[3] = {file.maxX, file.maxY, file.maxZ};
    if (file.currentStep > 0 && size_t(file.currentStep) <= file.history.size()) {
        const FilterState& step = file.history[size_t(file.currentStep - 1)];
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
    if (rays == 0) return {{10, "There are no rays in current filter"}};

    const char* unit = file.unitText.c_str();
    std::vector<OverlayLine> lines;
    lines.push_back({10, FormatGlText("Visualizing %d from %d rays. Filtered rays - luminous flux %.2e [lm] (%.2f%%)",
                                      file.shownRayCount, file.rayCount, flux, percent)});
    lines.push_back({30, file.singleFlux
                             ? FormatGlText("Light Intensity: %.2e [lm]", double(minFlux))
                             : FormatGlText("Min - Max Light Intensity: %.2e - %.2e [lm]", double(minFlux), double(maxFlux))});
    lines.push_back({50, FormatGlText("Z Range (Min - Max): %0.4f - %0.4f [%s]", double(low[2]), double(high[2]), unit)});
    lines.push_back({70, FormatGlText("Y Range (Min - Max): %0.4f - %0.4f [%s]", double(low[1]), double(high[1]), unit)});
    lines.push_back({90, FormatGlText("X Range (Min - Max): %0.4f - %0.4f [%s]", double(low[0]), double(high[0]), unit)});
    return lines;
}

LegendRange RayLegendRange(const IFile& file) {
    // A file without rays still holds the running start values of its range.
    if (!(file.maxFlux >= file.minFlux)) return {0, 0};
    return {file.minFlux, static_cast<float>((double(file.maxFlux) - double(file.minFlux)) / 5.0)};
}
