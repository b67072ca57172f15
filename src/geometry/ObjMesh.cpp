/*
 * Traces, transforms and loads a triangle mesh. Tracing uses the hierarchy index_ when it holds
 * triangles and otherwise loops over every face; both keep the crossing with the largest t and
 * give each face its own determinant bound. Assign and ApplyTransform rebuild index_ from the face
 * corners.
 */
#include "geometry/ObjMesh.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

double FaceEpsilon(const ObjFace& face) {
    const Vector4d e1 = Vector4dFromPoints(face.corners[0], face.corners[1]);
    const Vector4d e2 = Vector4dFromPoints(face.corners[0], face.corners[2]);
    const double l1 = std::fabs(e1.x) + std::fabs(e1.y) + std::fabs(e1.z);
    const double l2 = std::fabs(e2.x) + std::fabs(e2.y) + std::fabs(e2.z);
    // E.g. legs of 1 along x and y: cross length 1 and l1·l2 = 1, so max(1e-6, 2e-9) = 1e-6;
    // scaled by 1000 both grow a millionfold, giving max(1, 2e-3) = 1.
    return std::max(kTriangleEpsilon * Vector4dLength(Vector4dCross(e1, e2)), kSliverEpsilon * l1 * l2);
}

namespace {
std::vector<BvhTriangle> TrianglesOf(const std::vector<ObjFace>& faces) {
    std::vector<BvhTriangle> triangles(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        std::copy(faces[i].corners, faces[i].corners + 3, triangles[i].corners);
        triangles[i].epsilon = FaceEpsilon(faces[i]);
        triangles[i].index = static_cast<std::uint32_t>(i);
    }
    return triangles;
}

bool MeshHit(Vector4d& exitPoint, const TriangleHit& hit) {
    exitPoint = {hit.point[0], hit.point[1], hit.point[2], hit.t};
    return true;
}
}  // namespace

bool CObjMesh::Intersect(Vector4d& exitPoint, const TraceRay& ray) const {
    // An empty hierarchy (no faces, or a failed build) falls back to testing every face; with no
    // faces that is a miss.
    if (index_.IsEmpty()) return IntersectEveryFace(exitPoint, ray);
    TriangleHit hit;
    std::uint32_t face = 0;
    if (!index_.FarthestHit(ray, hit, face)) return Miss(exitPoint);
    return MeshHit(exitPoint, hit);
}

bool CObjMesh::IntersectEveryFace(Vector4d& exitPoint, const TraceRay& ray) const {
    if (!Vector4dIsFinite(ray.origin) || !Vector4dIsFinite(ray.direction)) return Miss(exitPoint);
    TriangleHit best, candidate;
    for (const ObjFace& face : faces_) {
        IntersectRayTriangle(ray, face.corners[0], face.corners[1], face.corners[2], candidate, FaceEpsilon(face));
        // Strictly greater, so among equal t the earliest face stays.
        if (candidate.hit && (!best.hit || candidate.t > best.t)) best = candidate;
    }
    if (!best.hit) return Miss(exitPoint);
    return MeshHit(exitPoint, best);
}

void CObjMesh::ApplyTransform() {
    const Matrix4d M = TransformMatrix();
    BoundsBuilder bounds;
    for (ObjFace& face : faces_)
        for (Vector4d& corner : face.corners) {
            // Corners move in place, so repeated calls accumulate; vertices_ are not touched.
            corner = Mat4TransformVec4(corner, M);
            bounds.Add(corner.x, corner.y, corner.z);
        }
    SetBounds(bounds);
    try {
        index_.Build(TrianglesOf(faces_));
    } catch (const std::bad_alloc&) {
        // Build left the hierarchy empty: tracing tests every face instead.
    }
}

void CObjMesh::Assign(std::vector<Vector3f> vertices, std::vector<Vector3f> normals, std::vector<Vector3f> texCoords,
                      std::vector<ObjFace> faces) {
    CTriangleBvh index;
    // Built into a local first, so a std::bad_alloc here leaves every member untouched.
    index.Build(TrianglesOf(faces));
    // Nothing below allocates: the mesh changes all at once or not at all.
    vertices_ = std::move(vertices);
    normals_ = std::move(normals);
    texCoords_ = std::move(texCoords);
    faces_ = std::move(faces);
    index_ = std::move(index);
    BoundsBuilder bounds;
    // Bounds come from the read vertices, not the corners; with no vertices the builder stays
    // empty and the earlier bounds remain.
    for (const Vector3f& v : vertices_) bounds.Add(v.x, v.y, v.z);
    SetBounds(bounds);
}
