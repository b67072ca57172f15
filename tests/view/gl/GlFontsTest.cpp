#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>

#include "view/gl/GlFonts.h"
#include "view/gl/GlTestCanvas.h"

namespace {
// Leftmost and rightmost lit columns in the rows y0..y1 (from the bottom).
std::pair<int, int> LitColumns(const wxImage& image, int y0, int y1) {
    int left = image.GetWidth(), right = -1;
    for (int x = 0; x < image.GetWidth(); ++x)
        if (LitPixels(image, x, y0, x + 1, y1) > 0) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    return {left, right};
}
}  // namespace

TEST(BitmapFont, ListsReservedBuiltAndDeletedAreTheSame) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    GLuint base = 0;
    {
        auto font = BitmapFont::Create(16);
        ASSERT_TRUE(font->IsValid()) << "no bold sans-serif font found";
        EXPECT_FALSE(font->fontFile.empty());
        base = font->listBase;
        // A list made after the font must not fall inside the glyph block,
        // and every glyph list of the block must exist.
        const GLuint after = glGenLists(1);
        EXPECT_GE(after, base + BitmapFont::kListCount);
        glDeleteLists(after, 1);
        for (int i = 0; i < BitmapFont::kListCount; ++i) ASSERT_TRUE(glIsList(base + GLuint(i))) << i;
    }
    for (int i = 0; i < BitmapFont::kListCount; ++i) EXPECT_FALSE(glIsList(base + GLuint(i))) << i;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(BitmapFont, TextPrintsWhereAskedInItsColour) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    auto font = BitmapFont::Create(16);
    ASSERT_TRUE(font->IsValid());
    font->Begin(false, 1, 1, 0, false);
    font->Printf(40, 100, "H%d", 8);
    font->End();
    const wxImage image = GlTestCanvas::Read();
    // Glyphs sit on the baseline at y = 100, at most one em high, and start
    // at x = 40 (a couple of pixels of side bearing).
    EXPECT_GT(LitPixels(image, 40, 100, 80, 117), 40);
    EXPECT_EQ(LitPixels(image, 0, 0, GlTestCanvas::Width(), 98), 0) << "ink below the baseline";
    EXPECT_EQ(LitPixels(image, 0, 118, GlTestCanvas::Width(), GlTestCanvas::Height()), 0) << "ink above one em";
    EXPECT_EQ(LitPixels(image, 0, 0, 39, GlTestCanvas::Height()), 0) << "ink left of the start";
    const auto [left, right] = LitColumns(image, 100, 117);
    EXPECT_LE(left, 43);
    EXPECT_LT(right, 40 + 2 * 16);
    // Yellow, as asked.
    const wxImage::RGBValue inked(255, 255, 0);
    bool sawYellow = false;
    for (int x = left; x <= right && !sawYellow; ++x)
        for (int y = GlTestCanvas::Height() - 117; y < GlTestCanvas::Height() - 100; ++y)
            if (image.GetRed(x, y) == inked.red && image.GetGreen(x, y) == inked.green && image.GetBlue(x, y) == 0)
                sawYellow = true;
    EXPECT_TRUE(sawYellow);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(BitmapFont, CentredTextMovesLeftByItsEstimatedHalfWidth) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    auto font = BitmapFont::Create(11);
    ASSERT_TRUE(font->IsValid());
    font->Begin(true, 1, 1, 1, false);
    font->Printf(150, 60, "%s", "HHHHHHHHHH");  // 10 characters: 5 * trunc(11 / 1.7) = 30 pixels left
    font->Printf(150, 20, "H");                 // one character: not moved
    font->End();
    EXPECT_FALSE(font->centred) << "End clears the centred flag";
    const wxImage image = GlTestCanvas::Read();
    EXPECT_NEAR(LitColumns(image, 60, 72).first, 120, 2);
    EXPECT_NEAR(LitColumns(image, 20, 32).first, 150, 2);
}

TEST(BitmapFont, TextStartingLeftOfTheWindowIsClippedNotDropped) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    auto font = BitmapFont::Create(16);
    ASSERT_TRUE(font->IsValid());
    font->Begin(false, 1, 1, 1, false);
    font->Printf(-6, 50, "HHHH");
    font->End();
    EXPECT_GT(LitPixels(GlTestCanvas::Read(), 0, 50, 60, 67), 40);
}

TEST(BitmapFont, OverlongTextsAndControlBytesAreHarmless) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    auto font = BitmapFont::Create(11);
    ASSERT_TRUE(font->IsValid());
    const std::string longText(5000, 'W');
    font->Begin(false, 1, 1, 1, false);
    font->Printf(0, 10, "%s", longText.c_str());
    font->Printf(0, 40, "\x01\x1f");  // no glyphs below space: nothing drawn
    font->Printf(0, 70, nullptr);
    font->Print(0, 100, "\xB0");  // the degree sign has a glyph
    font->End();
    const wxImage image = GlTestCanvas::Read();
    EXPECT_GT(LitPixels(image, 0, 10, GlTestCanvas::Width(), 22), 100);
    EXPECT_EQ(LitPixels(image, 0, 35, GlTestCanvas::Width(), 90), 0);
    EXPECT_GT(LitPixels(image, 0, 100, 20, 115), 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(BitmapFont, OwnViewportIsTheRecordsSize) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    auto font = BitmapFont::Create(16);
    ASSERT_TRUE(font->IsValid());
    font->width = 100;
    font->height = 80;
    font->Begin(false, 1, 1, 1, true);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    font->Printf(10, 10, "H");
    font->End();
    EXPECT_EQ(viewport[2], 100);
    EXPECT_EQ(viewport[3], 80);
    EXPECT_GT(LitPixels(GlTestCanvas::Read(), 10, 10, 30, 30), 10);
}

TEST(OutlineFont, GlyphsAreMadeForEveryByteAndDeletedWithTheFont) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    GLuint base = 0;
    {
        auto font = CreateOutlineFont();
        ASSERT_TRUE(font->IsValid()) << "no scalable monospace font found";
        base = font->listBase;
        for (int i = 0; i < OutlineFont::kListCount; ++i) ASSERT_TRUE(glIsList(base + GLuint(i))) << i;
        // A monospace face: every printable ASCII character advances alike,
        // about 0.6 em.
        const float advance = font->metrics['M'].cellIncX;
        EXPECT_GT(advance, 0.4f);
        EXPECT_LT(advance, 0.8f);
        for (int c = 33; c < 127; ++c) EXPECT_FLOAT_EQ(font->metrics[size_t(c)].cellIncX, advance) << c;
        EXPECT_GT(font->metrics['M'].blackBoxY, 0.5f);
        EXPECT_EQ(font->centred, false);
    }
    for (int i = 0; i < OutlineFont::kListCount; ++i) EXPECT_FALSE(glIsList(base + GLuint(i))) << i;
}

namespace {
// An orthographic scene 100 units to each side of the centre, turned by the
// given angle about y, in which the tests place 3D text.
void SceneTurnedAboutY(float degrees) {
    const double aspect = double(GlTestCanvas::Width()) / GlTestCanvas::Height();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100 * aspect, 100 * aspect, -100, 100, -800, 800);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(degrees, 0, 1, 0);
}
}  // namespace

TEST(OutlineFont, Text3DFacesTheViewerWhateverTheRotation) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    auto font = CreateOutlineFont();
    ASSERT_TRUE(font->IsValid());
    const int cx = GlTestCanvas::Width() / 2, cy = GlTestCanvas::Height() / 2;
    const double pixelsPerUnit = GlTestCanvas::Height() / 200.0;
    for (float degrees : {0.0f, 90.0f}) {
        SCOPED_TRACE(degrees);
        ASSERT_TRUE(GlTestCanvas::Begin());
        SceneTurnedAboutY(degrees);
        DrawText3D(*font, 0, 0, 0, 40, "HH");
        const wxImage image = GlTestCanvas::Read();
        // Two glyphs of 40 units per em to the right of and above the point,
        // as full letters even when the scene is turned edge-on.
        const int em = int(40 * pixelsPerUnit);
        EXPECT_GT(LitPixels(image, cx, cy, cx + 2 * em, cy + em), em * em / 4);
        EXPECT_EQ(LitPixels(image, 0, 0, cx - 2, GlTestCanvas::Height()), 0);
        EXPECT_EQ(LitPixels(image, 0, 0, GlTestCanvas::Width(), cy - 2), 0);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(OutlineFont, CentredText3DStartsLeftOfThePoint) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    auto font = CreateOutlineFont();
    ASSERT_TRUE(font->IsValid());
    SceneTurnedAboutY(0);
    font->centred = true;
    DrawText3D(*font, 0, 0, 0, 40, "HHHH");  // assumed width 4 * 16 = 64, starts 64 / 1.8 = 35.6 left
    DrawText3D(*font, 0, -60, 0, 40, "%s", "");
    font->centred = false;
    const wxImage image = GlTestCanvas::Read();
    const double pixelsPerUnit = GlTestCanvas::Height() / 200.0;
    const int cx = GlTestCanvas::Width() / 2, cy = GlTestCanvas::Height() / 2;
    const int start = cx - int(35.6 * pixelsPerUnit);
    EXPECT_EQ(LitPixels(image, 0, cy, start - 1, cy + 60), 0);
    EXPECT_GT(LitPixels(image, start, cy, cx, cy + 60), 50);
    EXPECT_EQ(LitPixels(image, 0, 0, GlTestCanvas::Width(), cy - 2), 0) << "an empty text draws nothing";
}
