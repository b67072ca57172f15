/*
 * Builds, multiplies, transposes and inverts row-major 4x4 matrices: Mat4FromEulerDeg composes
 * scale, three axis rotations and translation into one affine matrix, and Mat4InverseAffine undoes
 * such a matrix.
 */
#include "geometry/Matrix.h"

#include <cmath>

const Matrix4d IdentityMatrix4d{};

Matrix4d Mat4Mul(const Matrix4d& first, const Matrix4d& second) {
    Matrix4d result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            // Row r of second times column c of first, giving second·first.
            for (int k = 0; k < 4; ++k) sum += second(r, k) * first(k, c);
            result(r, c) = sum;
        }
    return result;
}

Matrix4d Mat4Transpose(const Matrix4d& M) {
    Matrix4d result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) result(r, c) = M(c, r);
    return result;
}

Matrix4d Mat4FromEulerDeg(const Vector4d& translation, const Vector4d& scale, const Vector4d& angles) {
    const double a = angles.x * kDegToRad, b = angles.y * kDegToRad, g = angles.z * kDegToRad;
    Matrix4d rx = IdentityMatrix4d, ry = IdentityMatrix4d, rz = IdentityMatrix4d, s = IdentityMatrix4d;
    // Each matrix's rows as they stand in it.
    // clang-format off
    rx(1, 1) = std::cos(a); rx(1, 2) = -std::sin(a);
    rx(2, 1) = std::sin(a); rx(2, 2) = std::cos(a);
    ry(0, 0) = std::cos(b); ry(0, 2) = std::sin(b);
    ry(2, 0) = -std::sin(b); ry(2, 2) = std::cos(b);
    rz(0, 0) = std::cos(g); rz(0, 1) = -std::sin(g);
    rz(1, 0) = std::sin(g); rz(1, 1) = std::cos(g);
    s(0, 0) = scale.x; s(1, 1) = scale.y; s(2, 2) = scale.z;
    // clang-format on
    Matrix4d result = Mat4Mul(s, Mat4Mul(rx, Mat4Mul(ry, rz)));
    result(0, 3) = translation.x;
    result(1, 3) = translation.y;
    result(2, 3) = translation.z;
    return result;
}

bool Mat4InverseAffine(const Matrix4d& M, Matrix4d& inverse) {
    // Inverse of the 3x3 part by cofactors, then the translation moved back.
    const double a = M(0, 0), b = M(0, 1), c = M(0, 2);
    const double d = M(1, 0), e = M(1, 1), f = M(1, 2);
    const double g = M(2, 0), h = M(2, 1), i = M(2, 2);
    const double c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    const double det = a * c00 + b * c01 + c * c02;
    if (det == 0 || !std::isfinite(det)) return false;
    const double k = 1.0 / det;
    // Starts as the identity, so the bottom row stays 0, 0, 0, 1.
    Matrix4d r;
    // clang-format off
    r(0, 0) = c00 * k; r(0, 1) = (c * h - b * i) * k; r(0, 2) = (b * f - c * e) * k;
    r(1, 0) = c01 * k; r(1, 1) = (a * i - c * g) * k; r(1, 2) = (c * d - a * f) * k;
    r(2, 0) = c02 * k; r(2, 1) = (b * g - a * h) * k; r(2, 2) = (a * e - b * d) * k;
    // clang-format on
    for (int row = 0; row < 3; ++row) r(row, 3) = -(r(row, 0) * M(0, 3) + r(row, 1) * M(1, 3) + r(row, 2) * M(2, 3));
    inverse = r;
    return true;
}
