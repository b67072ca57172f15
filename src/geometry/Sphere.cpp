#include "geometry/Sphere.h"

bool CSphere::Intersect(Vector4d& exitPoint, const TraceRay& ray) const {
    const Vector4d& O = ray.origin;
    const Vector4d& D = ray.direction;
    const Vector4d L{O.x - center[0], O.y - center[1], O.z - center[2], 1};
    // The full quadratic a·t² + 2b·t + c: ray files store their directions as
    // read, and a direction that is not unit length must not move the hit
    // off the surface.
    const double a = Vector4dDot(D, D);
    const double b = Vector4dDot(D, L);
    const double c = Vector4dDot(L, L) - radius * radius;
    const double disc = b * b - a * c;
    if (!(disc >= 0) || !(a > 0) || !std::isfinite(disc) || !Vector4dIsFinite(O)) return Miss(exitPoint);
    const double root = std::sqrt(disc);
    // The larger root, in the form that does not cancel.
    const double t = static_cast<float>(b <= 0 ? (-b + root) / a : -c / (b + root));
    exitPoint = {O.x + t * D.x, O.y + t * D.y, O.z + t * D.z, 1};
    return true;
}

void CSphere::ApplyTransform() {
    for (int k = 0; k < 3; ++k) center[k] += translation[k];
    radius *= scale[0];
    UpdateBounds();
}

void CSphere::UpdateBounds() {
    const Vector4d corners[2] = {{center[0] - radius, center[1] - radius, center[2] - radius, 1},
                                 {center[0] + radius, center[1] + radius, center[2] + radius, 1}};
    SetBoundsOver(corners, 2);
}
