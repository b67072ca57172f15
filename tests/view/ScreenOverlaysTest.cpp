/*
 * Checks the pixel-space overlays: the loading overlay's text lines and progress bar, the close
 * button, the save indicator and the small overlay pictures. LoadingOverlay holds visibility,
 * text, a bar flag and progress; Set changes the step, SetProgress filters what it stores, and
 * Lines, BarFrame and BarFill derive positions from the width and height set beforehand.
 * CloseButton and SaveIndicator need a Layout call for the window size before their quads mean
 * anything. CloseButton takes mouse y from the top, while its quad's y runs up from the bottom.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/Fakes.h"
#include "view/ScreenOverlays.h"

namespace {
// Writes progress directly, bypassing SetProgress, so any value can be tried, even one the bar
// would drop.
LoadingOverlay Overlay(const std::string& text, bool bar, float progress) {
    LoadingOverlay overlay;
    overlay.width = 1280;
    overlay.height = 1000;
    overlay.Set(true, text, bar);
    overlay.progress = progress;
    return overlay;
}

std::vector<std::string> Texts(const std::vector<OverlayText>& lines) {
    std::vector<std::string> texts;
    for (const auto& line : lines) texts.push_back(line.text);
    return texts;
}
}  // namespace

TEST(LoadingOverlay, TextsForFileStepsProcessingAndFarFieldSteps) {
    struct Case {
        const char* name;
        const char* text;
        bool bar;
        std::vector<std::string> expected;
    };
    // Text gets a "LOADING: " prefix unless it exactly matches one of the processing or far-field
    // step names; without a bar a file also shows its ray count, 12345.6 rounded to 12346.
    const Case cases[] = {
        {"file with bar", "Reading data from a.dat", true, {"LOADING: Reading data from a.dat"}},
        {"file without bar counts rays", "a.txt", false, {"LOADING: a.txt", "Rays Processed: 12346"}},
        {"processing is bare", "Processing...", false, {"Processing..."}},
        {"smoothing is bare", "Smoothing", false, {"Smoothing"}},
        {"rotating", "Rotating", false, {"Rotating"}},
        {"resampling", "Resampling", true, {"Resampling"}},
        {"mirroring", "Mirroring planes", false, {"Mirroring planes"}},
        {"symmetry", "Making symmetry", false, {"Making symmetry"}},
        {"far-field names are case-sensitive", "smoothing", true, {"LOADING: smoothing"}},
    };
    ScopedGermanLocale german;  // the ray count has no decimal comma either
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadingOverlay overlay = Overlay(c.text, c.bar, 12345.6f);
        const auto lines = overlay.Lines();
        EXPECT_EQ(Texts(lines), c.expected);
        ASSERT_FALSE(lines.empty());
        // x 640 is the centre of 1280; the ray count line sits at the middle, y 500, below the
        // title.
        EXPECT_EQ(lines[0].x, 640);
        EXPECT_EQ(lines[0].y, 520);  // middle plus 2 % of the height
        if (lines.size() > 1) {
            EXPECT_EQ(lines[1].y, 500);
        }
    }
}

TEST(LoadingOverlay, BarIsFivePercentWideAndFillsWithTheProgress) {
    LoadingOverlay overlay = Overlay("x", true, 0.5f);
    // The frame is 5% of 1280, 64 pixels wide and 10 high, centred at 640 - 32 = 608 with y 500;
    // at progress 0.5 the fill is 32 wide from the same x.
    const QuadWidget frame = overlay.BarFrame();
    EXPECT_EQ(frame.w, 64);
    EXPECT_EQ(frame.h, 10);
    EXPECT_EQ(frame.x, 640 - 32);
    EXPECT_EQ(frame.y, 500);
    QuadWidget fill = overlay.BarFill();
    EXPECT_EQ(fill.x, frame.x);
    EXPECT_EQ(fill.w, 32);
    EXPECT_EQ(fill.topLeft, (RGBA{0, 0, 0.5f, 1}));
    overlay.progress = 0.999f;
    // 0.999 * 64 = 63.936 is cut to 63; NaN gives 0 and 7 is clamped to the frame's 64.
    EXPECT_EQ(overlay.BarFill().w, 63);  // truncated
    overlay.progress = std::nanf("");
    EXPECT_EQ(overlay.BarFill().w, 0);
    overlay.progress = 7;  // never wider than the frame
    EXPECT_EQ(overlay.BarFill().w, 64);
}

TEST(LoadingOverlay, ProgressAboveOneIsDroppedOnlyWhileTheBarShows) {
    LoadingOverlay overlay = Overlay("x", true, 0);
    // While the bar shows, 1.5 is ignored and the old 0 stays; without the bar it is stored, as
    // the ray count case needs.
    overlay.SetProgress(1.5f);
    EXPECT_EQ(overlay.progress, 0.0f);
    overlay.SetProgress(0.25f);
    EXPECT_EQ(overlay.progress, 0.25f);
    overlay.Set(true, "y", false);
    overlay.SetProgress(1.5f);
    EXPECT_EQ(overlay.progress, 1.5f);
    overlay.Set(true, "z", true);  // switching steps keeps the progress
    EXPECT_EQ(overlay.progress, 1.5f);
    // Hiding the overlay resets progress to 0.
    overlay.Set(false, "", false);
    EXPECT_EQ(overlay.progress, 0.0f);
}

TEST(CloseButton, SitsInTheTopRightCornerAndHoversWithYFlipped) {
    CloseButton button;
    // In 800 by 600 the 24-pixel button spans x 776 to 800 and y 576 to 600 from the bottom; mouse
    // y 10 from the top is 590 from the bottom, inside, while 590 from the top is 10, outside.
    button.Layout(800, 600);
    EXPECT_EQ(button.quad.x, 776);
    EXPECT_EQ(button.quad.y, 576);
    EXPECT_EQ(button.quad.w, 24);
    button.UpdateHover(780, 10);  // 10 from the top is inside
    // Hovering sets the top-left colour to half grey at half alpha; otherwise it is opaque white.
    EXPECT_EQ(button.quad.topLeft, (RGBA{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(button.Contains(780, 10));
    button.UpdateHover(780, 590);  // 590 from the top is near the bottom
    EXPECT_EQ(button.quad.topLeft, (RGBA{1, 1, 1, 1}));
    EXPECT_FALSE(button.Contains(780, 590));
    button.Layout(1000, 700);  // a resize moves it to the new corner
    // After Layout(1000, 700) the button covers x 976 to 1000, so (990, 5) hits and the old spot
    // at x 780 misses.
    EXPECT_TRUE(button.Contains(990, 5));
    EXPECT_FALSE(button.Contains(780, 10));
}

TEST(SaveIndicator, JobLinesAreNumberedByPositionEightPixelsApart) {
    SaveIndicator indicator;
    // In 800 by 1000 the quad sits at (15, 950) and the heading at (48, 962); job lines are
    // numbered from 1 by list position, not by job, at x 16 and starting 16 below the quad, each 8
    // lower: y 934, 926, 918.
    indicator.Layout(800, 1000);
    EXPECT_EQ(indicator.quad.x, 15);
    EXPECT_EQ(indicator.quad.y, 950);
    EXPECT_TRUE(indicator.Lines({}).empty());
    const auto lines = indicator.Lines({40, 7, 100});  // of jobs 3, 9 and 12, say
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "Saving file to Output directory");
    EXPECT_EQ(lines[0].x, 48);
    EXPECT_EQ(lines[0].y, 962);
    EXPECT_EQ(lines[1].text, "Job 1 - 40%");
    EXPECT_EQ(lines[2].text, "Job 2 - 7%");
    EXPECT_EQ(lines[3].text, "Job 3 - 100%");
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(lines[k].x, 16);
        EXPECT_EQ(lines[k].y, 950 - 16 - 8 * (k - 1));
    }
}

TEST(SaveIndicator, BlinksBetweenAFifthAndFullAlpha) {
    SaveIndicator indicator;
    float lowest = 1, highest = 1;
    bool turnedUp = false;
    // Two seconds at 60 Hz must include a turn back up, a low just under 0.2 but above 0.15 and a
    // high just over 1, since a step may pass an end once before turning; the quad's alpha follows
    // every frame.
    for (int frame = 0; frame < 120; ++frame) {  // two seconds at 60 Hz
        const float before = indicator.alpha;
        indicator.Animate(1.0f / 60);
        if (indicator.alpha > before) turnedUp = true;
        lowest = std::min(lowest, indicator.alpha);
        highest = std::max(highest, indicator.alpha);
        EXPECT_EQ(indicator.quad.topLeft[3], indicator.alpha);
    }
    EXPECT_TRUE(turnedUp);
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(lowest, 0.15f);  // one step past the end at most
    EXPECT_GT(highest, 1.0f);
    EXPECT_LT(highest, 1.05f);
}

TEST(OverlayPictures, AreColourKeyedSquares) {
    // Each picture has 32 by 32 pixels of three bytes; a pixel counts as keyed when its first two
    // bytes are 255 and 0, and some but fewer than half may be, the top-left one among them.
    for (const auto& [name, picture] :
         {std::pair{"close mark", CloseMarkPicture()}, std::pair{"close button", CloseButtonPicture()},
          std::pair{"save", SavePicture()}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(picture.size(), size_t(32 * 32 * 3));
        int keyed = 0;
        for (size_t i = 0; i < picture.size(); i += 3) keyed += picture[i] == 255 && picture[i + 1] == 0;
        EXPECT_GT(keyed, 0);
        EXPECT_LT(keyed, 32 * 32 / 2);
        EXPECT_TRUE(picture[0] == 255 && picture[1] == 0) << "the corner is transparent";
    }
}
