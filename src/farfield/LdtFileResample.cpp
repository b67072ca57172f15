// Resampling, rotation and resolution change of the far-field document.
#include <algorithm>
#include <cmath>
#include <thread>

#include "core/WorkerPool.h"
#include "farfield/Eulumdat.h"
#include "farfield/FarFieldEdit.h"
#include "farfield/LdtFile.h"
#include "farfield/MaximumRotation.h"
#include "farfield/SolidRayCast.h"

namespace {
// Values nearer the origin than this are no light, only rounding.
constexpr double kDarkValue = 0.005;
// A step whose quotient lies this close below a whole number still gives
// that number: 360 / 0.2 must make 1800 planes, not 1799.
constexpr double kCountSlack = 1e-6;
// An orientation request rotates at most this many times.
constexpr int kMostOrientRotations = 4;

int HelperThreads() {
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, 15);
}
}  // namespace

CSolidRayCaster& LDTFile::RayCaster() {
    if (!rayCaster_) rayCaster_ = std::make_unique<CSolidRayCaster>();
    rayCaster_->Prepare(solid);
    return *rayCaster_;
}

float LDTFile::RayCastIntensity(float cAngle, float gamma, float* planeMaximum, float* gammaOfMaximum) {
    const CSolidRayCaster& caster = RayCaster();
    if (planeMaximum && gammaOfMaximum) {
        // The distance along the C-plane grows with t, so the farthest hit of
        // each row is the row's largest; the first row of the largest wins.
        float best = 0;
        for (int32_t i = 0; i < GetGammaCount(); ++i) {
            const float rowGamma = info->Dg * float(i);
            const SolidHit hit = caster.Cast(solid, SolidRay(cAngle, rowGamma));
            if (!hit.hit) continue;
            const float r = float(hit.Distance());
            if (r > best) {
                best = r;
                *gammaOfMaximum = rowGamma;
            }
        }
        *planeMaximum = best;
    }
    return float(caster.Cast(solid, SolidRay(cAngle, gamma)).Distance());
}

void LDTFile::Resample() {
    FarFieldEditGuard edit;
    if (!edit) return;
    IFarFieldEditHost& host = FarFieldEditHost();
    host.SetOverlay("Resampling", true);
    TLdtInfo& r = *info;
    const int32_t nC = GetCPlaneCount(), nG = GetGammaCount();
    if (nC <= 0 || nG <= 0 || r.cAngles.size() < size_t(nC) || r.gammaAngles.size() < size_t(nG)) return;
    r.intensities.resize(size_t(nC) * size_t(nG));
    // A caster of its own: the read-outs may re-index the shared one while
    // this one yields.
    CSolidRayCaster caster;
    caster.Prepare(solid);
    auto sampleRow = [&](size_t g) {
        for (int32_t c = 0; c < nC; ++c) {
            const double value = caster.Cast(solid, SolidRay(r.cAngles[size_t(c)], r.gammaAngles[g])).Distance();
            r.intensities[size_t(c) * size_t(nG) + g] = value < kDarkValue ? 0.0f : float(value);
        }
    };
    CWorkerPool pool(HelperThreads());
    const size_t rowsPerBatch = 2 * size_t(pool.Helpers() + 1);
    EditPacer pacer(host);
    for (size_t first = 0; first < size_t(nG); first += rowsPerBatch) {
        const size_t count = std::min(rowsPerBatch, size_t(nG) - first);
        pool.Run(count, [&](size_t i) { sampleRow(first + i); });
        pacer.Step(double(first + count) / double(nG));
    }
    // The poles are one direction each: every plane gets the mean.
    float sum0 = 0, sumN = 0;
    for (int32_t c = 0; c < nC; ++c) {
        sum0 += r.Intensity(c, 0);
        sumN += r.Intensity(c, nG - 1);
    }
    for (int32_t c = 0; c < nC; ++c) {
        r.intensities[size_t(c) * size_t(nG)] = sum0 / float(r.Mc);
        r.intensities[size_t(c) * size_t(nG) + size_t(nG - 1)] = sumN / float(r.Mc);
    }
    saved = false;
}

void LDTFile::RecomputeNormals() {
    std::fill(solid.normals.begin(), solid.normals.end(), FernVertex());
    solid.normals.resize(solid.vertices.size());
    for (const FernTriangle& t : solid.triangles) {
        const FernVertex n = TriangleNormal(solid.vertices[t.corners[0]], solid.vertices[t.corners[1]],
                                            solid.vertices[t.corners[2]]);
        for (uint32_t corner : t.corners) {
            FernVertex& sum = solid.normals[corner];
            sum.x += n.x;
            sum.y += n.y;
            sum.z += n.z;
        }
    }
    for (FernVertex& n : solid.normals)
        if (n.x != 0 || n.y != 0 || n.z != 0) n = FernVertexNormalize(n);
}

void LDTFile::Rotate(double ax, double ay, double az) {
    FarFieldEditGuard edit;
    if (!edit) return;
    const double ratio = StartTableEdit();
    const float x = float(ax), y = float(ay), z = float(az);
    const size_t total = solid.vertices.size();
    const size_t rowLength = size_t(std::max(GetCPlaneCount(), 1));
    EditPacer pacer(FarFieldEditHost());
    for (size_t i = 0; i < total; ++i) {
        FernVertex& v = solid.vertices[i];
        FernVertex& n = solid.normals[i];
        if (!(v.x == 0 && v.y == 0 && v.z == 0)) {
            if (x != 0) v = RotateFernVertexX(x, v), n = RotateFernVertexX(x, n);
            if (y != 0) v = RotateFernVertexY(y, v), n = RotateFernVertexY(y, n);
            // The Z angle turns the other way round.
            if (z != 0) v = RotateFernVertexZ(-z, v), n = RotateFernVertexZ(-z, n);
        }
        if ((i + 1) % rowLength == 0) pacer.Step(double(i + 1 - rowLength) / double(total));
    }
    Resample();
    CarryLightOutputRatio(*info, ratio);
    UpdatePlaneCurves();
    UpdateVertexBuffer();
}

void LDTFile::OrientToMaximum() {
    FarFieldEditGuard edit;
    if (!edit) return;
    for (int rotation = 0; rotation < kMostOrientRotations; ++rotation) {
        double cAngle = 0, gamma = 0;
        GetMaximum(cAngle, gamma);
        const MaximumAngles angles = MaximumRotationAngles(float(cAngle), float(gamma));
        Rotate(angles.a1, angles.a2, 180);
        GetMaximum(cAngle, gamma);
        if (cAngle == 0 && gamma == 180) break;
    }
}

bool LDTFile::ChangeResolution(double dC, double dG) {
    if (!(dC > 0) || !(dG > 0) || !std::isfinite(dC) || !std::isfinite(dG)) return false;
    const double planes = std::floor(360.0 / dC + kCountSlack);
    const double rows = std::floor(180.0 / dG + kCountSlack) + 1;
    // The largest grid a resolution change makes is the reader's limit.
    if (planes < 1 || planes > kMaxLdtCPlanes || rows < 2 || rows > kMaxLdtGammas) return false;
    FarFieldEditGuard edit;
    if (!edit) return false;
    const double ratio = StartTableEdit();
    TLdtInfo& r = *info;
    r.MakeEvenGrid(int32_t(planes), int32_t(rows), dC, dG);
    // The solid is still the old grid's: the new table samples it.
    Resample();
    CarryLightOutputRatio(r, ratio);
    if (planeChoices) planeChoices->FillPlaneChoices();
    BuildMesh();
    UpdatePlaneCurves();
    // The smoothing topology of another grid is built by the next smoothing
    // that needs it (EnsureSmoothMesh): at fine grids it costs more than the
    // whole change.
    if (smoothMesh) {
        if (smoothMesh->width == r.Mc && smoothMesh->height == r.Ng)
            RebindSmoothMesh(*smoothMesh, solid.vertices.data());
        else smoothMesh.reset();
    }
    cuttingPlaneIndex = 0;
    cuttingPlaneAngle = 0;
    ClearCompared();
    ApplyFluxPercentage();
    // Only now is every part of the document on the new grid (the cutting
    // plane's index too): the view may draw it.
    FarFieldEditYield();
    return true;
}

void LDTFile::ScaleIntensities(float factor) {
    for (float& value : info->intensities) value = float(double(value) * factor);
}

void LDTFile::ApplyFluxPercentage() { info->fluxPercentage = FluxPercentage(info->ComputeFlux(), fluxAtLoad); }
