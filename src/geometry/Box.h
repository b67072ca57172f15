#pragma once
#include "geometry/Geometry.h"

// A box of any orientation: a centre, three unit axes and a half extent
// along each.
class CBox final : public CGeometry {
public:
    // The cube of half extent 1 about the origin, along the world axes.
    CBox();
    CBox(const Vector3d& centre, const Vector3d& halfExtents);

    bool Intersect(Vector4d& exitPoint, const TraceRay& ray) const override;
    // Moves the centre, scales each half extent along its own axis and turns
    // the axes: the box scales and turns about its own centre.
    void ApplyTransform() override;
    void Accept(IGeometryVisitor& visitor) const override { visitor.Visit(*this); }

    // Recomputes the eight corners and the bounds from centre, axes and half
    // extents; call after changing any of them. Corners 0-3 are the face at
    // +h1 along the second axis, corner k + 4 lies opposite corner k.
    void ComputeCorners();

    Vector4d center{0, 0, 0, 1};
    Vector4d axes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    double halfExtents[3] = {1, 1, 1};
    Vector4d corners[8];
};
