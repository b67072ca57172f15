// Loading speed of a large Zemax file: the plain sequential read (the floor),
// the statistics-only load (budget 0) and the full load with the default
// budget, with the file in the page cache.
//
//   load_bench [path] [rays]     (default /tmp/lumascope_load_bench.dat, 10,000,000)
//
// The file is generated once and reused while its size matches.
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

#include "rayfile/ChunkReader.h"
#include "core/InputFile.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFormat.h"
#include "core/Settings.h"
#include "core/WorkerPool.h"

namespace {
using Clock = std::chrono::steady_clock;

bool Generate(const std::string& path, int64_t rays) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    DatHeader header;
    header.magic = ZemaxMagic;
    header.rayCount = int32_t(rays);
    header.unitCode = ZemaxMillimetre;
    std::mt19937_64 rng(2024);
    auto unit = [&] { return double(rng() >> 11) * (1.0 / 9007199254740992.0); };
    std::vector<Ray> batch;
    double flux = 0;
    // The header flux is known only at the end: write a placeholder first.
    uint8_t bytes[DatHeader::Bytes];
    EncodeHeader(header, bytes);
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    for (int64_t done = 0; done < rays;) {
        batch.clear();
        for (; done < rays && batch.size() < 1 << 16; ++done) {
            const double z = 2 * unit() - 1, phi = 6.283185307179586 * unit(), r = std::sqrt(1 - z * z);
            Ray ray{float(unit() * 10 - 5), float(unit() * 10 - 5), float(unit() * 2),
                    float(r * std::cos(phi)), float(r * std::sin(phi)), float(z),
                    float(std::pow(10.0, unit() * 8 - 6))};
            flux += ray.flux;
            batch.push_back(ray);
        }
        out.write(reinterpret_cast<const char*>(batch.data()), std::streamsize(batch.size() * sizeof(Ray)));
    }
    header.flux = float(flux);
    EncodeHeader(header, bytes);
    out.seekp(0);
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return bool(out);
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor time of all threads: on a busy machine it still tells how much
// work a load takes, while the wall time also counts the waits for a core.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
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

template <typename F>
double Best(int runs, F&& f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) best = std::min(best, f());
    return best;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "/tmp/lumascope_load_bench.dat";
    const int64_t rays = argc > 2 ? std::stoll(argv[2]) : 10000000;
    if (FileLength(path) != DatHeader::Bytes + rays * int64_t(sizeof(Ray))) {
        std::printf("generating %s (%lld rays)\n", path.c_str(), static_cast<long long>(rays));
        if (!Generate(path, rays)) {
            std::printf("cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("file %s, %lld rays, %.0f MB, %d worker threads\n", path.c_str(), static_cast<long long>(rays),
                double(FileLength(path)) / 1e6, CWorkerPool::DefaultHelpers());

    double checksum = 0;
    PlainRead(path, checksum);  // brings the file into the page cache
    double plainCpu = 1e30;
    const double plain = Best(3, [&] {
        const double cpuStart = CpuSeconds();
        const double t = PlainRead(path, checksum);
        plainCpu = std::min(plainCpu, CpuSeconds() - cpuStart);
        return t;
    });

    auto load = [&](int budget, long& peakMb, int32_t& kept, double& cpu) {
        cpu = 1e30;
        return Best(3, [&] {
            ResetPeakRss();
            DATFile file(false);
            const double cpuStart = CpuSeconds();
            const auto start = Clock::now();
            if (!file.Load(path, budget)) std::printf("load failed\n");
            const double t = Seconds(start);
            cpu = std::min(cpu, CpuSeconds() - cpuStart);
            peakMb = PeakRssMb();
            kept = file.displayRayCount;
            return t;
        });
    };
    long statsPeak = 0, fullPeak = 0;
    int32_t statsKept = 0, fullKept = 0;
    double statsCpu = 0, fullCpu = 0;
    const double statsOnly = load(0, statsPeak, statsKept, statsCpu);
    const double full = load(kDefaultRenderedRayBudget, fullPeak, fullKept, fullCpu);

    auto line = [&](const char* name, double t, double cpu, const char* extra) {
        std::printf("%-22s %7.3f s %7.1f Mrays/s %6.2fx plain  cpu %6.3f s %s\n", name, t, double(rays) / t / 1e6,
                    t / plain, cpu, extra);
    };
    line("plain read", plain, plainCpu, "");
    char text[96];
    std::snprintf(text, sizeof text, "(peak RSS %ld MB)", statsPeak);
    line("statistics-only load", statsOnly, statsCpu, text);
    std::snprintf(text, sizeof text, "(peak RSS %ld MB, %d rays kept)", fullPeak, fullKept);
    line("full load", full, fullCpu, text);
    return 0;
}
