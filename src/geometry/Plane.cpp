/*
 * Makes the plane y = 0 with a square of corners, tests rays against it, and after a transform
 * puts the plane through three of the moved corners.
 */
#include "geometry/Plane.h"

CPlane::CPlane(float h) {
    corners[0] = {-h, 0, -h, 1};
    corners[1] = {-h, 0, h, 1};
    corners[2] = {h, 0, h, 1};
    corners[3] = {h, 0, -h, 1};
    plane = MakePlane({0, 1, 0, 1}, 0);
}

bool CPlane::Intersect(Vector4d& exitPoint, const TraceRay& ray) const {
    // A ray whose origin is not finite counts as a miss.
    if (!Vector4dIsFinite(ray.origin) || !IntersectRayPlane(ray, plane, exitPoint)) return Miss(exitPoint);
    return true;
}

void CPlane::ApplyTransform() {
    const Matrix4d M = TransformMatrix();
    for (Vector4d& corner : corners) corner = Mat4TransformVec4(corner, M);
    // Three of the four moved corners are enough to fix the plane.
    plane = PlaneFrom3Points(corners[0], corners[1], corners[2]);
}
