#pragma once
#include "geometry/Geometry.h"

// An unbounded plane; its square of corners serves drawing only.
class CPlane final : public CGeometry {
public:
    // The square of half size h about the origin in the plane y = 0.
    explicit CPlane(float halfSize = 1.0f);

    // The crossing of the ray's line with the plane; only a line parallel to
    // the plane misses. A ray that starts on the plane hits at its origin.
    bool Intersect(Vector4d& exitPoint, const TraceRay& ray) const override;
    // Moves the corners (scale and rotation about the world origin, then the
    // translation) and puts the plane through them. The bounds stay.
    void ApplyTransform() override;
    void Accept(IGeometryVisitor& visitor) const override { visitor.Visit(*this); }

    Plane3d plane;
    Vector4d corners[4];
};
