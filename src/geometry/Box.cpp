#include "geometry/Box.h"

#include <algorithm>

namespace {
// Below this |axis·direction| the ray counts as parallel to that pair of faces.
constexpr double kParallel = 0.0001;
}  // namespace

CBox::CBox() { ComputeCorners(); }

CBox::CBox(const Vector3d& centre, const Vector3d& half)
    : center{centre.x, centre.y, centre.z, 1}, halfExtents{half.x, half.y, half.z} {
    ComputeCorners();
}

bool CBox::Intersect(Vector4d& exitPoint, const TraceRay& ray) const {
    const Vector4d& O = ray.origin;
    const Vector4d& D = ray.direction;
    if (!Vector4dIsFinite(O) || !Vector4dIsFinite(D)) return Miss(exitPoint);
    // Slabs: the line is inside the box for t in [tmin, tmax].
    const Vector4d p{center.x - O.x, center.y - O.y, center.z - O.z, 1};
    double tmin = 0, tmax = 0, along[3] = {0, 0, 0}, across[3] = {0, 0, 0};
    bool haveSlab = false, parallel[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        const double f = Vector4dDot(axes[i], D), e = Vector4dDot(axes[i], p), h = halfExtents[i];
        along[i] = f;
        across[i] = e;
        if (std::fabs(f) < kParallel) {
            parallel[i] = true;
            continue;
        }
        const double hs = f > 0 ? h : -h;
        const double t0 = (e - hs) / f, t1 = (e + hs) / f;
        if (!haveSlab) {
            tmin = t0;
            tmax = t1;
            haveSlab = true;
        } else {
            tmin = std::max(tmin, t0);
            tmax = std::min(tmax, t1);
            if (tmin > tmax) return Miss(exitPoint);
        }
    }
    // A direction parallel to all three pairs of faces is no direction.
    if (!haveSlab) return Miss(exitPoint);
    // Along a parallel axis the line stays at one distance from the centre.
    for (int i = 0; i < 3; ++i) {
        if (!parallel[i]) continue;
        if (std::fabs(across[i] - along[i] * tmin) > halfExtents[i] ||
            std::fabs(across[i] - along[i] * tmax) > halfExtents[i])
            return Miss(exitPoint);
    }
    const double t = static_cast<float>(std::max(tmin, tmax));
    exitPoint = {O.x + t * D.x, O.y + t * D.y, O.z + t * D.z, 1};
    return true;
}

void CBox::ApplyTransform() {
    center = Vector4dAdd(center, TranslationVector());
    for (int i = 0; i < 3; ++i) halfExtents[i] *= scale[i];
    const Matrix4d R = RotationMatrix();
    for (Vector4d& axis : axes) axis = Mat4TransformVec4(axis, R);
    ComputeCorners();
}

void CBox::ComputeCorners() {
    // Signs of the three axes for each corner, in corner order.
    static constexpr int kSigns[8][3] = {{-1, 1, 1},  {1, 1, 1},  {1, 1, -1},  {-1, 1, -1},
                                         {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}};
    for (int k = 0; k < 8; ++k) {
        Vector4d corner{center.x, center.y, center.z, 1};
        for (int i = 0; i < 3; ++i) {
            const Vector4d step = Vector4dScale(axes[i], static_cast<float>(kSigns[k][i] * halfExtents[i]));
            corner = {corner.x + step.x, corner.y + step.y, corner.z + step.z, 1};
        }
        corners[k] = corner;
    }
    SetBoundsOver(corners, 8);
}
