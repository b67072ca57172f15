// Conversion speed of a large Zemax file into the five other formats,
// against a plain copy of the same file with cp, each conversion timed in
// turns with a copy right beside it (best of five each), with the source in
// the page cache. Binary targets should take at most 1.2 times the copy
// (Speos too); LightTools text should be written at 400 MB/s or more. The
// text's floor is a plain write of as many bytes in megabyte writes, timed
// beside it too: how fast the disk and the page cache take the text at all
// (the kernel holds back a writer while much is waiting to go to disk).
// Each output is read back: its rays are counted (and the LightTools
// reading timed) before it is removed.
//
//   convert_bench [directory] [rays] [targets] [rounds]
//
// Defaults: a temporary folder, 10,000,000 rays, every target, five rounds
// (three for text). `targets` picks some by their extensions, e.g. "ray" or
// "dis,ray".
//
// Everything is written into a temporary folder of the benchmark's own
// (inside the given directory), removed at the end.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "rayfile/Conversion.h"
#include "rayfile/RayFormat.h"
#include "rayfile/RayStream.h"
#include "core/InputFile.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayFileTarget.h"

namespace {
using bench::Clock;
using bench::Seconds;

bool Generate(const std::string& path, int64_t rays) {
    std::mt19937_64 rng(2025);
    auto unit = [&] { return float(double(rng() >> 11) * (1.0 / 9007199254740992.0)); };
    return bench::WriteZemaxFile(path, rays, [&](Ray* block, size_t n) {
        for (size_t i = 0; i < n; ++i)
            block[i] = Ray{unit() * 10 - 5,
                           unit() * 10 - 5,
                           unit() * 2,
                           unit() - 0.5f,
                           unit() - 0.5f,
                           unit(),
                           std::pow(10.0f, unit() * 8 - 6)};
    });
}

// Writes `bytes` bytes to a new file at `path` in megabyte writes, as dd
// would; the floor of writing text of that size.
void PlainWrite(const std::string& path, int64_t bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::setvbuf(file, nullptr, _IONBF, 0);
    const std::vector<char> block(size_t(1) << 20, '7');
    for (int64_t done = 0; done < bytes; done += int64_t(block.size()))
        std::fwrite(block.data(), 1, size_t(std::min<int64_t>(int64_t(block.size()), bytes - done)), file);
    std::fclose(file);
}

// The rays of a file as the program reads them; -1 when it does not read.
int64_t CountRays(const std::string& path, RayFileType type) {
    RayFileLayout layout;
    if (!ReadRayFileLayout(path, type, layout)) return -1;
    int64_t rays = 0;
    const StreamResult result = StreamRayFile(layout, path, nullptr, [&](const Ray*, size_t n, int64_t) {
        rays += int64_t(n);
        return true;
    });
    return result == StreamResult::Complete ? rays : -1;
}
}  // namespace

int main(int argc, char** argv) {
    const int64_t rays = argc > 2 ? std::stoll(argv[2]) : 10000000;
    const std::string chosen = argc > 3 ? std::string(",") + argv[3] + "," : std::string();
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 0;
    if (argc > 1 && *argv[1]) setenv("TMPDIR", argv[1], 1);
    bench::TempFolder folder("convert-bench");
    if (!folder.Ok()) {
        std::printf("cannot make a temporary folder\n");
        return 1;
    }
    const std::string source = folder.File("convert_bench.dat");
    std::printf("generating %s (%lld rays)\n", source.c_str(), static_cast<long long>(rays));
    if (!Generate(source, rays)) {
        std::printf("cannot write %s\n", source.c_str());
        return 1;
    }
    const double megabytes = double(FileLength(source)) / 1e6;
    std::printf("source %s, %lld rays, %.0f MB\n", source.c_str(), static_cast<long long>(rays), megabytes);

    const std::string copy = folder.File("copy.dat");
    const std::string command = "cp -f '" + source + "' '" + copy + "'";
    if (std::system(command.c_str()) != 0) return 1;  // also brings the source into the page cache
    auto copyOnce = [&] {
        std::remove(copy.c_str());
        if (std::system(command.c_str()) != 0) std::printf("cp failed\n");
    };
    bench::Best cpAll;

    struct Target {
        RayFileType type;
        double limit;  // times the copy; 0: no bound
    };
    const Target targets[] = {{RayFileAsap, 1.2},
                              {RayFileTracePro, 1.2},
                              {RayFileLucidShape, 1.2},
                              {RayFileSpeos, 1.2},
                              {RayFileLightTools, 0}};
    bool sound = true;
    for (const Target& t : targets) {
        std::string output = folder.File("out");
        MakeOutputName(output, t.type);
        const std::string extension = output.substr(output.rfind('.') + 1);
        if (!chosen.empty() && chosen.find("," + extension + ",") == std::string::npos) continue;
        const int runs = rounds > 0 ? rounds : t.type == RayFileLightTools ? 3 : 5;
        bench::Best cp, convert, plain;
        const std::string plainPath = folder.File("plain.bin");
        for (int run = 0; run < runs; ++run) {
            cp.Round(copyOnce);
            std::remove(copy.c_str());
            std::remove(output.c_str());
            convert.Round([&] {
                if (!ConvertTo(RayFileZemax, source, output, t.type)) std::printf("conversion failed\n");
            });
            if (t.type == RayFileLightTools) {
                const int64_t bytes = FileLength(output);
                plain.Round([&] { PlainWrite(plainPath, bytes); });
                std::remove(plainPath.c_str());
            }
        }
        cpAll.wall = std::min(cpAll.wall, cp.wall);
        cpAll.cpu = std::min(cpAll.cpu, cp.cpu);
        const double outputMb = double(FileLength(output)) / 1e6;
        // Read back once into the page cache, then timed.
        int64_t readBack = CountRays(output, t.type);
        bench::Best read;
        for (int run = 0; run < 3; ++run) read.Round([&] { readBack = CountRays(output, t.type); });
        std::remove(output.c_str());
        const bool countOk = readBack == rays;
        sound = sound && countOk;
        const char* name = FindRayFormat(t.type)->name;
        const double ratio = convert.wall / cp.wall;
        std::printf(
            "%-12s %8.3f s (cp beside it %6.3f s) %5.2f x cp  cpu %6.3f s  %6.1f Mrays/s  %5.0f MB written at "
            "%5.0f MB/s, read back at %5.0f MB/s: %lld rays%s",
            name, convert.wall, cp.wall, ratio, convert.cpu, double(rays) / convert.wall / 1e6, outputMb,
            outputMb / convert.wall, outputMb / read.wall, static_cast<long long>(readBack),
            countOk ? "" : " (WRONG COUNT)");
        char note[128];
        if (t.limit > 0) {
            std::printf("  (bound %.1f x: %s)", t.limit, ratio <= t.limit ? "ok" : "EXCEEDED");
            std::snprintf(note, sizeof note, "%.0f MB/s, goal <= %.1fx cp%s", outputMb / convert.wall, t.limit,
                          countOk ? "" : ", WRONG RAY COUNT READ BACK");
        } else {
            std::snprintf(note, sizeof note, "written %.0f MB/s (goal >= 400)%s", outputMb / convert.wall,
                          countOk ? "" : ", WRONG RAY COUNT READ BACK");
        }
        std::printf("\n");
        bench::Row("convert", std::string("to ") + name, convert.wall, convert.cpu, "cp", cp.wall, note);
        if (t.type == RayFileLightTools) {
            std::printf("%-12s %8.3f s = %5.0f MB/s: a plain write of as many bytes beside it\n", "", plain.wall,
                        outputMb / plain.wall);
            std::snprintf(note, sizeof note, "%.0f MB/s written as text vs %.0f MB/s plain", outputMb / convert.wall,
                          outputMb / plain.wall);
            bench::Row("convert", "text vs a plain write of its bytes", convert.wall, convert.cpu, "plain write",
                       plain.wall, note);
            std::snprintf(note, sizeof note, "read %.0f MB/s (goal >= 800)", outputMb / read.wall);
            bench::Row("convert", std::string("read ") + name, read.wall, read.cpu, "", 0, note);
        }
    }
    bench::Row("convert", "cp of the source", cpAll.wall, cpAll.cpu, "", 0, "the floor");
    return sound ? 0 : 2;
}
