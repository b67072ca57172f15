#pragma once
// Seeded random values for the geometry property tests. Built from raw
// generator bits: the standard distributions differ between libraries, and a
// failing seed must replay anywhere.
#include <cmath>
#include <cstdint>
#include <random>

#include "geometry/Intersection.h"
#include "geometry/Vector.h"

inline double Uniform(std::mt19937_64& rng, double lo, double hi) {
    return lo + (hi - lo) * double(rng() >> 11) * 0x1.0p-53;
}

inline Vector4d RandomPoint(std::mt19937_64& rng, double extent) {
    return {Uniform(rng, -extent, extent), Uniform(rng, -extent, extent), Uniform(rng, -extent, extent), 1};
}

// A unit direction, uniform enough for property tests (w = 1).
inline Vector4d RandomDirection(std::mt19937_64& rng) {
    for (;;) {
        const Vector4d v = RandomPoint(rng, 1);
        const double length = Vector4dLength(v);
        if (length > 0.1 && length <= 1) return {v.x / length, v.y / length, v.z / length, 1};
    }
}

inline double Distance(const Vector4d& a, const Vector4d& b) { return Vector4dLength(Vector4dFromPoints(a, b)); }

// The ray from `origin` towards `target`, unit direction.
inline TraceRay RayTowards(const Vector4d& origin, const Vector4d& target) {
    return MakeTraceRay(origin, Vector4dFromPoints(origin, target), true);
}

#include <vector>

#include "geometry/ObjMesh.h"

// Fills a mesh with triangles given as corner triples (three per face), each
// corner its own vertex.
inline void AssignTriangles(CObjMesh& mesh, const std::vector<Vector4d>& corners) {
    std::vector<Vector3f> vertices;
    std::vector<ObjFace> faces(corners.size() / 3);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        vertices.push_back({float(corners[i].x), float(corners[i].y), float(corners[i].z)});
        ObjFace& face = faces[i / 3];
        face.vertexIndex[i % 3] = std::uint32_t(i + 1);
        face.corners[i % 3] = {vertices.back().x, vertices.back().y, vertices.back().z, 1};
    }
    mesh.Assign(std::move(vertices), {}, {}, std::move(faces));
}

// The closed surface of an axis-aligned box about the origin, each side cut
// into n x n squares of two triangles (so that edges and vertices are shared).
inline std::vector<Vector4d> BoxSurface(double hx, double hy, double hz, int n) {
    std::vector<Vector4d> corners;
    const double half[3] = {hx, hy, hz};
    for (int axis = 0; axis < 3; ++axis)
        for (int side = -1; side <= 1; side += 2) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            auto at = [&](int i, int j) {
                double p[3];
                p[axis] = side * half[axis];
                p[u] = half[u] * (-1 + 2.0 * i / n);
                p[v] = half[v] * (-1 + 2.0 * j / n);
                return Vector4d{p[0], p[1], p[2], 1};
            };
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const Vector4d a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                    corners.insert(corners.end(), {a, b, c, a, c, d});
                }
        }
    return corners;
}

// A latitude-longitude sphere of radius r about the origin as CAD programs
// export one: every ring, the poles too, has a vertex per segment, so each
// pole is a fan of needles. In single precision the north pole's repeated
// vertices coincide (sin 0 is 0) and the south pole's lie a rounding apart
// (sin pi is not), so the last ring's triangles are slivers about 1e-16 r
// wide. With `printed` the coordinates are rounded to six decimals as a text
// export writes them: both poles' vertices then coincide.
inline std::vector<ObjFace> PoleFanFaces(double r, int rings, int segments, bool printed) {
    auto point = [&](int i, int j) {
        const double theta = M_PI * i / rings, phi = 2 * M_PI * j / segments;
        double p[3] = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)};
        for (double& c : p) c = double(float(printed ? std::round(c * 1e6) / 1e6 : c));
        return Vector4d{p[0], p[1], p[2], 1};
    };
    std::vector<ObjFace> faces;
    auto add = [&](Vector4d a, Vector4d b, Vector4d c) {
        ObjFace face;
        face.corners[0] = a;
        face.corners[1] = b;
        face.corners[2] = c;
        faces.push_back(face);
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            add(point(i, j), point(i + 1, j), point(i + 1, j + 1));
            add(point(i, j), point(i + 1, j + 1), point(i, j + 1));
        }
    return faces;
}
