#pragma once
// What every benchmark shares: wall and processor time, best of rounds, a
// temporary folder of its own for the files it generates, the rule that a
// given path is never overwritten, and the rows of the table that
// bench/run_all.sh gathers from all benchmarks.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "rayfile/RayFileTarget.h"
#include "rayfile/RayFormat.h"

namespace bench {
using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor time of all threads of the process: on a busy machine it still
// tells how much work a step takes, while the wall time also counts the
// waits for a core.
inline double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Processor time of finished child processes (cp), which RUSAGE_SELF misses.
inline double ChildCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The best wall time and the best processor time of several rounds.
struct Best {
    double wall = 1e30;
    double cpu = 1e30;
    // Runs f once and keeps its times when they are better.
    template <typename F>
    void Round(F&& f) {
        const double cpuStart = CpuSeconds() + ChildCpuSeconds();
        const auto start = Clock::now();
        f();
        wall = std::min(wall, Seconds(start));
        cpu = std::min(cpu, CpuSeconds() + ChildCpuSeconds() - cpuStart);
    }
};

// A folder of the benchmark's own under $TMPDIR (or /tmp), removed with
// everything in it when the benchmark ends.
class TempFolder {
public:
    explicit TempFolder(const char* name) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    bool Ok() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A path given on the command line: a file of exactly the expected size is
// taken as it is, a missing one may be generated, and any other file is
// left alone (the benchmark did not make it).
enum class GivenPath { Reuse, Generate, Refuse };
inline GivenPath CheckGivenPath(const std::string& path, long long expectedBytes) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return GivenPath::Generate;
    if (!std::filesystem::is_regular_file(path, error)) return GivenPath::Refuse;
    const auto size = std::filesystem::file_size(path, error);
    if (error || (long long)size != expectedBytes) {
        std::fprintf(stderr,
                     "%s exists and is not the benchmark's file of %lld bytes: it is left alone; give another path "
                     "or none (the benchmark then generates its own in a temporary folder)\n",
                     path.c_str(), expectedBytes);
        return GivenPath::Refuse;
    }
    return GivenPath::Reuse;
}

// Writes the Zemax file of `rays` rays a benchmark generates, through the
// program's own writer (a temporary name renamed over `path` once whole):
// `fill(block, n)` gives the next n rays, at most 65,536 at a time, in file
// order. The header holds the count, millimetres and the sum of the fluxes.
// False when the file cannot be written.
template <typename Fill>
bool WriteZemaxFile(const std::string& path, int64_t rays, Fill&& fill) {
    CRayFileTarget target(RayFileZemax, path);
    if (!target.Open()) return false;
    std::vector<Ray> block(size_t(1) << 16);
    double flux = 0;
    for (int64_t done = 0; done < rays;) {
        const size_t n = size_t(std::min<int64_t>(rays - done, int64_t(block.size())));
        fill(block.data(), n);
        for (size_t i = 0; i < n; ++i) flux += block[i].flux;
        if (!target.Write(block.data(), n)) return false;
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

// One row of the summary table: a figure beside its floor (the plain read,
// cp, the brute-force reference...) as a ratio. cpu < 0: not measured;
// floor <= 0: no floor; seconds < 0: the figure is in the note alone. The note
// says what the figure should reach.
inline void Row(const std::string& benchmark, const std::string& what, double seconds, double cpu,
                const std::string& floorName, double floor, const std::string& note) {
    const bool timed = seconds >= 0;
    std::printf("@row\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", benchmark.c_str(), what.c_str(),
                timed ? std::to_string(seconds).c_str() : "-", cpu >= 0 ? std::to_string(cpu).c_str() : "-",
                floorName.empty() ? "-" : floorName.c_str(), floor > 0 ? std::to_string(floor).c_str() : "-",
                floor > 0 && timed ? std::to_string(seconds / floor).c_str() : "-", note.empty() ? "-" : note.c_str());
    std::fflush(stdout);
}
}  // namespace bench
