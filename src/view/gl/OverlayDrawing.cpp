#include "view/gl/OverlayDrawing.h"

#include <GL/glew.h>

#include "view/Gallery.h"
#include "view/gl/CameraGl.h"
#include "view/gl/GlFonts.h"

TextureRef ShareTexture(TextureHolder texture) { return TextureRef(std::move(texture)); }

void CreateOverlayTextures(CloseButton& closeButton, SaveIndicator& saveIndicator, Gallery& gallery) {
    auto make = [](const std::vector<unsigned char>& rgb) {
        return ShareTexture(CreateColorKeyTexture(rgb.data(), kOverlayPictureSize, kOverlayPictureSize));
    };
    closeButton.icon = make(CloseButtonPicture());
    saveIndicator.icon = make(SavePicture());
    gallery.closeMarkTexture = make(CloseMarkPicture());
    for (auto& card : gallery.liveCards) card->closeMark = gallery.closeMarkTexture;
}

void BindTextureRef(const TextureRef& texture) {
    if (glActiveTexture) glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture ? GLuint(*texture) : 0);
}

namespace {
// The overlays draw flat and restore whatever the scene had enabled.
class FlatOverlayState {
public:
    explicit FlatOverlayState(bool blend) {
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        if (blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
    }
    ~FlatOverlayState() {
        UnbindOverlayTexture();
        glPopAttrib();
    }
    FlatOverlayState(const FlatOverlayState&) = delete;
    FlatOverlayState& operator=(const FlatOverlayState&) = delete;
};

void PrintLines(BitmapFont* font, bool centred, float r, float g, float b, const std::vector<OverlayText>& lines) {
    if (!font || lines.empty()) return;
    font->Begin(centred, r, g, b, false);
    for (const OverlayText& line : lines) font->Printf(line.x, line.y, "%s", line.text.c_str());
    font->End();
}
}  // namespace

// ---- screen overlays -----------------------------------------------------------

void LoadingOverlay::Draw() const {
    FlatOverlayState state(false);
    BeginOverlay2D(width, height);
    UnbindOverlayTexture();
    if (showBar) {
        const QuadWidget frame = BarFrame();
        frame.Draw(false);
        frame.DrawOutline(0, 0, 0);
        BarFill().Draw(false);
    }
    PrintLines(font, true, 0, 0, 0, Lines());
}

void CloseButton::Draw() const {
    FlatOverlayState state(true);
    BeginOverlay2D(width, height);
    BindTextureRef(icon);
    quad.Draw(true);
}

void SaveIndicator::Draw(const std::vector<int32_t>& jobPercentages) const {
    if (jobPercentages.empty()) return;
    FlatOverlayState state(true);
    BeginOverlay2D(width, height);
    BindTextureRef(icon);
    quad.Draw(false);
    UnbindOverlayTexture();
    quad.DrawOutline(0, 0, 0);
    PrintLines(font, false, 0, 0, 0, Lines(jobPercentages));
}

// ---- gallery ---------------------------------------------------------------------

void GalleryCard::Draw(float scroll, const GalleryCardLabel& label, BitmapFont* font) const {
    const int c = picture.h;
    // Captured views are stored bottom row first: flipped, the picture is upright.
    BindTextureRef(thumbnail);
    picture.Draw(true);
    const int captionY = int(float(picture.y) + picture.offsetY + float(c + c / 16));
    const int captionX = int(float(int(float(picture.x) + picture.offsetX + float(c / 2))) + scroll);
    // The filter text is printed as data, never used as a format.
    PrintLines(font, true, 0, 0, 0, {{captionX, captionY, label.caption}});
    // Not flipped: the reflection shows the picture mirrored below the card.
    BindTextureRef(thumbnail);
    reflection.Draw(false);
    UnbindOverlayTexture();
    picture.DrawOutline(0, 0, 0);
    reflection.DrawOutline(0, 0, 0);

    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 1.0f);
    BindTextureRef(closeMark);
    closeBox.Draw(true);
    UnbindOverlayTexture();
    glDisable(GL_ALPHA_TEST);

    if (label.hasRayFile) {
        const float blue = label.farFieldShown ? 1.0f : 0.0f;
        PrintLines(font, true, 0, 0, blue,
                   {{captionX, captionY - c, label.farFieldShown ? "Far-field mode" : "Near-field mode"}});
    }
}

void GalleryPreview::Draw(BitmapFont* font) const {
    if (!caption.empty()) PrintLines(font, true, 0, 0, 0, {{int(captionX), int(captionY), caption}});
    BindTextureRef(textureB.lock());
    quadB.Draw(true);
    UnbindOverlayTexture();
    quadB.DrawOutline(0, 0, 0);
    BindTextureRef(textureA.lock());
    quadA.Draw(true);
    UnbindOverlayTexture();
    quadA.DrawOutline(0, 0, 0);
}

void Gallery::Draw() const {
    FlatOverlayState state(true);
    BeginOverlay2D(width, height);
    UnbindOverlayTexture();
    strip.Draw(true);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(scroll, 0, 0);
    for (const auto& card : closingCards) card->Draw(scroll, host_.CardLabel(card->dataSetId), font);
    for (const auto& card : liveCards)
        if (card.get() != selectedCard) card->Draw(scroll, host_.CardLabel(card->dataSetId), font);
    if (selectedCard) selectedCard->Draw(scroll, host_.CardLabel(selectedCard->dataSetId), font);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    preview.Draw(font);
    leftArrow.DrawOutline(1, 1, 1);
    rightArrow.DrawOutline(1, 1, 1);
}
