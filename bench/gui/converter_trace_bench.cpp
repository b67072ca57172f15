// What the windows add to a conversion and to a whole-file trace: the ray-file
// converter's "Light tools" and "All" against the engine's ConvertTo on the
// same targets, and the geometry dialog's "Trace and export" against a mesh
// of about 100,000 triangles against the engine's TraceRayFile, on a
// generated Zemax file of 10,000,000 rays, warm cache, one run each. Also
// the longest time the event loop did not turn during each window's run.
// Needs a display:
//   tests/gui/run.sh build/bench/converter_trace_bench [directory] [rays] [triangles] [rays shown]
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
using bench::Pump;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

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
    void Notify() override {
        const Clock::time_point now = Clock::now();
        longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }

private:
    double longest_ = 0;
    Clock::time_point last_;
};

// Rays of a small source inside the mesh below: a 2 mm square emitter,
// directions spread over the sphere, so that every ray meets the mesh.
bool WriteSource(const std::string& path, int64_t rays) {
    CRayFileTarget target(RayFileZemax, path);
    if (!target.Open()) return false;
    std::mt19937_64 rng(7);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(rng() >> 11) * 0x1.0p-53; };
    std::vector<Ray> batch(1 << 16);
    for (int64_t done = 0; done < rays;) {
        const size_t n = size_t(std::min<int64_t>(rays - done, int64_t(batch.size())));
        for (size_t i = 0; i < n; ++i) {
            double x, y, z, length;
            do {
                x = uniform(-1, 1), y = uniform(-1, 1), z = uniform(-1, 1);
                length = std::sqrt(x * x + y * y + z * z);
            } while (length < 0.1 || length > 1);
            batch[i] = Ray{float(uniform(-1, 1)), float(uniform(-1, 1)), 0, float(x / length), float(y / length),
                           float(z / length), 1.0f};
        }
        if (!target.Write(batch.data(), n)) return false;
        done += int64_t(n);
    }
    RayFileLayout header;
    header.type = RayFileZemax;
    header.dat.magic = ZemaxMagic;
    header.dat.unitCode = ZemaxMillimetre;
    header.dat.sourceFlux = header.dat.flux = float(rays);
    header.headerFlux = double(rays);
    return target.Commit(PatchedHeader(header, rays, std::nullopt));
}

// A closed sphere of radius 20 mm as an OBJ file of about `triangles` triangles.
void WriteSphereObj(const std::string& path, int triangles) {
    const int rings = std::max(4, int(std::sqrt(triangles / 2.0)));
    const int segments = std::max(4, triangles / (2 * rings));
    FILE* file = std::fopen(path.c_str(), "w");
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double theta = M_PI * i / rings, phi = 2 * M_PI * j / segments;
            std::fprintf(file, "v %.6f %.6f %.6f\n", 20 * std::sin(theta) * std::cos(phi),
                         20 * std::sin(theta) * std::sin(phi), 20 * std::cos(theta));
        }
    auto index = [&](int i, int j) { return i * segments + (j % segments) + 1; };
    for (int i = 0; i < rings; ++i)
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

void Report(const char* what, double window, double engine, double gap) {
    std::printf("%-28s window %7.3f s, engine %7.3f s: %.3f x; longest loop gap %.3f s\n", what, window, engine,
                window / engine, gap);
}
}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const int64_t rays = argc > 2 ? std::atoll(argv[2]) : 10'000'000;
    const int triangles = argc > 3 ? std::atoi(argv[3]) : 100'000;
    const int shown = argc > 4 ? std::atoi(argv[4]) : 0;  // 0: the program's budget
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
    std::printf("%lld rays, %.0f MB, %d shown, %u cores\n", static_cast<long long>(rays),
                double(FileLength(source)) / 1e6, shown > 0 ? shown : RenderedRayBudget.load(),
                std::thread::hardware_concurrency());

    // The converter: the engine on the targets the click planned, then the click.
    FileConverter* converter = MainFrame->FileConverterDialog;
    for (int button : {int(ConvertToLightTools), int(ConvertToAll)}) {
        const TConversionPlan plan = PlanConversion(source, RayFileZemax, button, outputs, "engine");
        if (!plan.folder.empty()) fs::create_directories(plan.folder);
        auto start = Clock::now();
        for (const TConversionTarget& target : plan.targets)
            if (!ConvertTo(RayFileZemax, source, target.path, target.type)) return 1;
        const double engine = Seconds(start);
        RemoveOutputs(outputs);

        converter->UpdateButtons();
        converter->Show();
        Pump(100);
        gaps.Begin();
        start = Clock::now();
        Click(converter->Buttons[size_t(button)]);
        const double window = Seconds(start);
        const double gap = gaps.End();
        if (converter->LastRun().Written() != int(plan.targets.size())) return 1;
        converter->Hide();
        RemoveOutputs(outputs);
        Report(button == ConvertToAll ? "converter \"All\"" : "converter \"Light tools\"", window, engine, gap);
    }

    // "Trace and export" on the mesh the dialog loaded.
    CGeometryDlg* geometry = MainFrame->GeometryDialog;
    geometry->Show();
    geometry->PickObjFile(wxString::FromUTF8(obj));
    const std::shared_ptr<CGeometry> mesh = geometry->CurrentShape();
    if (!mesh) return 1;
    RaytraceResult engineResult;
    auto start = Clock::now();
    if (!TraceRayFile(RayFileZemax, source, mesh.get(), outputs + "engine_hits.dat", nullptr, engineResult)) return 1;
    const double engine = Seconds(start);
    RemoveOutputs(outputs);
    answers.savePath = outputs + "hits.dat";
    Pump(100);
    gaps.Begin();
    start = Clock::now();
    geometry->TraceAndExport();
    const double window = Seconds(start);
    const double gap = gaps.End();
    if (!fs::exists(answers.savePath)) return 1;
    Report("\"Trace and export\"", window, engine, gap);
    std::printf("%d triangles, %lld of %lld rays hit; modal dialogs answered %d\n", triangles,
                static_cast<long long>(engineResult.hitCount), static_cast<long long>(rays), answers.answered);
    std::fflush(stdout);

    answers.Unregister();
    geometry->Hide();
    program.Stop();
    fs::remove_all(work);
    return 0;
}
