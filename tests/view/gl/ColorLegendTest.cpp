/*
 * Draws the colour legend into the test canvas and reads the pixels back to check it. The fixture
 * creates an 11-pixel bitmap font, builds the legend's heat and grey textures with it, and sizes
 * the legend to the canvas. Each test sets minimum and step, draws, then samples a column just
 * inside the bar and finds the rows holding cyan label ink, comparing them with the positions
 * LegendLabels gives. The first test also checks that the caller's viewport, projection, matrix
 * mode, depth test and texture state survive the draw.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "view/LegendImage.h"
#include "view/gl/ColorLegend.h"
#include "view/gl/GlFonts.h"
#include "view/gl/GlTestCanvas.h"

namespace {
struct Rgb {
    int r, g, b;
};
Rgb At(const wxImage& image, int x, int yFromBottom) {
    // wxImage rows run from the top, so a y counted from the bottom is flipped: yFromBottom 0 is
    // row height - 1.
    const int row = image.GetHeight() - 1 - yFromBottom;
    return {image.GetRed(x, row), image.GetGreen(x, row), image.GetBlue(x, row)};
}
// Rows (from the bottom) that hold cyan label pixels.
std::vector<int> CyanRows(const wxImage& image) {
    std::vector<int> rows;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const Rgb c = At(image, x, y);
            // Pure cyan marks label ink. The break records each row at most once, so the list
            // comes out in ascending order.
            if (c.r == 0 && c.g == 255 && c.b == 255) {
                rows.push_back(y);
                break;
            }
        }
    return rows;
}

class ColorLegendDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlTestCanvas::Begin());
        font = BitmapFont::Create(11);
        ASSERT_TRUE(font->IsValid());
        CreateColorLegend(legend, font.get());
        ASSERT_TRUE(legend.heatTexture);
        ASSERT_TRUE(legend.greyTexture);
        legend.width = GlTestCanvas::Width();
        legend.height = GlTestCanvas::Height();
        // The checks sample rows from 130 up to h - 66 and need spread-out labels, so a short
        // canvas would make them meaningless.
        ASSERT_GT(legend.height, 250) << "the test canvas is too short for spread labels";
    }
    std::unique_ptr<BitmapFont> font;
    ColorLegend legend;
};
}  // namespace

TEST_F(ColorLegendDraw, HeatBarAtTheRightEdgeWithSixLabels) {
    legend.minimum = 0;
    legend.step = 1500;
    // The caller's viewport and matrices come back unchanged.
    glViewport(5, 5, 50, 50);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3, 3, -2, 2, -1, 1);
    GLdouble before[16], after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, before);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    DrawColorLegend(legend);
    glGetDoublev(GL_PROJECTION_MATRIX, after);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 5);
    EXPECT_EQ(viewport[2], 50);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]) << i;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const wxImage image = GlTestCanvas::Read();
    const int w = legend.width, h = legend.height;
    // One column inside the bar's left edge, so the sample hits the ramp and not a label.
    const int x = w - kLegendBarWidth + 1;  // left of the labels
    // The ramp is sampled two rows inside its ends, which the middle sample below puts at about
    // row 128 and row h - 64.
    const Rgb top = At(image, x, h - 66), bottom = At(image, x, 130);
    EXPECT_GT(top.r + top.g + top.b, 3 * 220) << "top of the ramp is white";
    EXPECT_LT(bottom.r + bottom.g + bottom.b, 3 * 30) << "bottom is black";
    // Halfway up, strong red and green with little blue means a warm tone between the green and
    // red parts of the ramp.
    const Rgb middle = At(image, x, (128 + h - 64) / 2);  // between green and red
    EXPECT_GT(middle.r, 60);
    EXPECT_GT(middle.g, 60);
    EXPECT_LT(middle.b, 40);
    EXPECT_EQ(LitPixels(image, 0, 0, w - kLegendBarWidth, h), 0) << "nothing left of the bar";
    EXPECT_EQ(LitPixels(image, 0, h - 63, w, h), 0) << "nothing above the bar";

    // Six labels in cyan, each starting at its baseline.
    const std::vector<int> rows = CyanRows(image);
    ASSERT_FALSE(rows.empty());
    for (const LegendLabel& label : LegendLabels(legend.minimum, legend.step, h)) {
        SCOPED_TRACE(label.y);
        int near = 0;
        // A label counts as drawn if more than four cyan rows fall between 3 below and 11 above
        // its y, which is about the height of an 11-pixel glyph.
        for (int r : rows) near += (r >= label.y - 3 && r <= label.y + 11);
        EXPECT_GT(near, 4);
    }
}

TEST_F(ColorLegendDraw, FlatRangeShowsTheGreyBarAndOneLabel) {
    legend.minimum = 42;
    // A step of 0 gives a flat range, which is drawn with the grey bar and a single label.
    legend.step = 0;
    DrawColorLegend(legend);
    const wxImage image = GlTestCanvas::Read();
    const int w = legend.width, h = legend.height;
    for (int y : {140, (128 + h - 64) / 2, h - 70}) {
        SCOPED_TRACE(y);
        const Rgb c = At(image, w - kLegendBarWidth + 1, y);
        // Grey means the three channels agree to within 2.
        EXPECT_NEAR(c.r, c.g, 2);
        EXPECT_NEAR(c.g, c.b, 2);
    }
    const int labelY = LegendLabels(42, 0, h)[0].y;
    for (int r : CyanRows(image)) EXPECT_TRUE(r >= labelY - 3 && r <= labelY + 11) << "cyan at row " << r;
    // This non-empty check keeps the row loop above from passing with nothing in it.
    EXPECT_FALSE(CyanRows(image).empty());
}
