#include "rayfile/Ray.h"

#include <bit>
#include <cstddef>
#include <cstring>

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

// Makes `count` Speos records at `out` from the records at `in`: each
// record's bytes as they are with 555 nm put before its flux. `in` may lie
// 4 bytes per record ahead of `out` in the same buffer: a record is loaded
// whole before its widened bytes are stored, which never reach a record
// not yet loaded. Whole words in registers, since a record put together in
// memory would be read back before its parts are stored.
void WidenToSpeosRecords(const char* in, char* out, int64_t count) {
    static_assert(offsetof(Ray, flux) == 24 && sizeof(Ray) == 28);
    static_assert(offsetof(SpeosRay, wavelength) == 24 && offsetof(SpeosRay, flux) == 28 && sizeof(SpeosRay) == 32);
    static_assert(std::endian::native == std::endian::little, "the wavelength goes into the low half of a word");
    uint32_t wavelength;
    std::memcpy(&wavelength, &kDefaultSpeosWavelength, sizeof wavelength);
    for (int64_t i = 0; i < count; ++i, in += sizeof(Ray), out += sizeof(SpeosRay)) {
        uint64_t words[3];
        uint32_t flux;
        std::memcpy(words, in, sizeof words);
        std::memcpy(&flux, in + offsetof(Ray, flux), sizeof flux);
        const uint64_t tail = wavelength | uint64_t(flux) << 32;
        std::memcpy(out, words, sizeof words);
        std::memcpy(out + offsetof(SpeosRay, wavelength), &tail, sizeof tail);
    }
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
    if (!(a.intervalStart == b.intervalStart) || !(a.intervalEnd == b.intervalEnd) || !(a.minPercent == b.minPercent))
        return false;
    const float anglesA[5] = {a.horizontalAngle, a.verticalAngle, a.horizontalOffset, a.verticalOffset, a.coneAngle};
    const float anglesB[5] = {b.horizontalAngle, b.verticalAngle, b.horizontalOffset, b.verticalOffset, b.coneAngle};
    if (!SameFloats(anglesA, anglesB, 5)) return false;
    return SameDoubles(a.planeNormal, b.planeNormal, 3) && SameDoubles(a.planePoint, b.planePoint, 3);
}
