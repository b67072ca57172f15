#pragma once
// A triangle mesh read from a Wavefront OBJ file (see ObjReader.h).
#include <cstdint>
#include <vector>

#include "geometry/Geometry.h"
#include "geometry/TriangleBvh.h"

// One triangle: the 1-based indices as read (0 where the file gives none)
// and its corners (w = 1). The corners are the mesh's geometry from reading
// on: drawing, tracing and transforms use only them.
struct ObjFace {
    std::uint32_t vertexIndex[3] = {0, 0, 0};
    std::uint32_t normalIndex[3] = {0, 0, 0};
    std::uint32_t texCoordIndex[3] = {0, 0, 0};
    Vector4d corners[3];
};

// The determinant bound of a face's triangle test. It scales with the
// triangle (the parallelogram of two edges), so that a mesh behaves the same
// in metres as in millimetres: a ray counts as lying in the triangle's plane
// when it is within about 1e-6 radians of it.
//
// A sliver (a face whose angle at its first corner is nearly 0 or 180
// degrees, such as the needles a sphere's pole gets when every ring repeats
// the pole vertex) has a determinant that rounding can swamp: for a unit
// direction its rounding reaches about 1e-15 times the product of the two
// edges from the first corner (their lengths taken as sums of the sizes of
// their coordinates, as below), and a determinant made of rounding alone
// put "hits" anywhere along the ray, far off the mesh. So the bound is never
// below kSliverEpsilon times that product: whatever the test accepts is a
// million times its rounding, and a ray misses a sliver within about
// kSliverEpsilon / sin(that angle) radians of its plane. Faces whose angle
// at the first corner has a sine above about 0.006 (0.35 degrees) keep the
// first rule.
inline constexpr double kSliverEpsilon = 2e-9;
double FaceEpsilon(const ObjFace& face);

class CObjMesh final : public CGeometry {
public:
    CObjMesh() = default;

    // The crossing with the largest t over all faces (the first face wins a
    // tie); exitPoint.w carries that t. Traced through a bounding volume
    // hierarchy, which returns exactly what IntersectEveryFace returns.
    bool Intersect(Vector4d& exitPoint, const TraceRay& ray) const override;
    // The same answer from testing every face in order: the reference, and
    // the way out when the hierarchy could not be built.
    bool IntersectEveryFace(Vector4d& exitPoint, const TraceRay& ray) const;
    // Moves every face corner (scale and rotation about the world origin,
    // then translation) and takes the bounds over them. `vertices` stay.
    void ApplyTransform() override;
    void Accept(IGeometryVisitor& visitor) const override { visitor.Visit(*this); }

    // Takes what a reader collected: vertices, normals and texture
    // coordinates as read, faces with their corners set. The bounds become
    // those of the vertices. Throws std::bad_alloc with the mesh unchanged.
    void Assign(std::vector<Vector3f> vertices, std::vector<Vector3f> normals, std::vector<Vector3f> texCoords,
                std::vector<ObjFace> faces);

    std::int32_t VertexCount() const { return static_cast<std::int32_t>(vertices_.size()); }
    std::int32_t NormalCount() const { return static_cast<std::int32_t>(normals_.size()); }
    std::int32_t TexCoordCount() const { return static_cast<std::int32_t>(texCoords_.size()); }
    std::int32_t FaceCount() const { return static_cast<std::int32_t>(faces_.size()); }
    const std::vector<Vector3f>& Vertices() const { return vertices_; }
    const std::vector<Vector3f>& Normals() const { return normals_; }
    const std::vector<Vector3f>& TexCoords() const { return texCoords_; }
    const std::vector<ObjFace>& Faces() const { return faces_; }
    // False when memory ran out while indexing: tracing then tests every face.
    bool IsIndexed() const { return faces_.empty() || !index_.IsEmpty(); }

private:
    std::vector<Vector3f> vertices_;
    std::vector<Vector3f> normals_;
    std::vector<Vector3f> texCoords_;
    std::vector<ObjFace> faces_;
    CTriangleBvh index_;
};
