#pragma once
// A bounding volume hierarchy over a triangle list, answering the question
// a raytrace asks of a mesh: the crossing of a whole line (both directions)
// with the largest line parameter t. It returns exactly what testing every
// triangle in order would return (the same triangle test, the largest t, the
// lowest triangle index among equal t), only without visiting triangles
// whose boxes cannot beat the best crossing found so far.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/Intersection.h"

struct BvhTriangle {
    Vector4d corners[3];
    double epsilon = kTriangleEpsilon;  // determinant bound for IntersectRayTriangle
    std::uint32_t index = 0;            // the triangle's place in the caller's list
};

class CTriangleBvh {
public:
    // Builds over the triangles (kept, reordered). Throws std::bad_alloc;
    // the hierarchy is empty then.
    void Build(std::vector<BvhTriangle> triangles);
    void Clear();
    bool IsEmpty() const { return nodes_.empty(); }
    std::size_t TriangleCount() const { return triangles_.size(); }

    // The farthest crossing along the line and the caller's index of its
    // triangle. False when the line meets no triangle or the ray is not
    // finite. Only reads: safe from many threads at once. With `accept`,
    // only the triangles it accepts for the ray count, as if the others were
    // not in the list.
    using Accept = bool (*)(const BvhTriangle& triangle, const TraceRay& ray);
    bool FarthestHit(const TraceRay& ray, TriangleHit& hit, std::uint32_t& index, Accept accept = nullptr) const;

private:
    struct Node {
        double lo[3], hi[3];
        std::uint32_t first;  // leaf: first triangle; inner node: left child (the right one follows it)
        std::uint32_t count;  // triangles in a leaf, 0 for an inner node
    };
    std::vector<Node> nodes_;
    std::vector<BvhTriangle> triangles_;  // leaf by leaf
};
