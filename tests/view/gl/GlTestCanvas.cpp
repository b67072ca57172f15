#include "view/gl/GlTestCanvas.h"

#include <gtest/gtest.h>

// GLEW must come before any header that pulls in gl.h, wx's canvas included.
#include <GL/glew.h>

#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/sizer.h>

#include <algorithm>

#include "gui/GuiTest.h"
#include "view/gl/GlSetup.h"

namespace {
bool ClearReachesTheCorners() {
    const int w = GlTestCanvas::Width(), h = GlTestCanvas::Height();
    glViewport(0, 0, w, h);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    glReadBuffer(GL_BACK);
    unsigned char corners[2][4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corners[0]);
    glReadPixels(w - 1, h - 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corners[1]);
    for (const auto& corner : corners)
        if (corner[0] != 255 || corner[1] != 255 || corner[2] != 255) return false;
    return true;
}
}  // namespace

wxFrame* GlTestCanvas::frame_ = nullptr;
wxGLCanvas* GlTestCanvas::canvas_ = nullptr;
wxGLContext* GlTestCanvas::context_ = nullptr;

bool GlTestCanvas::Begin() {
    if (!canvas_) {
        frame_ = new wxFrame(nullptr, wxID_ANY, "gl tests", wxDefaultPosition, wxSize(520, 440));
        wxGLAttributes attributes;
        attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
        canvas_ = new wxGLCanvas(frame_, attributes, wxID_ANY, wxDefaultPosition, wxSize(480, 400));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(canvas_, 1, wxEXPAND);
        frame_->SetSizer(sizer);
        frame_->Show();
        // Laid out: until GTK has allocated the frame's size the canvas is a
        // few pixels wide, and on a busy machine that takes a while.
        const auto laidOut = [] {
            return MappedByServer(frame_) && canvas_->GetClientSize().x > 100 &&
                   canvas_->GetSize() == frame_->GetClientSize();
        };
        if (!PumpUntil(laidOut, 30000)) return false;
        context_ = new wxGLContext(canvas_);
        if (!context_->IsOK() || !canvas_->SetCurrent(*context_)) return false;
        if (!InitGlFunctions()) return false;
        // On a busy machine the window manager may still be taking the
        // window over, and until it has, the drawable can be smaller than
        // the canvas and read back black: wait until a clear reaches both
        // far corners.
        if (!PumpUntil([] { return canvas_->SetCurrent(*context_) && ClearReachesTheCorners(); }, 30000)) return false;
    }
    if (!canvas_->SetCurrent(*context_)) return false;
    DrainGlErrors();
    glViewport(0, 0, Width(), Height());
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    return true;
}

int GlTestCanvas::Width() { return canvas_ ? canvas_->GetClientSize().x : 0; }
int GlTestCanvas::Height() { return canvas_ ? canvas_->GetClientSize().y : 0; }

wxImage GlTestCanvas::Read() {
    glFinish();
    return ReadCanvasPixels(canvas_);
}

int LitPixels(const wxImage& image, int x0, int y0, int x1, int y1, int threshold) {
    const int w = image.GetWidth(), h = image.GetHeight();
    int lit = 0;
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
            const int row = h - 1 - y;
            if (image.GetRed(x, row) > threshold || image.GetGreen(x, row) > threshold ||
                image.GetBlue(x, row) > threshold)
                ++lit;
        }
    return lit;
}
