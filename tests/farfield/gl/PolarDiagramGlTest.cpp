// The polar diagram on screen: rings where the diagram units put them, the
// curves in their colours on the right side of the centre, five curves at
// most, and the compared far field dashed without a grid.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <memory>

#include "farfield/PolarDiagram.h"
#include "farfield/SphericalCoordinates.h"
#include "farfield/gl/FarFieldDrawing.h"
#include "gui/GuiTest.h"
#include "view/gl/FarFieldViewHost.h"
#include "view/gl/GlFonts.h"
#include "view/gl/GlTestCanvas.h"

namespace {

// The closed outline of the pair phi / phi + 180 with intensity(gamma) in
// both planes, as a far-field document builds it.
PlaneCurve PairCurve(float phi, float level, float (*intensity)(float gamma)) {
    PlaneCurve curve;
    curve.angle = phi;
    curve.colorLevel = level;
    const int ng = 37;  // gamma 0..180 in 5 degree steps
    for (int g = 0; g < ng; ++g) curve.vertices.push_back(SphericalToCartesian(phi, 5.0f * g, intensity(5.0f * g)));
    for (int g = ng - 1; g >= 0; --g)
        curve.vertices.push_back(SphericalToCartesian(phi + 180, 5.0f * g, intensity(5.0f * g)));
    for (const FernVertex& v : curve.vertices)
        curve.maxRadius = std::max(curve.maxRadius, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    return curve;
}

// Nearly all light downwards (gamma 0 is the nadir).
float Downlight(float gamma) { return gamma < 90 ? 300 * std::cos(gamma * float(M_PI) / 180) : 2; }
float Uplight(float gamma) { return Downlight(180 - gamma); }
float NarrowDownlight(float gamma) { return gamma < 45 ? 200 * std::cos(2 * gamma * float(M_PI) / 180) : 1; }
float Uniform(float) { return 200; }

struct Fonts {
    std::unique_ptr<BitmapFont> text = BitmapFont::Create(16);
    std::unique_ptr<BitmapFont> label = BitmapFont::Create(11);
};

Fonts& TestFonts() {
    static Fonts fonts;
    return fonts;
}

// Clears to the view's grey and draws the diagram (and a compared one) as
// the polar view does.
wxImage DrawDiagrams(CPolarDiagram& diagram, CPolarDiagram* compared = nullptr) {
    const int w = GlTestCanvas::Width(), h = GlTestCanvas::Height();
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);  // as the view keeps it
    FarFieldViewParts parts;
    parts.textFont = TestFonts().text.get();
    parts.labelFont = TestFonts().label.get();
    CFarFieldViewHost view(parts, w, h, 0, 0);
    view.BeginOverlay2D(w, h);
    int r = diagram.GetMaxRadius();
    if (compared) r = std::max(r, compared->GetMaxRadius());
    for (CPolarDiagram* d : {&diagram, compared}) {
        if (!d) continue;
        d->SetViewportSize(w, h);
        d->SetScale(r);
        LoadPolarDiagramProjection(*d);
        DrawPolarDiagram(*d, d == compared, view);
    }
    glDisable(GL_DEPTH_TEST);
    return GlTestCanvas::Read();
}

bool IsColour(const wxImage& image, int x, int y, int r, int g, int b) {
    const int tolerance = 60;
    const int yTop = image.GetHeight() - 1 - y;
    return std::abs(image.GetRed(x, yTop) - r) < tolerance && std::abs(image.GetGreen(x, yTop) - g) < tolerance &&
           std::abs(image.GetBlue(x, yTop) - b) < tolerance;
}

struct Count {
    int above = 0, below = 0;
    int Total() const { return above + below; }
};

// Pixels of a colour above and below the centre row (y from the bottom).
Count CountColour(const wxImage& image, int r, int g, int b) {
    Count count;
    const int centre = image.GetHeight() / 2;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (IsColour(image, x, y, r, g, b)) (y < centre ? count.below : count.above)++;
    return count;
}

}  // namespace

TEST(PolarDiagramGl, RingsCurvesAndLabelsOfADownlight) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    const int w = GlTestCanvas::Width(), h = GlTestCanvas::Height();
    std::vector<PlaneCurve> curves = {PairCurve(0, 0.6f, Downlight), PairCurve(90, 0.2f, NarrowDownlight)};
    CPolarDiagram diagram;
    diagram.SetCurves(&curves);
    const wxImage image = DrawDiagrams(diagram);
    SaveScreenshot(image, "farfield-polar-diagram");
    EXPECT_EQ(diagram.GetScale(), 400) << "largest radius 300";

    // The outer ring lies at 10000 of the 12000 units of the half shorter side.
    const int shorter = std::min(w, h);
    const double outer = shorter / 2.0 * 10000 / 12000;
    int ringHits = 0, ringProbes = 0;
    for (int k = 0; k < 36; ++k) {
        const double a = (k * 10 + 5) * M_PI / 180;  // between the spokes
        const int x = int(std::lround(w / 2 + outer * std::cos(a)));
        const int y = int(std::lround(h / 2 + outer * std::sin(a)));
        bool dark = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) dark = dark || IsColour(image, x + dx, y + dy, 0, 0, 0);
        ringHits += dark;
        ++ringProbes;
    }
    EXPECT_GE(ringHits, ringProbes - 4) << "black outer ring at " << outer << " pixels";
    // Nothing of the grid beyond the outer ring along the horizontal axis.
    EXPECT_FALSE(IsColour(image, int(w / 2 + outer + 8), h / 2 + 3, 0, 0, 0));

    const Count red = CountColour(image, 255, 0, 0), blue = CountColour(image, 0, 0, 255);
    EXPECT_GT(red.Total(), 200);
    EXPECT_GT(blue.Total(), 200);
    EXPECT_GT(red.below, 5 * red.above) << "a downlight hangs below the centre";
    EXPECT_GT(blue.below, 5 * blue.above);

    // Labels: "0°" under the bottom spoke, "180°" over the top one.
    const int labelRadius = int(shorter / 2.2);
    int labelInk = 0;
    for (int y = h / 2 - labelRadius - 2; y < h / 2 - labelRadius + 12; ++y)
        for (int x = w / 2 - 20; x < w / 2 + 20; ++x) labelInk += IsColour(image, x, y, 0, 0, 0);
    EXPECT_GT(labelInk, 10) << "gamma 0 label at the bottom";
}

TEST(PolarDiagramGl, OrientationFollowsTheLight) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    std::vector<PlaneCurve> curves = {PairCurve(0, 0.6f, Uplight)};
    CPolarDiagram diagram;
    diagram.SetCurves(&curves);
    const Count red = CountColour(DrawDiagrams(diagram), 255, 0, 0);
    EXPECT_GT(red.above, 5 * red.below) << "an uplight stands above the centre";
}

TEST(PolarDiagramGl, SixthCurveIsNotDrawn) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    std::vector<PlaneCurve> curves;
    for (int i = 0; i < 5; ++i) curves.push_back(PairCurve(15.0f * i, 0.2f, Downlight));
    curves.push_back(PairCurve(0, 0.6f, Uplight));  // red, where no other curve goes
    CPolarDiagram diagram;
    diagram.SetCurves(&curves);
    const wxImage image = DrawDiagrams(diagram);
    EXPECT_GT(CountColour(image, 0, 0, 255).Total(), 200);
    EXPECT_EQ(CountColour(image, 255, 0, 0).Total(), 0);
}

TEST(PolarDiagramGl, ComparedCurvesAreDashedOverOneGrid) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    std::vector<PlaneCurve> own = {PairCurve(0, 0.6f, Uniform)};
    std::vector<PlaneCurve> second = {PairCurve(0, 0.2f, Uniform)};
    CPolarDiagram first, other;
    first.SetCurves(&own);
    other.SetCurves(&second);

    const int solidBlue = [&] {
        std::vector<PlaneCurve> blueOwn = {PairCurve(0, 0.2f, Uniform)};
        CPolarDiagram alone;
        alone.SetCurves(&blueOwn);
        return CountColour(DrawDiagrams(alone), 0, 0, 255).Total();
    }();
    ASSERT_TRUE(GlTestCanvas::Begin());
    // The compared circle lies exactly on the own one: it is drawn after it,
    // so blue shows in its dashes and red between them.
    const wxImage image = DrawDiagrams(first, &other);
    SaveScreenshot(image, "farfield-polar-compared");
    const int dashedBlue = CountColour(image, 0, 0, 255).Total();
    EXPECT_GT(dashedBlue, solidBlue * 3 / 10);
    EXPECT_LT(dashedBlue, solidBlue * 7 / 10);
    EXPECT_GT(CountColour(image, 255, 0, 0).Total(), solidBlue * 3 / 10) << "red between the dashes";

    // The compared diagram alone adds no grid.
    ASSERT_TRUE(GlTestCanvas::Begin());
    const int w = GlTestCanvas::Width(), h = GlTestCanvas::Height();
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    FarFieldViewParts parts;
    parts.labelFont = TestFonts().label.get();
    CFarFieldViewHost view(parts, w, h, 0, 0);
    view.BeginOverlay2D(w, h);
    other.SetViewportSize(w, h);
    other.SetScale(other.GetMaxRadius());
    LoadPolarDiagramProjection(other);
    DrawPolarDiagram(other, true, view);
    EXPECT_EQ(CountColour(GlTestCanvas::Read(), 0, 0, 0).Total(), 0) << "no black grid or labels";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
