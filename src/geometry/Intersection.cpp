/*
 * Builds rays and planes and crosses rays with planes and spheres, as pure functions on values.
 * Normalising lengths and the plane crossing's t pass through single precision, and NaN or
 * infinite input ends as a failed test.
 */
#include "geometry/Intersection.h"

#include <utility>

namespace {
// Lengths that the normalising steps divide by are single precision; the
// roundings show in the results (about seven significant digits).
double FloatLength(double x, double y, double z) { return static_cast<float>(std::sqrt(x * x + y * y + z * z)); }
}  // namespace

TraceRay MakeTraceRay(const Vector4d& origin, const Vector4d& direction, bool normalise) {
    TraceRay ray{origin, direction};
    if (normalise) {
        const double length = FloatLength(direction.x, direction.y, direction.z);
        // A zero or NaN length fails this test, so such a direction comes back unscaled.
        if (length > 0) {
            ray.direction.x /= length;
            ray.direction.y /= length;
            ray.direction.z /= length;
        }
    }
    return ray;
}

Plane3d MakePlane(const Vector4d& normal, double d) { return {normal, d}; }

Plane3d PlaneFrom3Points(const Vector4d& p0, const Vector4d& p1, const Vector4d& p2) {
    Vector4d u = Vector4dFromPoints(p0, p1);
    Vector4d v = Vector4dFromPoints(p1, p2);
    const double lu = FloatLength(u.x, u.y, u.z), lv = FloatLength(v.x, v.y, v.z);
    Plane3d plane{{0, 0, 0, 1}, 0};
    // Written as a negation so that a NaN length also falls back to the zero normal.
    if (!(lu > 0 && lv > 0)) return plane;
    u = {u.x / lu, u.y / lu, u.z / lu, 1};
    v = {v.x / lv, v.y / lv, v.z / lv, 1};
    // With unit edges the cross product's length is the sine of their angle, so collinear points
    // give 0 and are caught by the next test.
    const Vector4d n = Vector4dCross(u, v);
    const double ln = FloatLength(n.x, n.y, n.z);
    if (!(ln > 0)) return plane;
    plane.normal = {n.x / ln, n.y / ln, n.z / ln, 1};
    plane.d = -Vector4dDot(plane.normal, p0);
    return plane;
}

bool IntersectRayPlane(const TraceRay& ray, const Plane3d& plane, Vector4d& point) {
    const Vector4d& O = ray.origin;
    const Vector4d& D = ray.direction;
    const double den = Vector4dDot(plane.normal, D);
    if (den == 0 || !std::isfinite(den)) return false;
    // Solving normal·(O + sD) + d = 0 gives s = -t, hence the subtraction below; e.g. normal·O + d
    // = 5 and den = -1 give t = -5, and the point is O + 5D.
    const double t = static_cast<float>((Vector4dDot(plane.normal, O) + plane.d) / den);
    const Vector4d p{O.x - t * D.x, O.y - t * D.y, O.z - t * D.z, 1.0};
    if (!Vector4dIsFinite(p)) return false;
    point = p;
    return true;
}

Vector4d IntersectRayPlane(const TraceRay& ray, const Plane3d& plane) {
    Vector4d point = ray.origin;
    IntersectRayPlane(ray, plane, point);
    return point;
}

bool IntersectRaySphere(const TraceRay& ray, const Vector4d& centre, float radius, Vector3d& point) {
    const Vector4d& O = ray.origin;
    const Vector4d& D = ray.direction;
    const Vector4d L{O.x - centre.x, O.y - centre.y, O.z - centre.z, 1};
    const double a = Vector4dDot(D, D);
    const double b = 2 * Vector4dDot(L, D);
    const double c = Vector4dDot(L, L) - double(radius) * radius;
    const double disc = b * b - 4 * a * c;
    if (!(disc >= 0) || !(a > 0)) return false;
    // The stable form of the roots: no cancellation between b and the root.
    const double q = b > 0 ? -0.5 * (b + std::sqrt(disc)) : -0.5 * (b - std::sqrt(disc));
    // When q is 0 both roots are 0, so t1 reuses t0 rather than dividing by zero. E.g. a = 1, b =
    // -10, c = 24: disc = 4, q = 6, t0 = 6, t1 = 4, swapped to 4 and 6, so t = 4.
    double t0 = q / a, t1 = q != 0 ? c / q : t0;
    if (t0 > t1) std::swap(t0, t1);
    if (t1 < 0) return false;
    const double t = t0 >= 0 ? t0 : t1;
    point = {O.x + t * D.x, O.y + t * D.y, O.z + t * D.z};
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
