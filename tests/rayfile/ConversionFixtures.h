#pragma once
// Source files of every format for the conversion and export tests, with
// headers whose fields all differ, so that a field taken from the wrong
// place shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "RayFileFixtures.h"
#include "rayfile/LightTools.h"
#include "rayfile/RayDetection.h"
#include "support/Fakes.h"

inline const RayFileType kSixFormats[] = {RayFileAsap,       RayFileZemax,      RayFileSpeos,
                                          RayFileLightTools, RayFileLucidShape, RayFileTracePro};

inline const char* FormatName(RayFileType type) { return FindRayFormat(type)->name; }

// Header fluxes of the sources, one per format.
constexpr float kZemaxFlux = 5.5f, kZemaxSourceFlux = 7.0f;
constexpr float kTraceProFlux = 6.5f, kTraceProSourceFlux = 8.0f;
constexpr float kAsapFlux = 4.5f, kLucidShapeFlux = 3.5f, kSpeosFlux = 2.5f;
constexpr float kSourceWavelength = 550.0f;  // of Speos source records

inline DatHeader ZemaxSourceHeader(int32_t count) {
    DatHeader h;
    h.magic = ZemaxMagic;
    h.rayCount = count;
    std::strcpy(h.description, "zemax source");
    h.sourceFlux = kZemaxSourceFlux;
    h.flux = kZemaxFlux;
    h.wavelength = 0.55f;
    h.polarMax = 90.0f;
    h.unitCode = ZemaxCentimetre;
    h.scale[0] = 3.0f;
    return h;
}

inline DatHeader TraceProSourceHeader(int32_t count) {
    DatHeader h;
    h.magic = TraceProMagic;
    h.rayCount = count;
    h.sourceFlux = kTraceProSourceFlux;
    h.flux = kTraceProFlux;
    h.wavelength = 0.6f;
    h.unitCode = ZemaxInch;
    return h;
}

// Distinct rays with values spread over many decades; the fluxes are
// positive. Replayable from the seed.
inline std::vector<Ray> DistinctRays(int count, uint64_t seed = 7) {
    std::mt19937_64 rng(seed);
    auto value = [&](double scale) {
        const double unit = double(rng() >> 11) * (1.0 / 9007199254740992.0);
        return float((unit * 2 - 1) * scale);
    };
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        Ray r{value(1000), value(0.01), value(37), value(1), value(1), value(1), 0};
        r.flux = std::fabs(value(5)) + 1e-3f;
        rays.push_back(r);
    }
    return rays;
}

inline std::string LightToolsText(const std::vector<Ray>& rays, const std::string& headerFlux = "9.9990e+02") {
    std::string text = FormatLightToolsHeader("source.txt", headerFlux);
    char line[LightToolsMaxLineBytes];
    for (const Ray& ray : rays) text.append(line, FormatLightToolsRay(ray, line));
    return text + LightToolsEndMarker;
}

// Writes `rays` as a `type` file with the source header of that format.
inline void WriteSourceFile(RayFileType type, const std::string& path, const std::vector<Ray>& rays,
                            float speosWavelength = kSourceWavelength) {
    const int32_t n = int32_t(rays.size());
    switch (type) {
        case RayFileZemax: WriteBytes(path, HeaderBytes(ZemaxSourceHeader(n)) + RecordBytes(rays)); break;
        case RayFileTracePro: WriteBytes(path, HeaderBytes(TraceProSourceHeader(n)) + RecordBytes(rays)); break;
        case RayFileAsap: {
            DisHeader h;
            h.formatMarker = AsapFormatMarker;
            h.flux = kAsapFlux;
            std::strcpy(h.unitText, " cm");
            SetDisCount(h, n);
            WriteBytes(path, HeaderBytes(h) + RecordBytes(rays));
            break;
        }
        case RayFileLucidShape: {
            LucidShapeHeader h;
            h.flux = kLucidShapeFlux;
            h.rayCount = n;
            h.marker = LucidShapeMarker;
            WriteBytes(path, HeaderBytes(h) + RecordBytes(rays));
            break;
        }
        case RayFileSpeos: {
            SpeosHeader h;
            h.radiantFlux = float(kSpeosFlux / 683.0);
            for (float& m : h.markers) m = SpeosMarker;
            h.flux = kSpeosFlux;
            WriteBytes(path, HeaderBytes(h) + SpeosRecordBytes(rays, speosWavelength));
            break;
        }
        case RayFileLightTools: WriteBytes(path, LightToolsText(rays)); break;
        default: FAIL() << "no such format";
    }
}

// Every ray of a file of a known format, through the shared stream.
inline std::vector<Ray> ReadRays(RayFileType type, const std::string& path) {
    RayFileLayout layout;
    if (!ReadRayFileLayout(path, type, layout, false)) return {};
    return StreamAll(layout, path).rays;
}

inline double FluxSum(const std::vector<Ray>& rays) {
    double sum = 0;
    for (const Ray& r : rays) sum += r.flux;
    return sum;
}

// `path` named as a file of `type` is (MakeOutputName).
inline std::string OutputName(std::string path, RayFileType type) {
    MakeOutputName(path, type);
    return path;
}

// The wavelengths of a Speos file's records.
inline std::vector<float> SpeosWavelengths(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    std::vector<float> wavelengths;
    for (size_t at = 28; at + sizeof(SpeosRay) <= bytes.size(); at += sizeof(SpeosRay)) {
        SpeosRay record;
        std::memcpy(&record, bytes.data() + at, sizeof record);
        wavelengths.push_back(record.wavelength);
    }
    return wavelengths;
}

// Equal records; through LightTools text within its printed precision
// (seven significant digits).
inline void ExpectSameRays(const std::vector<Ray>& actual, const std::vector<Ray>& expected, bool throughText) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        const float a[7] = {actual[i].x, actual[i].y, actual[i].z,   actual[i].l,
                            actual[i].m, actual[i].n, actual[i].flux};
        const float e[7] = {expected[i].x, expected[i].y, expected[i].z,   expected[i].l,
                            expected[i].m, expected[i].n, expected[i].flux};
        for (int k = 0; k < 7; ++k) {
            if (throughText) ASSERT_NEAR(a[k], e[k], 6e-7 * std::fabs(e[k])) << "ray " << i << " value " << k;
            else ASSERT_EQ(a[k], e[k]) << "ray " << i << " value " << k;
        }
    }
}
