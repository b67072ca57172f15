#include "rayfile/Ray.h"

#include "core/LargeArrays.h"

void* Ray::operator new[](size_t bytes) {
    void* rays = ::operator new[](bytes);
    AdviseHugePages(rays, bytes);
    return rays;
}

void* Ray::operator new[](size_t bytes, const std::nothrow_t&) noexcept {
    void* rays = ::operator new[](bytes, std::nothrow);
    AdviseHugePages(rays, bytes);
    return rays;
}

void Ray::operator delete[](void* rays) noexcept { ::operator delete[](rays); }

void SpeosRayToRay(const SpeosRay& source, Ray& target) {
    target.x = source.x;
    target.y = source.y;
    target.z = source.z;
    target.l = source.l;
    target.m = source.m;
    target.n = source.n;
    target.flux = source.flux;
}

SpeosRay RayToSpeosRay(const Ray& source, float wavelength) {
    return SpeosRay{source.x, source.y, source.z, source.l, source.m, source.n, wavelength, source.flux};
}

void DeleteRayChunk(RayChunk* chunk) { delete chunk; }

namespace {
bool SameFloats(const float* a, const float* b, int count) {
    for (int i = 0; i < count; ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}
bool SameDoubles(const double* a, const double* b, int count) {
    for (int i = 0; i < count; ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}
}  // namespace

bool FilterStatesEqual(const FilterState& a, const FilterState& b) {
    if (a.flags != b.flags) return false;
    if (!SameFloats(a.boxCenter, b.boxCenter, 3) || !SameFloats(a.boxHalfSize, b.boxHalfSize, 3) ||
        !SameFloats(a.sphereCenter, b.sphereCenter, 3) || !(a.sphereRadius == b.sphereRadius))
        return false;
    if (a.decadeExponent != b.decadeExponent || a.decadeOffset != b.decadeOffset) return false;
    if (!(a.intervalStart == b.intervalStart) || !(a.intervalEnd == b.intervalEnd) ||
        !(a.minPercent == b.minPercent))
        return false;
    const float anglesA[5] = {a.horizontalAngle, a.verticalAngle, a.horizontalOffset, a.verticalOffset, a.coneAngle};
    const float anglesB[5] = {b.horizontalAngle, b.verticalAngle, b.horizontalOffset, b.verticalOffset, b.coneAngle};
    if (!SameFloats(anglesA, anglesB, 5)) return false;
    return SameDoubles(a.planeNormal, b.planeNormal, 3) && SameDoubles(a.planePoint, b.planePoint, 3);
}
