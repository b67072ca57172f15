#pragma once
// Points and directions. Plain values: no allocation, no hidden state, safe to
// use from any number of threads at once. Operations on Vector4d read only x,
// y and z of their operands; w is a tag that travels with the value.
#include <cmath>
#include <cstddef>

struct Vector3d {
    double x = 0, y = 0, z = 0;
};

struct Vector4d {
    double x = 0, y = 0, z = 0, w = 0;
};

// The storage type of mesh vertices, normals and texture coordinates.
struct Vector3f {
    float x = 0, y = 0, z = 0;
};

// b - a: the vector from a to b.
inline Vector3d Vector3dSub(const Vector3d& a, const Vector3d& b) { return {b.x - a.x, b.y - a.y, b.z - a.z}; }

// The vector from point a to point b, w = 1.
inline Vector4d Vector4dFromPoints(const Vector4d& a, const Vector4d& b) {
    return {b.x - a.x, b.y - a.y, b.z - a.z, 1.0};
}

// Exact equality of x, y and z (w is not compared); NaN never compares equal.
inline bool Vector3dEqual(const Vector4d& a, const Vector4d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline Vector4d Vector4dAdd(const Vector4d& a, const Vector4d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0}; }

// Scales x, y and z; w keeps its value. The factor is single precision.
inline Vector4d Vector4dScale(const Vector4d& v, float s) { return {s * v.x, s * v.y, s * v.z, v.w}; }

inline Vector4d Vector4dCross(const Vector4d& a, const Vector4d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 1.0};
}

inline double Vector4dDot(const Vector4d& a, const Vector4d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline double Vector4dLength(const Vector4d& v) { return std::sqrt(Vector4dDot(v, v)); }

// True when x, y and z are all finite (no NaN, no infinity).
inline bool Vector4dIsFinite(const Vector4d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A zeroed array of `count` vectors for DeleteVec3fArray, or null when the
// memory cannot be had (never throws). A count of 0 gives null.
Vector3f* NewVec3fArray(std::size_t count);
// Frees an array made by NewVec3fArray; null is allowed.
void DeleteVec3fArray(Vector3f* array);
