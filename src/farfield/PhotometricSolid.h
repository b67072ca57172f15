#pragma once
// The photometric solid: every intensity a vertex at its C and gamma angle,
// as far from the origin as the value, joined into a closed triangle mesh.
// Vertices go gamma row by gamma row: vertex g * Mc + c.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "farfield/FernVertex.h"
#include "farfield/PhotometricData.h"

struct PhotometricSolid {
    std::vector<FernVertex> vertices, normals;
    std::vector<FernTriangle> triangles;
};

// The largest intensity and where it lies: the first strictly greater value
// scanning plane by plane from 0; 0 at C 0, gamma 0 for a table without a
// positive value.
float TableMaximum(const TBaseInfo& info, float* cAngle = nullptr, float* gamma = nullptr);

// Grids from this many vertices up build their solid on helper threads (the
// bits are those of one thread).
constexpr size_t kSolidVerticesWorthThreads = 16384;

// Helper threads worth starting for a grid of `vertices` (0: the caller alone).
int SolidHelpersFor(size_t vertices);

class CWorkerPool;
// Runs `work` with a pool of `helpers` helper threads (0: null, the caller
// alone). The first call starts the helpers and later calls reuse them: a
// fine grid opens in a few milliseconds, and starting threads would be a
// good share of them. A call that finds them busy (another thread, or a
// call from inside `work`) gets helpers of its own. The kept helpers are
// joined when the program ends.
void WithSolidHelpers(int helpers, const std::function<void(CWorkerPool*)>& work);

// Vertices, colours (`compared`: translucent), normals and triangles. A fine
// grid is built on `pool`'s helpers, or on helpers of its own without one.
// `beside` (may be empty), work that changes nothing the solid reads, runs
// meanwhile on one of the threads.
PhotometricSolid BuildPhotometricSolid(const TBaseInfo& info, bool compared, CWorkerPool* pool = nullptr,
                                       const std::function<void()>& beside = {});
// Colours by |position| / maximum on the heat scheme over 0..1; nothing
// when the maximum is 0.
void ColourVertices(std::vector<FernVertex>& vertices, float maximum, bool compared);
// Two triangles per grid cell, the last plane joined to the first; a
// triangle with two coincident corners (at the poles) is dropped. Each
// vertex normal is the normalised sum of its triangles' unit normals.
void TriangulateGrid(PhotometricSolid& solid, int32_t mc, int32_t ng);

// The solid uploaded for drawing. The GUI installs a factory that makes GL
// buffers; without one (headless) documents keep no buffer.
class ISolidBuffer {
public:
    virtual ~ISolidBuffer() = default;
    virtual void DrawTriangles() = 0;
    virtual uint32_t TriangleCount() const = 0;
};

class ISolidBufferFactory {
public:
    virtual ~ISolidBufferFactory() = default;
    // The solid's arrays stay with the caller and outlive the buffer. With a
    // pool, the data of a large solid is written on its helpers too.
    virtual std::unique_ptr<ISolidBuffer> Create(const PhotometricSolid& solid, bool useBufferObjects,
                                                 CWorkerPool* pool = nullptr) = 0;
};
ISolidBufferFactory* SolidBufferFactory();
// Installs a factory (null: none); returns the previous.
ISolidBufferFactory* SetSolidBufferFactory(ISolidBufferFactory* factory);
