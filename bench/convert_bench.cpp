// Conversion speed of a large Zemax file into the five other formats,
// against a plain copy of the same file with cp, measured in the same run
// with the source in the page cache. Binary targets should take at most
// twice the copy (Speos, with wider records, three times); LightTools text is
// bounded by number formatting.
//
//   convert_bench [directory] [rays]     (default /tmp, 10,000,000)
//
// The source is generated once and reused while its size matches; every
// output is removed after it was timed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "rayfile/Conversion.h"
#include "core/InputFile.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayFileTarget.h"

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bool Generate(const std::string& path, int64_t rays) {
    CRayFileTarget target(RayFileZemax, path);
    if (!target.Open()) return false;
    std::mt19937_64 rng(2025);
    auto unit = [&] { return float(double(rng() >> 11) * (1.0 / 9007199254740992.0)); };
    std::vector<Ray> batch(1 << 16);
    double flux = 0;
    for (int64_t done = 0; done < rays;) {
        const size_t n = size_t(std::min<int64_t>(rays - done, int64_t(batch.size())));
        for (size_t i = 0; i < n; ++i) {
            Ray& r = batch[i];
            r = Ray{unit() * 10 - 5, unit() * 10 - 5, unit() * 2, unit() - 0.5f, unit() - 0.5f, unit(),
                    std::pow(10.0f, unit() * 8 - 6)};
            flux += r.flux;
        }
        if (!target.Write(batch.data(), n)) return false;
        done += int64_t(n);
    }
    RayFileLayout header;
    header.type = RayFileZemax;
    header.dat.magic = ZemaxMagic;
    header.dat.unitCode = ZemaxMillimetre;
    header.dat.sourceFlux = header.dat.flux = float(flux);
    header.headerFlux = flux;
    return target.Commit(PatchedHeader(header, rays, std::nullopt));
}

template <typename F>
double Best(int runs, F&& f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) best = std::min(best, f());
    return best;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : "/tmp";
    const int64_t rays = argc > 2 ? std::stoll(argv[2]) : 10000000;
    const std::string source = directory + "/lumascope_convert_bench.dat";
    if (FileLength(source) != DatHeader::Bytes + rays * int64_t(sizeof(Ray))) {
        std::printf("generating %s (%lld rays)\n", source.c_str(), static_cast<long long>(rays));
        if (!Generate(source, rays)) {
            std::printf("cannot write %s\n", source.c_str());
            return 1;
        }
    }
    const double megabytes = double(FileLength(source)) / 1e6;
    std::printf("source %s, %lld rays, %.0f MB\n", source.c_str(), static_cast<long long>(rays), megabytes);

    const std::string copy = directory + "/lumascope_convert_bench_copy.dat";
    const std::string command = "cp -f '" + source + "' '" + copy + "'";
    if (std::system(command.c_str()) != 0) return 1;  // also brings the source into the page cache
    const double cp = Best(5, [&] {
        std::remove(copy.c_str());
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0) std::printf("cp failed\n");
        return Seconds(start);
    });
    std::remove(copy.c_str());
    std::printf("%-12s %8.3f s  %7.0f MB/s\n", "cp", cp, megabytes / cp);

    struct Target {
        RayFileType type;
        double limit;  // times the copy; 0: no bound
    };
    const Target targets[] = {{RayFileAsap, 2},  {RayFileTracePro, 2},  {RayFileLucidShape, 2},
                              {RayFileSpeos, 3}, {RayFileLightTools, 0}};
    bool withinBounds = true;
    for (const Target& t : targets) {
        std::string output = directory + "/lumascope_convert_bench_out";
        MakeOutputName(output, t.type);
        const int runs = t.type == RayFileLightTools ? 1 : 5;
        const double seconds = Best(runs, [&] {
            std::remove(output.c_str());
            const auto start = Clock::now();
            if (!ConvertTo(RayFileZemax, source, output, t.type)) std::printf("conversion failed\n");
            return Seconds(start);
        });
        const double outputMb = double(FileLength(output)) / 1e6;
        std::remove(output.c_str());
        const double ratio = seconds / cp;
        std::printf("%-12s %8.3f s  %5.2f x cp  %6.1f Mrays/s  %5.0f MB written at %5.0f MB/s", FindRayFormat(t.type)->name,
                    seconds, ratio, double(rays) / seconds / 1e6, outputMb, outputMb / seconds);
        if (t.limit > 0) {
            std::printf("  (bound %.0f x: %s)", t.limit, ratio <= t.limit ? "ok" : "EXCEEDED");
            withinBounds = withinBounds && ratio <= t.limit;
        }
        std::printf("\n");
    }
    return withinBounds ? 0 : 2;
}
