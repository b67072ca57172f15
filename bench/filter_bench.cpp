// Filtering speed on a large Zemax file that the document holds only thinned,
// so that every filter step streams the whole file again: each step against
// the statistics-only load (budget 0) of the same file, with the file in the
// page cache. The goal is at most 1.1 times the statistics-only load. The
// filters are set from the file's own extents, and each reports the share of
// rays it passes; one box holds every ray, so that all the work a passing
// ray makes (far field, histogram, bounds, display) is timed.
//
//   filter_bench [path] [rays]     (default: generated in a temporary folder, 10,000,000)
//
// A given path is generated when missing and reused when it has the size of
// the benchmark's file; any other Zemax file is refused, never overwritten.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/InputFile.h"
#include "core/OutputFile.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFormat.h"
#include "core/Settings.h"
#include "core/WorkerPool.h"

namespace {
using bench::Clock;
using bench::Seconds;

// Rays in a 20 mm cube with directions over the sphere and fluxes over
// eight decades: every kind of filter splits them.
bool WriteBenchFile(const std::string& path, int64_t rays) {
    std::mt19937_64 rng(99);
    const double toUnit = 1.0 / 9007199254740992.0;
    return bench::WriteZemaxFile(path, rays, [&](Ray* block, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const double u[6] = {double(rng() >> 11) * toUnit, double(rng() >> 11) * toUnit,
                                 double(rng() >> 11) * toUnit, double(rng() >> 11) * toUnit,
                                 double(rng() >> 11) * toUnit, double(rng() >> 11) * toUnit};
            const double z = 2 * u[3] - 1, phi = 6.283185307179586 * u[4], s = std::sqrt(1 - z * z);
            block[i] = Ray{float(20 * u[0] - 10),
                           float(20 * u[1] - 10),
                           float(20 * u[2] - 10),
                           float(s * std::cos(phi)),
                           float(s * std::sin(phi)),
                           float(z),
                           float(std::pow(10.0, 8 * u[5] - 4))};
        }
    });
}

struct NamedStep {
    const char* name;
    FilterState step;
};

// Filters placed by the extents of the loaded file.
std::vector<NamedStep> BenchSteps(const IFile& file) {
    const float center[3] = {0.5f * (file.minX + file.maxX), 0.5f * (file.minY + file.maxY),
                             0.5f * (file.minZ + file.maxZ)};
    const float half[3] = {0.5f * (file.maxX - file.minX), 0.5f * (file.maxY - file.minY),
                           0.5f * (file.maxZ - file.minZ)};
    const float diagonal = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    auto placeBox = [&](FilterState& s, float scale) {
        for (int k = 0; k < 3; ++k) {
            s.boxCenter[k] = center[k];
            s.boxHalfSize[k] = half[k] * scale + 1e-3f * (diagonal + 1);
        }
    };
    std::vector<NamedStep> steps;
    FilterState s;
    s.flags = BoxFilter;
    placeBox(s, 1.0f);
    steps.push_back({"box holding every ray", s});
    s = FilterState();
    s.flags = BoxFilter;
    placeBox(s, 0.5f);
    steps.push_back({"box of half the extents", s});
    s = FilterState();
    s.flags = SphereFilter | SphereFilterNegated;
    for (int k = 0; k < 3; ++k) s.sphereCenter[k] = center[k];
    s.sphereRadius = 0.8f * diagonal;
    steps.push_back({"negated sphere", s});
    s = FilterState();
    s.flags = IntensityProcentFilter;
    s.minPercent = 50;
    steps.push_back({"minimum percent", s});
    s = FilterState();
    s.flags = ConusDirectionFilter;
    s.coneAngle = 30;
    steps.push_back({"cone", s});
    s = FilterState();
    s.flags = PyramidDirectionFilter;
    s.direction[0] = 1, s.direction[2] = 0;
    s.verticalAngle = 90, s.horizontalOffset = 30, s.verticalOffset = 20;
    steps.push_back({"pyramid", s});
    s = FilterState();
    s.flags = PlaneFilter;
    s.planeNormal[0] = 0.6, s.planeNormal[1] = 0.8, s.planeNormal[2] = 0;
    for (int k = 0; k < 3; ++k) s.planePoint[k] = center[k];
    steps.push_back({"plane through the middle", s});
    s = FilterState();
    s.flags = BoxFilter | IntensityIntervalFilter | ConusDirectionFilter | PlaneFilter;
    placeBox(s, 0.9f);
    s.intervalStart = file.minFlux, s.intervalEnd = file.maxFlux;
    s.coneAngle = 80;
    for (int k = 0; k < 3; ++k) s.planePoint[k] = center[k];
    steps.push_back({"box, interval, cone, plane", s});
    return steps;
}
}  // namespace

int main(int argc, char** argv) {
    const int64_t rays = argc > 2 ? std::stoll(argv[2]) : 10000000;
    bench::TempFolder folder("filter-bench");
    const std::string path = argc > 1 && *argv[1] ? argv[1] : folder.File("filter_bench.dat");
    switch (bench::CheckGivenPath(path, DatHeader::Bytes + rays * int64_t(sizeof(Ray)))) {
        case bench::GivenPath::Refuse: return 1;
        case bench::GivenPath::Reuse: break;
        case bench::GivenPath::Generate:
            std::printf("generating %s (%lld rays)\n", path.c_str(), static_cast<long long>(rays));
            if (!WriteBenchFile(path, rays)) {
                std::printf("cannot write %s\n", path.c_str());
                std::remove(path.c_str());
                return 1;
            }
    }
    std::printf("file %s, %lld rays, %.0f MB, %d worker threads\n", path.c_str(), static_cast<long long>(rays),
                double(FileLength(path)) / 1e6, CWorkerPool::DefaultHelpers());

    auto statisticsOnlyLoad = [&] {
        DATFile file;
        if (!file.Load(path, 0)) std::printf("load failed\n");
    };
    DATFile file;
    if (!file.Load(path, kDefaultRenderedRayBudget)) return 1;
    std::printf("document holds %d of %d rays: every filter streams the file\n", file.loadedRayCount, file.rayCount);
    // Each filter against statistics-only loads run right beside it, best of
    // five each, so that a busy machine tilts both alike.
    double worst = 0;
    for (const NamedStep& named : BenchSteps(file)) {
        int32_t passed = 0;
        bench::Best statisticsOnly, filter;
        for (int run = 0; run < 5; ++run) {
            statisticsOnly.Round(statisticsOnlyLoad);
            filter.Round([&] {
                if (!file.ApplyFilter(&named.step, false)) std::printf("filter failed\n");
            });
            passed = file.history.back().resultRayCount;
        }
        const double ratio = filter.wall / statisticsOnly.wall;
        worst = std::max(worst, ratio);
        const double share = 100.0 * double(passed) / double(file.rayCount);
        std::printf(
            "%-28s %7.3f s cpu %6.3f s %6.1f Mrays/s  statistics-only %7.3f s cpu %6.3f s  %5.2fx  "
            "(%d rays pass, %.1f %%)\n",
            named.name, filter.wall, filter.cpu, double(rays) / filter.wall / 1e6, statisticsOnly.wall,
            statisticsOnly.cpu, ratio, passed, share);
        char note[96];
        std::snprintf(note, sizeof note, "passes %.1f %%, goal <= 1.10x", share);
        bench::Row("filter", named.name, filter.wall, filter.cpu, "statistics-only load", statisticsOnly.wall, note);
    }
    std::printf("slowest filter: %.2fx the statistics-only load (goal: at most 1.10x)\n", worst);
    return 0;
}
