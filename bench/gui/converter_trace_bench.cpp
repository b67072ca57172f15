// What the windows add to a conversion and to a whole-file trace: the ray-file
// converter's "Light tools" and "All" against the engine's ConvertTo on the
// same targets, and the geometry dialog's "Trace and export" against a mesh
// of about 100,000 triangles against the engine's TraceRayFile, on a
// generated Zemax file of 10,000,000 rays, warm cache. Engine and window take
// turns for several rounds in one process; each side's median and spread are
// reported, with the ratio of each round's pair, and the longest time the
// event loop did not turn during a window's run. On a machine shared with
// other work the disk's write-back dominates the spread: a directory on a
// tmpfs (/dev/shm) leaves the processor's work alone to compare.
// Needs a display:
//   tests/gui/run.sh build/bench/converter_trace_bench [directory] [rays] [triangles] [rays shown] [rounds]
// BENCH_VERBOSE=1 prints every round; BENCH_GAP_STACKS and BENCH_GUI_PROFILE
// print where the GUI thread stands (see GuiStacks).
#include <GL/glew.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <unistd.h>

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "GuiBench.h"
#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "core/InputFile.h"
#include "core/Settings.h"
#include "rayfile/Conversion.h"
#include "rayfile/Raytrace.h"
#include "rayfile/RayFileTarget.h"
#include "tools/RayConverter.h"
#include "tools/gui/FileConverter.h"
#include "tools/gui/GeometryDlg.h"
#include "view/gui/ViewFrame.h"

namespace fs = std::filesystem;

namespace {
using bench::Clock;
using bench::CpuSeconds;
using bench::Pump;
using bench::Seconds;

// Answers every modal dialog at once: the save dialog of "Trace and export"
// with the hit path, the result and any message with OK.
class DialogAnswerer : public wxModalDialogHook {
public:
    std::string savePath;
    int answered = 0;

protected:
    int Enter(wxDialog* dialog) override {
        ++answered;
        if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) {
            const wxString path = wxString::FromUTF8(savePath);
            chooser->SetPath(path);
            chooser->wxFileDialogBase::SetPath(path);
        }
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// Where the GUI thread stands, for finding what a window adds (not for
// timing): with BENCH_GAP_STACKS=<ms>, a watcher thread has the GUI thread
// print its stack to standard error every <ms> of a stretch without a turn
// of the event loop during a window's run; with BENCH_GUI_PROFILE=<ms>,
// every <ms> of every timed run, engine's or window's. Addresses are for
// addr2line.
class GuiStacks {
public:
    GuiStacks() {
        const char* gaps = std::getenv("BENCH_GAP_STACKS");
        const char* profile = std::getenv("BENCH_GUI_PROFILE");
        profile_ = profile && std::atoi(profile) > 0;
        const int every = profile_ ? std::atoi(profile) : gaps ? std::atoi(gaps) : 0;
        if (every <= 0) return;
        period_ = std::chrono::milliseconds(every);
        gui_ = pthread_self();
        void* prime[2];
        backtrace(prime, 2);  // loads what backtrace needs outside the handler
        signal(SIGUSR2, [](int) {
            void* frames[64];
            const int n = backtrace(frames, 64);
            backtrace_symbols_fd(frames, n, 2);
        });
        watcher_ = std::thread([this] {
            while (!stop_) {
                std::this_thread::sleep_for(profile_ ? period_ : std::chrono::milliseconds(5));
                if (profile_) {
                    if (!label_.load()) continue;
                    std::fprintf(stderr, "---- sample %s\n", label_.load());
                    pthread_kill(gui_, SIGUSR2);
                    continue;
                }
                const auto last = lastTurn_.load();
                const int64_t due = period_.count() * (sampled_ + 1) * 1000000LL;
                if (label_.load() && Clock::now().time_since_epoch().count() - last > due) {
                    ++sampled_;
                    std::fprintf(stderr, "---- gap stack %s at %d ms\n", label_.load(),
                                 int(period_.count()) * sampled_);
                    pthread_kill(gui_, SIGUSR2);
                }
            }
        });
    }
    ~GuiStacks() {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
    }
    // The run under way (a string that outlives it), or null between runs.
    void Arm(const char* label, bool window) {
        Turned();
        label_ = period_.count() > 0 && (profile_ || window) ? label : nullptr;
    }
    void Turned() {
        lastTurn_ = Clock::now().time_since_epoch().count();
        sampled_ = 0;
    }

private:
    std::chrono::milliseconds period_{0};
    bool profile_ = false;
    pthread_t gui_{};
    std::thread watcher_;
    std::atomic<bool> stop_{false};
    std::atomic<const char*> label_{nullptr};
    std::atomic<int64_t> lastTurn_{0};
    std::atomic<int> sampled_{0};
};

// The longest stretch between two turns of the event loop: a timer that
// wants to fire every millisecond can only fire when the loop turns.
class LoopGapMeter : public wxTimer {
public:
    void Begin() {
        longest_ = 0;
        last_ = Clock::now();
        Start(1);
    }
    double End() {
        Notify();
        Stop();
        return longest_;
    }
    GuiStacks& Stacks() { return stacks_; }
    void Notify() override {
        const Clock::time_point now = Clock::now();
        longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
        last_ = now;
        stacks_.Turned();
    }

private:
    double longest_ = 0;
    Clock::time_point last_;
    GuiStacks stacks_;
};

// Rays of a small source inside the mesh below: a 2 mm square emitter,
// directions spread over the sphere, so that every ray meets the mesh.
bool WriteSource(const std::string& path, int64_t rays) {
    std::mt19937_64 rng(7);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(rng() >> 11) * 0x1.0p-53; };
    return bench::WriteZemaxFile(path, rays, [&](Ray* block, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            double x, y, z, length;
            do {
                x = uniform(-1, 1), y = uniform(-1, 1), z = uniform(-1, 1);
                length = std::sqrt(x * x + y * y + z * z);
            } while (length < 0.1 || length > 1);
            block[i] = Ray{float(uniform(-1, 1)), float(uniform(-1, 1)), 0,   float(x / length),
                           float(y / length),     float(z / length),     1.0f};
        }
    });
}

// A closed sphere of radius 20 mm as an OBJ file of about `triangles`
// triangles: rings of latitude between two single pole vertices (a fan of
// needle triangles at each pole would be a different test of the hierarchy).
void WriteSphereObj(const std::string& path, int triangles) {
    const int rings = std::max(4, int(std::sqrt(triangles / 2.0)));
    const int segments = std::max(4, triangles / (2 * (rings - 1)));
    FILE* file = std::fopen(path.c_str(), "w");
    std::fprintf(file, "v 0 0 20\n");
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double theta = M_PI * i / rings, phi = 2 * M_PI * j / segments;
            std::fprintf(file, "v %.6f %.6f %.6f\n", 20 * std::sin(theta) * std::cos(phi),
                         20 * std::sin(theta) * std::sin(phi), 20 * std::cos(theta));
        }
    std::fprintf(file, "v 0 0 -20\n");
    const int top = 1, bottom = 2 + (rings - 1) * segments;
    auto index = [&](int i, int j) { return 2 + (i - 1) * segments + (j % segments); };
    for (int j = 0; j < segments; ++j) {
        std::fprintf(file, "f %d %d %d\n", top, index(1, j), index(1, j + 1));
        std::fprintf(file, "f %d %d %d\n", index(rings - 1, j), bottom, index(rings - 1, j + 1));
    }
    for (int i = 1; i + 1 < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            std::fprintf(file, "f %d %d %d\n", index(i, j), index(i + 1, j), index(i + 1, j + 1));
            std::fprintf(file, "f %d %d %d\n", index(i, j), index(i + 1, j + 1), index(i, j + 1));
        }
    std::fclose(file);
}

void Click(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void RemoveOutputs(const std::string& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
}

double LoadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// One timed run: wall and processor time, and for a window the longest
// time the event loop did not turn.
struct Sample {
    double wall = 0;
    double cpu = 0;
    double gap = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The engine and the window on the same work, round after round in turns
// (the engine first in even rounds, the window first in odd ones), each run
// from the same state: no outputs, no dirty pages of earlier runs waiting to
// be written, the event loop quiet.
struct Case {
    const char* name;
    std::function<bool()> engine;
    std::function<bool()> window;
    std::function<void()> before;  // untimed, before each window run
    std::vector<Sample> engineRuns, windowRuns;
};

class Rounds {
public:
    Rounds(std::string outputs, LoopGapMeter& gaps) : outputs_(std::move(outputs)), gaps_(gaps) {}

    bool Run(Case& c, int round) {
        for (int k = 0; k < 2; ++k) {
            const bool windowTurn = (k == 0) == (round % 2 != 0);
            if (windowTurn && c.before) c.before();
            Settle();
            Sample sample;
            if (windowTurn) gaps_.Begin();
            const std::string label = std::string(c.name) + (windowTurn ? " window" : " engine");
            gaps_.Stacks().Arm(label.c_str(), windowTurn);
            const double cpu = CpuSeconds();
            const auto start = Clock::now();
            if (!(windowTurn ? c.window() : c.engine())) {
                std::fprintf(stderr, "%s: the %s run failed\n", c.name, windowTurn ? "window" : "engine");
                return false;
            }
            sample.wall = Seconds(start);
            sample.cpu = CpuSeconds() - cpu;
            gaps_.Stacks().Arm(nullptr, false);
            if (windowTurn) sample.gap = gaps_.End();
            (windowTurn ? c.windowRuns : c.engineRuns).push_back(sample);
        }
        if (std::getenv("BENCH_VERBOSE"))
            std::printf("  round %d %-20s engine %.3f s (cpu %.3f)  window %.3f s (cpu %.3f, gap %.3f)  load %.2f\n",
                        round, c.name, c.engineRuns.back().wall, c.engineRuns.back().cpu, c.windowRuns.back().wall,
                        c.windowRuns.back().cpu, c.windowRuns.back().gap, LoadAverage());
        return true;
    }

private:
    void Settle() {
        RemoveOutputs(outputs_);
        // Only the outputs' volume (nothing to do on a tmpfs).
        const int folder = ::open(outputs_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::syncfs(folder);
            ::close(folder);
        }
        Pump(150);
    }
    std::string outputs_;
    LoopGapMeter& gaps_;
};

std::vector<double> Field(const std::vector<Sample>& runs, double Sample::*field) {
    std::vector<double> values;
    for (const Sample& run : runs) values.push_back(run.*field);
    return values;
}

void Report(const Case& c) {
    std::vector<double> ratios, cpuRatios;
    for (size_t i = 0; i < c.windowRuns.size() && i < c.engineRuns.size(); ++i) {
        ratios.push_back(c.windowRuns[i].wall / c.engineRuns[i].wall);
        cpuRatios.push_back(c.windowRuns[i].cpu / c.engineRuns[i].cpu);
    }
    const auto walls = [](const std::vector<Sample>& runs) { return Field(runs, &Sample::wall); };
    const std::vector<double> engine = walls(c.engineRuns), window = walls(c.windowRuns);
    const std::vector<double> gaps = Field(c.windowRuns, &Sample::gap);
    std::printf("%-20s engine %6.3f s (%.3f-%.3f)  window %6.3f s (%.3f-%.3f)\n", c.name, Median(engine),
                *std::min_element(engine.begin(), engine.end()), *std::max_element(engine.begin(), engine.end()),
                Median(window), *std::min_element(window.begin(), window.end()),
                *std::max_element(window.begin(), window.end()));
    std::printf(
        "%-20s window/engine: median of rounds %.3f x (%.3f-%.3f), best against best %.3f x, "
        "processor time %.3f x; longest loop gap %.3f s (median %.3f s)\n",
        "", Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()),
        *std::min_element(window.begin(), window.end()) / *std::min_element(engine.begin(), engine.end()),
        Median(cpuRatios), *std::max_element(gaps.begin(), gaps.end()), Median(gaps));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const int64_t rays = argc > 2 ? std::atoll(argv[2]) : 10'000'000;
    const int triangles = argc > 3 ? std::atoi(argv[3]) : 100'000;
    const int shown = argc > 4 ? std::atoi(argv[4]) : 0;  // 0: the program's budget
    const int rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;
    const std::string work = dir + "/converter_trace_bench";
    const std::string outputs = work + "/out/";
    fs::remove_all(work);
    fs::create_directories(outputs);
    const std::string source = work + "/lamp.dat";
    const std::string obj = work + "/sphere.obj";
    if (!WriteSource(source, rays)) return 1;
    WriteSphereObj(obj, triangles);

    bench::GuiProgram program("converter-bench");
    if (!program.Start(argc, argv)) return 1;
    DialogAnswerer answers;
    answers.Register();
    CViewFrame* view = program.View();
    SetOutputDirectory(outputs);
    if (!view->LoadFile(source, shown > 0 ? shown : RenderedRayBudget.load())) return 1;
    Pump(100);
    LoopGapMeter gaps;
    std::printf("%lld rays, %.0f MB, %d shown, %u cores, %d rounds, load average %.2f\n", static_cast<long long>(rays),
                double(FileLength(source)) / 1e6, shown > 0 ? shown : RenderedRayBudget.load(),
                std::thread::hardware_concurrency(), rounds, LoadAverage());

    // The converter: the engine on the targets the click plans, and the click.
    FileConverter* converter = MainFrame->FileConverterDialog;
    auto converterCase = [&](const char* name, int button) {
        Case c{name, {}, {}, {}, {}, {}};
        c.engine = [&, button] {
            const TConversionPlan plan = PlanConversion(source, RayFileZemax, button, outputs, "engine");
            if (!plan.folder.empty()) fs::create_directories(plan.folder);
            for (const TConversionTarget& target : plan.targets)
                if (!ConvertTo(RayFileZemax, source, target.path, target.type)) return false;
            return true;
        };
        c.before = [&] {
            converter->UpdateButtons();
            converter->Show();
        };
        c.window = [&, button] {
            Click(converter->Buttons[size_t(button)]);
            const bool ok = converter->LastRun().Written() == int(converter->LastRun().plan.targets.size()) &&
                            !converter->LastRun().plan.targets.empty();
            converter->Hide();
            return ok;
        };
        return c;
    };
    std::vector<Case> cases;
    cases.push_back(converterCase("\"Light tools\"", ConvertToLightTools));
    cases.push_back(converterCase("\"All\"", ConvertToAll));

    // "Trace and export" on the mesh the geometry dialog loaded, against the
    // engine's trace of the same file onto the same shape.
    CGeometryDlg* geometry = MainFrame->GeometryDialog;
    geometry->Show();
    geometry->PickObjFile(wxString::FromUTF8(obj));
    const std::shared_ptr<CGeometry> mesh = geometry->CurrentShape();
    if (!mesh) return 1;
    RaytraceResult traced;
    answers.savePath = outputs + "hits.dat";
    Case trace{"\"Trace and export\"", {}, {}, {}, {}, {}};
    trace.engine = [&] {
        return TraceRayFile(RayFileZemax, source, mesh.get(), outputs + "hits.dat", nullptr, traced);
    };
    trace.window = [&] {
        geometry->TraceAndExport();
        return fs::exists(answers.savePath);
    };
    cases.push_back(std::move(trace));

    // One untimed run of each side first: caches, the writers' first pages.
    Rounds runner(outputs, gaps);
    for (Case& c : cases) {
        if (!runner.Run(c, -1)) return 1;
        c.engineRuns.clear();
        c.windowRuns.clear();
    }
    for (int round = 0; round < rounds; ++round)
        for (Case& c : cases)
            if (!runner.Run(c, round)) return 1;
    RemoveOutputs(outputs);

    for (const Case& c : cases) Report(c);
    std::printf("%d triangles, %lld of %lld rays hit; load average %.2f\n", triangles,
                static_cast<long long>(traced.hitCount), static_cast<long long>(rays), LoadAverage());
    std::fflush(stdout);

    answers.Unregister();
    geometry->Hide();
    program.Stop();
    fs::remove_all(work);
    return 0;
}
