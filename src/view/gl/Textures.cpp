/*
 * Makes, binds and frees the overlay textures. Each texture's GL name lives in a heap int owned by
 * a TextureHolder. MakeTexture generates the name, wraps it at once, uploads the pixels through
 * UploadTightTexture and restores the binding and enable state. The two public creators differ
 * only in the pixel format they pass and in the colour-key conversion done first.
 * BindOverlayTexture and UnbindOverlayTexture bracket drawing with such a texture on unit 0.
 */
#include "view/gl/Textures.h"

#include <GL/glew.h>

#include "view/QuadWidget.h"

// A null holder pointer does nothing, and a name of 0 deletes no texture; in every other case the
// int itself is freed.
void TextureDeleter::operator()(int* name) const {
    if (!name) return;
    const GLuint texture = GLuint(*name);
    if (texture != 0) glDeleteTextures(1, &texture);
    delete name;
}

void UploadTightTexture(int internalFormat, int width, int height, unsigned format, const unsigned char* pixels) {
    // Pushing the client pixel-store state and popping it after the upload leaves the caller's
    // unpack settings as they were. Row length and skips go to 0 so that settings left by earlier
    // sub-image reads cannot shift this read.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glPopClientAttrib();
}

namespace {
// A new texture of tightly packed pixels with linear filters; leaves 2D
// texturing off and no texture bound.
TextureHolder MakeTexture(int internalFormat, GLenum format, const unsigned char* pixels, int width, int height) {
    GLuint name = 0;
    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &name);
    // With no name the enable is undone, so texturing is off on failure as well.
    if (name == 0) {
        glDisable(GL_TEXTURE_2D);
        return nullptr;
    }
    // From here the holder owns the name: dropping it deletes the texture.
    TextureHolder holder(new int(int(name)));
    glBindTexture(GL_TEXTURE_2D, name);
    UploadTightTexture(internalFormat, width, height, format, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    return holder;
}
}  // namespace

TextureHolder CreateColorKeyTexture(const unsigned char* rgb, int width, int height) {
    // An empty conversion result yields no texture and makes no GL call.
    const std::vector<unsigned char> rgba = ColorKeyToRgba(rgb, width, height);
    if (rgba.empty()) return nullptr;
    return MakeTexture(GL_RGBA, GL_RGBA, rgba.data(), width, height);
}

TextureHolder CreateOpaqueTexture(const unsigned char* rgb, int width, int height) {
    // No pixels or a non-positive size makes no GL call.
    if (!rgb || width <= 0 || height <= 0) return nullptr;
    return MakeTexture(GL_RGB, GL_RGB, rgb, width, height);
}

namespace {
// GLEW loads glActiveTexture; before glewInit (or on a 1.1 driver) there is
// only the one unit and nothing to select.
void SelectTextureUnitZero() {
    if (glActiveTexture) glActiveTexture(GL_TEXTURE0);
}
}  // namespace

void BindOverlayTexture(const TextureHolder& texture) {
    SelectTextureUnitZero();
    glEnable(GL_TEXTURE_2D);
    // A null holder binds 0, the default texture, instead of being dereferenced.
    glBindTexture(GL_TEXTURE_2D, texture ? GLuint(*texture) : 0);
}

void UnbindOverlayTexture() {
    SelectTextureUnitZero();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}
