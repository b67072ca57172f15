#pragma once
// Rays and filter steps for the filtering, history and export tests.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "RayFileFixtures.h"
#include "rayfile/LightTools.h"
#include "rayfile/RayFileDocument.h"
#include "support/Fakes.h"

inline const RayFileType kEveryFormat[] = {RayFileAsap,       RayFileZemax,      RayFileSpeos,
                                           RayFileLightTools, RayFileLucidShape, RayFileTracePro};

// A file of `type` holding `rays`, whose header (where the format has one)
// claims `headerFlux`. Speos records carry the wavelength 600 + ray index.
inline std::string FormatFileBytes(RayFileType type, const std::vector<Ray>& rays, float headerFlux) {
    const int32_t n = int32_t(rays.size());
    if (type == RayFileZemax || type == RayFileTracePro) {
        DatHeader h;
        h.magic = type == RayFileZemax ? ZemaxMagic : TraceProMagic;
        h.rayCount = n;
        h.sourceFlux = 2 * headerFlux;  // must survive an export untouched
        h.flux = headerFlux;
        h.unitCode = ZemaxMillimetre;
        return HeaderBytes(h) + RecordBytes(rays);
    }
    if (type == RayFileAsap) {
        DisHeader h;
        h.formatMarker = AsapFormatMarker;
        h.flux = headerFlux;
        std::memcpy(h.unitText, " mm ", 4);
        SetDisCount(h, n);
        return HeaderBytes(h) + RecordBytes(rays);
    }
    if (type == RayFileLucidShape) {
        LucidShapeHeader h;
        h.flux = headerFlux;
        h.rayCount = n;
        h.marker = LucidShapeMarker;
        return HeaderBytes(h) + RecordBytes(rays);
    }
    if (type == RayFileSpeos) {
        SpeosHeader h;
        h.radiantFlux = float(headerFlux / LumenPerWatt);
        for (float& m : h.markers) m = SpeosMarker;
        h.flux = headerFlux;
        std::string bytes = HeaderBytes(h);
        for (int i = 0; i < n; ++i) {
            const SpeosRay record = RayToSpeosRay(rays[size_t(i)], 600.0f + float(i));
            bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
        }
        return bytes;
    }
    std::string text = FormatLightToolsHeader("source.txt", FormatLightToolsFlux(headerFlux));
    char line[LightToolsMaxLineBytes];
    for (const Ray& ray : rays) text.append(line, FormatLightToolsRay(ray, line));
    return text + LightToolsEndMarker;
}

// Every ray of a file, as the shared stream reads it.
inline std::vector<Ray> RaysOfFile(RayFileType type, const std::string& path) {
    RayFileLayout layout;
    if (!ReadRayFileLayout(path, type, layout, false)) return {};
    return StreamAll(layout, path).rays;
}

// Rays spread over a box of 20 x 20 x 20 around the origin, with unit
// directions over the whole sphere and fluxes over six decades, so that
// every kind of filter splits them. Replayable from the seed.
inline std::vector<Ray> SpreadRays(int count, uint64_t seed = 11) {
    std::mt19937_64 rng(seed);
    auto unit = [&] { return double(rng() >> 11) * (1.0 / 9007199254740992.0); };
    std::vector<Ray> rays;
    rays.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const double z = 2 * unit() - 1, phi = 2 * M_PI * unit(), r = std::sqrt(1 - z * z);
        rays.push_back(Ray{float(unit() * 20 - 10), float(unit() * 20 - 10), float(unit() * 20 - 10),
                           float(r * std::cos(phi)), float(r * std::sin(phi)), float(z),
                           float(std::pow(10.0, unit() * 6 - 3))});
    }
    return rays;
}

// One step of each kind, plain and negated, and a few combined.
struct NamedStep {
    const char* name;
    FilterState step;
};

inline std::vector<NamedStep> StepsOfEveryKind() {
    std::vector<NamedStep> steps;
    auto add = [&](const char* name, auto&& fill) {
        FilterState s;
        fill(s);
        steps.push_back({name, s});
    };
    add("box", [](FilterState& s) {
        s.flags = BoxFilter;
        s.boxCenter[0] = 2, s.boxHalfSize[0] = s.boxHalfSize[1] = s.boxHalfSize[2] = 6;
    });
    add("negated sphere", [](FilterState& s) {
        s.flags = SphereFilter | SphereFilterNegated;
        s.sphereRadius = 9;
    });
    add("decade", [](FilterState& s) {
        s.flags = IntensityRadiusFilter;
        s.decadeExponent = -1, s.decadeOffset = 1;
    });
    add("interval", [](FilterState& s) {
        s.flags = IntensityIntervalFilter;
        s.intervalStart = 0.05f, s.intervalEnd = 20;
    });
    add("minimum percent", [](FilterState& s) {
        s.flags = IntensityProcentFilter;
        s.minPercent = 70;
    });
    add("negated minimum percent", [](FilterState& s) {
        s.flags = IntensityProcentFilter | IntensityProcentFilterNegated;
        s.minPercent = 70;
    });
    add("cone", [](FilterState& s) {
        s.flags = ConusDirectionFilter;
        s.direction[0] = 0.6, s.direction[1] = 0, s.direction[2] = 0.8;
        s.coneAngle = 50;
    });
    add("pyramid", [](FilterState& s) {
        s.flags = PyramidDirectionFilter;
        s.direction[0] = 1, s.direction[1] = 0, s.direction[2] = 0;
        s.horizontalAngle = 0, s.verticalAngle = 90;
        s.horizontalOffset = 40, s.verticalOffset = 30;
    });
    add("plane", [](FilterState& s) {
        s.flags = PlaneFilter;
        s.planeNormal[0] = 0.6, s.planeNormal[1] = 0.8, s.planeNormal[2] = 0;
        s.planePoint[0] = 1;
    });
    add("box, cone and plane", [](FilterState& s) {
        s.flags = BoxFilter | ConusDirectionFilter | PlaneFilter | PlaneFilterNegated;
        s.boxHalfSize[0] = s.boxHalfSize[1] = s.boxHalfSize[2] = 8;
        s.coneAngle = 100;
    });
    return steps;
}

// A Zemax file of SpreadRays in a directory of its own, loaded with
// `budget`, with the first `steps` of StepsOfEveryKind applied.
struct FilteredDocument {
    TempDir dir;
    std::string path;
    std::vector<Ray> rays;
    DATFile file;

    FilteredDocument(int rayCount, int budget, int steps = 0, float headerFlux = 1.0f) {
        path = dir.File("lamp.dat");
        rays = SpreadRays(rayCount);
        WriteBytes(path, FormatFileBytes(RayFileZemax, rays, headerFlux));
        EXPECT_TRUE(file.Load(path, budget));
        const auto kinds = StepsOfEveryKind();
        for (int i = 0; i < steps; ++i) EXPECT_TRUE(file.ApplyFilter(&kinds[size_t(i)].step, false));
    }
    // The x of every ray on display (SpreadRays tells rays apart by it).
    std::vector<float> ShownX() const {
        std::vector<float> x;
        for (int32_t i = 0; i < file.shownRayCount; ++i) x.push_back(file.displayRays[size_t(i)].x);
        return x;
    }
};
