#pragma once
// Casting rays from the origin at the photometric solid: how far the mesh
// lies in a direction. The rule is that of the plain loop below: every
// triangle in array order that has a corner on the ray's side of the plane
// through the origin normal to it (d . v > 0 in double) is intersected
// (IntersectRayTriangle); of the hits with t > 0 the farthest wins, an equal
// t never replacing an earlier one.
//
// A corner of the mesh that lies on the ray (its direction within 1e-6 rad
// of the ray's, ahead of the origin) is a hit too, at t = its projection on
// the ray, after the triangles and in vertex order. Without it a ray that
// runs exactly through a corner where the solid comes to a point passes
// between the corner's triangles by a rounding of the float vertices and
// misses the solid there: resampling an unchanged file lost such values.
//
// CSolidRayCaster gives the same hit, bit for bit, through a bounding volume
// hierarchy that applies the same corner test to its triangles: it returns
// the farthest crossing with the lowest triangle index among equal t, which
// is the loop's answer.
#include <cstdint>
#include <vector>

#include "farfield/PhotometricSolid.h"
#include "geometry/Intersection.h"
#include "geometry/TriangleBvh.h"

// The ray from the origin in the direction (C, gamma), degrees, normalised.
TraceRay SolidRay(float cAngle, float gamma);

// Where a ray meets the solid.
struct SolidHit {
    bool hit = false;
    double point[3] = {0, 0, 0};
    // |point| in double; 0 without a hit.
    double Distance() const;
};

// The plain loops over every triangle and every vertex (the reference the
// index must match).
SolidHit PlainSolidHit(const PhotometricSolid& solid, const TraceRay& ray);

class CSolidRayCaster {
public:
    // Indexes the solid when its positions or triangles differ from those
    // indexed last (colours do not count). The solid must stay unchanged
    // while Cast runs.
    void Prepare(const PhotometricSolid& solid);
    // Only reads: safe from many threads at once. `solid` is the prepared one.
    SolidHit Cast(const PhotometricSolid& solid, const TraceRay& ray) const;

private:
    // Vertices by the cell of their unit direction (a cube grid), sorted by
    // cell and then by vertex.
    struct CellEntry {
        uint64_t cell;
        uint32_t vertex;
    };
    void CornerHits(const PhotometricSolid& solid, const TraceRay& ray, SolidHit& result, double& far) const;

    CTriangleBvh bvh_;
    std::vector<CellEntry> cells_;
    std::vector<float> positions_;  // x, y, z per vertex, as indexed
    std::vector<FernTriangle> triangles_;
    bool prepared_ = false;
};
