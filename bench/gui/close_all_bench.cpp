// Memory given back by "Close all opened files": the program as a user
// starts it loads a large ray file with 1,000,000 rays shown, draws it,
// closes every file and draws the empty view again, in several cycles.
// Reports the resident size before the first load, with the file loaded
// and after each Close all, with its anonymous part (what the process
// itself holds; the rest are pages of mapped files such as the code of the
// GL driver's compiler, which the first drawing of rays pulls in) and the
// heap in use. Needs a display:
//   tests/gui/run.sh build/bench/close_all_bench [path] [cycles]
// The file (only read) is load_bench's; by default
// /tmp/lumascope_load_bench.dat, 2 cycles. Exit code 2 when a Close all
// leaves the process more than 20 MB above what it held before the first load.
#include <malloc.h>

#include <wx/app.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "GuiBench.h"
#include "core/Platform.h"
#include "view/gui/ViewFrame.h"

namespace {
using bench::Pump;

struct Memory {
    double resident = 0;   // MB
    double anonymous = 0;  // MB of the resident size not backed by a file
    double heap = 0;       // MB the allocator has handed out and not got back
};

Memory Measure() {
    Memory m;
    m.resident = double(ResidentBytes()) / 1048576.0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("RssAnon:", 0) == 0) m.anonymous = std::atof(line.c_str() + 8) / 1024.0;
    const struct mallinfo2 info = mallinfo2();
    m.heap = double(info.uordblks + info.hblkhd) / 1048576.0;
    return m;
}

void Print(const char* what, const Memory& m, const Memory* before) {
    std::printf("%-22s resident %7.1f MB, anonymous %7.1f MB, heap in use %7.1f MB", what, m.resident, m.anonymous,
                m.heap);
    if (before)
        std::printf("  (%+.1f MB, anonymous %+.1f MB against before the first load)", m.resident - before->resident,
                    m.anonymous - before->anonymous);
    std::printf("\n");
}

// A few frames as the idle loop draws them, then the events they raise.
void DrawFrames(CViewFrame& view) {
    for (int i = 0; i < 3; ++i) {
        view.Invalidate();
        view.Render();
    }
    Pump(100);
}
}  // namespace

int main(int argc, char** argv) {
    const std::string path = bench::LoadBenchFile(argc, argv);
    if (path.empty()) return 1;
    const int cycles = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    constexpr int kBudget = 1000000;

    bench::GuiProgram program("close-all-bench");
    if (!program.Start(argc, argv)) return 1;
    bench::DialogSkipper skipper;
    skipper.Register();
    CViewFrame& view = *program.View();
    DrawFrames(view);
    ReturnFreedMemory();
    const Memory before = Measure();
    std::printf("%s, %d rays shown, %d cycles of load and Close all\n", path.c_str(), kBudget, cycles);
    Print("before the first load", before, nullptr);
    double worst = -1e30;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        if (!view.LoadFile(path, kBudget)) return 1;
        DrawFrames(view);
        const Memory loaded = Measure();
        view.CloseAllDocuments();
        DrawFrames(view);
        const Memory closed = Measure();
        worst = std::max(worst, closed.resident - before.resident);
        char what[32];
        std::snprintf(what, sizeof what, "cycle %d: loaded", cycle);
        Print(what, loaded, nullptr);
        std::snprintf(what, sizeof what, "cycle %d: Close all", cycle);
        Print(what, closed, &before);
    }
    char note[128];
    std::snprintf(note, sizeof note,
                  "%+.1f MB resident after Close all against before the load, worst of %d (goal <= +20 MB)", worst,
                  cycles);
    bench::Row("close all (GUI)", "memory given back", -1, -1, "", 0, note);
    std::fflush(stdout);
    skipper.Unregister();
    program.Stop();
    return worst <= 20.0 ? 0 : 2;
}
