#pragma once
// Textures of the overlays, and the quad widget's drawing. A texture is held
// as a heap int with its GL name; the holder deletes the texture and the int
// together, so the GL context must be current when a holder lets go.
#include <memory>

struct TextureDeleter {
    void operator()(int* name) const;
};
using TextureHolder = std::unique_ptr<int, TextureDeleter>;

// Uploads a colour-keyed RGB picture (3 bytes a pixel, first row first) as an
// RGBA texture with linear filters: red 255 with green 0 becomes transparent.
// Null when the picture is empty or GL gives no texture name. The caller keeps
// its pixels. Leaves 2D texturing off and no texture bound.
TextureHolder CreateColorKeyTexture(const unsigned char* rgb, int width, int height);

// Uploads an RGB picture (3 bytes a pixel, first row first) as an opaque
// texture with linear filters, for pictures with no transparent colour (a
// colour ramp may well contain pure red). Otherwise as CreateColorKeyTexture.
TextureHolder CreateOpaqueTexture(const unsigned char* rgb, int width, int height);

// Makes texture unit 0 active, enables 2D texturing and binds the texture
// (texture 0 when the holder is null).
void BindOverlayTexture(const TextureHolder& texture);
// Unit 0 active, 2D texturing off, no texture bound.
void UnbindOverlayTexture();

// Uploads tightly packed pixel rows (format GL_RGB, GL_RGBA or GL_ALPHA) into
// the bound 2D texture's level 0. The unpack alignment is 1 during the upload:
// rows of an odd width times 3 bytes are not padded.
void UploadTightTexture(int internalFormat, int width, int height, unsigned format, const unsigned char* pixels);
