/*
 * Writes complete ray files for tests through the program's own save classes. Writer picks the
 * class for a format, and WriteTestRayFile sends the header, the rays and then the count and flux.
 * SpreadRays makes seeded random rays to feed it.
 */
#include "support/RayFileWriter.h"

#include <cmath>
#include <memory>
#include <random>

#include "rayfile/SaveFile.h"

namespace {
// Returns null for any other type, which WriteTestRayFile turns into false. The LightTools text
// writer also gets its targetPath set to the same path.
std::unique_ptr<CSaveFile> Writer(RayFileType type, const std::string& path) {
    switch (type) {
        case RayFileAsap: return std::make_unique<CDisSaveFile>(path, true);
        case RayFileZemax: return std::make_unique<CDatSaveFile>(path, true);
        case RayFileSpeos: return std::make_unique<CRaySaveFile>(path, true);
        case RayFileLightTools: {
            auto text = std::make_unique<CTxtSaveFile>(path, true);
            text->targetPath = path;
            return text;
        }
        case RayFileLucidShape: return std::make_unique<CLRaySaveFile>(path, true);
        case RayFileTracePro: return std::make_unique<CSrcSaveFile>(path, true);
        default: return nullptr;
    }
}
}  // namespace

bool WriteTestRayFile(RayFileType type, const std::string& path, const std::vector<Ray>& rays, double headerFlux) {
    auto writer = Writer(type, path);
    if (!writer || !writer->IsOpen()) return false;
    double sum = 0;
    for (const Ray& ray : rays) sum += ray.flux;
    // A negative headerFlux, such as the default -1, means the summed ray flux is used; zero is
    // taken as a given flux.
    const double flux = headerFlux >= 0 ? headerFlux : sum;
    // A LightTools header write may return 0 without failing. The other formats write the header
    // again after SetCountAndFlux; LightTools ends with its end marker instead.
    bool ok = writer->WriteHeader() > 0 || type == RayFileLightTools;
    ok = ok && writer->WriteRays(rays.data(), rays.size());
    if (type == RayFileLightTools) {
        auto* text = static_cast<CTxtSaveFile*>(writer.get());
        ok = ok && text->WriteEndMarker() > 0 && text->SetCountAndFlux(int64_t(rays.size()), flux);
    } else {
        ok = ok && writer->SetCountAndFlux(int64_t(rays.size()), flux) && writer->WriteHeader() > 0;
    }
    // Close is evaluated before ok, so the file is closed even after a failed step, and a failed
    // close also returns false.
    return writer->Close() && ok;
}

std::vector<Ray> SpreadRays(int count, uint32_t seed) {
    std::mt19937 rng(seed);
    // The top 24 bits of a draw divided by 2^24 give a float in [0, 1) that needs no rounding.
    auto unit = [&] { return float(rng() >> 8) / float(1u << 24); };
    std::vector<Ray> rays;
    rays.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // Braced initialisers run left to right, so the draws keep their order and one seed gives
        // the same rays. Theta reaches up to 0.6 rad from +z, and flux runs from 10^-3 to just
        // under 1.
        const float theta = 0.6f * unit(), phi = 6.2831853f * unit();
        rays.push_back(Ray{unit() * 2 - 1, unit() * 2 - 1, unit() * 0.5f, std::sin(theta) * std::cos(phi),
                           std::sin(theta) * std::sin(phi), std::cos(theta), std::pow(10.0f, unit() * 3 - 3)});
    }
    return rays;
}
