#pragma once
// The topology the smoothing of the photometric solid works on: a node per
// vertex of the solid and a face per non-degenerate triangle of the C x gamma
// grid, with the faces around each node and the neighbours of each face.
// Nodes and faces refer to each other and to the solid's vertices by index,
// so the mesh stays valid when the vertex array is replaced by one of the
// same size: re-binding only recomputes the face geometry.
#include <cstdint>
#include <memory>
#include <vector>

#include "farfield/FernVertex.h"

struct SmoothNode {
    uint32_t vertex = 0;  // row * width + column
    int32_t row = 0, column = 0;
    std::vector<uint32_t> faces;  // in face order, each once
};

struct SmoothFace {
    uint32_t P = 0, Q = 0, R = 0;  // nodes
    FernVertex normal, filteredNormal, centroid;
    std::vector<uint32_t> neighbours;  // ascending
};

struct SmoothMesh {
    float threshold = 0;
    std::vector<SmoothNode> nodes;  // width x height, node r * width + c
    std::vector<SmoothFace> faces;
    bool smoothed = false;
    int32_t normalIterations = 10;
    int32_t vertexIterations = 5;
    int32_t width = 0, height = 0, halfWidth = 0;
};

// `vertices` holds width x height vertices (row by row).
std::unique_ptr<SmoothMesh> BuildSmoothMesh(const FernVertex* vertices, int32_t width, int32_t height, float threshold);
// Face normals and centroids again from `vertices` (same size); the lists
// stay; the mesh is no longer smoothed.
void RebindSmoothMesh(SmoothMesh& mesh, const FernVertex* vertices);
// The centroid of a face from `vertices` (its normal stays).
void UpdateFaceCentroid(SmoothFace& face, const SmoothMesh& mesh, const FernVertex* vertices);
// The grid test that narrows the neighbour candidates: adjacent in the grid,
// across the pole (the opposite plane), or across the C seam.
bool AreGridNeighbours(const SmoothNode& a, const SmoothNode& b, const SmoothMesh& mesh);
// Faces whose index lies within this many places of each other may be
// neighbours: 4 x width, two row bands of at most 2 x width faces each way.
inline int64_t NeighbourWindow(const SmoothMesh& mesh) { return 4 * int64_t(mesh.width); }
