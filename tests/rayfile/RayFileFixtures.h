#pragma once
// Builders of small ray files for the format tests.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "rayfile/RayFormat.h"
#include "rayfile/RayStream.h"

template <class Header>
std::string HeaderBytes(const Header& header) {
    std::string bytes(size_t(Header::Bytes), '\0');
    EncodeHeader(header, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

template <class Header>
Header HeaderFromBytes(const std::string& bytes) {
    Header header;
    DecodeHeader(reinterpret_cast<const uint8_t*>(bytes.data()), header);
    return header;
}

inline std::string RecordBytes(const std::vector<Ray>& rays) {
    std::string bytes(rays.size() * sizeof(Ray), '\0');
    if (!rays.empty()) std::memcpy(bytes.data(), rays.data(), bytes.size());
    return bytes;
}

// A Zemax file of `rays` whose header claims `headerFlux` in `unitCode`.
inline std::string ZemaxFile(const std::vector<Ray>& rays, float headerFlux = 1.0f,
                             int32_t unitCode = ZemaxMillimetre) {
    DatHeader header;
    header.magic = ZemaxMagic;
    header.rayCount = int32_t(rays.size());
    header.flux = headerFlux;
    header.unitCode = unitCode;
    return HeaderBytes(header) + RecordBytes(rays);
}

// Rays a load must take without a NaN anywhere (statistics, far field,
// the vertex pairs shown): rays without a direction beside one sound ray,
// and rays of flux 0.
struct OddRays {
    const char* name;
    std::vector<Ray> rays;
};
inline std::vector<OddRays> NaNDirectionsAndZeroFluxes() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Ray> noDirection(50, Ray{1, 2, 3, nan, nan, nan, 1.0f});
    noDirection[20] = Ray{1, 2, 3, 0, 0, 1, 0.0f};
    std::vector<Ray> zeroFlux(50, Ray{0, 1, 2, 0, 0, 1, 0.0f});
    for (size_t i = 0; i < zeroFlux.size(); ++i) zeroFlux[i].x = float(i);
    return {{"NaN directions beside one sound ray", noDirection}, {"zero fluxes", zeroFlux}};
}

inline std::string SpeosRecordBytes(const std::vector<Ray>& rays, float wavelength = 555.0f) {
    std::string bytes;
    for (const Ray& ray : rays) {
        const SpeosRay record = RayToSpeosRay(ray, wavelength);
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return bytes;
}

// Rays with distinct, exactly printable values: ray i has x = i.
inline std::vector<Ray> NumberedRays(int count) {
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i)
        rays.push_back(Ray{float(i), -0.5f * float(i % 7), 2.25f, 0.0f, 0.6f, 0.8f, 0.125f * float(1 + i % 5)});
    return rays;
}

inline bool SameRay(const Ray& a, const Ray& b) { return std::memcmp(&a, &b, sizeof(Ray)) == 0; }

// Every ray of a file, read through the shared stream.
struct StreamedRays {
    StreamResult result = StreamResult::Failed;
    std::vector<Ray> rays;
    std::vector<int64_t> batchStarts;
    double fluxSum = 0;
};

inline StreamedRays StreamAll(const RayFileLayout& layout, const std::string& path, int64_t firstRay = 0) {
    StreamedRays out;
    out.result = StreamRayFile(
        layout, path, nullptr,
        [&](const Ray* rays, size_t count, int64_t firstIndex) {
            out.batchStarts.push_back(firstIndex);
            for (size_t i = 0; i < count; ++i) {
                out.rays.push_back(rays[i]);
                out.fluxSum += rays[i].flux;
            }
            return true;
        },
        firstRay);
    return out;
}
