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
