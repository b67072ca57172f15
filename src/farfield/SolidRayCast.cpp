#include "farfield/SolidRayCast.h"

#include <algorithm>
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

// The determinant bound of a triangle. The intersection treats a ray as
// lying in the triangle's plane when |det| < epsilon, and det scales with the
// triangle's area: against the fixed bound the small triangles of a dim
// direction (values below about 1 cd/klm) were missed by every ray, and
// resampling turned such values into 0. Below unit size the bound shrinks
// with the triangle, so the angle that counts as parallel stays the same.
double TriangleEpsilon(const FernVertex& a, const FernVertex& b, const FernVertex& c) {
    const double e1x = double(b.x) - a.x, e1y = double(b.y) - a.y, e1z = double(b.z) - a.z;
    const double e2x = double(c.x) - a.x, e2y = double(c.y) - a.y, e2z = double(c.z) - a.z;
    const double nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
    const double size = std::sqrt(nx * nx + ny * ny + nz * nz);
    return kTriangleEpsilon * std::clamp(size, 1e-6, 1.0);
}

// Within this angle of the ray a corner lies on it.
constexpr double kCornerAngle = 1e-6;
// Edge of the direction cells, in unit-vector coordinates.
constexpr double kCellSize = 1e-3;

// The corner's hit along the ray: t is its projection on the direction.
bool CornerOnRay(const FernVertex& v, const Vector4d& d, double& t) {
    const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    if (!(length > 0)) return false;
    const double x = v.x / length, y = v.y / length, z = v.z / length;
    const double cx = y * d.z - z * d.y, cy = z * d.x - x * d.z, cz = x * d.y - y * d.x;
    t = double(v.x) * d.x + double(v.y) * d.y + double(v.z) * d.z;
    return t > 0 && cx * cx + cy * cy + cz * cz < kCornerAngle * kCornerAngle;
}

void TakeCorner(const FernVertex& v, const Vector4d& d, SolidHit& result, double& far) {
    double t = 0;
    if (!CornerOnRay(v, d, t) || !(t > far)) return;
    far = t;
    result.hit = true;
    result.point[0] = v.x;
    result.point[1] = v.y;
    result.point[2] = v.z;
}

double PlainTriangleHit(const PhotometricSolid& solid, const TraceRay& ray, SolidHit& result);

int64_t CellIndex(double coordinate) { return int64_t(std::floor(coordinate / kCellSize)); }

uint64_t CellKey(int64_t i, int64_t j, int64_t k) {
    // Unit coordinates give indices within +-1001: 11 bits each, offset.
    return (uint64_t(i + 1024) << 22) | (uint64_t(j + 1024) << 11) | uint64_t(k + 1024);
}

// FacesRay on the hierarchy's copy of the corners (the same doubles).
bool CornerAhead(const BvhTriangle& triangle, const TraceRay& ray) {
    const Vector4d& d = ray.direction;
    for (const Vector4d& v : triangle.corners)
        if (d.x * v.x + d.y * v.y + d.z * v.z > 0) return true;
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

double SolidHit::Distance() const { return std::sqrt(point[0] * point[0] + point[1] * point[1] + point[2] * point[2]); }

SolidHit PlainSolidHit(const PhotometricSolid& solid, const TraceRay& ray) {
    SolidHit result;
    double far = PlainTriangleHit(solid, ray, result);
    for (const FernVertex& v : solid.vertices) TakeCorner(v, ray.direction, result, far);
    return result;
}

namespace {
double PlainTriangleHit(const PhotometricSolid& solid, const TraceRay& ray, SolidHit& result) {
    double far = 0;
    TriangleHit candidate;
    for (const FernTriangle& triangle : solid.triangles) {
        if (!FacesRay(solid, triangle, ray.direction)) continue;
        const FernVertex& a = solid.vertices[triangle.corners[0]];
        const FernVertex& b = solid.vertices[triangle.corners[1]];
        const FernVertex& c = solid.vertices[triangle.corners[2]];
        IntersectRayTriangle(ray, Corner(a), Corner(b), Corner(c), candidate, TriangleEpsilon(a, b, c));
        if (candidate.hit && candidate.t > 0 && candidate.t > far) {
            far = candidate.t;
            result.hit = true;
            std::memcpy(result.point, candidate.point, sizeof result.point);
        }
    }
    return far;
}
}  // namespace

void CSolidRayCaster::Prepare(const PhotometricSolid& solid) {
    if (prepared_ && SameTriangles(triangles_, solid.triangles) && SamePositions(positions_, solid.vertices)) return;
    prepared_ = false;
    std::vector<BvhTriangle> triangles(solid.triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        const uint32_t* corners = solid.triangles[i].corners;
        for (int k = 0; k < 3; ++k) triangles[i].corners[k] = Corner(solid.vertices[corners[k]]);
        triangles[i].epsilon = TriangleEpsilon(solid.vertices[corners[0]], solid.vertices[corners[1]],
                                               solid.vertices[corners[2]]);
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
    cells_.clear();
    cells_.reserve(solid.vertices.size());
    for (uint32_t i = 0; i < uint32_t(solid.vertices.size()); ++i) {
        const FernVertex& v = solid.vertices[i];
        const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
        if (!(length > 0) || !std::isfinite(length)) continue;
        cells_.push_back({CellKey(CellIndex(v.x / length), CellIndex(v.y / length), CellIndex(v.z / length)), i});
    }
    std::sort(cells_.begin(), cells_.end(), [](const CellEntry& a, const CellEntry& b) {
        return a.cell != b.cell ? a.cell < b.cell : a.vertex < b.vertex;
    });
    prepared_ = true;
}

void CSolidRayCaster::CornerHits(const PhotometricSolid& solid, const TraceRay& ray, SolidHit& result,
                                 double& far) const {
    // A corner within the angle of the ray lies within 2e-6 of it on the
    // unit sphere: the ray's cell, and a neighbour only where the ray runs
    // that close to the cell's side.
    const double margin = 2 * kCornerAngle;
    int64_t low[3], high[3];
    const double d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    for (int k = 0; k < 3; ++k) {
        low[k] = CellIndex(d[k] - margin);
        high[k] = CellIndex(d[k] + margin);
    }
    uint32_t found[64];
    int count = 0;
    for (int64_t i = low[0]; i <= high[0]; ++i)
        for (int64_t j = low[1]; j <= high[1]; ++j)
            for (int64_t k = low[2]; k <= high[2]; ++k) {
                const uint64_t key = CellKey(i, j, k);
                auto it = std::lower_bound(cells_.begin(), cells_.end(), key,
                                           [](const CellEntry& e, uint64_t cell) { return e.cell < cell; });
                for (; it != cells_.end() && it->cell == key; ++it) {
                    double t = 0;
                    if (!CornerOnRay(solid.vertices[it->vertex], ray.direction, t)) continue;
                    if (count == 64) {
                        // A pile of corners on one ray: take them all, in order.
                        for (const FernVertex& v : solid.vertices) TakeCorner(v, ray.direction, result, far);
                        return;
                    }
                    found[count++] = it->vertex;
                }
            }
    std::sort(found, found + count);
    for (int n = 0; n < count; ++n) TakeCorner(solid.vertices[found[n]], ray.direction, result, far);
}

SolidHit CSolidRayCaster::Cast(const PhotometricSolid& solid, const TraceRay& ray) const {
    SolidHit result;
    double far = 0;
    TriangleHit farthest;
    uint32_t index = 0;
    if (bvh_.FarthestHit(ray, farthest, index, CornerAhead) && farthest.t > 0) {
        far = farthest.t;
        result.hit = true;
        std::memcpy(result.point, farthest.point, sizeof result.point);
    }
    CornerHits(solid, ray, result, far);
    return result;
}
