// LightTools text speed on a generated file of 1 million rays: writing
// (formatting into a buffer and writing per block) and reading (parsing in
// the shared stream), each on one core, plus both without the disk.
// Targets: read >= 800 MB/s, write >= 400 MB/s.
// Usage: lighttools_bench [directory for its temporary folder, default $TMPDIR or /tmp]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/InputFile.h"
#include "rayfile/LightTools.h"
#include "rayfile/RayFormat.h"
#include "rayfile/RayStream.h"
#include "rayfile/SaveFile.h"

namespace {
using bench::Clock;
using bench::Seconds;

// Rays with full-precision floats, as a simulation would give them.
std::vector<Ray> MakeRays(size_t count) {
    std::vector<Ray> rays(count);
    uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(uint64_t(1) << 53);
    };
    for (Ray& r : rays) {
        r.x = float(next() * 200 - 100);
        r.y = float(next() * 200 - 100);
        r.z = float(next() * 1e-3);
        const double l = next() * 2 - 1, m = next() * 2 - 1, n = next() + 0.1;
        const double length = std::sqrt(l * l + m * m + n * n);
        r.l = float(l / length);
        r.m = float(m / length);
        r.n = float(n / length);
        r.flux = float(next() * 2e-3 + 1e-9);
    }
    return rays;
}

void Report(const char* what, double bytes, double seconds, double target, double cpu = -1) {
    const double rate = bytes / 1e6 / seconds;
    std::printf("%-40s %8.1f MB in %6.3f s = %7.1f MB/s (target %.0f) %s\n", what, bytes / 1e6, seconds, rate, target,
                rate >= target ? "ok" : "BELOW TARGET");
    char note[64];
    std::snprintf(note, sizeof note, "%.0f MB/s (goal >= %.0f)", rate, target);
    bench::Row("lighttools 1M rays", what, seconds, cpu, "", 0, note);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && *argv[1]) setenv("TMPDIR", argv[1], 1);
    bench::TempFolder folder("lighttools-bench");
    const std::string path = folder.File("lighttools_bench.txt");
    constexpr size_t Count = 1000000;
    const std::vector<Ray> rays = MakeRays(Count);

    // Formatting alone, into one reused block as the writers do.
    std::vector<char> block(8192 * LightToolsMaxLineBytes);
    double formatted = 0;
    auto start = Clock::now();
    for (size_t done = 0; done < Count; done += 8192) {
        char* out = block.data();
        for (size_t i = done; i < std::min(Count, done + 8192); ++i) out += FormatLightToolsRay(rays[i], out);
        formatted += double(out - block.data());
    }
    Report("format in memory", formatted, Seconds(start), 50);

    // Writing a file the way converters and raytracing do.
    start = Clock::now();
    double cpuStart = bench::CpuSeconds();
    {
        CTxtSaveFile writer(path, true);
        writer.WriteHeader();
        for (size_t done = 0; done < Count; done += RecordsPerChunk) {
            const size_t block = std::min(Count - done, size_t(RecordsPerChunk));
            writer.WriteRays(rays.data() + done, block);
        }
        writer.WriteEndMarker();
        writer.SetCountAndFlux(int64_t(Count), 1.0);
        if (!writer.Close()) {
            std::fprintf(stderr, "writing %s failed\n", path.c_str());
            return 1;
        }
    }
    const double fileBytes = double(FileLength(path));
    Report("write file (CTxtSaveFile)", fileBytes, Seconds(start), 400, bench::CpuSeconds() - cpuStart);

    // Parsing alone, from memory.
    std::string text(size_t(fileBytes), '\0');
    {
        CInputFile in(path);
        if (in.Read(text.data(), int64_t(text.size())) != int64_t(text.size())) return 1;
    }
    size_t parsed = 0;
    start = Clock::now();
    {
        RayFileLayout layout;
        layout.type = RayFileLightTools;
        layout.rayCount = -1;
        const int64_t dataStart = FindLightToolsDataStart(text.data(), text.size());
        text.erase(0, size_t(dataStart));
        CRayDecoder decoder(layout, [&](const Ray*, size_t n, int64_t) {
            parsed += n;
            return true;
        });
        for (size_t at = 0; at < text.size(); at += size_t(TextChunkBytes))
            decoder.Feed(text.data() + at, std::min(text.size() - at, size_t(TextChunkBytes)));
        decoder.Finish(StreamResult::Complete);
    }
    Report("parse from memory", double(text.size()), Seconds(start), 100);

    // Reading the file through the shared stream (reader thread + parser).
    start = Clock::now();
    cpuStart = bench::CpuSeconds();
    RayFileLayout layout;
    if (!ReadRayFileLayout(path, RayFileLightTools, layout)) return 1;
    size_t read = 0;
    double flux = 0;
    StreamRayFile(layout, path, nullptr, [&](const Ray* r, size_t n, int64_t) {
        for (size_t i = 0; i < n; ++i) flux += r[i].flux;
        read += n;
        return true;
    });
    Report("read file (StreamRayFile)", fileBytes, Seconds(start), 800, bench::CpuSeconds() - cpuStart);
    std::printf("rays parsed %zu, read %zu, flux %.6f\n", parsed, read, flux);
    std::remove(path.c_str());
    return parsed == Count && read == Count ? 0 : 1;
}
