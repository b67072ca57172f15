#include "farfield/SolidRayCast.h"

#include <cmath>
#include <cstring>

#include "farfield/SphericalCoordinates.h"

namespace {
Vector4d Corner(const FernVertex& v) { return {v.x, v.y, v.z, 1.0}; }

// At least one corner lies on the ray's side of the plane through the origin.
bool FacesRay(const PhotometricSolid& solid, const FernTriangle& triangle, const Vector4d& d) {
    for (uint32_t corner : triangle.corners) {
        const FernVertex& v = solid.vertices[corner];
        if (d.x * v.x + d.y * v.y + d.z * v.z > 0) return true;
    }
    return false;
}

bool SamePositions(const std::vector<float>& positions, const std::vector<FernVertex>& vertices) {
    if (positions.size() != 3 * vertices.size()) return false;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const FernVertex& v = vertices[i];
        // Bitwise: -0 and +0 or two NaNs must not pass for one another.
        const float xyz[3] = {v.x, v.y, v.z};
        if (std::memcmp(xyz, &positions[3 * i], sizeof xyz) != 0) return false;
    }
    return true;
}

bool SameTriangles(const std::vector<FernTriangle>& a, const std::vector<FernTriangle>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(FernTriangle)) == 0);
}
}  // namespace

TraceRay SolidRay(float cAngle, float gamma) {
    const FernVertex d = SphericalToCartesian(cAngle, gamma, 1.0f);
    return MakeTraceRay({0, 0, 0, 1}, {d.x, d.y, d.z, 1}, true);
}

double SolidHit::Distance() const {
    return std::sqrt(point[0] * point[0] + point[1] * point[1] + point[2] * point[2]);
}

SolidHit PlainSolidHit(const PhotometricSolid& solid, const TraceRay& ray) {
    SolidHit result;
    double far = 0;
    TriangleHit candidate;
    for (const FernTriangle& triangle : solid.triangles) {
        if (!FacesRay(solid, triangle, ray.direction)) continue;
        IntersectRayTriangle(ray, Corner(solid.vertices[triangle.corners[0]]),
                             Corner(solid.vertices[triangle.corners[1]]), Corner(solid.vertices[triangle.corners[2]]),
                             candidate);
        if (candidate.hit && candidate.t > 0 && candidate.t > far) {
            far = candidate.t;
            result.hit = true;
            std::memcpy(result.point, candidate.point, sizeof result.point);
        }
    }
    return result;
}

void CSolidRayCaster::Prepare(const PhotometricSolid& solid) {
    if (prepared_ && SameTriangles(triangles_, solid.triangles) && SamePositions(positions_, solid.vertices)) return;
    prepared_ = false;
    std::vector<BvhTriangle> triangles(solid.triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        for (int k = 0; k < 3; ++k) triangles[i].corners[k] = Corner(solid.vertices[solid.triangles[i].corners[k]]);
        triangles[i].index = uint32_t(i);
    }
    bvh_.Build(std::move(triangles));
    positions_.resize(3 * solid.vertices.size());
    for (size_t i = 0; i < solid.vertices.size(); ++i) {
        positions_[3 * i] = solid.vertices[i].x;
        positions_[3 * i + 1] = solid.vertices[i].y;
        positions_[3 * i + 2] = solid.vertices[i].z;
    }
    triangles_ = solid.triangles;
    prepared_ = true;
}

SolidHit CSolidRayCaster::Cast(const PhotometricSolid& solid, const TraceRay& ray) const {
    SolidHit result;
    TriangleHit farthest;
    uint32_t index = 0;
    if (!bvh_.FarthestHit(ray, farthest, index) || !(farthest.t > 0)) return result;
    // The line's farthest crossing lies ahead, but the loop would not have
    // looked at its triangle: let the loop decide.
    if (!FacesRay(solid, solid.triangles[index], ray.direction)) return PlainSolidHit(solid, ray);
    result.hit = true;
    std::memcpy(result.point, farthest.point, sizeof result.point);
    return result;
}
