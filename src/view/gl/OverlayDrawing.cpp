/*
 * Turns the overlay and gallery records into GL drawing: it builds their built-in icon textures,
 * binds shared textures on unit 0, and draws each overlay flat over the scene. Each top-level Draw
 * function opens a FlatOverlayState, which saves the enable, colour-buffer, current and viewport
 * state and switches off depth test, culling and lighting. On scope exit it unbinds the texture
 * and restores that state. In between, the function calls BeginOverlay2D with the record's size
 * and draws quads, outlines and text. Gallery cards are drawn inside a model-view translated by
 * the scroll, and the preview and arrows after it is popped.
 */
#include "view/gl/OverlayDrawing.h"

#include <GL/glew.h>

#include "view/Gallery.h"
#include "view/gl/CameraGl.h"
#include "view/gl/GlFonts.h"
#include "view/gl/QuadWidgetGl.h"

// Moves the owning holder into a shared reference, so the gallery and every card can hold the one
// texture.
TextureRef ShareTexture(TextureHolder texture) { return TextureRef(std::move(texture)); }

void CreateOverlayTextures(CloseButton& closeButton, SaveIndicator& saveIndicator, Gallery& gallery) {
    // Each built-in picture is a square RGB block, kOverlayPictureSize on a side, made into a
    // colour-keyed texture.
    auto make = [](const std::vector<unsigned char>& rgb) {
        return ShareTexture(CreateColorKeyTexture(rgb.data(), kOverlayPictureSize, kOverlayPictureSize));
    };
    closeButton.icon = make(CloseButtonPicture());
    saveIndicator.icon = make(SavePicture());
    gallery.closeMarkTexture = make(CloseMarkPicture());
    // Cards that already exist are pointed at the new close mark, so all of them share the
    // gallery's texture.
    for (auto& card : gallery.liveCards) card->closeMark = gallery.closeMarkTexture;
}

void BindTextureRef(const TextureRef& texture) {
    // With GLEW this is a function pointer that is null when the driver lacks it; the call is then
    // skipped.
    if (glActiveTexture) glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    // A null reference binds 0, so the quad shows only its vertex colours.
    glBindTexture(GL_TEXTURE_2D, texture ? GLuint(*texture) : 0);
}

namespace {
// The overlays draw flat and restore whatever the scene had enabled.
class FlatOverlayState {
public:
    explicit FlatOverlayState(bool blend) {
        // The viewport is saved because BeginOverlay2D is called with the overlay's own size. The
        // pushed enable bits also bring back the scene's texturing and blending.
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        if (blend) {
            glEnable(GL_BLEND);
            // Ordinary alpha blending: source weighted by its alpha, the frame by one minus it.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
    }
    ~FlatOverlayState() {
        // Texture bindings are not in the pushed groups, so the texture is unbound here, or the
        // last icon would stay bound for the scene.
        UnbindOverlayTexture();
        glPopAttrib();
    }
    FlatOverlayState(const FlatOverlayState&) = delete;
    FlatOverlayState& operator=(const FlatOverlayState&) = delete;
};

void PrintLines(BitmapFont* font, bool centred, float r, float g, float b, const std::vector<OverlayText>& lines) {
    // A null font or no lines skips Begin and End entirely. Each line prints at its own position,
    // and the text goes through "%s" so it is never read as a format.
    if (!font || lines.empty()) return;
    font->Begin(centred, r, g, b, false);
    for (const OverlayText& line : lines) font->Printf(line.x, line.y, "%s", line.text.c_str());
    font->End();
}
}  // namespace

// ---- screen overlays -----------------------------------------------------------

void DrawLoadingOverlay(const LoadingOverlay& overlay) {
    // No blending here: the loading screen is drawn opaque.
    FlatOverlayState state(false);
    BeginOverlay2D(overlay.width, overlay.height);
    UnbindOverlayTexture();
    if (overlay.showBar) {
        const QuadWidget frame = overlay.BarFrame();
        // The frame is drawn and outlined in black, then the fill is drawn over it.
        DrawQuad(frame, false);
        DrawQuadOutline(frame, 0, 0, 0);
        DrawQuad(overlay.BarFill(), false);
    }
    PrintLines(overlay.font, true, 0, 0, 0, overlay.Lines());
}

void DrawCloseButton(const CloseButton& button) {
    FlatOverlayState state(true);
    BeginOverlay2D(button.width, button.height);
    BindTextureRef(button.icon);
    DrawQuad(button.quad, true);
}

void DrawSaveIndicator(const SaveIndicator& indicator, const std::vector<int32_t>& jobPercentages) {
    // The return comes before the state guard, so an empty list pushes no GL state.
    if (jobPercentages.empty()) return;
    FlatOverlayState state(true);
    BeginOverlay2D(indicator.width, indicator.height);
    BindTextureRef(indicator.icon);
    DrawQuad(indicator.quad, false);
    // Unbinding first keeps the icon's texels out of the outline's colour.
    UnbindOverlayTexture();
    DrawQuadOutline(indicator.quad, 0, 0, 0);
    PrintLines(indicator.font, false, 0, 0, 0, indicator.Lines(jobPercentages));
}

// ---- gallery ---------------------------------------------------------------------

void DrawGalleryCard(const GalleryCard& card, float scroll, const GalleryCardLabel& label, BitmapFont* font) {
    // c is the picture height. The caption sits c + c / 16 above the picture's y (integer
    // division). For c = 160, x = 100, offsetX = 0.5 and scroll = 12.7, captionX = int(180.5) =
    // 180, then int(192.7) = 192.
    const int c = card.picture.h;
    // Captured views are stored bottom row first: flipped, the picture is upright.
    BindTextureRef(card.thumbnail);
    DrawQuad(card.picture, true);
    const int captionY = int(float(card.picture.y) + card.picture.offsetY + float(c + c / 16));
    const int captionX = int(float(int(float(card.picture.x) + card.picture.offsetX + float(c / 2))) + scroll);
    // The filter text is printed as data, never used as a format.
    PrintLines(font, true, 0, 0, 0, {{captionX, captionY, label.caption}});
    // Not flipped: the reflection shows the picture mirrored below the card.
    BindTextureRef(card.thumbnail);
    DrawQuad(card.reflection, false);
    UnbindOverlayTexture();
    DrawQuadOutline(card.picture, 0, 0, 0);
    DrawQuadOutline(card.reflection, 0, 0, 0);

    // Texels with alpha below 1 are discarded, so only the opaque part of the close mark covers
    // the card.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 1.0f);
    BindTextureRef(card.closeMark);
    DrawQuad(card.closeBox, true);
    UnbindOverlayTexture();
    glDisable(GL_ALPHA_TEST);

    if (label.hasRayFile) {
        // The mode label is c below the caption in y. It is blue in far-field mode and black in
        // near-field mode.
        const float blue = label.farFieldShown ? 1.0f : 0.0f;
        PrintLines(font, true, 0, 0, blue,
                   {{captionX, captionY - c, label.farFieldShown ? "Far-field mode" : "Near-field mode"}});
    }
}

void DrawGalleryPreview(const GalleryPreview& preview, BitmapFont* font) {
    if (!preview.caption.empty())
        PrintLines(font, true, 0, 0, 0, {{int(preview.captionX), int(preview.captionY), preview.caption}});
    // The textures are weak references: an expired one locks to null and binds 0. B is drawn
    // first, so A lies over it.
    BindTextureRef(preview.textureB.lock());
    DrawQuad(preview.quadB, true);
    UnbindOverlayTexture();
    DrawQuadOutline(preview.quadB, 0, 0, 0);
    BindTextureRef(preview.textureA.lock());
    DrawQuad(preview.quadA, true);
    UnbindOverlayTexture();
    DrawQuadOutline(preview.quadA, 0, 0, 0);
}

void DrawGallery(const Gallery& gallery) {
    FlatOverlayState state(true);
    BeginOverlay2D(gallery.width, gallery.height);
    UnbindOverlayTexture();
    // The strip is drawn before the scroll translation, so it stays in place.
    DrawQuad(gallery.strip, true);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(gallery.scroll, 0, 0);
    auto drawCard = [&](const GalleryCard& card) {
        DrawGalleryCard(card, gallery.scroll, gallery.CardLabel(card.dataSetId), gallery.font);
    };
    // Closing cards are drawn first and the selected card last, so the selected card lies over the
    // rest.
    for (const auto& card : gallery.closingCards) drawCard(*card);
    for (const auto& card : gallery.liveCards)
        if (card.get() != gallery.selectedCard) drawCard(*card);
    if (gallery.selectedCard) drawCard(*gallery.selectedCard);
    // The mode is selected again so the pop acts on the model-view stack.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    DrawGalleryPreview(gallery.preview, gallery.font);
    DrawQuadOutline(gallery.leftArrow, 1, 1, 1);
    DrawQuadOutline(gallery.rightArrow, 1, 1, 1);
}
