// Randomizing and rewriting the fluxes of a generated Zemax file of
// 10,000,000 rays, against a plain large-block copy of the same file in the
// same directory, warm cache. Each figure is the median of a few runs (the
// machine is shared, single runs scatter; each run is paired with a copy
// made just before it). Prints seconds, ratios, the
// yields and the longest time between two of them; run by hand:
//   build/bench/shuffle_bench [directory] [rays] [runs] [memory|halves|rewrite]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "core/UserInterface.h"
#include "rayfile/FluxRewrite.h"
#include "rayfile/Ray.h"
#include "rayfile/RayFormat.h"
#include "rayfile/RayShuffle.h"

namespace {
using bench::Clock;
using bench::Seconds;

bool WriteZemax(const std::string& path, int64_t rays) {
    int64_t next = 0;
    return bench::WriteZemaxFile(path, rays, [&](Ray* block, size_t n) {
        for (size_t i = 0; i < n; ++i, ++next) block[i] = Ray{float(next), 1, 2, 0, 0, 1, 1};
    });
}

void PlainCopy(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(8 << 20);
    for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;)
        if (::write(out, buffer.data(), size_t(n)) != n) std::abort();
    ::close(in);
    ::close(out);
}

// Counts the yields and keeps the longest stretch without one.
struct YieldClock final : IProgress {
    void SetProgress(double) override {}
    void Yield() override {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        last = now;
        ++yields;
    }
    void Start() {
        yields = 0;
        longest = 0;
        last = Clock::now();
    }
    long yields = 0;
    double longest = 0;
    Clock::time_point last;
};

struct Measure {
    double seconds = 0;
    double copySeconds = 0;  // the plain copy run just before it
    long yields = 0;
    double longestGap = 0;
};

// One timed run on a removed output, as a user's first run is, after the
// dirty pages of earlier runs went to disk (their writeback would otherwise
// slow whichever run comes next).
template <class Body>
Measure TimeOnce(const std::string& output, Body&& body) {
    std::remove(output.c_str());
    ::sync();
    YieldClock yields;
    yields.Start();
    const Clock::time_point start = Clock::now();
    if (!body(yields)) {
        std::fprintf(stderr, "run failed\n");
        std::exit(1);
    }
    Measure m;
    m.seconds = Seconds(start);
    yields.Yield();  // the stretch from the last yield to the end counts too
    m.yields = yields.yields - 1;
    m.longestGap = yields.longest;
    return m;
}

// `runs` pairs of a plain copy and a run of `body`, one right after the
// other so that both see the same load of a shared machine; the pair of
// the median ratio.
Measure MedianAgainstCopy(int runs, const std::string& source, const std::string& copyPath, const std::string& output,
                          const std::function<bool(YieldClock&)>& body) {
    std::vector<Measure> all;
    for (int i = 0; i < runs; ++i) {
        const Measure copy = TimeOnce(copyPath, [&](YieldClock&) {
            PlainCopy(source, copyPath);
            return true;
        });
        Measure m = TimeOnce(output, body);
        m.copySeconds = copy.seconds;
        all.push_back(m);
    }
    std::sort(all.begin(), all.end(),
              [](const Measure& a, const Measure& b) { return a.seconds / a.copySeconds < b.seconds / b.copySeconds; });
    return all[all.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const int64_t rays = argc > 2 ? std::atoll(argv[2]) : 10'000'000;
    const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 5);
    const std::string only = argc > 4 ? argv[4] : "";
    const auto wanted = [&](const char* part) { return only.empty() || only == part; };

    const std::string source = dir + "/shuffle_bench.dat";
    const std::string copyPath = dir + "/shuffle_bench_copy.dat";
    const std::string randomPath = dir + "/shuffle_bench_random.dat";
    const std::string halvesPath = dir + "/shuffle_bench_halves.dat";
    const std::string wattPath = dir + "/shuffle_bench_watt.dat";
    if (!WriteZemax(source, rays)) {
        std::fprintf(stderr, "cannot write %s\n", source.c_str());
        return 1;
    }
    PlainCopy(source, copyPath);  // warms the cache
    std::printf("%u cores; rays %lld; median of %d runs, each against a plain copy just before it\n",
                std::thread::hardware_concurrency(), static_cast<long long>(rays), runs);
    const auto print = [&](const char* what, const Measure& m) {
        std::printf("%s %.3f s, copy %.3f s: %.2f x copy; %ld yields, longest gap %.3f s\n", what, m.seconds,
                    m.copySeconds, m.seconds / m.copySeconds, m.yields, m.longestGap);
    };
    const auto measure = [&](const std::string& output, const std::function<bool(YieldClock&)>& body) {
        return MedianAgainstCopy(runs, source, copyPath, output, body);
    };

    if (wanted("memory")) {
        RayShuffler memory;
        print("shuffle in memory", measure(randomPath, [&](YieldClock& yields) {
                  memory.SetFiles(source, randomPath);
                  return memory.Run(1, &yields);
              }));
    }
    if (wanted("halves")) {
        ShuffleSizes halvesSizes;
        halvesSizes.memoryLimit = 1'000'000;
        RayShuffler halves(halvesSizes);
        print("shuffle in two halves, limit 1,000,000:", measure(halvesPath, [&](YieldClock& yields) {
                  halves.SetFiles(source, halvesPath);
                  return halves.Run(1, &yields);
              }));
    }
    if (wanted("rewrite")) {
        print("flux rewrite", measure(wattPath, [&](YieldClock& yields) {
                  return RewriteRayFileFlux(source, wattPath, FluxRule::LumenToWatt, FluxUnit::Lumen, &yields).written;
              }));
    }
    for (const std::string& path : {source, copyPath, randomPath, halvesPath, wattPath}) std::remove(path.c_str());
    return 0;
}
