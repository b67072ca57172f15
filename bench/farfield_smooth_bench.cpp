// Smoothing the largest EULUMDAT file (pyldt_sample7.ldt, 360 x 181 values)
// with the tools window's defaults (threshold 0, 10 normal and 5 vertex
// passes). Target: under 1 s, the first smoothing of a file included, which
// builds the smoothing topology. The stages of one smoothing are timed on
// their own as well.
// Usage: farfield_smooth_bench [path of an EULUMDAT file, default the shared data's sample7]
#include <cstdio>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "core/UserInterface.h"
#include "farfield/FarFieldSmoothing.h"
#include "farfield/LdtFile.h"

namespace {
class Quiet final : public IMessageSink {
public:
    void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
};
}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : std::string(LS_BENCH_SHARED_DATA_DIR) + "/ldt/pyldt_sample7.ldt";
    Quiet quiet;
    SetUserMessages(&quiet);
    LDTFile doc;
    if (!doc.Load(path)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::printf("%s: %d x %d values, %zu triangles, %u cores\n", path.c_str(), doc.GetCPlaneCount(),
                doc.GetGammaCount(), doc.solid.triangles.size(), std::thread::hardware_concurrency());

    bench::Best first, again;
    first.Round([&] { doc.Smooth(0.0f, 10, 5); });
    for (int round = 0; round < 3; ++round) {
        doc.Undo();
        again.Round([&] { doc.Smooth(0.0f, 10, 5); });
    }

    // The stages, on the smoothed solid.
    SmoothMesh& mesh = *doc.smoothMesh;
    FernVertex* vertices = doc.solid.vertices.data();
    bench::Best topology, normals, fit, resample;
    topology.Round([&] { (void)BuildSmoothMesh(vertices, mesh.width, mesh.height, 0); });
    normals.Round([&] {
        RebindSmoothMesh(mesh, vertices);
        FilterFaceNormals(mesh);
    });
    fit.Round([&] { FitVerticesToNormals(mesh, vertices); });
    resample.Round([&] { doc.Resample(); });

    std::printf("first smoothing, topology built  %8.3f s (cpu %.3f s)  target < 1 s\n", first.wall, first.cpu);
    std::printf("smoothing again after an undo    %8.3f s (cpu %.3f s)  target < 1 s\n", again.wall, again.cpu);
    std::printf("  topology build                 %8.3f s\n", topology.wall);
    std::printf("  normal filter, 10 passes       %8.3f s\n", normals.wall);
    std::printf("  vertex fit, 5 passes           %8.3f s\n", fit.wall);
    std::printf("  one resample (two per smoothing) %6.3f s (cpu %.3f s)\n", resample.wall, resample.cpu);
    bench::Row("farfield smooth", "first smoothing, defaults, 1 deg", first.wall, first.cpu, "", 0, "goal < 1 s");
    bench::Row("farfield smooth", "smoothing again, defaults, 1 deg", again.wall, again.cpu, "", 0, "goal < 1 s");

    // After a change to 2 x 2 degrees, the first smoothing of the new grid.
    bench::Best coarse;
    if (!doc.ChangeResolution(2, 2)) return 1;
    coarse.Round([&] { doc.Smooth(0.0f, 10, 5); });
    std::printf("first smoothing after ChangeResolution(2, 2) %6.3f s (cpu %.3f s)  target < 1 s\n", coarse.wall,
                coarse.cpu);
    bench::Row("farfield smooth", "first smoothing, defaults, 2 deg", coarse.wall, coarse.cpu, "", 0, "goal < 1 s");
    return first.wall < 1 && again.wall < 1 && coarse.wall < 1 ? 0 : 2;
}
