#include "view/VertexLayout.h"

#include <algorithm>
#include <cstring>

std::vector<uint32_t> RayStartIndices(uint32_t rayCount) {
    std::vector<uint32_t> indices(rayCount);
    for (uint32_t i = 0; i < rayCount; ++i) indices[i] = 2 * i;
    return indices;
}

std::vector<MeshCardVertex> InterleaveMesh(const FernVertex* vertices, const FernVertex* normals,
                                           uint32_t vertexCount) {
    std::vector<MeshCardVertex> out;
    if (!vertices) return out;
    out.reserve(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const FernVertex& v = vertices[i];
        const FernVertex n = normals ? normals[i] : FernVertex{};
        out.push_back({v.x, v.y, -v.z, v.r, v.g, v.b, v.a, n.x, n.y, -n.z});
    }
    return out;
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
    if (std::all_of(triangles, triangles + triangleCount, inside)) {
        indices.resize(size_t(triangleCount) * 3);
        if (triangleCount > 0) std::memcpy(indices.data(), triangles, size_t(triangleCount) * sizeof(FernTriangle));
        return indices;
    }
    indices.reserve(size_t(triangleCount) * 3);
    for (uint32_t t = 0; t < triangleCount; ++t)
        if (inside(triangles[t])) indices.insert(indices.end(), triangles[t].corners, triangles[t].corners + 3);
    return indices;
}
