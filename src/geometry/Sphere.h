#pragma once
#include "geometry/Geometry.h"

class CSphere final : public CGeometry {
public:
    CSphere() { UpdateBounds(); }
    CSphere(const Vector3d& centre, double radius) : center{centre.x, centre.y, centre.z}, radius(radius) {
        UpdateBounds();
    }

    bool Intersect(Vector4d& exitPoint, const TraceRay& ray) const override;
    // Moves the centre by `translation` and multiplies the radius by scale[0];
    // the other factors and the rotation do not apply to a sphere.
    void ApplyTransform() override;
    void Accept(IGeometryVisitor& visitor) const override { visitor.Visit(*this); }
    // Bounds from the centre and radius; call after changing either.
    void UpdateBounds();

    double center[3] = {0, 0, 0};
    double radius = 1.0;
};
