// Frames per second of the 3D view drawing the default budget of rays in
// each draw mode. Needs a display: run it through tests/gui/run.sh, e.g.
//   tests/gui/run.sh build/bench/view_bench [rays] [frames]
// and once more with MESA_GL_VERSION_OVERRIDE=1.4 for client arrays: then
// every load asks whether to go on without buffer objects, and the
// benchmark answers yes by itself, so it runs unattended.
#include <GL/glew.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../BenchSupport.h"
#include "core/OutputFile.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFormat.h"
#include "core/Settings.h"
#include "view/gl/GlSetup.h"
#include "view/gui/ViewFrame.h"

namespace {
class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// A Zemax file of `count` rays from a disc into a cone, fluxes over two
// decades, written in blocks.
bool WriteRays(const std::string& path, int count) {
    int i = 0;
    return bench::WriteZemaxFile(path, count, [&](Ray* block, size_t n) {
        for (size_t k = 0; k < n; ++k, ++i) {
            const double angle = i * 2.399963229728653;
            const double r = 5.0 * std::sqrt((i + 0.5) / count);
            const double tilt = 0.6 * std::sqrt((i % 997) / 997.0);
            block[k] = Ray{float(r * std::cos(angle)),
                           float(r * std::sin(angle)),
                           0,
                           float(std::sin(tilt) * std::cos(angle)),
                           float(std::sin(tilt) * std::sin(angle)),
                           float(std::cos(tilt)),
                           float(0.01 + 0.99 * (i % 1000) / 999.0)};
        }
    });
}

// Answers every modal dialog with yes: the question whether to go on
// without buffer objects is the one a load asks.
class DialogAnswerer : public wxModalDialogHook {
public:
    int answered = 0;

protected:
    int Enter(wxDialog*) override {
        ++answered;
        return wxID_YES;
    }
    void Exit(wxDialog*) override {}
};

void Pump(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
}
}  // namespace

int main(int argc, char** argv) {
    const int rays = argc > 1 ? std::atoi(argv[1]) : kDefaultRenderedRayBudget;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 100;
    setenv("GDK_BACKEND", "x11", 1);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    // Events are pumped by hand, so a loop must be active.
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    if (!wxTheApp->CallOnInit()) return 1;

    DialogAnswerer answerer;
    answerer.Register();
    bench::TempFolder folder("view-bench");
    const std::string path = folder.File("view_bench.dat");
    if (!WriteRays(path, rays)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "view bench", wxDefaultPosition, wxSize(1024, 768));
    auto* view = new CViewFrame(frame, WindowHost());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    Pump(500);
    view->Render();
    view->LayoutOverlays();
    // What every frame costs without rays: clear, swap and the copy to the
    // window that Mesa's software renderer makes.
    const auto timeFrames = [&] {
        for (int i = 0; i < 5; ++i) view->Render();
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            view->Render();
            glFinish();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const auto report = [&](const char* name, double seconds) {
        std::printf("%-16s %7.1f frames/s  (%6.2f ms a frame)\n", name, frames / seconds, 1000 * seconds / frames);
    };
    const double empty = timeFrames();

    RenderedRayBudget = rays;
    if (!view->GLInitialised || !view->LoadFile(path, rays)) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return 1;
    }
    const wxSize size = view->GetClientSize();
    std::printf("%d rays, %d x %d pixels, %s, OpenGL %s (%s)\n", view->CurrentDataSet->RayFile->shownRayCount, size.x,
                size.y, HasBufferObjects() ? "buffer objects" : "client arrays",
                reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    const struct {
        int mode;
        const char* name;
    } modes[] = {{1, "rays"}, {2, "points"}, {4, "coloured points"}};
    if (answerer.answered) std::printf("answered yes to %d question(s) (no buffer objects)\n", answerer.answered);
    report("empty view", empty);
    const std::string how = HasBufferObjects() ? "buffer objects" : "client arrays";
    for (const auto& m : modes) {
        view->CurrentDataSet->SetDisplayMode(m.mode);
        const double seconds = timeFrames();
        report(m.name, seconds);
        bench::Row("view (GUI)", std::string("frame, ") + m.name + ", " + how, seconds / frames, -1, "empty frame",
                   empty / frames, std::to_string(rays) + " rays");
    }
    std::fflush(stdout);
    frame->Destroy();
    Pump(50);
    answerer.Unregister();
    wxEntryCleanup();
    return 0;
}
