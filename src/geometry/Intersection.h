#pragma once
// Planes, rays and the three intersection tests (plane, triangle, sphere).
// Value operations only: the raytrace workers call them on many threads.
#include <cmath>

#include "geometry/Vector.h"

// The points p with normal·p + d = 0 (x, y, z of the normal).
struct Plane3d {
    Vector4d normal;
    double d = 0;
};

// A ray: origin (w = 1) and direction (unit length when made normalised).
struct TraceRay {
    Vector4d origin;
    Vector4d direction;
};

// Result of IntersectRayTriangle: point = origin + t·direction.
struct TriangleHit {
    bool hit = false;
    double point[3] = {0, 0, 0};
    double t = 0;
};

// Copies both vectors (all four components); with `normalise` the direction's
// x, y, z are divided by its length rounded to single precision. A zero
// direction is left as it is.
TraceRay MakeTraceRay(const Vector4d& origin, const Vector4d& direction, bool normalise);

// Copies all four components of the normal.
Plane3d MakePlane(const Vector4d& normal, double d);
inline Plane3d CopyPlane(const Plane3d& plane) { return plane; }

// The plane through three points, normal made unit: it points to the side
// from which p0, p1, p2 run counter-clockwise. Coincident or collinear points
// give the zero normal with d = 0, which no ray meets.
Plane3d PlaneFrom3Points(const Vector4d& p0, const Vector4d& p1, const Vector4d& p2);

// The point where the ray's line crosses the plane (w = 1), also behind the
// origin. A ray parallel to the plane gives its origin, all four components,
// so a caller cannot tell "parallel" from "starts on the plane": use the
// overload below when that matters.
Vector4d IntersectRayPlane(const TraceRay& ray, const Plane3d& plane);
// The same point; false (point untouched) only when the line is parallel to
// the plane or the ray is not finite.
bool IntersectRayPlane(const TraceRay& ray, const Plane3d& plane, Vector4d& point);

// Determinant bound below which a ray counts as lying in the triangle's plane.
inline constexpr double kTriangleEpsilon = 0.000001;

// Möller-Trumbore in double precision; both faces count and t may be negative
// (a triangle behind the origin is hit). A ray through a vertex or an edge
// hits. |det| < epsilon is a miss (det exactly at ±epsilon goes on); a zero
// det and a ray with NaN components are always misses. On a miss only `hit`
// is written. The corners are any points with x, y, z in double precision:
// one body of arithmetic serves every caller, so a mesh index that stores
// its corners more compactly gets the very bits testing every face gets.
#if defined(__GNUC__)
#define LS_ALWAYS_INLINE __attribute__((always_inline))
#else
#define LS_ALWAYS_INLINE
#endif
template <class Point>
LS_ALWAYS_INLINE inline void IntersectRayTriangle(const TraceRay& ray, const Point& v0, const Point& v1, const Point& v2,
                                 TriangleHit& result, double epsilon = kTriangleEpsilon) {
    result.hit = false;
    const double e1x = v1.x - v0.x, e1y = v1.y - v0.y, e1z = v1.z - v0.z;
    const double e2x = v2.x - v0.x, e2y = v2.y - v0.y, e2z = v2.z - v0.z;
    const Vector4d& D = ray.direction;
    const double px = D.y * e2z - D.z * e2y, py = D.z * e2x - D.x * e2z, pz = D.x * e2y - D.y * e2x;
    const double det = e1x * px + e1y * py + e1z * pz;
    // Written so that NaN fails every test and ends as a miss.
    if (!(det <= -epsilon || det >= epsilon) || det == 0) return;
    const double inv = 1.0 / det;
    const double sx = ray.origin.x - v0.x, sy = ray.origin.y - v0.y, sz = ray.origin.z - v0.z;
    const double u = (sx * px + sy * py + sz * pz) * inv;
    if (!(u >= 0 && u <= 1)) return;
    const double qx = sy * e1z - sz * e1y, qy = sz * e1x - sx * e1z, qz = sx * e1y - sy * e1x;
    const double v = (D.x * qx + D.y * qy + D.z * qz) * inv;
    if (!(v >= 0 && u + v <= 1)) return;
    const double t = (e2x * qx + e2y * qy + e2z * qz) * inv;
    result.hit = true;
    result.t = t;
    result.point[0] = ray.origin.x + t * D.x;
    result.point[1] = ray.origin.y + t * D.y;
    result.point[2] = ray.origin.z + t * D.z;
}

inline TriangleHit IntersectRayTriangle(const TraceRay& ray, const Vector4d& v0, const Vector4d& v1,
                                        const Vector4d& v2) {
    TriangleHit hit;
    IntersectRayTriangle(ray, v0, v1, v2, hit);
    return hit;
}

// The nearest point of the sphere ahead of the origin (t >= 0): the entry
// point, or the exit point when the origin is inside; a tangent ray gives the
// touching point. False when the line misses or the sphere lies wholly
// behind the origin. Used by picking.
bool IntersectRaySphere(const TraceRay& ray, const Vector4d& centre, float radius, Vector3d& point);
