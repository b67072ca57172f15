#pragma once
// The GL side of the screen overlays and the gallery: their built-in
// textures, the binding of shared textures and the drawing of the overlay
// records, which hold no drawing of their own. Every call needs the view's
// GL context current.
#include <cstdint>
#include <vector>

#include "view/ScreenOverlays.h"
#include "view/gl/Textures.h"

class BitmapFont;
class Gallery;
class GalleryCard;
class GalleryPreview;
struct GalleryCardLabel;

// A texture made by the GL layer as a shared reference; its deleter still
// frees the texture and the int.
TextureRef ShareTexture(TextureHolder texture);

// Makes the built-in pictures of the close button, the save indicator and
// the gallery's close mark into their textures (a missing texture draws as
// a plain quad).
void CreateOverlayTextures(CloseButton& closeButton, SaveIndicator& saveIndicator, Gallery& gallery);

// Unit 0 active, 2D texturing on, the texture bound (0 for none).
void BindTextureRef(const TextureRef& texture);

// Each draws flat over the scene and leaves the GL state as it found it.
void DrawLoadingOverlay(const LoadingOverlay& overlay);
void DrawCloseButton(const CloseButton& button);
// Draws nothing when `jobPercentages` is empty. The caller takes the list
// once (under the job registry's lock) and passes it here, so the count and
// the lines always agree.
void DrawSaveIndicator(const SaveIndicator& indicator, const std::vector<int32_t>& jobPercentages);
void DrawGallery(const Gallery& gallery);
// Parts of the gallery, in the gallery's scrolled model-view.
void DrawGalleryCard(const GalleryCard& card, float scroll, const GalleryCardLabel& label, BitmapFont* font);
void DrawGalleryPreview(const GalleryPreview& preview, BitmapFont* font);
