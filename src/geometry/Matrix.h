#pragma once
// 4x4 transforms. Row-major, acting on column vectors (p' = M·p): element
// (row r, column c) is at index 4r + c and an affine transform keeps its
// translation in the fourth column. OpenGL wants the transpose, so hand it
// Mat4Transpose(M). Angles are degrees; Euler angles (a, b, g) always mean
// Rz(g)·Ry(b)·Rx(a): turn about x first, then y, then z, about world axes.
#include "geometry/Vector.h"

struct Matrix4d {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double& operator()(int row, int column) { return m[4 * row + column]; }
    double operator()(int row, int column) const { return m[4 * row + column]; }
};

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;

extern const Matrix4d IdentityMatrix4d;

// second·first: the transform that applies `first`, then `second`.
Matrix4d Mat4Mul(const Matrix4d& first, const Matrix4d& second);

// M·v over all four components: w takes part, so a direction with w = 1 is
// translated like a point.
inline Vector4d Mat4TransformVec4(const Vector4d& v, const Matrix4d& M) {
    const double* m = M.m;
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w, m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
            m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w, m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w};
}

Matrix4d Mat4Transpose(const Matrix4d& M);

// T·Rz·Ry·Rx·S: scale first, then rotate (angles in degrees), then translate.
// Scaling and rotation act about the world origin. Only x, y, z are read.
Matrix4d Mat4FromEulerDeg(const Vector4d& translation, const Vector4d& scale, const Vector4d& angles);

// The inverse of an affine matrix (bottom row 0, 0, 0, 1). False, and
// `inverse` untouched, when the matrix is singular or not finite.
bool Mat4InverseAffine(const Matrix4d& M, Matrix4d& inverse);
