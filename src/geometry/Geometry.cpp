/*
 * Shared shape defaults: a base Intersect that always misses, transform matrices built from the
 * public scale, translation and rotation fields, and bounds gathered point by point in a
 * BoundsBuilder, then stored by SetBounds.
 */
#include "geometry/Geometry.h"

#include <algorithm>

bool CGeometry::Intersect(Vector4d& exitPoint, const TraceRay&) const { return Miss(exitPoint); }

bool CGeometry::Miss(Vector4d& exitPoint) {
    exitPoint = {0, 0, 0, 0};
    return false;
}

Matrix4d CGeometry::TransformMatrix() const {
    return Mat4FromEulerDeg(TranslationVector(), {scale[0], scale[1], scale[2], 1},
                            {rotation[0], rotation[1], rotation[2], 1});
}

Matrix4d CGeometry::RotationMatrix() const {
    return Mat4FromEulerDeg({0, 0, 0, 1}, {1, 1, 1, 1}, {rotation[0], rotation[1], rotation[2], 1});
}

void CGeometry::BoundsBuilder::Add(double x, double y, double z) {
    // Rounded to float before comparing, so the stored bounds hold exactly the values the
    // comparisons saw.
    const float p[3] = {float(x), float(y), float(z)};
    for (int k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], p[k]);
        high[k] = std::max(high[k], p[k]);
    }
    empty = false;
}

void CGeometry::SetBounds(const BoundsBuilder& builder) {
    // An empty builder, such as one fed no points, leaves the earlier bounds in place.
    if (builder.empty) return;
    std::copy(builder.low, builder.low + 3, boundsMin);
    std::copy(builder.high, builder.high + 3, boundsMax);
}

void CGeometry::SetBoundsOver(const Vector4d* points, std::size_t count) {
    BoundsBuilder builder;
    for (std::size_t i = 0; i < count; ++i) builder.Add(points[i].x, points[i].y, points[i].z);
    SetBounds(builder);
}
