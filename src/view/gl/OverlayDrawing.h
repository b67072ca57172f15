#pragma once
// The GL side of the screen overlays and the gallery: their built-in
// textures and the binding of shared textures. The Draw operations of the
// overlay records themselves are defined in OverlayDrawing.cpp. Every call
// needs the view's GL context current.
#include "view/ScreenOverlays.h"
#include "view/gl/Textures.h"

class Gallery;

// A texture made by the GL layer as a shared reference; its deleter still
// frees the texture and the int.
TextureRef ShareTexture(TextureHolder texture);

// Makes the built-in pictures of the close button, the save indicator and
// the gallery's close mark into their textures (a missing texture draws as
// a plain quad).
void CreateOverlayTextures(CloseButton& closeButton, SaveIndicator& saveIndicator, Gallery& gallery);

// Unit 0 active, 2D texturing on, the texture bound (0 for none).
void BindTextureRef(const TextureRef& texture);
