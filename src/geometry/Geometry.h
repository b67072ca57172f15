#pragma once
// The raytrace target of a ray-file document: one shape, which the workers
// ask where each ray leaves it, the view draws, and the geometry dialog moves.
// Drawing belongs to the GL layer (geometry/gl/GeometryDrawing.h): a shape
// only hands itself to a visitor, so this library links without OpenGL.
#include <cfloat>
#include <cstddef>

#include "geometry/Intersection.h"
#include "geometry/Matrix.h"
#include "geometry/Vector.h"

class CSphere;
class CPlane;
class CBox;
class CCylinder;
class CObjMesh;

class IGeometryVisitor {
public:
    virtual ~IGeometryVisitor() = default;
    virtual void Visit(const CSphere& sphere) = 0;
    virtual void Visit(const CPlane& plane) = 0;
    virtual void Visit(const CBox& box) = 0;
    virtual void Visit(const CCylinder& cylinder) = 0;
    virtual void Visit(const CObjMesh& mesh) = 0;
};

class CGeometry {
public:
    CGeometry() = default;
    virtual ~CGeometry() = default;

    // Where the ray's line (origin O, direction D as stored, any length) leaves
    // the shape: the crossing with the largest line parameter t. The sign of
    // t is not tested, so a shape wholly behind the origin is still hit.
    // Returns false on a miss, or for a ray with a NaN or infinite component;
    // exitPoint is then (0, 0, 0, 0). A hit at exactly (0, 0, 0) is a hit:
    // read the return value, never the point, to tell the two apart.
    // exitPoint.w is 1, except for meshes, where it carries t.
    // Only reads the shape: several worker threads call it at once.
    virtual bool Intersect(Vector4d& exitPoint, const TraceRay& ray) const;

    // Applies `scale`, `translation` and `rotation` once more (transforms
    // accumulate) and recomputes the derived data and the bounds. GUI thread,
    // never while a trace runs.
    virtual void ApplyTransform() {}

    virtual void Accept(IGeometryVisitor& visitor) const = 0;

    // True once the bounds hold the shape (not for an empty mesh or a plane).
    bool HasBounds() const { return boundsMin[0] <= boundsMax[0]; }

    float alpha = 1.0f;  // opacity when drawn, 0..1
    // Parameters of the next ApplyTransform; angles in degrees, turned about
    // x, then y, then z. Identity by default, so a stray call changes nothing.
    float scale[3] = {1, 1, 1};
    float translation[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    // Smallest and largest x, y, z of the shape. Until a shape sets them the
    // minimum is FLT_MAX and the maximum FLT_MIN (an empty, inverted box).
    float boundsMin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float boundsMax[3] = {FLT_MIN, FLT_MIN, FLT_MIN};

protected:
    // Scale and rotate about the world origin, then translate.
    Matrix4d TransformMatrix() const;
    // The rotation alone.
    Matrix4d RotationMatrix() const;
    Vector4d TranslationVector() const { return {translation[0], translation[1], translation[2], 1}; }
    // Running extrema over points; running minima start at FLT_MAX and maxima
    // at -FLT_MAX, so that every point (negative ones included) takes part.
    struct BoundsBuilder {
        float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
        float high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        bool empty = true;
        void Add(double x, double y, double z);
    };
    // Takes the builder's bounds (in single precision); an empty one changes nothing.
    void SetBounds(const BoundsBuilder& builder);
    void SetBoundsOver(const Vector4d* points, std::size_t count);
    // Sets exitPoint to the miss value and returns false.
    static bool Miss(Vector4d& exitPoint);
};
