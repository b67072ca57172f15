/*
 * Converts Euler angles in degrees to unit quaternions, multiplies quaternions, turns a
 * quaternion's vector part about an axis through a rotation matrix, and splits a quaternion into
 * an angle and axis for drawing. QuatFromEulerDeg and QuatMul renormalise their results, while
 * QuatRotateAxisAngle leaves the length as the matrix makes it.
 */
#include "geometry/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "geometry/Matrix.h"

Quaternion QuatFromEulerDeg(float a, float b, float g) {
    // Each angle is halved, as a quaternion's components hold the sine and cosine of half the
    // rotation.
    const double ha = a * kDegToRad * 0.5, hb = b * kDegToRad * 0.5, hg = g * kDegToRad * 0.5;
    const double ca = std::cos(ha), sa = std::sin(ha);
    const double cb = std::cos(hb), sb = std::sin(hb);
    const double cg = std::cos(hg), sg = std::sin(hg);
    Quaternion q{sa * cb * cg - ca * sb * sg, ca * sb * cg + sa * cb * sg, ca * cb * sg - sa * sb * cg,
                 ca * cb * cg + sa * sb * sg};
    const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q.x /= length;
    q.y /= length;
    q.z /= length;
    q.w /= length;
    return q;
}

Quaternion QuatMul(const Quaternion& p, const Quaternion& q) {
    Quaternion r{p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
                 p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
    const double length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    if (length > 0) {
        r.x /= length;
        r.y /= length;
        r.z /= length;
        r.w /= length;
    }
    return r;
}

void QuatRotateAxisAngle(double angle, Quaternion& q, const Vector3d& axis) {
    const double th = angle * kDegToRad;
    const double c = std::cos(th), s = std::sin(th), k = 1 - c;
    const double x = axis.x, y = axis.y, z = axis.z;
    // Rodrigues' matrix for the axis, with k = 1 - cos, fills only the upper 3x3 block.
    Matrix4d R;
    R(0, 0) = x * x * k + c;
    R(0, 1) = x * y * k - z * s;
    R(0, 2) = x * z * k + y * s;
    R(1, 0) = x * y * k + z * s;
    R(1, 1) = y * y * k + c;
    R(1, 2) = y * z * k - x * s;
    R(2, 0) = x * z * k - y * s;
    R(2, 1) = y * z * k + x * s;
    R(2, 2) = z * z * k + c;
    const Vector4d turned = Mat4TransformVec4({q.x, q.y, q.z, q.w}, R);
    q = {turned.x, turned.y, turned.z, turned.w};
}

double QuatToAngleAxisDeg(const Quaternion& q, Vector3d& axis) {
    const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (n == 0 || !std::isfinite(n) || !std::isfinite(q.w)) {
        axis = {1, 0, 0};
        return 0;
    }
    Vector3d a{q.x / n, q.y / n, q.z / n};
    // A second normalisation takes up the rounding of the division by n.
    const double again = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    axis = {a.x / again, a.y / again, a.z / again};
    // The angle is twice acos(w); for example w = 0 gives 2 · 90 = 180 degrees.
    return 2.0 * std::acos(std::clamp(q.w, -1.0, 1.0)) * kRadToDeg;
}
