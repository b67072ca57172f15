#pragma once
// Rotation quaternions: vector part x, y, z first, scalar part w last.
#include "geometry/Vector.h"

struct Quaternion {
    double x = 0, y = 0, z = 0, w = 1;
};

// The unit quaternion of Rz(g)·Ry(b)·Rx(a), angles in degrees: the same
// rotation as Mat4FromEulerDeg with the angles (a, b, g).
Quaternion QuatFromEulerDeg(float a, float b, float g);

// The Hamilton product p ⊗ q divided by its length. As rotations: q first,
// then p. A zero product is returned as it is (not divided).
Quaternion QuatMul(const Quaternion& p, const Quaternion& q);

// Turns q's vector part about `axis` (not normalised; a unit axis gives the
// counter-clockwise rotation) by `angle` degrees. w stays; no renormalising.
void QuatRotateAxisAngle(double angle, Quaternion& q, const Vector3d& axis);

// The rotation of q as an angle in degrees about a unit axis, for
// glRotated. w is clamped into [-1, 1] first: rounding can push a unit
// quaternion's w a hair past 1, and acos would then give NaN and a blank
// view. A quaternion without a vector part, or with a component that is not
// finite, gives 0 degrees about (1, 0, 0).
double QuatToAngleAxisDeg(const Quaternion& q, Vector3d& axis);
