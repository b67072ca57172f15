/*
 * Does the grid arithmetic of a far-field table: even angle grids, a zone-sum flux over the gamma
 * rows with a cap at each pole, the flux percentage, and the EULUMDAT header values that follow
 * from the table. ComputeFlux rebuilds rowFlux, so rowFlux is only current after it has run.
 * UpdateDerived calls ComputeFlux first, then takes DFF from the zone sum of the lower half, LORL
 * from TableLight, and the area heights from the intensity span of each of four planes.
 */
#include "farfield/PhotometricData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <ctime>

#include "core/NumberText.h"
#include "farfield/LightIntegral.h"

namespace {
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kFourPi = 4 * kPi;
}  // namespace

std::string TodayIso() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

void FillEvenAngles(std::vector<float>& angles, size_t count, double step) {
    angles.resize(count);
    for (size_t k = 0; k < count; ++k) angles[k] = float(double(k) * step);
}

float FluxPercentage(float flux, float fluxAtLoad) {
    if (fluxAtLoad == 0.0f) return 100.0f;
    return float(100.0 * flux / fluxAtLoad);
}

float TBaseInfo::PoleCap() const {
    // Dg x 0.5 in radians is the cap's half angle θ, and 4π sin²(θ/2) equals 2π(1 − cos θ), the
    // solid angle of that cone. With Dg 5, θ is 2.5 degrees and the cap is about 0.006 sr.
    const double s = std::sin(Dg * 0.5 * kRadiansPerDegree * 0.5);
    return float(s * s * kFourPi);
}

float TBaseInfo::ComputeRowFlux(int32_t row) const {
    if (Ng <= 0 || row < 0 || row >= Ng || intensities.size() < size_t(Mc) * size_t(Ng)) return 0;
    if (Mc <= 0) return 0;
    const float cap = PoleCap();
    // A pole row is a single direction, so the value of plane 0 times the cap is the whole row's
    // flux.
    if (row == 0) return float(double(cap) * Intensity(0, 0));
    if (row == Ng - 1) return float(double(Intensity(0, Ng - 1)) * cap);
    // sin(gamma) x dC x dG is the solid angle of one cell centred on the row. With Dg 5 and Dc 15,
    // the row at gamma 90 weighs 1 x 0.2618 x 0.0873, about 0.0229 sr.
    const double weight = std::sin(row * Dg * kRadiansPerDegree) * (Dc * kRadiansPerDegree) * (Dg * kRadiansPerDegree);
    float sum = 0;
    for (int32_t c = 0; c < Mc; ++c) sum = float(sum + Intensity(c, row) * weight);
    return sum;
}

float TBaseInfo::ComputeFlux() {
    rowFlux.assign(size_t(std::max(Ng, 0)), 0.0f);
    if (Ng <= 0 || Mc <= 0 || intensities.size() < size_t(Mc) * size_t(Ng)) return 0;
    const float cap = PoleCap();
    float inner = 0;
    // One pass per row fills both sums; each keeps the weight and the
    // order of additions it has on its own (ComputeRowFlux).
    for (int32_t i = 1; i <= Ng - 2; ++i) {
        const double rowWeight = std::sin(i * Dg * kRadiansPerDegree) * (Dc * kRadiansPerDegree) *
                                 (Dg * kRadiansPerDegree);
        const double weight = std::sin(i * Dg * kRadiansPerDegree) * (Dg * kRadiansPerDegree) *
                              (Dc * kRadiansPerDegree);
        float row = 0;
        for (int32_t c = 0; c < Mc; ++c) {
            const float value = Intensity(c, i);
            row = float(row + value * rowWeight);
            inner = float(inner + value * weight);
        }
        rowFlux[size_t(i)] = row;
    }
    rowFlux[0] = float(double(Intensity(0, 0)) * cap);
    if (Ng > 1) rowFlux[size_t(Ng - 1)] = float(double(Intensity(0, Ng - 1)) * cap);
    // The first pole goes in before the inner sum and the last one after it. Changing that order
    // of float additions would change the low bits of the total.
    const float withFirst = float(double(Intensity(0, 0)) * cap + inner);
    return float(withFirst + double(Intensity(0, Ng - 1)) * cap);
}

void TBaseInfo::FreeGrid() {
    Mc = Ng = 0;
    dataGammaFirst = 0;
    dataGammaLast = 180;
    cAngles.clear();
    gammaAngles.clear();
    intensities.clear();
    rowFlux.clear();
}

void TBaseInfo::MakeEvenGrid(int32_t planes, int32_t rows, double dC, double dG) {
    FreeGrid();
    Mc = planes;
    Ng = rows;
    Dc = float(dC);
    Dg = float(dG);
    FillEvenAngles(cAngles, size_t(Mc), dC);
    FillEvenAngles(gammaAngles, size_t(Ng), dG);
    intensities.assign(size_t(Mc) * size_t(Ng), 0.0f);
}

TLdtInfo::TLdtInfo() {
    const std::string today = TodayIso();
    company = "Created with Korva LumaScope \xAE";
    reportNumber = "01." + today;
    luminaireName = "RayModel_KORVA";
    luminaireNumber = reportNumber;
    dateAndUser = "KORVA, " + today;
}

void TLdtInfo::UpdateDerived() {
    const float total = ComputeFlux();
    if (Ng <= 0 || Mc <= 0 || intensities.size() < size_t(Mc) * size_t(Ng)) return;
    const float cap = PoleCap();
    float lower = float(double(Intensity(0, 0)) * cap);
    // The lower pole and rows 1 to Ng/2 form the downward share. With Dg 5 and Ng 37, rows up to
    // 18 count, so the row at gamma 90 is included.
    for (int32_t i = 1; i <= Ng / 2 && i < Ng; ++i) {
        const double weight = std::sin(i * Dg * kRadiansPerDegree) * (Dg * kRadiansPerDegree) *
                              (Dc * kRadiansPerDegree);
        for (int32_t c = 0; c < Mc; ++c) lower = float(lower + Intensity(c, i) * weight);
    }
    DFF = total == 0.0f ? 0.0f : float(double(lower) / total * 100.0);
    // The ratio a saved file states must be the one its table holds when read.
    if (const double light = TableLight(cAngles, gammaAngles, intensities, CPlaneCircle::Closed); light > 0)
        LORL = float(light / 10.0);
    // With Mc 24 the planes are 0, 6, 12 and 18, which are C0, C90, C180 and C270 on a 15-degree
    // grid. The min below keeps tables with very few planes inside the table.
    const int32_t planes[4] = {0, Mc / 4, Mc / 2, Mc / 4 + Mc / 2};
    for (int k = 0; k < 4; ++k) {
        const int32_t c = std::min(planes[k], Mc - 1);
        const auto first = intensities.begin() + std::ptrdiff_t(size_t(c) * size_t(Ng));
        const auto [low, high] = std::minmax_element(first, first + Ng);
        // Clamped: an absurd intensity must not overflow the integer line.
        auto whole = [](float v) { return int32_t(std::clamp(double(v), -1.0e9, 1.0e9)); };
        // Each height is the plane's highest intensity minus its lowest, both clamped and then cut
        // to whole numbers.
        areaHeights[k] = whole(*high) - whole(*low);
    }
}
