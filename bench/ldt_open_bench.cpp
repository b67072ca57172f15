// Opening the largest EULUMDAT file (pyldt_sample7.ldt, 360 x 181 values) to
// a far-field document with its solid and the solid's vertex data, against
// reading the file and parsing its numbers alone. Target: the open takes at
// most 3 times the read and parse. The smoothing mesh is built by the first
// smoothing, not by the open; its time is shown on its own. The open's steps
// are timed apart so that a slow one shows.
// Usage: ldt_open_bench [path of the file, default the shared data's sample7] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "LdtFloor.h"
#include "core/UserInterface.h"
#include "core/WorkerPool.h"
#include "farfield/Eulumdat.h"
#include "farfield/LdtFile.h"
#include "view/VertexLayout.h"

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The vertex data as the GL buffer writes it: interleaved records and
// indices, each into a store of its own (the card's, which the driver gives
// unwritten).
class MemorySolidBuffer final : public ISolidBuffer {
public:
    MemorySolidBuffer(const PhotometricSolid& solid, CWorkerPool* pool)
        : vertexCount_(uint32_t(solid.vertices.size())),
          triangleCount_(uint32_t(solid.triangles.size())),
          vertices_(new MeshCardVertex[vertexCount_]),
          indices_(new uint32_t[3 * size_t(triangleCount_)]) {
        InterleaveMeshInto(vertices_.get(), solid.vertices.data(), solid.normals.data(), vertexCount_, pool);
        if (!WriteMeshIndices(indices_.get(), vertexCount_, solid.triangles.data(), triangleCount_, pool)) std::abort();
    }
    void DrawTriangles() override {}
    uint32_t TriangleCount() const override { return triangleCount_; }

private:
    uint32_t vertexCount_, triangleCount_;
    std::unique_ptr<MeshCardVertex[]> vertices_;
    std::unique_ptr<uint32_t[]> indices_;
};

class MemorySolidBufferFactory final : public ISolidBufferFactory {
public:
    std::unique_ptr<ISolidBuffer> Create(const PhotometricSolid& solid, bool, CWorkerPool* pool) override {
        return std::make_unique<MemorySolidBuffer>(solid, pool);
    }
};

class Quiet final : public IMessageSink {
public:
    void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
};

template <class F>
double Best(int runs, F&& f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, Seconds(start));
    }
    return best;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : std::string(LS_BENCH_SHARED_DATA_DIR) + "/ldt/pyldt_sample7.ldt";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    Quiet quiet;
    SetUserMessages(&quiet);
    MemorySolidBufferFactory factory;
    SetSolidBufferFactory(&factory);
    volatile double sink = 0;
    const double parse = Best(rounds, [&] { sink = sink + bench::ReadAndParseLdt(path); });
    const double open = Best(rounds, [&] {
        LDTFile doc;
        if (!doc.Load(path) || !doc.vertexBuffer) std::abort();
    });

    // The open's steps, each on its own, on as many helpers as the open takes.
    CWorkerPool pool(SolidHelpersFor(kSolidVerticesWorthThreads));
    const std::string bytes = bench::ReadLdtBytes(path);
    const double read = Best(rounds, [&] { sink = sink + double(bench::ReadLdtBytes(path).size()); });
    const double parseAlone = Best(rounds, [&] { sink = sink + bench::ParseLdtNumbers(bytes); });
    const double record = Best(rounds, [&] {
        if (!ReadEulumdat(bytes, nullptr, &pool).record) std::abort();
    });
    const std::unique_ptr<TLdtInfo> info = ReadEulumdat(bytes).record;
    const double flux = Best(rounds, [&] { sink = sink + info->ComputeFlux(); });
    const double solidTime = Best(rounds, [&] {
        sink = sink + double(BuildPhotometricSolid(*info, false, &pool).triangles.size());
    });
    const PhotometricSolid solid = BuildPhotometricSolid(*info, false);
    const double buffer = Best(rounds, [&] { sink = sink + factory.Create(solid, true, &pool)->TriangleCount(); });

    size_t faces = 0;
    LDTFile loaded;
    loaded.Load(path);
    const double mesh = Best(std::max(1, rounds / 4), [&] {
        loaded.smoothMesh.reset();
        faces = loaded.EnsureSmoothMesh().faces.size();
    });
    std::printf("%s, best of %d rounds\n", path.c_str(), rounds);
    std::printf("read and parse the numbers      %8.2f ms\n", parse * 1e3);
    std::printf("open to solid and vertex data   %8.2f ms\n", open * 1e3);
    std::printf("ratio %.2f (target at most 3) %s\n", open / parse, open <= 3 * parse ? "ok" : "ABOVE TARGET");
    std::printf("floor: read %.2f, parse %.2f ms\n", read * 1e3, parseAlone * 1e3);
    std::printf("open's steps: record %.2f (read not included), flux %.2f, solid %.2f, vertex data %.2f ms\n",
                record * 1e3, flux * 1e3, solidTime * 1e3, buffer * 1e3);
    std::printf("smoothing mesh on first use (%zu faces) %8.2f ms\n", faces, mesh * 1e3);
    bench::Row("ldt open", "open to solid and vertex data", open, -1, "read and parse", parse, "goal <= 3x");
    return 0;
}
