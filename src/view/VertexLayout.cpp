#include "view/VertexLayout.h"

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
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const FernTriangle& triangle = triangles[t];
        bool inside = true;
        for (uint32_t corner : triangle.corners) inside = inside && corner < vertexCount;
        if (!inside) continue;
        for (uint32_t corner : triangle.corners) indices.push_back(corner);
    }
    return indices;
}
