/*
 * Tests the bitmap and outline fonts on a real GL context from the test canvas. Most tests begin
 * the canvas, create a font, draw through Begin, Print or Printf and End, or through DrawText3D,
 * then read the frame back and count lit pixels in regions measured from the bottom-left corner.
 * Other tests check that each font's block of display lists is created in full and deleted with
 * it. One test checks that text drawing shows through, and restores, a long list of GL state a
 * caller may have set.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "view/gl/GlFonts.h"
#include "view/gl/GlTestCanvas.h"

namespace {
// Leftmost and rightmost lit columns in the rows y0..y1 (from the bottom).
std::pair<int, int> LitColumns(const wxImage& image, int y0, int y1) {
    // left starts past the last column and right at -1, so a band with no ink returns (width, -1).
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
        // The inner block destroys the font before the loop at the end checks that its lists are
        // gone.
        auto font = BitmapFont::Create(16);
        ASSERT_TRUE(font->IsValid()) << "no bold sans-serif font found";
        EXPECT_FALSE(font->fontFile.empty());
        base = font->listBase;
        // A list made after the font must not fall inside the glyph block,
        // and every glyph list of the block must exist.
        const GLuint after = glGenLists(1);
        // A list generated after the font must not land inside its block, which shows that the
        // whole block of kListCount names was reserved.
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
    // The flag and three colour values ask for uncentred yellow text, which the check below looks
    // for. The last argument leaves the viewport as it is.
    font->Begin(false, 1, 1, 0, false);
    font->Printf(40, 100, "H%d", 8);
    font->End();
    const wxImage image = GlTestCanvas::Read();
    // Glyphs sit on the baseline at y = 100, at most one em high, and start
    // at x = 40 (a couple of pixels of side bearing).
    EXPECT_GT(LitPixels(image, 40, 100, 80, 117), 40);
    // Rows 98 and 99 are left out, giving two rows of slack below the baseline at 100.
    EXPECT_EQ(LitPixels(image, 0, 0, GlTestCanvas::Width(), 98), 0) << "ink below the baseline";
    EXPECT_EQ(LitPixels(image, 0, 118, GlTestCanvas::Width(), GlTestCanvas::Height()), 0) << "ink above one em";
    EXPECT_EQ(LitPixels(image, 0, 0, 39, GlTestCanvas::Height()), 0) << "ink left of the start";
    const auto [left, right] = LitColumns(image, 100, 117);
    EXPECT_LE(left, 43);
    // Two glyphs must end before two ems, 16 pixels each, past the start.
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
    // The first argument turns centring on, so each Printf moves its start left.
    font->Begin(true, 1, 1, 1, false);
    font->Printf(150, 60, "%s", "HHHHHHHHHH");  // 10 characters: 5 * trunc(11 / 1.7) = 30 pixels left
    font->Printf(150, 20, "H");                 // one character: not moved
    font->End();
    EXPECT_FALSE(font->centred) << "End clears the centred flag";
    const wxImage image = GlTestCanvas::Read();
    // Ten characters start about 30 pixels left of 150. A single character is not moved, which
    // fits a shift of half the length in characters, rounded down to zero for one character.
    EXPECT_NEAR(LitColumns(image, 60, 72).first, 120, 2);
    EXPECT_NEAR(LitColumns(image, 20, 32).first, 150, 2);
}

TEST(BitmapFont, TextStartingLeftOfOrBelowTheWindowIsClippedNotDropped) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    auto font = BitmapFont::Create(16);
    ASSERT_TRUE(font->IsValid());
    font->Begin(false, 1, 1, 1, false);
    // Both texts start six pixels outside the window. Their visible parts must still be drawn, not
    // the whole string skipped.
    font->Printf(-6, 50, "HHHH");
    font->Printf(200, -6, "HHHH");
    font->End();
    const wxImage image = GlTestCanvas::Read();
    EXPECT_GT(LitPixels(image, 0, 50, 60, 67), 40);
    EXPECT_GT(LitPixels(image, 200, 0, 260, 11), 40);
}

TEST(BitmapFont, OverlongTextsAndControlBytesAreHarmless) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    auto font = BitmapFont::Create(11);
    ASSERT_TRUE(font->IsValid());
    // 5000 W characters run far past the canvas width.
    const std::string longText(5000, 'W');
    font->Begin(false, 1, 1, 1, false);
    font->Printf(0, 10, "%s", longText.c_str());
    font->Printf(0, 40, "\x01\x1f");  // no glyphs below space: nothing drawn
    font->Printf(0, 70, nullptr);
    font->Print(0, 100, "\xB0");  // the degree sign has a glyph
    font->End();
    const wxImage image = GlTestCanvas::Read();
    EXPECT_GT(LitPixels(image, 0, 10, GlTestCanvas::Width(), 22), 100);
    // The control bytes and the null format string must leave rows 35 to 90 dark.
    EXPECT_EQ(LitPixels(image, 0, 35, GlTestCanvas::Width(), 90), 0);
    // Print takes the byte 0xB0 as it is, and this checks that a glyph is drawn for it.
    EXPECT_GT(LitPixels(image, 0, 100, 20, 115), 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(BitmapFont, OwnViewportIsTheRecordsSize) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    auto font = BitmapFont::Create(16);
    ASSERT_TRUE(font->IsValid());
    // With the last Begin argument true, these fields become the viewport, so it is read between
    // Begin and End.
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

namespace {
// The states a caller may have set that text drawing touches, by name.
std::vector<std::pair<std::string, double>> TextRelevantState() {
    // Each value is stored by name in a fixed order, so two snapshots can be compared entry by
    // entry.
    std::vector<std::pair<std::string, double>> state;
    const auto integers = [&](const char* name, GLenum what, int count) {
        // The zeroed 16-value buffer fits the largest query, a 4x4 matrix. count picks how many of
        // its values to record.
        GLint values[16] = {};
        glGetIntegerv(what, values);
        for (int i = 0; i < count; ++i) state.emplace_back(name + std::to_string(i), values[i]);
    };
    const auto floats = [&](const char* name, GLenum what, int count) {
        GLfloat values[16] = {};
        glGetFloatv(what, values);
        for (int i = 0; i < count; ++i) state.emplace_back(name + std::to_string(i), values[i]);
    };
    integers("active texture", GL_ACTIVE_TEXTURE, 1);
    integers("matrix mode", GL_MATRIX_MODE, 1);
    integers("model-view depth", GL_MODELVIEW_STACK_DEPTH, 1);
    integers("projection depth", GL_PROJECTION_STACK_DEPTH, 1);
    floats("model-view ", GL_MODELVIEW_MATRIX, 16);
    floats("projection ", GL_PROJECTION_MATRIX, 16);
    integers("blend src", GL_BLEND_SRC, 1);
    integers("blend dst", GL_BLEND_DST, 1);
    integers("alpha func", GL_ALPHA_TEST_FUNC, 1);
    floats("alpha ref", GL_ALPHA_TEST_REF, 1);
    integers("depth func", GL_DEPTH_FUNC, 1);
    integers("cull face", GL_CULL_FACE_MODE, 1);
    integers("polygon mode ", GL_POLYGON_MODE, 2);
    integers("list base", GL_LIST_BASE, 1);
    integers("unpack alignment", GL_UNPACK_ALIGNMENT, 1);
    // The active texture unit is the first entry. The per-unit state below is read on unit 0, then
    // the caller's unit is selected again so taking the snapshot changes nothing.
    const GLint active = state.front().second;
    glActiveTexture(GL_TEXTURE0);
    for (const auto& [name, cap] :
         std::initializer_list<std::pair<const char*, GLenum>>{{"depth test", GL_DEPTH_TEST},
                                                               {"blend", GL_BLEND},
                                                               {"alpha test", GL_ALPHA_TEST},
                                                               {"lighting", GL_LIGHTING},
                                                               {"cull", GL_CULL_FACE},
                                                               {"texture 2D", GL_TEXTURE_2D},
                                                               {"texgen s", GL_TEXTURE_GEN_S}})
        state.emplace_back(name, glIsEnabled(cap));
    integers("texture binding", GL_TEXTURE_BINDING_2D, 1);
    integers("texture matrix depth", GL_TEXTURE_STACK_DEPTH, 1);
    floats("texture matrix ", GL_TEXTURE_MATRIX, 16);
    floats("texture coords ", GL_CURRENT_TEXTURE_COORDS, 4);
    GLint envMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    state.emplace_back("texture env", envMode);
    glActiveTexture(GLenum(active));
    return state;
}

// A scene's worth of state that would hide or spoil overlay text: a depth
// buffer nearer than anything, blending to black, culled and wire-frame
// polygons, a foreign texture replacing the colour through a texture matrix
// that squashes every coordinate, lighting without lights, and an alpha test
// that rejects opaque pixels. Undone when it goes, for the tests that follow.
class HostileScene {
public:
    HostileScene() {
        // Clearing the depth buffer to 0 under GL_LESS makes every fragment fail the depth test
        // unless text drawing changes it.
        glClearDepth(0.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_BLEND);
        // GL_ZERO, GL_ZERO blending writes black whatever is drawn.
        glBlendFunc(GL_ZERO, GL_ZERO);
        glEnable(GL_ALPHA_TEST);
        // Fragments with alpha of 0.25 or more are rejected, so opaque ink would vanish.
        glAlphaFunc(GL_LESS, 0.25f);
        glEnable(GL_LIGHTING);
        glEnable(GL_CULL_FACE);
        // Culling front faces and drawing polygons as lines would remove or hollow out glyph
        // quads.
        glCullFace(GL_FRONT);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glActiveTexture(GL_TEXTURE0);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        const GLubyte black[4] = {0, 0, 0, 255};
        // A black 1x1 texture under GL_REPLACE would paint any textured text black.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_TEXTURE_GEN_S);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glTexCoord4f(0.25f, 0.5f, 0, 1);
        glMatrixMode(GL_TEXTURE);
        // The texture matrix squashes s and t to 0, and texgen on s changes the coordinates too.
        glScalef(0, 0, 1);
        glMatrixMode(GL_PROJECTION);
        // The projection is shifted and the model-view turned 30 degrees, so text that relied on
        // the caller's matrices would land in the wrong place.
        glTranslatef(0.5f, 0, 0);
        glMatrixMode(GL_MODELVIEW);
        glRotatef(30, 0, 0, 1);
        // A list base of 7 would shift every glyph lookup done through glCallLists.
        glListBase(7);
        // Texture unit 1 is left active, so text drawing has to pick unit 0 itself.
        glActiveTexture(GL_TEXTURE1);
    }
    ~HostileScene() {
        // Unit 0 is selected first because the texture matrix, texgen, env mode and binding reset
        // below all belong to a unit.
        glActiveTexture(GL_TEXTURE0);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_TEXTURE_GEN_S);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture_);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_ALPHA_TEST);
        glAlphaFunc(GL_ALWAYS, 0);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glBlendFunc(GL_ONE, GL_ZERO);
        glListBase(0);
    }
    HostileScene(const HostileScene&) = delete;
    HostileScene& operator=(const HostileScene&) = delete;

private:
    GLuint texture_ = 0;
};
}  // namespace

TEST(BitmapFont, TextShowsOverAnySceneStateAndLeavesItAsItWas) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    // The scene is set up before the snapshot, so the snapshot holds the hostile values the text
    // must put back.
    const HostileScene scene;
    const auto before = TextRelevantState();
    auto font = BitmapFont::Create(16);
    ASSERT_TRUE(font->IsValid());
    font->Begin(false, 1, 1, 0, false);
    font->Printf(40, 100, "H8");
    font->Printf(40, 140, "H8");
    font->End();
    const wxImage image = GlTestCanvas::Read();
    // Shown, crisp (every lit pixel fully inked), and the second text as the
    // first: a Print leaves nothing behind that spoils the next one.
    EXPECT_GT(LitPixels(image, 40, 100, 80, 117), 40);
    // The extra argument raises the lit threshold to 254, so equal counts mean no pixel is only
    // partly inked.
    EXPECT_EQ(LitPixels(image, 40, 100, 80, 117), LitPixels(image, 40, 100, 80, 117, 254));
    // The second text, 40 rows higher, must light exactly as many pixels as the first.
    EXPECT_EQ(LitPixels(image, 40, 100, 80, 117), LitPixels(image, 40, 140, 80, 157));
    const auto after = TextRelevantState();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].second, after[i].second) << before[i].first;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(BitmapFont, GlyphListsDrawWhatPrintDraws) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    auto font = BitmapFont::Create(16);
    ASSERT_TRUE(font->IsValid());
    // The string mixes a wide glyph, descenders, the degree sign and a space, so the lists cover
    // more than plain capitals.
    const std::string text = "Wg8\xB0 j";
    font->Begin(false, 1, 1, 1, false);
    font->Print(40, 100, text);
    font->End();
    const wxImage printed = GlTestCanvas::Read();

    ASSERT_TRUE(GlTestCanvas::Begin());
    font->Begin(false, 1, 1, 1, false);
    glEnable(GL_TEXTURE_2D);
    // These steps redo Print by hand: the atlas texture, an alpha test above 0.5, a move to (40,
    // 100), and a list base lowered by kFirstChar so byte c calls list listBase + c - kFirstChar.
    glBindTexture(GL_TEXTURE_2D, font->atlasTexture);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glTranslatef(40, 100, 0);
    glListBase(font->listBase - BitmapFont::kFirstChar);
    glCallLists(GLsizei(text.size()), GL_UNSIGNED_BYTE, text.data());
    glListBase(0);
    glDisable(GL_ALPHA_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    font->End();
    const wxImage called = GlTestCanvas::Read();

    EXPECT_GT(LitPixels(printed, 0, 0, GlTestCanvas::Width(), GlTestCanvas::Height()), 60);
    ASSERT_EQ(printed.GetWidth(), called.GetWidth());
    ASSERT_EQ(printed.GetHeight(), called.GetHeight());
    // Both images are RGB with 3 bytes a pixel, compared byte for byte.
    EXPECT_TRUE(std::equal(printed.GetData(), printed.GetData() + printed.GetWidth() * printed.GetHeight() * 3,
                           called.GetData()));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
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
        // Every printable ASCII character from 33 to 126 must have the same advance as 'M'.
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
    // Scaling x by the aspect keeps units square: 200 units span the canvas height, so a unit is
    // Height / 200 pixels.
    const double aspect = double(GlTestCanvas::Width()) / GlTestCanvas::Height();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The ±800 depth range keeps text inside the volume whichever way the scene is turned.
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
        // At 90 degrees the scene is turned edge-on, yet the text must still show in full.
        DrawText3D(*font, 0, 0, 0, 40, "HH");
        const wxImage image = GlTestCanvas::Read();
        // Two glyphs of 40 units per em to the right of and above the point,
        // as full letters even when the scene is turned edge-on.
        const int em = int(40 * pixelsPerUnit);
        // In a box two ems wide and one em high above and right of the centre, more than a quarter
        // of an em squared must be lit. Nothing may be lit left of or below the centre, less 2
        // pixels of slack.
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
    // An empty string passed through %s must draw nothing, which the last check below confirms.
    DrawText3D(*font, 0, -60, 0, 40, "%s", "");
    font->centred = false;
    const wxImage image = GlTestCanvas::Read();
    const double pixelsPerUnit = GlTestCanvas::Height() / 200.0;
    const int cx = GlTestCanvas::Width() / 2, cy = GlTestCanvas::Height() / 2;
    // The start column is the centre less 35.6 units turned into pixels.
    const int start = cx - int(35.6 * pixelsPerUnit);
    EXPECT_EQ(LitPixels(image, 0, cy, start - 1, cy + 60), 0);
    EXPECT_GT(LitPixels(image, start, cy, cx, cy + 60), 50);
    EXPECT_EQ(LitPixels(image, 0, 0, GlTestCanvas::Width(), cy - 2), 0) << "an empty text draws nothing";
}

TEST(OutlineFont, AnUnderscoreThinnerThanAPixelStillShows) {
    // At 8 pixels per em the underscore's stroke (about 0.05 em) is under
    // half a pixel high: filled alone it covers no pixel centre.
    ASSERT_TRUE(GlTestCanvas::Begin());
    auto font = CreateOutlineFont();
    ASSERT_TRUE(font->IsValid());
    // An underscore wider than 0.3 em makes four of them join into a visible line.
    ASSERT_GT(font->metrics['_'].blackBoxX, 0.3f);
    SceneTurnedAboutY(0);
    const double pixelsPerUnit = GlTestCanvas::Height() / 200.0;
    // The size in scene units that gives 8 pixels per em.
    const float size = float(8 / pixelsPerUnit);
    DrawText3D(*font, 0, 0, 0, size, "____");
    const wxImage image = GlTestCanvas::Read();
    const int cx = GlTestCanvas::Width() / 2, cy = GlTestCanvas::Height() / 2;
    const int em = 8;
    // A run of underscores is a line under the baseline, about 2.4 ems long.
    EXPECT_GT(LitPixels(image, cx, cy - em, cx + 3 * em, cy + 2), em * 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
