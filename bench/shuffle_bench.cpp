// Randomizing and rewriting the fluxes of a generated Zemax file of
// 10,000,000 rays, against a plain large-block copy of the same file in the
// same directory, warm cache. Prints seconds and ratios; run by hand:
//   build/bench/shuffle_bench [directory] [rays]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/UserInterface.h"
#include "rayfile/FluxRewrite.h"
#include "rayfile/Ray.h"
#include "rayfile/RayFormat.h"
#include "rayfile/RayShuffle.h"

namespace {
double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WriteZemax(const std::string& path, int64_t rays) {
    DatHeader header;
    header.magic = ZemaxMagic;
    header.rayCount = int32_t(rays);
    header.flux = header.sourceFlux = float(rays);
    header.unitCode = ZemaxMillimetre;
    uint8_t bytes[DatHeader::Bytes];
    EncodeHeader(header, bytes);
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes, 1, sizeof bytes, file);
    std::vector<Ray> block(100000);
    for (int64_t done = 0; done < rays;) {
        const int64_t n = std::min<int64_t>(int64_t(block.size()), rays - done);
        for (int64_t i = 0; i < n; ++i) block[size_t(i)] = Ray{float(done + i), 1, 2, 0, 0, 1, 1};
        std::fwrite(block.data(), sizeof(Ray), size_t(n), file);
        done += n;
    }
    std::fclose(file);
}

double PlainCopy(const std::string& from, const std::string& to) {
    const auto start = std::chrono::steady_clock::now();
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(8 << 20);
    for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;)
        if (::write(out, buffer.data(), size_t(n)) != n) std::abort();
    ::close(in);
    ::close(out);
    return Seconds(start);
}

struct NoYields final : IProgress {
    void SetProgress(double) override {}
    void Yield() override { ++yields; }
    long yields = 0;
};
}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const int64_t rays = argc > 2 ? std::atoll(argv[2]) : 10'000'000;
    const std::string source = dir + "/shuffle_bench.dat";
    WriteZemax(source, rays);
    PlainCopy(source, dir + "/shuffle_bench_copy.dat");  // warms the cache
    const double copy = PlainCopy(source, dir + "/shuffle_bench_copy.dat");

    NoYields yields;
    RayShuffler memory;
    memory.SetFiles(source, dir + "/shuffle_bench_random.dat");
    auto start = std::chrono::steady_clock::now();
    if (!memory.Run(1, &yields)) return 1;
    const double inMemory = Seconds(start);
    const long memoryYields = yields.yields;

    ShuffleSizes halvesSizes;
    halvesSizes.memoryLimit = 1'000'000;
    RayShuffler halves(halvesSizes);
    halves.SetFiles(source, dir + "/shuffle_bench_halves.dat");
    yields.yields = 0;
    start = std::chrono::steady_clock::now();
    if (!halves.Run(1, &yields)) return 1;
    const double inHalves = Seconds(start);

    start = std::chrono::steady_clock::now();
    if (!RewriteRayFileFlux(source, dir + "/shuffle_bench_watt.dat", FluxRule::LumenToWatt, FluxUnit::Lumen, nullptr)
             .written)
        return 1;
    const double rewrite = Seconds(start);

    std::printf("rays %lld, plain copy %.3f s\n", static_cast<long long>(rays), copy);
    std::printf("shuffle in memory %.3f s (%.2f x copy, %ld yields)\n", inMemory, inMemory / copy, memoryYields);
    std::printf("shuffle in two halves, limit 1,000,000: %.3f s (%.2f x copy, %ld yields)\n", inHalves,
                inHalves / copy, yields.yields);
    std::printf("flux rewrite %.3f s (%.2f x copy)\n", rewrite, rewrite / copy);
    for (const char* name : {"shuffle_bench.dat", "shuffle_bench_copy.dat", "shuffle_bench_random.dat",
                             "shuffle_bench_halves.dat", "shuffle_bench_watt.dat"})
        std::remove((dir + "/" + name).c_str());
    return 0;
}
