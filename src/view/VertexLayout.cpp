/*
 * Builds the CPU-side layouts uploaded into vertex buffers: the start index of each ray,
 * interleaved 40-byte mesh records, and triangle index lists. Large records and index lists are
 * split by InPieces across a CWorkerPool's helpers, and each piece writes its own disjoint range
 * of a shared output. WriteMeshIndices is the fast path, checking all corners while copying.
 * MeshIndices calls it first and, only when some corner falls outside, rebuilds the list keeping
 * just the triangles that fit.
 */
#include "view/VertexLayout.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/WorkerPool.h"

std::vector<uint32_t> RayStartIndices(uint32_t rayCount) {
    std::vector<uint32_t> indices(rayCount);
    // Ray i's start vertex is at 2i, because each ray stores two points; 3 rays give 0, 2, 4.
    for (uint32_t i = 0; i < rayCount; ++i) indices[i] = 2 * i;
    return indices;
}

namespace {
// Records or indices from this many up are written in pieces on helpers:
// their pages are fresh, and the first touch of each costs the system more
// than the copy.
constexpr size_t kItemsPerPiece = 8192;

// Calls write(first, end) over [0, count) in pieces, on the pool's helpers
// when there is one and the count is worth it.
template <class Write>
void InPieces(size_t count, CWorkerPool* pool, Write&& write) {
    // Example: 20000 items give 2 pieces, [0, 10000) and [10000, 20000); 10000 items give 1, which
    // runs inline on the caller.
    const size_t pieces = pool && pool->Helpers() > 0 ? count / kItemsPerPiece : 0;
    if (pieces < 2) {
        write(size_t(0), count);
        return;
    }
    // Boundaries from count × k / pieces cover [0, count) without gaps or overlap, even when count
    // is not a multiple of pieces.
    pool->Run(pieces, [&](size_t k) { write(count * k / pieces, count * (k + 1) / pieces); });
}

void InterleaveRange(MeshCardVertex* out, const FernVertex* vertices, const FernVertex* normals, size_t first,
                     size_t end) {
    for (size_t i = first; i < end; ++i) {
        const FernVertex& v = vertices[i];
        // A null normals array gives the default FernVertex, whose x, y, z the header treats as 0.
        const FernVertex n = normals ? normals[i] : FernVertex{};
        // Negating z flips both the position and the normal into the card's handedness.
        out[i] = {v.x, v.y, -v.z, v.r, v.g, v.b, v.a, n.x, n.y, -n.z};
    }
}
}  // namespace

std::vector<MeshCardVertex> InterleaveMesh(const FernVertex* vertices, const FernVertex* normals,
                                           uint32_t vertexCount) {
    std::vector<MeshCardVertex> out;
    if (!vertices) return out;
    out.resize(vertexCount);
    InterleaveRange(out.data(), vertices, normals, 0, vertexCount);
    return out;
}

void InterleaveMeshInto(MeshCardVertex* out, const FernVertex* vertices, const FernVertex* normals,
                        uint32_t vertexCount, CWorkerPool* pool) {
    if (!vertices) return;
    InPieces(vertexCount, pool, [&](size_t first, size_t end) { InterleaveRange(out, vertices, normals, first, end); });
}

bool WriteMeshIndices(uint32_t* out, uint32_t vertexCount, const FernTriangle* triangles, uint32_t triangleCount,
                      CWorkerPool* pool) {
    static_assert(sizeof(FernTriangle) == 3 * sizeof(uint32_t), "a triangle is its three indices");
    // With no triangles the output is valid only when none were expected.
    if (!triangles) return triangleCount == 0;
    // Atomic, because several helpers may clear it at once.
    std::atomic<bool> inside{true};
    InPieces(triangleCount, pool, [&](size_t first, size_t end) {
        for (size_t t = first; t < end; ++t)
            if (triangles[t].corners[0] >= vertexCount || triangles[t].corners[1] >= vertexCount ||
                triangles[t].corners[2] >= vertexCount) {
                inside = false;
                // A piece with a bad corner skips its copy, while other pieces still copy theirs;
                // the caller must discard `out` on false.
                return;
            }
        // The static_assert lets each triangle's three corners be copied as three consecutive
        // uint32 values.
        if (end > first) std::memcpy(out + 3 * first, triangles + first, (end - first) * sizeof(FernTriangle));
    });
    return inside;
}

std::vector<uint32_t> MeshIndices(const FernVertex* vertices, uint32_t vertexCount, const FernTriangle* triangles,
                                  uint32_t triangleCount) {
    static_assert(sizeof(FernTriangle) == 3 * sizeof(uint32_t), "a triangle is its three indices");
    std::vector<uint32_t> indices;
    if (!vertices || !triangles) return indices;
    auto inside = [&](const FernTriangle& triangle) {
        return triangle.corners[0] < vertexCount && triangle.corners[1] < vertexCount &&
               triangle.corners[2] < vertexCount;
    };
    // A solid's triangles are all inside: they go over as they are.
    indices.resize(size_t(triangleCount) * 3);
    if (WriteMeshIndices(indices.data(), vertexCount, triangles, triangleCount)) return indices;
    // Fallback: dropped triangles shrink the list. Example: with 4 vertices, a triangle (0, 1, 4)
    // is left out.
    indices.clear();
    for (uint32_t t = 0; t < triangleCount; ++t)
        if (inside(triangles[t])) indices.insert(indices.end(), triangles[t].corners, triangles[t].corners + 3);
    return indices;
}
