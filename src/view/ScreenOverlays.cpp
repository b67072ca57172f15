/*
 * Handles the logic of the screen overlays: the loading overlay's progress bar and text lines, the
 * close button's layout and hover test, the save indicator's blink and job lines, and the built-in
 * 32 × 32 RGB pictures. LoadingOverlay::Set and SetProgress store state that BarFill and Lines
 * later read. Layout must run before the hit tests and line positions, because those use the
 * stored width and height. The pictures are painted by a local Picture canvas that starts filled
 * with the key colour and hands its buffer out once.
 */
#include "view/ScreenOverlays.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/NumberText.h"

const char* const ProcessingText = "Processing...";
const char* const FarFieldStepTexts[5] = {"Smoothing", "Rotating", "Resampling", "Mirroring planes", "Making symmetry"};

// ---- loading overlay -----------------------------------------------------------

void LoadingOverlay::Set(bool on, const std::string& newText, bool bar) {
    text = newText;
    showBar = bar;
    // Switching on keeps whatever progress was stored; only switching off resets it.
    if (!on) progress = 0;
}

// Without a bar, progress holds a ray count, so values above 1 are kept as they are.
void LoadingOverlay::SetProgress(float fraction) { progress = (showBar && fraction > 1.0f) ? 0.0f : fraction; }

bool LoadingOverlay::IsFarFieldStep() const {
    // Compares the string contents through std::string's operator==, not the pointers.
    for (const char* step : FarFieldStepTexts)
        if (text == step) return true;
    return false;
}

QuadWidget LoadingOverlay::BarFrame() const {
    // Example: an 800 × 600 view gives a 40 × 6 bar at x 380, y 300.
    const int barWidth = int(float(width) * 0.05f);
    const int barHeight = int(float(height) * 0.01f);
    return QuadWidget(width / 2 - barWidth / 2, height / 2, barWidth, barHeight);
}

QuadWidget LoadingOverlay::BarFill() const {
    QuadWidget fill = BarFrame();
    // NaN or a value past the end must not draw a bar wider than its frame.
    const float done = std::isfinite(progress) ? std::min(std::max(progress, 0.0f), 1.0f) : 0.0f;
    // The width is truncated, so the fill shows no pixels until the progress reaches at least one
    // pixel's worth (1/40 for a 40-pixel bar).
    fill.w = int(done * float(fill.w));
    fill.SetColor({0, 0, 0.5f, 1});
    return fill;
}

std::vector<OverlayText> LoadingOverlay::Lines() const {
    const int x = width / 2;
    // For a 600-pixel height this is 300 + 12 = 312, just above the bar.
    const int stepY = int(float(height) / 2 + float(height) * 0.02f);
    // The processing text and the far-field steps are shown bare, without the "LOADING: " prefix
    // and without the ray count.
    if (text == ProcessingText || IsFarFieldStep()) return {{x, stepY, text}};
    std::vector<OverlayText> lines{{x, stepY, FormatInCLocale("LOADING: %s", text.c_str())}};
    // The ray count is printed with %.0f, so a float count shows no decimals.
    if (!showBar) lines.push_back({x, height / 2, FormatInCLocale("Rays Processed: %.0f", double(progress))});
    return lines;
}

// ---- close button and save indicator ---------------------------------------------

void CloseButton::Layout(int w, int h) {
    width = w;
    height = h;
    // Overlay y runs from the bottom, so y h − 24 puts the 24-pixel quad in the top right corner.
    quad.SetRect(w - 24, h - 24, 24, 24);
}

// Mouse y counts from the top; height − y converts it to the overlay's bottom-up y before the quad
// test.
bool CloseButton::Contains(int x, int yFromTop) const { return quad.Contains(x, height - yFromTop); }

void CloseButton::UpdateHover(int x, int yFromTop) {
    quad.SetColor(Contains(x, yFromTop) ? RGBA{0.5f, 0.5f, 0.5f, 0.5f} : RGBA{1, 1, 1, 1});
}

void SaveIndicator::Layout(int w, int h) {
    width = w;
    height = h;
    // For h = 600 the icon sits at y 570, the same top that Lines uses for the text.
    quad.SetRect(15, int(float(h) - float(h) * 0.05f), 32, 32);
}

void SaveIndicator::Animate(float seconds) {
    // Alpha moves by 2 × seconds per frame and can overshoot 0.2 or 1 by one frame's step before
    // the direction flips.
    alpha += fadingOut ? -2 * seconds : 2 * seconds;
    if (alpha < 0.2f) fadingOut = false;
    else if (alpha > 1.0f) fadingOut = true;
    quad.SetColor({1, 1, 1, alpha});
}

std::vector<OverlayText> SaveIndicator::Lines(const std::vector<int32_t>& jobPercentages) const {
    if (jobPercentages.empty()) return {};
    const int top = height - int(float(height) * 0.05f);
    // For height 600, top is 570: the heading goes at 582 and job k (counting from 0) at 554 − 8k.
    std::vector<OverlayText> lines{{48, top + 12, "Saving file to Output directory"}};
    for (size_t k = 0; k < jobPercentages.size(); ++k)
        lines.push_back({16, top - 16 - 8 * int(k), FormatInCLocale("Job %d - %d%%", int(k + 1), jobPercentages[k])});
    return lines;
}

// ---- built-in pictures -----------------------------------------------------------

namespace {
// The colour the header names as transparent; every picture starts filled with it.
constexpr unsigned char kKey[3] = {255, 0, 255};

class Picture {
public:
    Picture() : rgb_(size_t(kOverlayPictureSize) * kOverlayPictureSize * 3) {
        for (int y = 0; y < kOverlayPictureSize; ++y)
            for (int x = 0; x < kOverlayPictureSize; ++x) Set(x, y, kKey);
    }
    void Set(int x, int y, const unsigned char* colour) {
        // Writes outside 32 × 32 are dropped, so Fill and CrossedDisc may pass ranges that run
        // past the edges.
        if (x < 0 || y < 0 || x >= kOverlayPictureSize || y >= kOverlayPictureSize) return;
        std::memcpy(&rgb_[(size_t(y) * kOverlayPictureSize + x) * 3], colour, 3);
    }
    void Fill(int x0, int y0, int x1, int y1, const unsigned char* colour) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, colour);
    }
    // A disc with a white cross on it.
    void CrossedDisc(const unsigned char* disc, double radius, double crossHalf, double crossWidth) {
        static constexpr unsigned char white[3] = {255, 255, 255};
        // The centre is 15.5, between the middle pixels, so the disc is symmetric over the even
        // grid.
        const double c = (kOverlayPictureSize - 1) / 2.0;
        for (int y = 0; y < kOverlayPictureSize; ++y)
            for (int x = 0; x < kOverlayPictureSize; ++x) {
                const double dx = x - c, dy = y - c;
                if (dx * dx + dy * dy > radius * radius) continue;
                // Pixels where |dx| and |dy| are within crossWidth of each other lie on the two
                // diagonals, and crossHalf bounds their length, which draws an X.
                const bool onCross = std::fabs(std::fabs(dx) - std::fabs(dy)) <= crossWidth &&
                                     std::fabs(dx) <= crossHalf && std::fabs(dy) <= crossHalf;
                Set(x, y, onCross ? white : disc);
            }
    }
    // Moves the buffer out, leaving the canvas empty; each picture function calls it once, at the
    // end.
    std::vector<unsigned char> Take() { return std::move(rgb_); }

private:
    std::vector<unsigned char> rgb_;
};
}  // namespace

std::vector<unsigned char> CloseMarkPicture() {
    static constexpr unsigned char dark[3] = {50, 50, 50};
    Picture p;
    p.CrossedDisc(dark, 15.0, 8.0, 1.6);
    return p.Take();
}

std::vector<unsigned char> CloseButtonPicture() {
    static constexpr unsigned char red[3] = {190, 35, 35};
    Picture p;
    p.CrossedDisc(red, 15.0, 8.5, 1.8);
    return p.Take();
}

std::vector<unsigned char> SavePicture() {
    static constexpr unsigned char body[3] = {35, 65, 140};
    static constexpr unsigned char shutter[3] = {190, 195, 205};
    static constexpr unsigned char label[3] = {245, 245, 245};
    static constexpr unsigned char line[3] = {120, 130, 150};
    Picture p;
    p.Fill(3, 3, 29, 29, body);
    // Restores the key colour in a four-step staircase at the body's top right: one pixel at row
    // 3, up to four at row 6.
    for (int i = 0; i < 4; ++i) p.Fill(28 - i, 3 + i, 29, 4 + i, kKey);  // the cut corner
    p.Fill(9, 3, 23, 12, shutter);
    p.Fill(18, 5, 21, 10, body);
    p.Fill(7, 16, 25, 29, label);
    // Three label lines, at rows 19, 22 and 25.
    for (int y = 19; y < 28; y += 3) p.Fill(9, y, 23, y + 1, line);
    return p.Take();
}
