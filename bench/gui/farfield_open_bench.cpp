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
#include "farfield/LdtFile.h"
#include "farfield/VisiblePlanes.h"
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

    // The view with nothing to draw: clearing, the overlays, the swap.
    double emptyFrame = 1e30;
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        DrawnFrame(view);
        emptyFrame = std::min(emptyFrame, Seconds(start));
    }

    // The open as the user makes it: the first of the session makes the
    // visible-planes window; after Close all the view makes its GL context
    // again and takes the window the closed file left; with another file
    // open beside it, the context stays too.
    volatile double sink = 0;
    double parseBest = 1e30;
    struct Open {
        double whole = 1e30, load = 1e30, frame = 1e30;
    } first, afterCloseAll, again;
    auto open = [&](Open& best) {
        auto start = Clock::now();
        sink = sink + bench::ReadAndParseLdt(path);
        parseBest = std::min(parseBest, Seconds(start));
        start = Clock::now();
        if (!view->LoadFile(path, kDefaultRenderedRayBudget) || !view->CurrentDataSet) std::exit(1);
        const double load = Seconds(start);
        view->CurrentDataSet->SetDisplayMode(FarFieldSolid);
        const auto frameStart = Clock::now();
        DrawnFrame(view);
        best.frame = std::min(best.frame, Seconds(frameStart));
        best.whole = std::min(best.whole, Seconds(start));
        best.load = std::min(best.load, load);
        Pump(20);
    };
    open(first);
    for (int i = 0; i < repeats; ++i) {
        view->CloseAllDocuments();
        Pump(20);
        open(afterCloseAll);
    }
    const std::string beside = std::string(LS_BENCH_SHARED_DATA_DIR) + "/ldt/pyldt_sample4.ldt";
    if (!view->LoadFile(beside, kDefaultRenderedRayBudget)) return 1;
    for (int i = 0; i < repeats; ++i) {
        view->CloseDocumentByPath(path);
        Pump(20);
        open(again);
    }

    // The document alone, as the view's load makes it (GL current, the
    // solid uploaded), without the visible-planes window.
    double document = 1e30;
    {
        IPlaneChoicesFactory* windows = SetPlaneChoicesFactory(nullptr);
        for (int i = 0; i < repeats; ++i) {
            view->Context()->SetCurrent(*view);
            const auto start = Clock::now();
            {
                LDTFile alone;
                if (!alone.Load(path) || !alone.vertexBuffer) return 1;
                glFinish();
                document = std::min(document, Seconds(start));
            }
        }
        SetPlaneChoicesFactory(windows);
    }

    // Redrawing and switching modes: the same buffer and curves every frame,
    // the solid never built again.
    auto* far = dynamic_cast<LDTFile*>(view->CurrentDataSet->FarField.get());
    if (!far) return 1;
    const ISolidBuffer* buffer = far->vertexBuffer.get();
    const FernVertex* vertices = far->solid.vertices.data();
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
    const bool rebuilt = far->vertexBuffer.get() != buffer || far->solid.vertices.data() != vertices;

    const wxSize size = view->GetClientSize();
    auto ms = [](double seconds) { return seconds * 1e3; };
    std::printf("%s, view %d x %d, %d opens\n", path.c_str(), size.x, size.y, repeats);
    std::printf("read and parse the numbers                %8.2f ms\n", ms(parseBest));
    auto row = [&](const char* name, const Open& o) {
        std::printf("%-42s%8.2f ms  (%.2f x, target at most 3) %s\n", name, ms(o.whole), o.whole / parseBest,
                    o.whole <= 3 * parseBest ? "ok" : "ABOVE TARGET");
        std::printf("  LoadFile %.2f ms (of which the document alone %.2f ms), first frame %.2f ms\n", ms(o.load),
                    ms(document), ms(o.frame));
    };
    row("Load file to the first solid, first time", first);
    row("  again after Close all (new GL context)", afterCloseAll);
    row("  again beside another open file", again);
    std::printf("frames after: empty view %.2f ms; polar %.2f ms, wireframe %.2f ms, solid %.2f ms%s\n", ms(emptyFrame),
                ms(frame[1]), ms(frame[2]), ms(frame[4]),
                rebuilt ? " (THE SOLID WAS BUILT AGAIN)" : ", the solid never built again");
    std::printf("a solid frame alone is %.2f x the parse; the floor of the target without it: %.2f ms\n",
                frame[4] / parseBest, ms(3 * parseBest - frame[4]));
    bench::Row("far-field open (GUI)", "Load file to the first solid, again", again.whole, -1, "read and parse",
               parseBest, "goal <= 3x");
    std::fflush(stdout);
    program.Stop();
    return rebuilt ? 1 : 0;
}
