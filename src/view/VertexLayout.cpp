#include "view/VertexLayout.h"

#include <functional>

std::vector<uint32_t> RayStartIndices(uint32_t rayCount) {
    std::vector<uint32_t> indices(rayCount);
    for (uint32_t i = 0; i < rayCount; ++i) indices[i] = 2 * i;
    return indices;
}

std::vector<MeshCardVertex> InterleaveMesh(const FernVertex* vertices, const FernVertex* normals,
                                           uint32_t vertexCount) {
    std::vector<MeshCardVertex> out;
    if (!vertices) return out;
    out.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const FernVertex& v = vertices[i];
        const FernVertex n = normals ? normals[i] : FernVertex{};
        out[i] = {v.x, v.y, -v.z, v.r, v.g, v.b, v.a, n.x, n.y, -n.z};
    }
    return out;
}

std::vector<uint32_t> MeshIndices(const FernVertex* vertices, uint32_t vertexCount, const FernTriangle* triangles,
                                  uint32_t triangleCount) {
    std::vector<uint32_t> indices;
    if (!vertices || !triangles) return indices;
    indices.reserve(size_t(triangleCount) * 3);
    // Pointers into different objects may not be compared with <; std::less
    // gives the total order that makes the range test well defined.
    const std::less<const FernVertex*> before;
    const FernVertex* end = vertices + vertexCount;
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const FernTriangle& triangle = triangles[t];
        bool inside = true;
        for (const FernVertex* corner : triangle.corners)
            inside = inside && corner && !before(corner, vertices) && before(corner, end);
        if (!inside) continue;
        for (const FernVertex* corner : triangle.corners) indices.push_back(uint32_t(corner - vertices));
    }
    return indices;
}
