#include "geometry/Cylinder.h"

#include <algorithm>

CCylinder::CCylinder(const Vector3d& centre, double r, double h)
    : center{centre.x, centre.y, centre.z, 1}, radius(r), halfHeight(h) {
    UpdateCaps();
}

bool CCylinder::CapExit(Vector4d& exitPoint, const TraceRay& ray, bool top) const {
    const Vector4d& capCentre = top ? topCenter : bottomCenter;
    Vector4d p;
    if (!IntersectRayPlane(ray, top ? topPlane : bottomPlane, p)) return Miss(exitPoint);
    const Vector4d fromCentre = Vector4dFromPoints(capCentre, p);
    if (Vector4dDot(fromCentre, fromCentre) > radius * radius) return Miss(exitPoint);
    exitPoint = p;
    return true;
}

bool CCylinder::Intersect(Vector4d& exitPoint, const TraceRay& ray) const {
    const Vector4d& O = ray.origin;
    const Vector4d& D = ray.direction;
    if (!Vector4dIsFinite(O) || !Vector4dIsFinite(D)) return Miss(exitPoint);
    const Vector4d& axis = axes[2];
    // Distance from the axis through cross products with the axis vector A:
    // |(O + tD - bottom) × A|² = r²|A|² is a·t² + b·t + c = 0.
    const Vector4d A = Vector4dFromPoints(bottomCenter, topCenter);
    const Vector4d N1 = Vector4dCross(Vector4dFromPoints(bottomCenter, O), A);
    const Vector4d N2 = Vector4dCross(D, A);
    const double a = Vector4dDot(N2, N2);
    const double b = 2 * Vector4dDot(N1, N2);
    const double c = Vector4dDot(N1, N1) - radius * radius * Vector4dDot(A, A);
    if (a > 0) {
        const double disc = b * b - 4 * a * c;
        if (!(disc >= 0)) return Miss(exitPoint);
        const double q = b > 0 ? -0.5 * (b + std::sqrt(disc)) : -0.5 * (b - std::sqrt(disc));
        const double r0 = q / a, r1 = q != 0 ? c / q : r0;
        const double t = static_cast<float>(std::max(r0, r1));
        if (std::isfinite(t)) {
            const Vector4d P{O.x + t * D.x, O.y + t * D.y, O.z + t * D.z, 1};
            const double s = static_cast<float>(Vector4dDot(Vector4dFromPoints(center, P), axis));
            if (s >= -halfHeight && s <= halfHeight) {
                exitPoint = P;
                return true;
            }
            // The side's exit lies beyond a cap: the line may leave through it.
            if (std::isfinite(s)) return CapExit(exitPoint, ray, s > halfHeight);
        }
        // A line so nearly parallel to the axis that its side crossing is out
        // of range is handled like a parallel one.
    }
    // Parallel to the axis: a line inside the radius runs from cap to cap
    // and leaves through the one its direction points to.
    if (c > 0) return Miss(exitPoint);
    const double towardsTop = Vector4dDot(D, axis);
    if (towardsTop == 0) return Miss(exitPoint);
    return CapExit(exitPoint, ray, towardsTop > 0);
}

void CCylinder::ApplyTransform() {
    radius *= scale[0];
    halfHeight *= scale[0];
    center = Vector4dAdd(center, TranslationVector());
    const Matrix4d R = RotationMatrix();
    for (Vector4d& axis : axes) axis = Mat4TransformVec4(axis, R);
    UpdateCaps();
}

void CCylinder::UpdateCaps() {
    const Vector4d& axis = axes[2];
    const Vector4d offset = Vector4dScale(axis, static_cast<float>(halfHeight));
    topCenter = Vector4dAdd(center, offset);
    bottomCenter = Vector4dAdd(center, Vector4dScale(offset, -1.0f));
    topPlane = MakePlane(axis, -Vector4dDot(axis, topCenter));
    bottomPlane = MakePlane(axis, -Vector4dDot(axis, bottomCenter));
    ComputeBoundingCorners();
    // True bounds, also for a tilted cylinder: along each world axis k the
    // shape reaches halfHeight·|axis_k| + radius·sqrt(1 - axis_k²) from the
    // centre (the rim points alone fall short once the axis is tilted).
    const double axisK[3] = {axis.x, axis.y, axis.z}, centreK[3] = {center.x, center.y, center.z};
    for (int k = 0; k < 3; ++k) {
        const double reach = std::fabs(halfHeight * axisK[k]) +
                             std::fabs(radius) * std::sqrt(std::max(0.0, 1 - axisK[k] * axisK[k]));
        boundsMin[k] = static_cast<float>(centreK[k] - reach);
        boundsMax[k] = static_cast<float>(centreK[k] + reach);
    }
}

void CCylinder::ComputeBoundingCorners() {
    const float r = static_cast<float>(radius);
    const Vector4d* caps[2] = {&topCenter, &bottomCenter};
    for (int cap = 0; cap < 2; ++cap) {
        const Vector4d& c = *caps[cap];
        boundCorners[4 * cap + 0] = Vector4dAdd(c, Vector4dScale(axes[1], r));
        boundCorners[4 * cap + 1] = Vector4dAdd(c, Vector4dScale(axes[1], -r));
        boundCorners[4 * cap + 2] = Vector4dAdd(c, Vector4dScale(axes[0], r));
        boundCorners[4 * cap + 3] = Vector4dAdd(c, Vector4dScale(axes[0], -r));
    }
}
