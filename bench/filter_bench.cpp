// Filtering speed on a large Zemax file that the document holds only thinned,
// so that every filter step streams the whole file again: each step against
// the statistics-only load (budget 0) of the same file, with the file in the
// page cache. The goal is at most 1.5 times the statistics-only load.
//
//   filter_bench [path] [rays]     (default /tmp/lumascope_filter_bench.dat, 10,000,000)
//
// The file is generated once and reused while its size matches.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/InputFile.h"
#include "core/OutputFile.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFormat.h"
#include "core/Settings.h"
#include "core/WorkerPool.h"

namespace {
using Clock = std::chrono::steady_clock;

// Rays in a 20 mm cube with directions over the sphere and fluxes over
// eight decades: every kind of filter splits them.
bool WriteBenchFile(const std::string& path, int64_t rays) {
    COutputFile out;
    if (!out.Open(path, true)) return false;
    DatHeader header;
    header.magic = ZemaxMagic;
    header.rayCount = int32_t(rays);
    header.unitCode = ZemaxMillimetre;
    uint8_t head[DatHeader::Bytes];
    EncodeHeader(header, head);
    out.Write(head, sizeof head);
    std::mt19937_64 rng(99);
    const double toUnit = 1.0 / 9007199254740992.0;
    double flux = 0;
    std::vector<Ray> block(1 << 16);
    for (int64_t written = 0; written < rays;) {
        const size_t n = size_t(std::min<int64_t>(rays - written, int64_t(block.size())));
        for (size_t i = 0; i < n; ++i) {
            const double u[6] = {double(rng() >> 11) * toUnit, double(rng() >> 11) * toUnit, double(rng() >> 11) * toUnit,
                                 double(rng() >> 11) * toUnit, double(rng() >> 11) * toUnit, double(rng() >> 11) * toUnit};
            const double z = 2 * u[3] - 1, phi = 6.283185307179586 * u[4], s = std::sqrt(1 - z * z);
            block[i] = Ray{float(20 * u[0] - 10), float(20 * u[1] - 10), float(20 * u[2] - 10), float(s * std::cos(phi)),
                           float(s * std::sin(phi)), float(z), float(std::pow(10.0, 8 * u[5] - 4))};
            flux += block[i].flux;
        }
        out.Write(block.data(), int64_t(n * sizeof(Ray)));
        written += int64_t(n);
    }
    header.flux = float(flux);
    EncodeHeader(header, head);
    return out.Seek(0) && out.Write(head, sizeof head) && out.Close();
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct NamedStep {
    const char* name;
    FilterState step;
};

std::vector<NamedStep> BenchSteps() {
    std::vector<NamedStep> steps;
    FilterState s;
    s.flags = BoxFilter;
    s.boxHalfSize[0] = s.boxHalfSize[1] = s.boxHalfSize[2] = 5;
    steps.push_back({"box", s});
    s = FilterState();
    s.flags = SphereFilter | SphereFilterNegated;
    s.sphereRadius = 8;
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
    steps.push_back({"plane", s});
    s = FilterState();
    s.flags = BoxFilter | IntensityIntervalFilter | ConusDirectionFilter | PlaneFilter;
    s.boxHalfSize[0] = s.boxHalfSize[1] = s.boxHalfSize[2] = 9;
    s.intervalStart = 0.001f, s.intervalEnd = 1000;
    s.coneAngle = 80;
    steps.push_back({"box, interval, cone, plane", s});
    return steps;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "/tmp/lumascope_filter_bench.dat";
    const int64_t rays = argc > 2 ? std::stoll(argv[2]) : 10000000;
    if (FileLength(path) != DatHeader::Bytes + rays * int64_t(sizeof(Ray))) {
        std::printf("generating %s (%lld rays)\n", path.c_str(), static_cast<long long>(rays));
        if (!WriteBenchFile(path, rays)) {
            std::printf("cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("file %s, %lld rays, %.0f MB, %d worker threads\n", path.c_str(), static_cast<long long>(rays),
                double(FileLength(path)) / 1e6, CWorkerPool::DefaultHelpers());

    auto statisticsOnlyLoad = [&] {
        DATFile file(false);
        const auto start = Clock::now();
        if (!file.Load(path, 0)) std::printf("load failed\n");
        return Seconds(start);
    };
    DATFile file(false);
    if (!file.Load(path, kDefaultRenderedRayBudget)) return 1;
    std::printf("document holds %d of %d rays: every filter streams the file\n", file.loadedRayCount, file.rayCount);
    // Each filter against statistics-only loads run right beside it, best of
    // five each, so that a busy machine tilts both alike.
    double worst = 0;
    for (const NamedStep& named : BenchSteps()) {
        int32_t passed = 0;
        double statisticsOnly = 1e30, filter = 1e30;
        for (int run = 0; run < 5; ++run) {
            statisticsOnly = std::min(statisticsOnly, statisticsOnlyLoad());
            const auto start = Clock::now();
            if (!file.ApplyFilter(&named.step, false)) std::printf("filter failed\n");
            filter = std::min(filter, Seconds(start));
            passed = file.history.back().resultRayCount;
        }
        worst = std::max(worst, filter / statisticsOnly);
        std::printf("%-28s %7.3f s %6.1f Mrays/s  statistics-only %7.3f s  %5.2fx  (%d rays pass)\n", named.name,
                    filter, double(rays) / filter / 1e6, statisticsOnly, filter / statisticsOnly, passed);
    }
    std::printf("slowest filter: %.2fx the statistics-only load (goal: at most 1.50x)\n", worst);
    return 0;
}
