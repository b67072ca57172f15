// Raytracing speed of the shapes: one million rays from a small source
// traced against a closed mesh of about 100,000 triangles and against a
// sphere, on four threads (as many as a trace runs), reporting rays per
// second; the same mesh once more turned by a transform (its corners then
// no longer single-precision values), once more with fans of needles at its
// poles instead of single pole vertices, and the index build on its own. A few
// thousand rays also go through the every-face reference to show what the
// hierarchy saves, and to check that both agree bit for bit.
//
//   trace_bench [rays] [triangles] [threads]   (default 1000000 100000 4)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "geometry/ObjMesh.h"
#include "core/WorkerPool.h"
#include "geometry/Sphere.h"
#include "rayfile/Raytrace.h"

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Uniform(std::mt19937_64& rng, double lo, double hi) { return lo + (hi - lo) * double(rng() >> 11) * 0x1.0p-53; }

// A bumpy closed surface around the origin (a reflector-sized blob in mm),
// as a latitude-longitude grid of about `triangles` triangles. With
// `poleFans` it is what CAD programs export: every ring, the poles too, has
// a vertex per segment, so each pole is a fan of needle-thin triangles
// (exactly coincident corners at the north pole, where sin 0 is 0; corners a
// rounding apart at the south pole, where sin pi is not). Otherwise each pole
// is a single vertex and no triangle is degenerate.
void MakeBlob(CObjMesh& mesh, int triangles, bool poleFans = false) {
    const int rings = std::max(4, int(std::sqrt(triangles / 2.0)));
    const int segments = std::max(4, triangles / (2 * (poleFans ? rings : rings - 1)));
    std::vector<Vector3f> vertices;
    auto radius = [](double theta, double phi) { return 20 + 1.5 * std::sin(7 * theta) * std::cos(5 * phi); };
    auto point = [&](int i, int j) {
        const double theta = M_PI * i / rings, phi = 2 * M_PI * j / segments;
        const double r = radius(theta, phi);
        return Vector3f{float(r * std::sin(theta) * std::cos(phi)), float(r * std::sin(theta) * std::sin(phi)),
                        float(r * std::cos(theta))};
    };
    std::vector<ObjFace> faces;
    auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        ObjFace face;
        const std::uint32_t corners[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            face.vertexIndex[k] = corners[k] + 1;
            const Vector3f& v = vertices[corners[k]];
            face.corners[k] = {v.x, v.y, v.z, 1};
        }
        faces.push_back(face);
    };
    if (poleFans) {
        for (int i = 0; i <= rings; ++i)
            for (int j = 0; j < segments; ++j) vertices.push_back(point(i, j));
        auto index = [&](int i, int j) { return std::uint32_t(i * segments + (j % segments)); };
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j) {
                add(index(i, j), index(i + 1, j), index(i + 1, j + 1));
                add(index(i, j), index(i + 1, j + 1), index(i, j + 1));
            }
        mesh.Assign(std::move(vertices), {}, {}, std::move(faces));
        return;
    }
    vertices.push_back({0, 0, float(radius(0, 0))});
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j) vertices.push_back(point(i, j));
    vertices.push_back({0, 0, float(-radius(M_PI, 0))});
    const auto south = std::uint32_t(vertices.size() - 1);
    auto index = [&](int i, int j) { return std::uint32_t(1 + (i - 1) * segments + (j % segments)); };
    for (int j = 0; j < segments; ++j) add(0, index(1, j), index(1, j + 1));
    for (int i = 1; i + 1 < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            add(index(i, j), index(i + 1, j), index(i + 1, j + 1));
            add(index(i, j), index(i + 1, j + 1), index(i, j + 1));
        }
    for (int j = 0; j < segments; ++j) add(index(rings - 1, j), south, index(rings - 1, j + 1));
    mesh.Assign(std::move(vertices), {}, {}, std::move(faces));
}

// Rays of an LED-like source: a 2 mm square emitter, directions over the
// whole sphere. Stored as the trace stores them, without normalising again.
std::vector<TraceRay> MakeRays(int count) {
    std::mt19937_64 rng(1);
    std::vector<TraceRay> rays(count);
    for (TraceRay& ray : rays) {
        Vector4d d;
        double length = 0;
        do {
            d = {Uniform(rng, -1, 1), Uniform(rng, -1, 1), Uniform(rng, -1, 1), 1};
            length = Vector4dLength(d);
        } while (length < 0.1 || length > 1);
        ray = MakeTraceRay({Uniform(rng, -1, 1), Uniform(rng, -1, 1), 0, 1},
                           {d.x / length, d.y / length, d.z / length, 1}, false);
    }
    return rays;
}

struct Result {
    double seconds = 0;
    double cpu = 0;
    long hits = 0;
};

template <class Trace>
Result TraceAll(const std::vector<TraceRay>& rays, int threads, Trace trace) {
    // Slices handed out in turn, as the trace workers take them: on a busy
    // machine a thread that waits for a core does not hold the others up.
    constexpr std::size_t kSlice = 4096;
    std::atomic<std::size_t> next{0};
    std::vector<long> hits(threads, 0);
    std::vector<std::thread> workers;
    const auto start = Clock::now();
    const double cpuStart = bench::CpuSeconds();
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            Vector4d exit;
            for (std::size_t first; (first = next.fetch_add(kSlice)) < rays.size();)
                for (std::size_t i = first; i < std::min(rays.size(), first + kSlice); ++i)
                    hits[t] += trace(exit, rays[i]) ? 1 : 0;
        });
    for (auto& w : workers) w.join();
    Result result;
    result.seconds = Seconds(start);
    result.cpu = bench::CpuSeconds() - cpuStart;
    for (long h : hits) result.hits += h;
    return result;
}

void Report(const char* what, const Result& r, std::size_t rays) {
    std::printf("%-40s %8.3f s  %8.3f s processor  %12.0f rays/s  %ld hits\n", what, r.seconds, r.cpu, rays / r.seconds,
                r.hits);
}
}  // namespace

int main(int argc, char** argv) {
    const int rayCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int triangleCount = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int threads = argc > 3 ? std::atoi(argv[3]) : 4;

    CObjMesh mesh;
    auto start = Clock::now();
    MakeBlob(mesh, triangleCount);
    std::printf("mesh: %d triangles, generated and indexed in %.3f s\n", mesh.FaceCount(), Seconds(start));
    // The index is built again after every transform: its own figure.
    bench::Best index;
    for (int round = 0; round < 3; ++round) index.Round([&] { mesh.ApplyTransform(); });  // identity
    std::printf("index build (after a transform): %.3f s, %.3f s processor\n", index.wall, index.cpu);
    const std::vector<TraceRay> rays = MakeRays(rayCount);
    std::printf("%d rays, %d threads\n", rayCount, threads);

    // Best of five: the machine may be busy.
    auto best = [&](const CObjMesh& traced) {
        Result fastest;
        fastest.seconds = fastest.cpu = 1e30;
        for (int round = 0; round < 5; ++round) {
            const Result r = TraceAll(rays, threads,
                                      [&](Vector4d& exit, const TraceRay& ray) { return traced.Intersect(exit, ray); });
            // Wall and processor time each at their best: on a busy machine
            // the round with the least waiting need not be the one with the
            // least work.
            const double cpu = std::min(r.cpu, fastest.cpu);
            if (r.seconds < fastest.seconds) fastest = r;
            fastest.cpu = cpu;
        }
        return fastest;
    };
    const Result meshResult = best(mesh);
    Report("mesh through the hierarchy", meshResult, rays.size());
    // Turned by a transform, the corners are no longer single-precision
    // values and the index keeps them as doubles.
    CObjMesh turned;
    MakeBlob(turned, triangleCount);
    turned.rotation[0] = 17;
    turned.rotation[1] = 31;
    turned.rotation[2] = -47;
    turned.ApplyTransform();
    const Result turnedResult = best(turned);
    Report("mesh turned (double corners)", turnedResult, rays.size());
    // The same blob with a fan of needles at each pole, as CAD programs
    // export a sphere: it should cost about what the plain blob costs.
    CObjMesh fans;
    MakeBlob(fans, triangleCount, true);
    const Result fansResult = best(fans);
    char fansWhat[64];
    std::snprintf(fansWhat, sizeof fansWhat, "mesh with pole fans (%d triangles)", fans.FaceCount());
    Report(fansWhat, fansResult, rays.size());

    // The same rays as ray-file records through the engine's own trace (what
    // "Trace" and "Trace and export" run): the trace workers, records in
    // single precision.
    std::vector<Ray> records(rays.size()), traced(rays.size());
    for (std::size_t i = 0; i < rays.size(); ++i) {
        const TraceRay& r = rays[i];
        records[i] = {float(r.origin.x),
                      float(r.origin.y),
                      float(r.origin.z),
                      float(r.direction.x),
                      float(r.direction.y),
                      float(r.direction.z),
                      1.0f};
    }
    const std::unique_ptr<CWorkerPool> pool = StartTraceWorkers();
    if (!pool) return 1;
    bench::Best engine;
    int64_t engineHits = 0;
    for (int round = 0; round < 5; ++round)
        engine.Round([&] {
            engineHits =
                TraceRecords(mesh, records.data(), traced.data(), nullptr, records.size(), *pool, nullptr).hitCount;
        });
    std::printf("%-40s %8.3f s  %8.3f s processor  %12.0f rays/s  %lld hits\n", "mesh, engine trace of records",
                engine.wall, engine.cpu, rays.size() / engine.wall, static_cast<long long>(engineHits));

    const CSphere sphere({0, 0, 0}, 20.0);
    Report("sphere",
           TraceAll(rays, threads, [&](Vector4d& exit, const TraceRay& ray) { return sphere.Intersect(exit, ray); }),
           rays.size());

    // The reference on a sample, extrapolated; and a check that both agree.
    const std::vector<TraceRay> sample(rays.begin(), rays.begin() + std::min<std::size_t>(rays.size(), 2000));
    const Result slow = TraceAll(sample, threads, [&](Vector4d& exit, const TraceRay& ray) {
        return mesh.IntersectEveryFace(exit, ray);
    });
    Report("mesh testing every face (sample)", slow, sample.size());
    std::printf("every face would take about %.0f s for all rays\n", slow.seconds * rays.size() / sample.size());
    long differ = 0;
    for (const CObjMesh* traced : {&mesh, &turned, &fans})
        for (const TraceRay& ray : sample) {
            Vector4d a, b;
            const bool ha = traced->Intersect(a, ray), hb = traced->IntersectEveryFace(b, ray);
            if (ha != hb || a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w) ++differ;
        }
    // And rays from the source at every repeated pole vertex of the fans,
    // where the needles meet.
    long poleRays = 0;
    for (const Vector3f& v : fans.Vertices()) {
        if (std::fabs(v.x) > 1e-3f || std::fabs(v.y) > 1e-3f) continue;
        const TraceRay& from = sample[poleRays % sample.size()];
        const Vector4d towards{v.x - from.origin.x, v.y - from.origin.y, v.z - from.origin.z, 1};
        const TraceRay ray = MakeTraceRay(from.origin, towards, true);
        Vector4d a, b;
        const bool ha = fans.Intersect(a, ray), hb = fans.IntersectEveryFace(b, ray);
        if (ha != hb || a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w) ++differ;
        ++poleRays;
    }
    std::printf("hierarchy and every-face results differ for %ld of 3 x %zu sample rays and %ld rays at the poles\n",
                differ, sample.size(), poleRays);
    const bool fast = meshResult.seconds <= 0.2;
    std::printf(
        "mesh trace %s the 0.2 s target (processor time per thread %.3f s: what the wall time would be\n"
        "with %d cores to spare)\n",
        fast ? "meets" : "MISSES", meshResult.cpu / threads, threads);
    char what[96], note[128];
    std::snprintf(what, sizeof what, "mesh, %dk rays vs %dk triangles, %d threads", rayCount / 1000,
                  mesh.FaceCount() / 1000, threads);
    std::snprintf(note, sizeof note,
                  "goal <= 0.2 s; processor time per thread %.3f s; %ld of 3 x %zu + %ld rays differ",
                  meshResult.cpu / threads, differ, sample.size(), poleRays);
    const double everyFace = slow.seconds * double(rays.size()) / double(sample.size());
    bench::Row("trace", what, meshResult.seconds, meshResult.cpu, "every face (extrapolated)", everyFace, note);
    bench::Row("trace", std::string(what) + ", mesh turned", turnedResult.seconds, turnedResult.cpu,
               "every face (extrapolated)", everyFace, "corners kept as doubles");
    std::snprintf(note, sizeof note, "%.2fx the blob with single pole vertices; goal about 1.3x",
                  fansResult.cpu / meshResult.cpu);
    bench::Row("trace", std::string(what) + ", pole fans", fansResult.seconds, fansResult.cpu,
               "every face (extrapolated)", everyFace, note);
    bench::Row("trace", std::string(what) + ", engine trace of records", engine.wall, engine.cpu,
               "every face (extrapolated)", everyFace, "TraceRecords on the trace workers");
    std::snprintf(what, sizeof what, "index build, %dk triangles", mesh.FaceCount() / 1000);
    bench::Row("trace", what, index.wall, index.cpu, "", 0, "after every transform");
    return fast && differ == 0 ? 0 : 1;
}
