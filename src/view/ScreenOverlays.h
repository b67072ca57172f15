#pragma once
// The 2D layers the view draws over its scene: the loading overlay with its
// progress bar, the close button at the top right and the blinking save
// indicator with the progress of the running exports. Their layout, hit
// tests and animation are plain logic here; the GL layer draws them
// (view/gl/OverlayDrawing.h) with the view's context current.
//
// Positions are window pixels with y counted from the BOTTOM, as overlays
// draw; mouse positions from events count y from the top.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "view/QuadWidget.h"

class BitmapFont;

// A GL texture name on the heap. The GL layer makes these with a deleter
// that frees the texture and the int together (so the view's context must be
// current when the last reference goes); tests make plain ones. Shared, so
// that a preview can show a card's thumbnail without owning it.
using TextureRef = std::shared_ptr<int>;

// One line of overlay text: baseline start (or centre) in pixels, y from
// the bottom, Latin-1 bytes.
struct OverlayText {
    int x = 0, y = 0;
    std::string text;
};

extern const char* const ProcessingText;  // "Processing..."
// The steps of the far-field edits, shown bare.
extern const char* const FarFieldStepTexts[5];

struct LoadingOverlay {
    BitmapFont* font = nullptr;  // the 11-pixel font, not owned
    std::string text;            // the step or the file being loaded
    int width = 0, height = 0;   // the view's client size
    // 0..1 while the bar shows; otherwise the count of rays processed.
    float progress = 0;
    bool showBar = false;

    // The overlay's part of switching it on or off: text and bar flag; the
    // progress starts again from 0 when it is switched off.
    void Set(bool on, const std::string& newText, bool bar);
    // A fraction above 1 is no fraction while the bar shows: it stores 0.
    void SetProgress(float fraction);
    bool IsFarFieldStep() const;

    // The bar, 5 % of the width and 1 % of the height, its left edge half
    // its width left of the centre and its bottom at the middle of the view;
    // and the part of it filled for the progress.
    QuadWidget BarFrame() const;
    QuadWidget BarFill() const;
    // Centred texts: the step (with "LOADING: " for a file) above the
    // middle, and without a bar the count of rays processed at the middle.
    std::vector<OverlayText> Lines() const;
};

struct CloseButton {
    TextureRef icon;  // the built-in close picture
    QuadWidget quad;  // 24 x 24 at the top right corner
    int width = 0, height = 0;

    void Layout(int w, int h);
    // Mouse y from the top: the button greys while the mouse is over it.
    void UpdateHover(int x, int yFromTop);
    bool Contains(int x, int yFromTop) const;
};

struct SaveIndicator {
    BitmapFont* font = nullptr;  // the 11-pixel font, not owned
    TextureRef icon;             // the built-in save picture
    QuadWidget quad;             // 32 x 32 near the top left corner
    float alpha = 1;
    bool fadingOut = true;
    int width = 0, height = 0;

    void Layout(int w, int h);
    // Blinks between alpha 0.2 and 1 at 2 per second (`seconds`: the last
    // frame's time); the direction turns past either end, nothing clamps.
    void Animate(float seconds);
    // The heading and one line "Job k - p%" per entry of `jobPercentages`
    // (k counts the lines from 1, whatever the job ids are), 8 pixels apart
    // downwards. Empty when no job runs.
    std::vector<OverlayText> Lines(const std::vector<int32_t>& jobPercentages) const;
};

// The built-in 32 x 32 pictures (RGB, first row at the top) whose pixels of
// red 255 and green 0 are transparent: the gallery's close mark, the view's
// close button and the save indicator's icon.
constexpr int kOverlayPictureSize = 32;
std::vector<unsigned char> CloseMarkPicture();
std::vector<unsigned char> CloseButtonPicture();
std::vector<unsigned char> SavePicture();
