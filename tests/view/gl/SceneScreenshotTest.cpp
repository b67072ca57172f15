// A whole overlay scene drawn the way the 3D view composes it: rays coloured
// by flux through a vertex buffer under the shared camera, a 3D label, a
// bitmap title and the colour legend. Saved as gl-scene.png for a person to
// look at; the checks only make sure each part left its mark.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <memory>
#include <random>

#include "gui/GuiTest.h"
#include "core/ColorScheme.h"
#include "view/gl/CameraGl.h"
#include "view/gl/ColorLegend.h"
#include "view/gl/GlFonts.h"
#include "view/gl/GlSetup.h"
#include "view/gl/GlTestCanvas.h"
#include "view/gl/HardwareVertexBuffer.h"

TEST(SceneScreenshot, RaysTextAndLegend) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    const int w = GlTestCanvas::Width(), h = GlTestCanvas::Height();
    const Quaternion savedRotation = CameraRotation;
    const float savedZoom = CameraZoom;

    // A cone of rays from the origin along +z whose flux falls off with the
    // angle, so the colours run from white on the axis to blue at the rim.
    constexpr uint32_t kRays = 1500;
    auto positions = std::make_unique<float[]>(kRays * 6);
    auto colors = std::make_unique<float[]>(kRays * 6);
    std::mt19937_64 rng(7);
    std::vector<float> flux(kRays);
    for (uint32_t i = 0; i < kRays; ++i) {
        const double theta = double(rng() % 10000) / 10000.0 * M_PI / 4;
        const double phi = double(rng() % 10000) / 10000.0 * 2 * M_PI;
        const double length = 6.0 + double(rng() % 1000) / 1000.0;
        flux[i] = float(std::cos(theta) * std::cos(theta));
        const float end[3] = {float(length * std::sin(theta) * std::cos(phi)),
                              float(length * std::sin(theta) * std::sin(phi)), float(length * std::cos(theta))};
        const float start[3] = {0, 0, -3.5f};
        for (int k = 0; k < 3; ++k) {
            positions[i * 6 + size_t(k)] = start[k];
            positions[i * 6 + 3 + size_t(k)] = start[k] + end[k];
        }
    }
    const auto [lowest, highest] = std::minmax_element(flux.begin(), flux.end());
    const CColorScheme scheme(*lowest, *highest);
    for (uint32_t i = 0; i < kRays; ++i) {
        const ColorRGBA c = scheme.GetColor(flux[i]);
        const float rgb[3] = {c.red, c.green, c.blue};
        for (int k = 0; k < 3; ++k) colors[i * 6 + size_t(k)] = colors[i * 6 + 3 + size_t(k)] = rgb[k];
    }
    CHardwareVertexBuffer rays(std::move(positions), std::move(colors), kRays, HasBufferObjects());

    auto title = BitmapFont::Create(16);
    auto labels = BitmapFont::Create(11);
    auto outline = CreateOutlineFont();
    ASSERT_TRUE(title->IsValid() && labels->IsValid() && outline->IsValid());
    ColorLegend legend;
    CreateColorLegend(legend, labels.get());
    legend.width = w;
    legend.height = h;
    legend.minimum = *lowest;
    legend.step = (*highest - *lowest) / 5;

    glClearColor(0.12f, 0.12f, 0.16f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    CameraZoom = 6;
    CameraRotation = IsometricCameraRotation();
    SetViewportSize(w, h);
    ApplyCamera();
    glEnable(GL_DEPTH_TEST);
    rays.DrawLines();
    glColor3f(1, 1, 1);
    DrawText3D(*outline, 0, 0, 4.5f, 0.8f, "+Z");
    DrawColorLegend(legend);
    glDisable(GL_DEPTH_TEST);  // overlays go over the scene
    title->Begin(false, 1, 1, 1, false);
    title->Printf(8, h - 24, "%u rays, cone 45\xB0", kRays);
    title->End();
    const wxImage image = GlTestCanvas::Read();
    const wxString path = SaveScreenshot(image, "gl-scene");
    EXPECT_TRUE(wxFileExists(path)) << path;

    EXPECT_GT(LitPixels(image, 0, 0, w - 70, h - 40, 90), 2000) << "rays";
    EXPECT_GT(LitPixels(image, 8, h - 24, 160, h - 8, 200), 100) << "title";
    EXPECT_GT(LitPixels(image, w - 64, 128, w, h - 64, 200), 1000) << "legend";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    CameraRotation = savedRotation;
    CameraZoom = savedZoom;
}
