/*
 * Tests for drawing quads and colour-keyed textures into the GL test canvas, checked by reading
 * the pixels back. Each test calls GlTestCanvas::Begin, then Pixels2D, draws, and then reads the
 * canvas once into a wxImage. Pixels2D makes one GL unit one pixel with the origin at the bottom
 * left, so quad coordinates are pixel coordinates. At turns that bottom-up y into the top-down
 * rows of the wxImage.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "view/gl/QuadWidgetGl.h"
#include "view/gl/GlTestCanvas.h"
#include "view/gl/Textures.h"

namespace {
// Sets an orthographic projection over the whole canvas and an identity model-view, so later draws
// use window pixels directly.
void Pixels2D() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, GlTestCanvas::Width(), 0, GlTestCanvas::Height(), -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Colour of the pixel at (x, y), y from the bottom.
wxImage::RGBValue At(const wxImage& image, int x, int y) {
    // wxImage rows run from the top. On the 240-pixel-high canvas, y 0 reads row 239.
    const int row = image.GetHeight() - 1 - y;
    return {image.GetRed(x, row), image.GetGreen(x, row), image.GetBlue(x, row)};
}
}  // namespace

TEST(QuadWidgetDraw, OddWidthIsDrawnFromIntegerHalvesAboutTheCentre) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    Pixels2D();
    QuadWidget quad(100, 50, 5, 9);  // halves 2 and 4: x 100..104, y 50..58
    DrawQuad(quad, false);
    const wxImage image = GlTestCanvas::Read();
    // Width 5 and height 9 give halves 2 and 4, so 4 columns by 8 rows are lit. The second check
    // over the whole canvas shows that nothing lies outside that box.
    EXPECT_EQ(LitPixels(image, 100, 50, 104, 58), 4 * 8);
    EXPECT_EQ(LitPixels(image, 0, 0, GlTestCanvas::Width(), GlTestCanvas::Height()), 4 * 8);
}

TEST(QuadWidgetDraw, CornerColoursOffsetsAndOutline) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    Pixels2D();
    // Smooth shading blends the four corner colours, so a pixel next to a corner takes almost that
    // corner's colour.
    glShadeModel(GL_SMOOTH);
    QuadWidget quad(20, 20, 100, 60);
    // The checks below show that the first colour lands top left, the third bottom left and the
    // fourth bottom right.
    quad.SetCornerColors({1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1});
    // The offset moves the quad from x 20..120 to 120..220. The samples at x 121 and 218 fall one
    // or two pixels inside its left and right edges.
    quad.offsetX = 100;  // slid right
    DrawQuad(quad, false);
    QuadWidget frame(10, 150, 40, 40);
    DrawQuadOutline(frame, 0, 1, 0);
    const wxImage image = GlTestCanvas::Read();
    const auto topLeft = At(image, 121, 78), bottomLeft = At(image, 121, 21), bottomRight = At(image, 218, 21);
    EXPECT_GT(topLeft.red, 240);
    EXPECT_LT(topLeft.blue, 16);
    EXPECT_GT(bottomLeft.blue, 240);
    EXPECT_LT(bottomLeft.red, 16);
    EXPECT_GT(bottomRight.red + bottomRight.green + bottomRight.blue, 3 * 240);
    EXPECT_EQ(LitPixels(image, 20, 20, 119, 80), 0) << "the offset moves the quad";
    // The outline is a border only.
    EXPECT_GT(LitPixels(image, 8, 148, 53, 193), 100);
    // The band 8..53 around the 10..50 frame has lit pixels, but the interior 15..45 stays dark.
    EXPECT_EQ(LitPixels(image, 15, 155, 45, 185), 0);
}

TEST(ColorKeyTexture, KeyedPixelsAreTransparentAndFlipTurnsTheImage) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    Pixels2D();
    // 3 x 2 pixels, first row on top: red key, green, blue / white, grey, key with blue.
    const unsigned char rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 128, 128, 128, 255, 0, 200};
    TextureHolder texture = CreateColorKeyTexture(rgb, 3, 2);
    ASSERT_TRUE(texture);
    // Creating the texture leaves 2D texturing switched off.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    BindOverlayTexture(texture);
    // Nearest filtering turns each texel into a solid block: 20 by 20 pixels on a 60 by 40 quad.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glEnable(GL_BLEND);
    // With alpha blending, keyed texels leave the black background visible.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    QuadWidget upright(0, 0, 60, 40);
    DrawQuad(upright, false);
    QuadWidget flipped(100, 0, 60, 40);
    DrawQuad(flipped, true);
    UnbindOverlayTexture();
    glDisable(GL_BLEND);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    // The flipped draw changes the matrix mode and the texture matrix, and these checks show both
    // are put back. Element 5 is the y scale.
    EXPECT_EQ(matrixMode, GL_MODELVIEW) << "a flipped draw gives the model-view back";
    GLfloat textureMatrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
    EXPECT_EQ(textureMatrix[5], 1.0f) << "and leaves the texture matrix as identity";

    const wxImage image = GlTestCanvas::Read();
    // Upright: keyed red at top-left shows the black background, green top middle.
    EXPECT_EQ(At(image, 10, 30).red, 0);
    EXPECT_GT(At(image, 30, 30).green, 240);
    EXPECT_GT(At(image, 50, 30).blue, 240);
    EXPECT_GT(At(image, 10, 10).red, 240);
    // The bottom-right texel (255, 0, 200) is keyed as well, so blue reads 0 there.
    EXPECT_EQ(At(image, 50, 10).blue, 0) << "red 255, green 0 with blue is transparent too";
    // Flipped: rows exchanged.
    EXPECT_GT(At(image, 110, 30).green, 240);  // white
    // In the flipped quad, the keyed top-left texel now sits in the bottom row.
    EXPECT_EQ(At(image, 110, 10).red, 0);      // the key
    EXPECT_GT(At(image, 130, 10).green, 240);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const GLuint name = GLuint(*texture);
    // Resetting the holder deletes the GL texture name.
    texture.reset();
    EXPECT_FALSE(glIsTexture(name));
    // A zero width gives an empty holder.
    EXPECT_FALSE(CreateColorKeyTexture(rgb, 0, 2));
}
