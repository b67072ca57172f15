// Loading speed of a large Zemax file: the plain sequential read (the floor),
// the statistics-only load (budget 0) and the full load with the default
// budget, with the file in the page cache.
//
//   load_bench [path] [rays]     (default: generated in a temporary folder, 10,000,000)
//   load_bench path rays stats N (only N statistics-only loads, each reported
//                                 with its user and system time: for profiling)
//
// A given path is generated when missing and reused when it has the size of
// the benchmark's file; any other file there is refused, never overwritten.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "rayfile/ChunkReader.h"
#include "core/InputFile.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFormat.h"
#include "core/Settings.h"
#include "core/WorkerPool.h"

namespace {
using bench::Clock;
using bench::Seconds;

bool Generate(const std::string& path, int64_t rays) {
    std::mt19937_64 rng(2024);
    auto unit = [&] { return double(rng() >> 11) * (1.0 / 9007199254740992.0); };
    return bench::WriteZemaxFile(path, rays, [&](Ray* block, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const double z = 2 * unit() - 1, phi = 6.283185307179586 * unit(), r = std::sqrt(1 - z * z);
            block[i] = Ray{float(unit() * 10 - 5),
                           float(unit() * 10 - 5),
                           float(unit() * 2),
                           float(r * std::cos(phi)),
                           float(r * std::sin(phi)),
                           float(z),
                           float(std::pow(10.0, unit() * 8 - 6))};
        }
    });
}

// Sequential reads in the chunk size of the loaders, touching every flux.
double PlainRead(const std::string& path, double& checksum) {
    const auto start = Clock::now();
    CInputFile file(path);
    file.Seek(DatHeader::Bytes);
    std::vector<char> buffer(static_cast<size_t>(RecordChunkBytes));
    checksum = 0;
    for (;;) {
        const int64_t got = file.Read(buffer.data(), RecordChunkBytes);
        if (got <= 0) break;
        const Ray* rays = reinterpret_cast<const Ray*>(buffer.data());
        for (int64_t i = 0; i < got / int64_t(sizeof(Ray)); ++i) checksum += rays[i].flux;
    }
    return Seconds(start);
}

// Resets the peak resident size, so that each load reports its own.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

long PeakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    const int64_t rays = argc > 2 ? std::stoll(argv[2]) : 10000000;
    bench::TempFolder folder("load-bench");
    const std::string path = argc > 1 && *argv[1] ? argv[1] : folder.File("load_bench.dat");
    switch (bench::CheckGivenPath(path, DatHeader::Bytes + rays * int64_t(sizeof(Ray)))) {
        case bench::GivenPath::Refuse: return 1;
        case bench::GivenPath::Reuse: break;
        case bench::GivenPath::Generate:
            std::printf("generating %s (%lld rays)\n", path.c_str(), static_cast<long long>(rays));
            if (!Generate(path, rays)) {
                std::printf("cannot write %s\n", path.c_str());
                std::remove(path.c_str());
                return 1;
            }
    }
    std::printf("file %s, %lld rays, %.0f MB, %d worker threads\n", path.c_str(), static_cast<long long>(rays),
                double(FileLength(path)) / 1e6, CWorkerPool::DefaultHelpers());

    double checksum = 0;
    PlainRead(path, checksum);  // brings the file into the page cache
    if (argc > 4 && std::string(argv[3]) == "stats") {
        for (int round = 0, rounds = std::max(1, std::atoi(argv[4])); round < rounds; ++round) {
            rusage before{}, after{};
            getrusage(RUSAGE_SELF, &before);
            const auto start = Clock::now();
            DATFile file;
            if (!file.Load(path, 0)) std::printf("load failed\n");
            const double wall = Seconds(start);
            getrusage(RUSAGE_SELF, &after);
            auto seconds = [](const timeval& a, const timeval& b) {
                return double(b.tv_sec - a.tv_sec) + double(b.tv_usec - a.tv_usec) * 1e-6;
            };
            const double user = seconds(before.ru_utime, after.ru_utime),
                         sys = seconds(before.ru_stime, after.ru_stime);
            std::printf("statistics-only load %.3f s, cpu %.1f ns a ray (user %.1f, system %.1f)\n", wall,
                        (user + sys) / double(rays) * 1e9, user / double(rays) * 1e9, sys / double(rays) * 1e9);
        }
        return 0;
    }
    // Taken in turns, best of five each, so that a busy machine tilts all alike.
    bench::Best plain, statsOnly, full;
    long statsPeak = 0, fullPeak = 0;
    int32_t fullKept = 0;
    auto load = [&](int budget, long& peakMb, int32_t* kept) {
        ResetPeakRss();
        DATFile file;
        if (!file.Load(path, budget)) std::printf("load failed\n");
        peakMb = std::max(peakMb, PeakRssMb());
        if (kept) *kept = file.displayRayCount;
    };
    for (int round = 0; round < 5; ++round) {
        plain.Round([&] { PlainRead(path, checksum); });
        statsOnly.Round([&] { load(0, statsPeak, nullptr); });
        full.Round([&] { load(kDefaultRenderedRayBudget, fullPeak, &fullKept); });
    }

    auto line = [&](const char* name, const bench::Best& b, const char* extra) {
        std::printf("%-22s %7.3f s %7.1f Mrays/s %6.2fx plain  cpu %6.3f s = %5.1f ns a ray %s\n", name, b.wall,
                    double(rays) / b.wall / 1e6, b.wall / plain.wall, b.cpu, b.cpu / double(rays) * 1e9, extra);
    };
    line("plain read", plain, "");
    char text[96];
    std::snprintf(text, sizeof text, "(peak RSS %ld MB)", statsPeak);
    line("statistics-only load", statsOnly, text);
    std::snprintf(text, sizeof text, "(peak RSS %ld MB, %d rays kept)", fullPeak, fullKept);
    line("full load", full, text);

    const std::string size = std::to_string(rays / 1000000) + "M rays";
    bench::Row("load", "plain read, " + size, plain.wall, plain.cpu, "", 0, "the floor");
    std::snprintf(text, sizeof text, "%.1f ns cpu/ray (goal <= 12), peak %ld MB", statsOnly.cpu / double(rays) * 1e9,
                  statsPeak);
    bench::Row("load", "statistics-only load", statsOnly.wall, statsOnly.cpu, "plain read", plain.wall, text);
    std::snprintf(text, sizeof text, "%.1f ns cpu/ray, peak %ld MB", full.cpu / double(rays) * 1e9, fullPeak);
    bench::Row("load", "full load", full.wall, full.cpu, "plain read", plain.wall, text);
    return 0;
}
