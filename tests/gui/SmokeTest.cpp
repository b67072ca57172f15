// Proves the harness: a real frame with a GL canvas, drawn and read back.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/glcanvas.h>
#include <wx/sizer.h>

#include <GL/gl.h>
#include <dlfcn.h>

#include "gui/GuiTest.h"

TEST(GuiHarness, GlCanvasClearsToColourAndReadsBack) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "harness", wxDefaultPosition, wxSize(320, 240));
    wxGLAttributes attributes;
    // Depth(24) is requested here and checked once the context is current.
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    auto* canvas = new wxGLCanvas(frame, attributes, wxID_ANY, wxDefaultPosition, wxSize(320, 240));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(canvas, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    // The context is made only once the canvas is on screen and sized; the extra pump lets pending
    // size events settle.
    ASSERT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen() && canvas->GetClientSize().x > 0; }));
    Pump(100);

    wxGLContext context(canvas);
    ASSERT_TRUE(context.IsOK());
    ASSERT_TRUE(canvas->SetCurrent(context));

    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24) << "canvases must get a depth buffer";

    const wxSize size = canvas->GetClientSize();
    // With identity matrices the square's corners at ±0.5 cover the middle half of this viewport.
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.2f, 0.4f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A red square in the middle shows that drawing, not only clearing, works.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.5f, 0.5f);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
    // glFinish makes sure the drawing is done before it is read back.
    glFinish();

    // Read before SwapBuffers, since the back buffer's contents are undefined after a swap.
    const wxImage image = ReadCanvasPixels(canvas);
    canvas->SwapBuffers();
    ASSERT_EQ(image.GetWidth(), size.x);
    // The corner shows the clear colour: 0.2, 0.4 and 0.8 times 255 give 51, 102 and 204.
    EXPECT_NEAR(image.GetRed(2, 2), 51, 1);
    EXPECT_NEAR(image.GetGreen(2, 2), 102, 1);
    EXPECT_NEAR(image.GetBlue(2, 2), 204, 1);
    EXPECT_EQ(image.GetRed(size.x / 2, size.y / 2), 255);
    EXPECT_EQ(image.GetBlue(size.x / 2, size.y / 2), 0);
    SaveScreenshot(image, "harness-canvas");
    SaveScreenScreenshot("harness-screen");
    frame->Destroy();
    Pump(50);
}

namespace {
void LogGtkWarning() {
    using GLogAbi = void (*)(const char* domain, int level, const char* format, ...);
    const auto log = reinterpret_cast<GLogAbi>(dlsym(RTLD_DEFAULT, "g_log"));
    ASSERT_NE(log, nullptr);
    // GLib's warning level; g_log sends the message through the writer that the test binary
    // installs, which turns it into a failure reading "Gtk: probe of the harness".
    constexpr int warning = 1 << 4;
    log("Gtk", warning, "%s", "probe of the harness");
}

void FailAnAssertInsideWx() {
    // The frame and its gauge child are destroyed when the function returns.
    wxFrame frame(nullptr, wxID_ANY, "assert probe");
    auto* gauge = new wxGauge(&frame, wxID_ANY, 10);
    // The assert handler turns the wx assert into a nonfatal gtest failure, which
    // EXPECT_NONFATAL_FAILURE expects.
    gauge->SetValue(11);  // the toolkit checks the range itself
}
}  // namespace

// What GTK logs and what wx asserts would otherwise go to standard error only.
TEST(GuiHarness, GtkWarningsAndWxAssertsFailTheTestThatCausedThem) {
    EXPECT_NONFATAL_FAILURE(LogGtkWarning(), "Gtk: probe of the harness");
    EXPECT_NONFATAL_FAILURE(FailAnAssertInsideWx(), "wx assert");
}
