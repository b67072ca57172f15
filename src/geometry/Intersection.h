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

#if defined(__GNUC__)
#define LS_ALWAYS_INLINE __attribute__((always_inline))
#else
#define LS_ALWAYS_INLINE
#endif

// Whether any of the flags is set: a bool, or a mask of vector lanes.
inline bool AnyTriangleLane(bool flag) { return flag; }
template <class Mask>
inline bool AnyTriangleLane(const Mask& mask) {
    bool any = false;
    for (unsigned lane = 0; lane < sizeof mask / sizeof mask[0]; ++lane) any = any || mask[lane] != 0;
    return any;
}

// The arithmetic of the triangle test below, on one triangle (Real double,
// Flag bool) or on several side by side (vector types whose comparisons give
// lane masks): one body, so that testing triangles in bunches gives the very
// bits testing them one by one gives. `hit` flags the hits and `t` holds
// their line parameters; false as soon as no lane can hit any more.
template <class Real, class Flag>
LS_ALWAYS_INLINE inline bool TriangleCrossing(const Real O[3], const Real D[3], const Real v0[3], const Real v1[3],
                                              const Real v2[3], const Real& epsilon, Flag& hit, Real& t) {
    const Real e1x = v1[0] - v0[0], e1y = v1[1] - v0[1], e1z = v1[2] - v0[2];
    const Real e2x = v2[0] - v0[0], e2y = v2[1] - v0[1], e2z = v2[2] - v0[2];
    const Real px = D[1] * e2z - D[2] * e2y, py = D[2] * e2x - D[0] * e2z, pz = D[0] * e2y - D[1] * e2x;
    const Real det = e1x * px + e1y * py + e1z * pz;
    // Written so that NaN fails every test and ends as a miss.
    hit = ((det <= -epsilon) | (det >= epsilon)) & (det != 0);
    if (!AnyTriangleLane(hit)) return false;
    const Real inv = 1.0 / det;
    const Real sx = O[0] - v0[0], sy = O[1] - v0[1], sz = O[2] - v0[2];
    const Real u = (sx * px + sy * py + sz * pz) * inv;
    hit &= (u >= 0) & (u <= 1);
    if (!AnyTriangleLane(hit)) return false;
    const Real qx = sy * e1z - sz * e1y, qy = sz * e1x - sx * e1z, qz = sx * e1y - sy * e1x;
    const Real v = (D[0] * qx + D[1] * qy + D[2] * qz) * inv;
    hit &= (v >= 0) & (u + v <= 1);
    if (!AnyTriangleLane(hit)) return false;
    t = (e2x * qx + e2y * qy + e2z * qz) * inv;
    return true;
}

// Möller-Trumbore in double precision; both faces count and t may be negative
// (a triangle behind the origin is hit). A ray through a vertex or an edge
// hits. |det| < epsilon is a miss (det exactly at ±epsilon goes on); a zero
// det and a ray with NaN components are always misses. On a miss only `hit`
// is written. The corners are any points with x, y, z in double precision.
template <class Point>
LS_ALWAYS_INLINE inline void IntersectRayTriangle(const TraceRay& ray, const Point& v0, const Point& v1,
                                                  const Point& v2, TriangleHit& result,
                                                  double epsilon = kTriangleEpsilon) {
    result.hit = false;
    const double O[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double D[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const double a[3] = {v0.x, v0.y, v0.z}, b[3] = {v1.x, v1.y, v1.z}, c[3] = {v2.x, v2.y, v2.z};
    bool hit = false;
    double t = 0;
    if (!TriangleCrossing(O, D, a, b, c, epsilon, hit, t)) return;
    result.hit = true;
    result.t = t;
    result.point[0] = O[0] + t * D[0];
    result.point[1] = O[1] + t * D[1];
    result.point[2] = O[2] + t * D[2];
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
