// The overlays and the gallery drawn into a real context and read back.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "view/Gallery.h"
#include "view/gl/GlFonts.h"
#include "view/gl/GlTestCanvas.h"
#include "view/gl/OverlayDrawing.h"

namespace {
// Pixels in the rectangle (y from the bottom) whose colour is near (r, g, b).
int PixelsNear(const wxImage& image, int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance = 12) {
    // The loops do not clamp the rectangle, so callers must keep it inside the image.
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // y counts from the bottom as GL does, while the image's rows run top first: with a
            // height of 400, y = 0 reads row 399.
            const int row = image.GetHeight() - 1 - y;
            // Each channel is compared on its own, so the match is a box around (r, g, b): for (0,
            // 0, 128) with tolerance 12, blue may lie anywhere from 116 to 140.
            if (std::abs(image.GetRed(x, row) - r) <= tolerance && std::abs(image.GetGreen(x, row) - g) <= tolerance &&
                std::abs(image.GetBlue(x, row) - b) <= tolerance)
                ++count;
        }
    return count;
}

// A host with fixed answers: card 0 is never current or exporting, is always saved, and nothing is
// busy, so no card shows a busy or unsaved state.
class LabelOnlyHost : public IGalleryHost {
public:
    std::string DataSetPath(int32_t) override { return "/data/a.dat"; }
    GalleryCardLabel CardLabel(int32_t) override { return {"Zemax ", true, false}; }
    bool IsCurrent(int32_t) override { return false; }
    bool IsExporting(int32_t) override { return false; }
    bool IsSaved(int32_t) override { return true; }
    bool IsBusy() override { return false; }
    void ShowFileInUse() override {}
    bool ConfirmCloseUnsaved() override { return false; }
    void ClearCurrent() override {}
    void Release(int32_t) override {}
    void LeaveGallery() override {}
    void OpenFromGallery(int32_t, const Quaternion&) override {}
};
}  // namespace

TEST(OverlayDrawing, LoadingBarIsFilledAsFarAsTheProgress) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    // This grey replaces the black that Begin cleared to.
    glClearColor(0.5f, 0.5f, 0.5f, 1);  // the view's grey, so black text shows
    glClear(GL_COLOR_BUFFER_BIT);
    // The depth test is switched on here so that the check after drawing can show that
    // DrawLoadingOverlay restores it.
    glEnable(GL_DEPTH_TEST);
    const auto font = BitmapFont::Create(11);
    LoadingOverlay overlay;
    overlay.font = font.get();
    overlay.width = GlTestCanvas::Width();
    overlay.height = GlTestCanvas::Height();
    overlay.Set(true, "Reading data from a.dat", true);
    overlay.SetProgress(0.5f);
    DrawLoadingOverlay(overlay);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the scene's state comes back";
    const wxImage image = GlTestCanvas::Read();
    const QuadWidget frame = overlay.BarFrame();
    const QuadWidget fill = overlay.BarFill();
    ASSERT_GT(fill.w, 4);
    // Dark blue pixels are counted inside the bar's frame and expected to cover fill.w by frame.h.
    // For example, a fill 100 wide in a frame 10 high gives 1000, give or take 20.
    const int filled = PixelsNear(image, frame.x, frame.y, frame.x + frame.w, frame.y + frame.h, 0, 0, 128);
    EXPECT_NEAR(filled, fill.w * frame.h, frame.h * 2) << "dark blue as wide as the progress";
    const int white = PixelsNear(image, frame.x, frame.y, frame.x + frame.w, frame.y + frame.h, 255, 255, 255);
    EXPECT_GT(white, 0) << "the rest of the bar stays white";
    // Text is checked only when the font is valid. The check counts near-black pixels between the
    // bar's top edge and the overlay's top.
    if (font->IsValid()) {
        EXPECT_GT(PixelsNear(image, 0, frame.y + frame.h, overlay.width, overlay.height, 0, 0, 0, 40), 20)
            << "the black step text above the bar";
    }
}

TEST(OverlayDrawing, GalleryShowsTheCardsThumbnailOnTheDarkStrip) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    LabelOnlyHost host;
    Gallery gallery(host);
    CloseButton closeButton;
    SaveIndicator saveIndicator;
    CreateOverlayTextures(closeButton, saveIndicator, gallery);
    ASSERT_TRUE(gallery.closeMarkTexture);
    gallery.Layout(GlTestCanvas::Width(), GlTestCanvas::Height());
    auto card = std::make_unique<GalleryCard>(0);
    const std::vector<unsigned char> green(16 * 16 * 3, 0);
    std::vector<unsigned char> pixels = green;
    // Starting at index 1 and stepping by 3 sets only the green byte of each RGB pixel, which
    // gives a pure green 16 x 16 image.
    for (size_t i = 1; i < pixels.size(); i += 3) pixels[i] = 255;
    card->thumbnail = ShareTexture(CreateOpaqueTexture(pixels.data(), 16, 16));
    gallery.AddCard(std::move(card));
    // Sixty steps of 1/60 s advance the gallery by one second in total, with the pointer outside
    // the canvas at (-1, -1).
    for (int i = 0; i < 60; ++i) gallery.Update(-1, -1, 1.0f / 60);
    DrawGallery(gallery);
    const wxImage image = GlTestCanvas::Read();
    const QuadWidget& picture = gallery.liveCards[0]->picture;
    // Only the lower half of the picture is sampled, inset by 2 pixels. For a 100 x 80 picture
    // that is 96 x 38 = 3648 pixels, and more than 1824 of them must be green.
    const int greenPixels = PixelsNear(image, picture.x + 2, picture.y + 2, picture.x + picture.w - 2,
                                       picture.y + picture.h / 2, 0, 255, 0);
    EXPECT_GT(greenPixels, (picture.w - 4) * (picture.h / 2 - 2) / 2) << "the thumbnail fills the card";
    // The rectangle from x 5 to 10 and y 1 to 4 holds 15 pixels, and every one of them must be
    // near black.
    EXPECT_EQ(PixelsNear(image, 5, 1, 10, 4, 0, 0, 0, 30), 15) << "the strip is near black at the bottom";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST(OverlayDrawing, SaveIndicatorDrawsOnlyWhileJobsRun) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    SaveIndicator indicator;
    CloseButton closeButton;
    LabelOnlyHost host;
    Gallery gallery(host);
    CreateOverlayTextures(closeButton, indicator, gallery);
    indicator.Layout(GlTestCanvas::Width(), GlTestCanvas::Height());
    // With no jobs, no pixel anywhere on the canvas may rise above 10.
    DrawSaveIndicator(indicator, {});
    EXPECT_EQ(LitPixels(GlTestCanvas::Read(), 0, 0, GlTestCanvas::Width(), GlTestCanvas::Height(), 10), 0);
    // With one job, the icon's rectangle must hold more than 100 lit pixels.
    DrawSaveIndicator(indicator, {50});
    const QuadWidget& icon = indicator.quad;
    EXPECT_GT(LitPixels(GlTestCanvas::Read(), icon.x, icon.y, icon.x + icon.w, icon.y + icon.h, 10), 100);
}
