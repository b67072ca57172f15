// The statistics lines and legend range shown over a ray file.
#include <gtest/gtest.h>

#include "rayfile/RayFileDocument.h"
#include "support/Fakes.h"
#include "view/RayOverlay.h"

namespace {
// Builds a Zemax ray file with every statistic set by hand and half of its 250000 rays shown, so
// each overlay line has a known value; min Y -2 and min Z 0 check signs and zeros.
std::unique_ptr<IFile> MeasuredFile() {
    auto file = CreateRayFileDocument(RayFileZemax);
    file->rayCount = 250000;
    file->shownRayCount = 125000;
    file->totalFlux = 1234.5;
    file->minFlux = 0.001f;
    file->maxFlux = 2.5f;
    file->minX = -1.5f, file->maxX = 1.5f;
    file->minY = -2, file->maxY = 0.25f;
    file->minZ = 0, file->maxZ = 19.98f;
    file->unitText = "mm";
    return file;
}

// Puts each line's y position in front of its text, so one comparison checks both the wording and
// the 20-pixel spacing from 10 to 90.
std::vector<std::string> Texts(const std::vector<OverlayLine>& lines) {
    std::vector<std::string> texts;
    for (const OverlayLine& line : lines) texts.push_back(std::to_string(line.y) + " " + line.text);
    return texts;
}
}  // namespace

TEST(RayOverlay, WholeFile) {
    // The expected texts use decimal points even under this decimal-comma locale, so the overlay's
    // number formatting must not follow the locale.
    ScopedGermanLocale german;
    auto file = MeasuredFile();
    // With no filter step the percentage is 100.00, 1234.5 prints as 1.23e+03, and the ranges come
    // in Z, Y, X order with four decimals.
    EXPECT_EQ(Texts(RayOverlayLines(*file)),
              (std::vector<std::string>{
                  "10 Visualizing 125000 from 250000 rays. Filtered rays - luminous flux 1.23e+03 [lm] (100.00%)",
                  "30 Min - Max Light Intensity: 1.00e-03 - 2.50e+00 [lm]",
                  "50 Z Range (Min - Max): 0.0000 - 19.9800 [mm]",
                  "70 Y Range (Min - Max): -2.0000 - 0.2500 [mm]",
                  "90 X Range (Min - Max): -1.5000 - 1.5000 [mm]",
              }));
}

TEST(RayOverlay, SingleFluxShowsOneIntensity) {
    auto file = MeasuredFile();
    file->singleFlux = true;
    // With singleFlux the intensity line loses its "Min - Max" wording and shows the one value.
    file->minFlux = file->maxFlux = 0.5f;
    EXPECT_EQ(RayOverlayLines(*file)[1].text, "Light Intensity: 5.00e-01 [lm]");
    const LegendRange legend = RayLegendRange(*file);
    EXPECT_EQ(legend.minimum, 0.5f);
    EXPECT_EQ(legend.step, 0.0f) << "the grey bar with one label";
}

TEST(RayOverlay, FilterStepShowsItsOwnResults) {
    auto file = MeasuredFile();
    FilterState step;
    step.resultFlux = 12.5;
    step.resultPercent = 1.0125;
    step.resultMinFlux = 0.25f;
    step.resultMaxFlux = 0.5f;
    step.resultRayCount = 900;
    step.resultMin[0] = -1, step.resultMax[0] = 1;
    step.resultMin[1] = -1, step.resultMax[1] = 1;
    step.resultMin[2] = 3, step.resultMax[2] = 4;
    file->history.push_back(step);
    // currentStep 1 selects history[0], the only step pushed, so its results replace the file's
    // own flux, percentage, intensities and ranges.
    file->currentStep = 1;
    const auto lines = RayOverlayLines(*file);
    ASSERT_EQ(lines.size(), 5u);
    // The count shown against the file's count, not the step's.
    EXPECT_EQ(lines[0].text,
              "Visualizing 125000 from 250000 rays. Filtered rays - luminous flux 1.25e+01 [lm] (1.01%)");
    EXPECT_EQ(lines[1].text, "Min - Max Light Intensity: 2.50e-01 - 5.00e-01 [lm]");
    EXPECT_EQ(lines[2].text, "Z Range (Min - Max): 3.0000 - 4.0000 [mm]");

    // A step with no rays reduces the overlay to a single message at y 10.
    file->history[0].resultRayCount = 0;
    EXPECT_EQ(Texts(RayOverlayLines(*file)), std::vector<std::string>{"10 There are no rays in current filter"});
}

TEST(RayOverlay, LegendRangeIsAFifthOfTheFluxRange) {
    auto file = MeasuredFile();
    const LegendRange legend = RayLegendRange(*file);
    EXPECT_EQ(legend.minimum, 0.001f);
    // The legend starts at the minimum flux and steps by a fifth of the span: (2.5 - 0.001) / 5 =
    // 0.4998.
    EXPECT_FLOAT_EQ(legend.step, (2.5f - 0.001f) / 5);
    // A file without rays still holds its running start values.
    auto empty = CreateRayFileDocument(RayFileZemax);
    EXPECT_EQ(RayLegendRange(*empty).step, 0.0f);
}
