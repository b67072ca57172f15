#pragma once
// The plain records every part of the ray engine passes around.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// One ray; also the 28-byte little-endian record of the Zemax, TracePro,
// ASAP and LucidShape files. Directions are stored as read, never normalised.
struct Ray {
    float x = 0, y = 0, z = 0;  // start point, in the file's length unit
    float l = 0, m = 0, n = 0;  // direction cosines
    float flux = 0;             // lumen

    // Arrays of rays run to many megabytes and are set to zero as they are
    // made: they ask for huge pages (LargeArrays.h) before that first touch.
    static void* operator new[](size_t bytes);
    static void* operator new[](size_t bytes, const std::nothrow_t&) noexcept;
    static void operator delete[](void* rays) noexcept;
};
static_assert(sizeof(Ray) == 28, "Ray is the on-disk record and must stay 28 bytes");

// A record whose seven fields are all finite. Any other record (NaN or
// infinity in a position, direction or flux) takes no part in extents,
// statistics or drawing and passes no filter. Tested on the bits: an
// exponent of all ones is what makes a float NaN or infinite.
inline bool IsFiniteRay(const Ray& ray) {
    uint32_t bits[7];
    static_assert(sizeof bits == sizeof(Ray));
    __builtin_memcpy(bits, &ray, sizeof bits);
    // An exponent of all ones plus one more carries into the top bit; no
    // other exponent does. Straight-line, so that no loop or branch is left.
    constexpr uint32_t kExponent = 0x7F800000u, kExponentOne = 0x00800000u;
    const uint32_t carry = ((bits[0] & kExponent) + kExponentOne) | ((bits[1] & kExponent) + kExponentOne) |
                           ((bits[2] & kExponent) + kExponentOne) | ((bits[3] & kExponent) + kExponentOne) |
                           ((bits[4] & kExponent) + kExponentOne) | ((bits[5] & kExponent) + kExponentOne) |
                           ((bits[6] & kExponent) + kExponentOne);
    return (carry & 0x80000000u) == 0;
}

// The 32-byte Speos record: the wavelength (nm) stands before the flux.
struct SpeosRay {
    float x = 0, y = 0, z = 0;
    float l = 0, m = 0, n = 0;
    float wavelength = 0;
    float flux = 0;
};
static_assert(sizeof(SpeosRay) == 32, "SpeosRay is the on-disk record and must stay 32 bytes");

// Wavelength written when a Ray is widened into a SpeosRay.
constexpr float kDefaultSpeosWavelength = 555.0f;

void SpeosRayToRay(const SpeosRay& source, Ray& target);
SpeosRay RayToSpeosRay(const Ray& source, float wavelength = kDefaultSpeosWavelength);
// Makes `count` Speos records (wavelength kDefaultSpeosWavelength) at `out`
// from the Ray records at `in`, byte for byte as RayToSpeosRay makes them.
// `in` may lie 4 bytes per record ahead of `out` in the same buffer.
void WidenToSpeosRecords(const char* in, char* out, int64_t count);

// One block of raw file bytes, owned by the chunk.
struct RayChunk {
    std::unique_ptr<char[]> data;
    int32_t bytes = 0;  // valid bytes in data
};
void DeleteRayChunk(RayChunk* chunk);

// Bits of FilterState::flags: one "on" and one "negated" bit per filter.
enum FilterFlags : int32_t {
    BoxFilter = 0x1,
    SphereFilter = 0x2,
    PyramidDirectionFilter = 0x4,
    ConusDirectionFilter = 0x8,
    IntensityRadiusFilter = 0x10,
    IntensityIntervalFilter = 0x20,
    IntensityProcentFilter = 0x40,
    BoxFilterNegated = 0x80,
    SphereFilterNegated = 0x100,
    PyramidDirectionFilterNegated = 0x200,
    ConusDirectionFilterNegated = 0x400,
    IntensityRadiusFilterNegated = 0x800,
    IntensityIntervalFilterNegated = 0x1000,
    IntensityProcentFilterNegated = 0x2000,
    PlaneFilter = 0x4000,
    PlaneFilterNegated = 0x8000,
};

// One filter step: its parameters (angles in degrees, lengths in the file's
// unit, flux in lumen), the statistics of the rays that passed, and the flags.
struct FilterState {
    float boxCenter[3] = {0, 0, 0};
    float boxHalfSize[3] = {0, 0, 0};
    float sphereCenter[3] = {0, 0, 0};
    float sphereRadius = 0;
    int32_t decadeExponent = 0;
    int32_t decadeOffset = 0;
    float intervalStart = 0;
    float intervalEnd = 0;
    float minPercent = 0;
    double direction[3] = {0, 0, 1};
    float horizontalAngle = 0;
    float verticalAngle = 0;
    float verticalOffset = 0;
    float horizontalOffset = 0;
    float coneAngle = 0;
    double planeNormal[3] = {0, 0, 1};
    double planePoint[3] = {0, 0, 0};
    // Written by the filtering pass. The min/max start as running extrema so
    // that the first ray that passes sets both.
    double resultFlux = 0;
    double resultPercent = 0;
    float resultMin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float resultMax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    float resultMinFlux = FLT_MAX;
    float resultMaxFlux = -FLT_MAX;
    int32_t resultRayCount = 0;
    int32_t flags = 0;

    FilterState() = default;
    void CopyFrom(const FilterState& source) { *this = source; }
};

// True when both steps hold the same filter parameters. The direction cosines
// and the result fields are not compared; a NaN parameter never compares equal.
bool FilterStatesEqual(const FilterState& a, const FilterState& b);
