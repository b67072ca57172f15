#include "farfield/PhotometricSolid.h"

#include <algorithm>
#include <cmath>

#include "core/ColorScheme.h"
#include "farfield/SphericalCoordinates.h"

float TableMaximum(const TBaseInfo& info, float* cAngle, float* gamma) {
    float best = 0;
    int32_t bestC = -1, bestG = 0;
    if (info.intensities.size() >= size_t(std::max(info.Mc, 0)) * size_t(std::max(info.Ng, 0)))
        for (int32_t c = 0; c < info.Mc; ++c)
            for (int32_t g = 0; g < info.Ng; ++g)
                if (info.Intensity(c, g) > best) best = info.Intensity(c, g), bestC = c, bestG = g;
    if (cAngle) *cAngle = bestC < 0 || size_t(bestC) >= info.cAngles.size() ? 0.0f : info.cAngles[size_t(bestC)];
    if (gamma) *gamma = bestC < 0 || size_t(bestG) >= info.gammaAngles.size() ? 0.0f : info.gammaAngles[size_t(bestG)];
    return best;
}

void ColourVertices(std::vector<FernVertex>& vertices, float maximum, bool compared) {
    if (maximum == 0.0f) return;
    const CColorScheme scheme(0, 1, false);
    for (FernVertex& v : vertices) {
        float t = float(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z) / maximum);
        if (t > 0.05f) t -= 0.05f;
        const ColorRGBA colour = scheme.GetColor(t);
        v.r = colour.red;
        v.g = colour.green;
        v.b = colour.blue;
        v.a = compared ? 0.55f : 1.0f;
    }
}

void TriangulateGrid(PhotometricSolid& solid, int32_t mc, int32_t ng) {
    solid.triangles.clear();
    const std::vector<FernVertex>& v = solid.vertices;
    solid.normals.assign(v.size(), FernVertex());
    if (ng < 2 || mc < 1 || v.size() < size_t(mc) * size_t(ng)) return;
    solid.triangles.reserve(2 * size_t(mc) * size_t(ng));
    auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
        if (SamePosition(v[a], v[b]) || SamePosition(v[a], v[c]) || SamePosition(v[b], v[c])) return;
        const FernVertex n = FernVertexNormalize(TriangleNormal(v[a], v[b], v[c]));
        for (uint32_t corner : {a, b, c}) {
            FernVertex& sum = solid.normals[corner];
            sum.x += n.x;
            sum.y += n.y;
            sum.z += n.z;
        }
        solid.triangles.push_back(FernTriangle{{a, b, c}});
    };
    for (int32_t g = 0; g + 1 < ng; ++g)
        for (int32_t c = 0; c < mc; ++c) {
            const int32_t next = (c + 1) % mc;
            const uint32_t A = uint32_t(g * mc + c), B = uint32_t((g + 1) * mc + c);
            const uint32_t B2 = uint32_t((g + 1) * mc + next), A2 = uint32_t(g * mc + next);
            add(B, A, B2);
            add(B2, A, A2);
        }
    for (FernVertex& n : solid.normals) n = FernVertexNormalize(n);
}

PhotometricSolid BuildPhotometricSolid(const TBaseInfo& info, bool compared) {
    PhotometricSolid solid;
    const int32_t mc = std::max(info.Mc, 0), ng = std::max(info.Ng, 0);
    if (info.intensities.size() < size_t(mc) * size_t(ng) || info.cAngles.size() < size_t(mc) ||
        info.gammaAngles.size() < size_t(ng))
        return solid;
    solid.vertices.resize(size_t(mc) * size_t(ng));
    std::vector<AngleTrig> planes(static_cast<size_t>(mc));
    for (int32_t c = 0; c < mc; ++c) planes[size_t(c)] = DegreeTrig(info.cAngles[size_t(c)]);
    for (int32_t g = 0; g < ng; ++g) {
        const AngleTrig gamma = DegreeTrig(info.gammaAngles[size_t(g)]);
        for (int32_t c = 0; c < mc; ++c)
            solid.vertices[size_t(g) * size_t(mc) + size_t(c)] = SphericalToCartesian(planes[size_t(c)], gamma, info.Intensity(c, g));
    }
    ColourVertices(solid.vertices, TableMaximum(info), compared);
    TriangulateGrid(solid, mc, ng);
    return solid;
}

namespace {
ISolidBufferFactory* gSolidBufferFactory = nullptr;
}

ISolidBufferFactory* SolidBufferFactory() { return gSolidBufferFactory; }

ISolidBufferFactory* SetSolidBufferFactory(ISolidBufferFactory* factory) {
    ISolidBufferFactory* previous = gSolidBufferFactory;
    gSolidBufferFactory = factory;
    return previous;
}
