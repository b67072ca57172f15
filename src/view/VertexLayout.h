#pragma once
// The memory layouts that vertex buffers upload, built without GL so that
// they are tested headless.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "farfield/FernVertex.h"

class CWorkerPool;

// Bytes of one block (positions or colours) of the ray form: 2 points of 3
// floats per ray. In size_t: a budget of rays must not wrap 32 bits.
constexpr size_t RayBlockBytes(uint32_t rayCount) { return size_t(rayCount) * 6 * sizeof(float); }

// Points are drawn through the start vertex of every ray: n values 2i.
std::vector<uint32_t> RayStartIndices(uint32_t rayCount);

// One interleaved mesh vertex as the card stores it: position with z
// negated, RGBA colour, normal with z negated. 40 bytes.
struct MeshCardVertex {
    float x, y, z;
    float r, g, b, a;
    float nx, ny, nz;
};
static_assert(sizeof(MeshCardVertex) == 40, "the card's mesh records are 40 bytes");

// Interleaves `vertexCount` vertices and their normals (normals may be null:
// then (0, 0, 0)). The z of positions and normals is negated.
std::vector<MeshCardVertex> InterleaveMesh(const FernVertex* vertices, const FernVertex* normals, uint32_t vertexCount);
// The same records written to `out`, room for `vertexCount` of them (the
// card's own store, mapped): nothing is built first. With a pool, a large
// mesh is written in pieces on its helpers.
void InterleaveMeshInto(MeshCardVertex* out, const FernVertex* vertices, const FernVertex* normals,
                        uint32_t vertexCount, CWorkerPool* pool = nullptr);

// Three vertex indices per triangle. A triangle with a corner that is not inside the array's
// `vertexCount` vertices is left out, so the list never sends GL past the end.
std::vector<uint32_t> MeshIndices(const FernVertex* vertices, uint32_t vertexCount, const FernTriangle* triangles,
                                  uint32_t triangleCount);
// The three indices of every triangle written to `out` (room for 3 x
// `triangleCount`) when all corners lie inside, as a solid's do; false, with
// `out` of no meaning, when one does not (MeshIndices leaves such triangles
// out). With a pool, a large list is written in pieces on its helpers.
bool WriteMeshIndices(uint32_t* out, uint32_t vertexCount, const FernTriangle* triangles, uint32_t triangleCount,
                      CWorkerPool* pool = nullptr);
