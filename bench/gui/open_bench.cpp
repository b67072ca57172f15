// Opening a large ray file from the GUI against the engine's own full load
// of the same file: what the loading overlay, the yields to the event loop,
// the registration and the gallery thumbnail add. Needs a display:
//   tests/gui/run.sh build/bench/open_bench [path] [repeats]
// The file (only read) is load_bench's, e.g. the one bench/run_all.sh
// generates; by default /tmp/lumascope_load_bench.dat. The program's
// settings and output go to a temporary folder removed at the end.
#include <GL/glew.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GuiBench.h"
#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "core/InputFile.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayFileDocument.h"
#include "core/Settings.h"
#include "view/FileLoading.h"
#include "view/gui/ViewFrame.h"

namespace {
using bench::Pump;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }
}  // namespace

int main(int argc, char** argv) {
    const std::string path = bench::LoadBenchFile(argc, argv);
    if (path.empty()) return 1;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int budget = kDefaultRenderedRayBudget;

    bench::GuiProgram program("open-bench");
    if (!program.Start(argc, argv)) return 1;
    bench::DialogSkipper skipper;
    skipper.Register();
    CViewFrame* view = program.View();
    RenderedRayBudget = budget;

    // Taken in turns, so that the three see the same machine: the engine's
    // load alone (vertex data in memory, no overlay, no yields), the view's
    // loader, and the whole road of "Load file" (queue, idle handler,
    // progress window, title).
    double engineBest = 1e30, directBest = 1e30, queuedBest = 1e30, frameBest = 1e30, galleryBest = 1e30;
    int64_t rays = 0;
    for (int i = 0; i < repeats; ++i) {
        auto document = CreateRayFileDocument(DetectRayFileType(path));
        auto start = Clock::now();
        if (!document->Load(path, budget)) return 1;
        engineBest = std::min(engineBest, Seconds(start));
        rays = document->rayCount;
        document.reset();

        start = Clock::now();
        if (!view->LoadFile(path, budget)) return 1;
        directBest = std::min(directBest, Seconds(start));
        view->CloseAllDocuments();

        start = Clock::now();
        view->QueueFiles({path});
        while (!view->LoadQueue.empty() || LoadQueueBusy() || !view->CurrentDataSet) {
            while (wxTheApp->Pending()) wxTheApp->Dispatch();
            wxTheApp->ProcessIdle();
        }
        queuedBest = std::min(queuedBest, Seconds(start));
        // The gallery card's thumbnail: going back to the gallery draws the
        // frame and captures it, against the frame alone.
        view->Render();
        start = Clock::now();
        view->Render();
        glFinish();
        frameBest = std::min(frameBest, Seconds(start));
        start = Clock::now();
        view->ReturnToGallery();
        glFinish();
        galleryBest = std::min(galleryBest, Seconds(start));
        view->CloseAllDocuments();
        Pump(50);
    }
    const wxSize size = view->GetClientSize();
    std::printf("%lld rays (%.0f MB), budget %d, view %d x %d, best of %d\n", static_cast<long long>(rays),
                double(FileLength(path)) / 1e6, budget, size.x, size.y, repeats);
    std::printf("engine full load      %7.3f s\n", engineBest);
    std::printf("view LoadFile         %7.3f s  (%.2f x the engine)\n", directBest, directBest / engineBest);
    std::printf("Load file, queued     %7.3f s  (%.2f x the engine)\n", queuedBest, queuedBest / engineBest);
    std::printf("frame of the view     %7.3f s\n", frameBest);
    std::printf("back to the gallery   %7.3f s  (the thumbnail costs %.3f s beyond the frame)\n", galleryBest,
                galleryBest - frameBest);
    std::printf("modal dialogs skipped %d\n", skipper.skipped);
    bench::Row("open (GUI)", "view LoadFile", directBest, -1, "engine full load", engineBest, "");
    bench::Row("open (GUI)", "Load file, queued", queuedBest, -1, "engine full load", engineBest, "");
    bench::Row("open (GUI)", "gallery thumbnail (frame + capture)", galleryBest, -1, "frame alone", frameBest, "");

    std::fflush(stdout);
    skipper.Unregister();
    program.Stop();
    return 0;
}
