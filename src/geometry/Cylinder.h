#pragma once
#include "geometry/Geometry.h"

// A cylinder closed by two caps, running along its third axis.
class CCylinder final : public CGeometry {
public:
    // Radius 1 and half height 1 about the origin, along z.
    CCylinder() { UpdateCaps(); }
    CCylinder(const Vector3d& centre, double radius, double halfHeight);

    // The exit point through the side or a cap. A ray parallel to the axis
    // inside the radius leaves through the cap its direction points to.
    bool Intersect(Vector4d& exitPoint, const TraceRay& ray) const override;
    // Multiplies radius and half height by scale[0], moves the centre and
    // turns the axes: the cylinder scales and turns about its own centre.
    void ApplyTransform() override;
    void Accept(IGeometryVisitor& visitor) const override { visitor.Visit(*this); }

    // Recomputes the cap centres and planes, the bound corners and the
    // bounds from centre, axes, radius and half height; call after changing any.
    void UpdateCaps();
    // Four points on each cap rim, along the first two axes.
    void ComputeBoundingCorners();

    Vector4d axes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    Vector4d center{0, 0, 0, 1};
    Vector4d bottomCenter;
    Vector4d topCenter;
    double radius = 1.0;
    double halfHeight = 1.0;
    Plane3d topPlane;
    Plane3d bottomPlane;
    Vector4d boundCorners[8];

private:
    bool CapExit(Vector4d& exitPoint, const TraceRay& ray, bool top) const;
};
