#pragma once
// A bounding volume hierarchy over a triangle list, answering the question
// a raytrace asks of a mesh: the crossing of a whole line (both directions)
// with the largest line parameter t. It returns exactly what testing every
// triangle in order would return (the same triangle test, the largest t, the
// lowest triangle index among equal t), only without visiting triangles
// whose boxes cannot beat the best crossing found so far.
//
// Exactness rests on a bound of how far rounding can carry a crossing the
// triangle test reports away from its triangle: every box is widened by that
// bound for each ray. The bound grows with the edges' product over the
// triangle's determinant bound `epsilon` and with the size of the box the
// triangles share, so they are kept in a few trees by that ratio and by how
// near the origin they lie, each tree widened by its own; triangles for which
// it would be useless (an epsilon far below that product, corners that are
// not finite) are tested for every ray, and triangles with a zero edge, which
// the test can never hit, are left out. Such triangles make tracing slower, never
// different; a mesh's faces never are such (see FaceEpsilon).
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
    // Builds over the triangles (copied in a packed form). Throws
    // std::bad_alloc; the hierarchy is empty then.
    void Build(std::vector<BvhTriangle> triangles);
    void Clear();
    bool IsEmpty() const { return given_ == 0; }
    std::size_t TriangleCount() const { return given_; }
    // How many of them lack a useful bound and are tested for every ray.
    std::size_t TestedForEveryRay() const { return exposed_.size(); }

    // The farthest crossing along the line and the caller's index of its
    // triangle. False when the line meets no triangle or the ray is not
    // finite. Only reads: safe from many threads at once. With `accept`,
    // only the triangles it accepts for the ray count, as if the others were
    // not in the list.
    using Accept = bool (*)(const BvhTriangle& triangle, const TraceRay& ray);
    bool FarthestHit(const TraceRay& ray, TriangleHit& hit, std::uint32_t& index, Accept accept = nullptr) const;

private:
    // An inner node holds the boxes of its up to kWidth children, axis by
    // axis, so that two cache lines answer which of them the line crosses.
    // The boxes are single precision, rounded outwards from the padded double
    // boxes: they only ever grow, which never loses a crossing. A child is an
    // inner node (count 0, `first` its node) or a leaf (`count` triangles
    // from `first`); an unused child has an empty box that no line crosses.
    static constexpr int kWidth = 4;
    struct alignas(128) Node {
        float bounds[2][3][kWidth];  // [low, high side][axis][child]
        std::uint32_t first[kWidth];
        std::uint32_t count[kWidth];
    };
    // A triangle as the test reads it: its three corners and its bound, the
    // same values the caller gave, without the unused w. Corners that are all
    // single-precision values (as an OBJ file gives them, until a transform)
    // are kept as floats: the test widens them back to the very doubles.
    template <class Corner>
    struct Packed {
        Corner corners[3];
        double epsilon;
    };
    template <class Corner>
    static Packed<Corner> PackTriangle(const BvhTriangle& triangle);
    // One tier's tree (see the tiers in TriangleBvh.cpp) and what the per-ray
    // margin of its boxes needs: the worst conditioning of its triangles, and
    // the centre and half size (sum over the axes) of their box.
    struct Tier {
        std::vector<Node> nodes;
        // The root: a leaf when the whole tier fits one, else nodes[0].
        double rootLo[3] = {0, 0, 0}, rootHi[3] = {0, 0, 0};
        std::uint32_t rootCount = 0;
        // The tier's triangles leaf by leaf, in one of the two forms.
        std::vector<Packed<Vector3f>> singles;
        std::vector<Packed<Vector3d>> doubles;
        std::vector<std::uint32_t> indices;  // the caller's index of each
        double conditioning = 0;
        double centre[3] = {0, 0, 0};
        double centreNorm = 0, radius = 0;
    };
    static void BuildTier(std::vector<BvhTriangle> triangles, double worst, Tier& tier);
    template <bool kAccepting>
    bool Farthest(const TraceRay& ray, TriangleHit& hit, std::uint32_t& index, Accept accept) const;
    std::vector<Tier> tiers_;
    // Triangles tested for every ray: their crossings may lie anywhere.
    std::vector<Packed<Vector3d>> exposed_;
    std::vector<std::uint32_t> exposedIndices_;
    std::size_t given_ = 0;
};
