// Opening the largest EULUMDAT file (pyldt_sample7.ldt, 360 x 181 values)
// through the view to its first drawn solid, against reading the file and
// parsing its numbers alone (target: at most 3 times), and the frames that
// follow in each drawing: they draw the uploaded solid and the curves and
// rebuild nothing. Needs a display:
//   tests/gui/run.sh build/bench/farfield_open_bench [path] [repeats]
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

#include "../LdtFloor.h"
#include "GuiBench.h"
#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "core/Settings.h"
#include "farfield/Eulumdat.h"
#include "farfield/FernInterface.h"
#include "view/FileLoading.h"
#include "view/gui/ViewFrame.h"

namespace {
using bench::Pump;
using Clock = std::chrono::steady_clock;


double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// One frame of the view, finished on the card.
void DrawnFrame(CViewFrame* view) {
    view->Render();
    glFinish();
}
}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : std::string(LS_BENCH_SHARED_DATA_DIR) + "/ldt/pyldt_sample7.ldt";
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    bench::GuiProgram program("farfield-bench");
    if (!program.Start(argc, argv)) return 1;
    CViewFrame* view = program.View();

    volatile double sink = 0;
    double parseBest = 1e30, openBest = 1e30, loadBest = 1e30;
    for (int i = 0; i < repeats; ++i) {
        auto start = Clock::now();
        sink = sink + bench::ReadAndParseLdt(path);
        parseBest = std::min(parseBest, Seconds(start));

        start = Clock::now();
        if (!view->LoadFile(path, kDefaultRenderedRayBudget) || !view->CurrentDataSet) return 1;
        loadBest = std::min(loadBest, Seconds(start));
        view->CurrentDataSet->SetDisplayMode(FarFieldSolid);
        DrawnFrame(view);
        openBest = std::min(openBest, Seconds(start));
        if (i + 1 < repeats) view->CloseAllDocuments();
        Pump(20);
    }

    // Redrawing and switching modes: the same buffer and curves every frame.
    double frame[5] = {};
    for (const int mode : {FarFieldPolarDiagram, FarFieldWireframe, FarFieldSolid}) {
        view->CurrentDataSet->SetDisplayMode(mode);
        DrawnFrame(view);
        double best = 1e30;
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            DrawnFrame(view);
            best = std::min(best, Seconds(start));
        }
        frame[mode] = best;
    }
    const wxSize size = view->GetClientSize();
    std::printf("%s, view %d x %d, best of %d\n", path.c_str(), size.x, size.y, repeats);
    std::printf("read and parse the numbers       %8.2f ms\n", parseBest * 1e3);
    std::printf("Load file to the first solid     %8.2f ms  (%.2f x, target at most 3) %s\n", openBest * 1e3,
                openBest / parseBest, openBest <= 3 * parseBest ? "ok" : "ABOVE TARGET");
    std::printf("  of which the view's LoadFile %8.2f ms (document, window, gallery card)\n", loadBest * 1e3);
    std::printf("frame: polar %.2f ms, wireframe %.2f ms, solid %.2f ms\n", frame[1] * 1e3, frame[2] * 1e3,
                frame[4] * 1e3);
    bench::Row("far-field open (GUI)", "Load file to the first solid", openBest, -1, "read and parse", parseBest,
               "goal <= 3x");
    std::fflush(stdout);
    program.Stop();
    return 0;
}
