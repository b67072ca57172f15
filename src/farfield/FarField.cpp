#include "farfield/FarField.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <vector>

#include "core/Settings.h"
#include "farfield/FernInterface.h"

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;

int StepCount(double range, double step, int minimum) {
    const double count = std::round(range / step);
    if (!(count >= minimum)) return minimum;
    return count > 1e6 ? 1000000 : static_cast<int>(count);
}
}  // namespace

FarFieldGrid FarFieldGrid::FromSteps(double cStep, double gammaStep) {
    FarFieldGrid grid;
    grid.cStep = std::isfinite(cStep) && cStep > 0 ? cStep : 5.0;
    grid.gammaStep = std::isfinite(gammaStep) && gammaStep > 0 ? gammaStep : 5.0;
    grid.planes = StepCount(360.0, grid.cStep, 1);
    // Two gamma steps at least, so that the grid has an interior row between
    // its two pole rows.
    grid.gammaSteps = StepCount(180.0, grid.gammaStep, 2);
    return grid;
}

FarFieldGrid FarFieldGrid::FromSettings() { return FromSteps(FarFieldCStep, FarFieldGammaStep); }

namespace {
int32_t CellOfAngles(const FarFieldGrid& grid, double gamma, double azimuth) {
    if (gamma < grid.gammaStep / 2.0) return FarFieldBottomCap;
    if (gamma >= 180.0 - grid.gammaStep / 2.0) return FarFieldTopCap;
    // Steps that do not divide 180 or 360 exactly can reach one index past
    // the grid; such rays go to the last row or plane instead of past it.
    int row = static_cast<int>(gamma / grid.gammaStep + 0.5);
    row = std::clamp(row, 1, grid.gammaSteps - 1);
    int plane = 0;
    if (!(azimuth < grid.cStep / 2.0 || azimuth >= 360.0 - grid.cStep / 2.0)) {
        plane = static_cast<int>(azimuth / grid.cStep + 0.5);
        plane = std::clamp(plane, 0, grid.planes - 1);
    }
    return static_cast<int32_t>(grid.Index(plane, row));
}

// atan2(y, x) for y, x >= 0, not both 0, by a minimax polynomial of the
// ratio: within 1.7e-6 rad (1e-4 degrees), one division. No branch: the signs
// of random directions would mispredict half of them.
double RoughAtan2(double y, double x) {
    const double t = std::min(x, y) / std::max(x, y);
    const double z = t * t;
    const double p =
        t * (0.99997726 + z * (-0.33262347 + z * (0.19354346 + z * (-0.11643287 + z * (0.05265332 + z * -0.01172120)))));
    // Past the diagonal the ratio was taken the other way up: pi/2 - p.
    // y > x from the bits (non-negative doubles order like their patterns),
    // so that the compiler keeps a select instead of splitting on it.
    const double past = static_cast<double>((std::bit_cast<int64_t>(x) - std::bit_cast<int64_t>(y)) >> 63 & 1);
    return p + past * (kPi / 2.0 - 2.0 * p);
}

// Ten times the error of the rough angles (the exact formula errs by less
// than 2e-6 degrees even near its poles). Farther than this from every cell
// edge, the rough angle and the exact one fall in the same cell.
constexpr double kEdgeMargin = 1e-3;

// angle / step + 0.5 truncated; `nearEdge` is set within the margin of an
// edge (`margin` is kEdgeMargin in steps).
int RoughIndex(double angle, double inverseStep, double margin, double lastEdge, bool& nearEdge) {
    const double v = angle * inverseStep + 0.5;
    const int index = static_cast<int>(v);
    const double fraction = v - index;
    nearEdge |= (fraction < margin) | (fraction > 1.0 - margin) | (std::fabs(angle - lastEdge) < kEdgeMargin);
    return index;
}
}  // namespace

CFarFieldMapper::CFarFieldMapper(const FarFieldGrid& grid)
    : grid_(grid),
      inverseCStep_(1.0 / grid.cStep),
      inverseGammaStep_(1.0 / grid.gammaStep),
      cMargin_(kEdgeMargin / grid.cStep),
      gammaMargin_(kEdgeMargin / grid.gammaStep),
      topEdge_(180.0 - grid.gammaStep / 2.0),
      lastPlaneEdge_(360.0 - grid.cStep / 2.0) {}

int32_t CFarFieldMapper::CellOfExactly(float dl, float dm, float dn) const {
    double theta, azimuth = 0.0;
    if (dl == 0.0f && dm == 0.0f) {
        theta = dn >= 0.0f ? 0.0 : 180.0;
    } else {
        const double s = std::sqrt(double(dl) * dl + double(dm) * dm);
        theta = 90.0 - std::atan(double(dn) / s) * kDegreesPerRadian;
        // l / s may stray past 1 by rounding; acos of that would be NaN.
        const double a = std::acos(std::clamp(double(dl) / s, -1.0, 1.0)) * kDegreesPerRadian;
        azimuth = dm >= 0.0f ? a : 360.0 - a;
    }
    return CellOfAngles(grid_, 180.0 - theta, azimuth);
}

int32_t CFarFieldMapper::CellOf(float dl, float dm, float dn, float flux) const {
    // One test for all four: their sum in double is finite unless one is not.
    if (!std::isfinite(double(dl) + double(dm) + double(dn) + double(flux))) return FarFieldSkip;
    if (dl == 0.0f && dm == 0.0f) return CellOfExactly(dl, dm, dn);
    // The same decisions as CellOfAngles on rough angles, at a fraction of
    // the cost of atan and acos; rays near an edge take the exact route.
    const double l = dl, m = dm, n = dn;
    const double s = std::sqrt(l * l + m * m);
    const double gamma = 90.0 + std::copysign(RoughAtan2(std::fabs(n), s), n) * kDegreesPerRadian;
    // The angle from +x in the upper half plane, mirrored for m < 0. (The
    // sign bits tell -0 apart from 0, which changes no cell: an azimuth of
    // 360 degrees for (1, -0) falls in plane 0 as 0 does.)
    const double q = RoughAtan2(std::fabs(m), std::fabs(l));
    const double half = q + static_cast<double>(std::signbit(l)) * (kPi - 2.0 * q);
    const double azimuth = (half + static_cast<double>(std::signbit(m)) * (2.0 * kPi - 2.0 * half)) * kDegreesPerRadian;
    bool nearEdge = false;
    const int row = RoughIndex(gamma, inverseGammaStep_, gammaMargin_, topEdge_, nearEdge);
    const int plane = RoughIndex(azimuth, inverseCStep_, cMargin_, lastPlaneEdge_, nearEdge);
    if (nearEdge) return CellOfExactly(dl, dm, dn);
    if (row < 1) return FarFieldBottomCap;
    if (gamma >= topEdge_) return FarFieldTopCap;
    const bool firstPlane = plane < 1 || azimuth >= lastPlaneEdge_;
    return static_cast<int32_t>(
        grid_.Index(firstPlane ? 0 : std::min(plane, grid_.planes - 1), std::clamp(row, 1, grid_.gammaSteps - 1)));
}

bool FarField::Allocate(const FarFieldGrid& newGrid) {
    std::unique_ptr<double[]> fresh(new (std::nothrow) double[newGrid.Cells()]());
    if (!fresh) return false;
    grid = newGrid;
    cells = std::move(fresh);
    flux = topCap = bottomCap = 0.0;
    return true;
}

void FarField::Clear() {
    flux = topCap = bottomCap = 0.0;
    if (cells) std::fill(cells.get(), cells.get() + grid.Cells(), 0.0);
}

namespace {
void CopyCells(const FarField& from, FarField& to) {
    if (!from.cells || !to.cells || !(from.grid == to.grid)) return;
    std::copy(from.cells.get(), from.cells.get() + from.grid.Cells(), to.cells.get());
}

// Blends each pole cell with its neighbours in the same and the opposite
// plane, then gives every plane the mean pole value.
void SmoothPole(FarField& field, int pole, int inward) {
    const FarFieldGrid& g = field.grid;
    double* cells = field.cells.get();
    std::vector<double> fresh(size_t(g.planes));
    for (int c = 0; c < g.planes; ++c) {
        const int o = (g.planes / 2 + c) % g.planes;
        fresh[c] = (0.25 * cells[g.Index(o, pole + 2 * inward)] + 0.5 * cells[g.Index(o, pole + inward)] +
                    cells[g.Index(c, pole)] + 0.5 * cells[g.Index(c, pole + inward)] +
                    0.25 * cells[g.Index(c, pole + 2 * inward)]) /
                   2.5;
    }
    double mean = 0.0;
    for (double v : fresh) mean += v;
    mean /= g.planes;
    for (int c = 0; c < g.planes; ++c) cells[g.Index(c, pole)] = mean;
}

// Weighted mean over neighbouring planes, wider near the poles where planes
// crowd together; values below 0.005 are cleared.
void SmoothAzimuth(FarField& field) {
    const FarFieldGrid& g = field.grid;
    double* cells = field.cells.get();
    std::vector<double> smoothed(g.Cells(), 0.0);
    std::vector<double> weights;
    for (int j = 1; j < g.gammaSteps; ++j) {
        const double sinGamma = std::cos((90.0 - j * g.gammaStep) / kDegreesPerRadian);
        const double reach = sinGamma > 0.0 ? 0.5 / sinGamma : 0.0;
        // Far beyond one turn the weights 0.9^|i| vanish; the bound keeps a
        // degenerate row from looping for ever.
        const int w = reach < 4096.0 ? static_cast<int>(reach) : 4096;
        weights.resize(size_t(2 * w + 1));
        double weightSum = 0.0;
        for (int i = -w; i <= w; ++i) weightSum += weights[size_t(i + w)] = std::pow(0.9, std::abs(i));
        for (int c = 0; c < g.planes; ++c) {
            double sum = 0.0;
            int v = c - w;
            for (int i = -w; i <= w; ++i) {
                if (v < 0) v = -v;
                if (v >= g.planes) v %= g.planes;
                sum += weights[size_t(i + w)] * cells[g.Index(v, j)];
                ++v;
            }
            smoothed[g.Index(c, j)] = sum / weightSum;
        }
    }
    for (int c = 0; c < g.planes; ++c)
        for (int j = 1; j < g.gammaSteps; ++j) {
            const double value = smoothed[g.Index(c, j)];
            cells[g.Index(c, j)] = value < 0.005 ? 0.0 : value;
        }
}
}  // namespace

void ComputeFarField(FarField& field, FarField& saved, bool restore, bool keepCopy, bool directionOnly) {
    if (!field.cells) return;
    const FarFieldGrid& g = field.grid;
    double* cells = field.cells.get();
    if (restore) {
        CopyCells(saved, field);
        return;
    }
    field.flux *= 0.001;
    const bool hasFlux = std::isfinite(field.flux) && field.flux != 0.0;
    const double perKilolumen = hasFlux ? 1.0 / field.flux : 0.0;
    const double dC = g.cStep * kPi / 180.0;
    const double dGamma = g.gammaStep * kPi / 180.0;
    const bool useSaved = directionOnly && saved.cells && saved.grid == g;

    for (int c = 0; c < g.planes; ++c)
        for (int j = 1; j < g.gammaSteps; ++j) {
            double& cell = cells[g.Index(c, j)];
            if (useSaved) {
                if (cell >= 1e-6) cell = saved.cells[g.Index(c, j)];
            } else {
                cell = cell / (dGamma * dC * std::cos((90.0 - j * g.gammaStep) / kDegreesPerRadian)) * perKilolumen;
            }
        }
    if (useSaved) {
        if (field.bottomCap >= 1e-6) field.bottomCap = saved.cells[g.Index(0, 0)];
        if (field.topCap >= 1e-6) field.topCap = saved.cells[g.Index(0, g.gammaSteps)];
    } else {
        const double capSolidAngle = 4.0 * kPi * std::pow(std::sin(dGamma / 4.0), 2);
        field.bottomCap = field.bottomCap / capSolidAngle * perKilolumen;
        field.topCap = field.topCap / capSolidAngle * perKilolumen;
    }
    for (int c = 0; c < g.planes; ++c) {
        cells[g.Index(c, 0)] = field.bottomCap;
        cells[g.Index(c, g.gammaSteps)] = field.topCap;
    }
    if (!useSaved) {
        if (g.Rows() >= 3) {
            SmoothPole(field, 0, 1);
            SmoothPole(field, g.gammaSteps, -1);
        }
        SmoothAzimuth(field);
    }
    if (keepCopy) CopyCells(field, saved);
}

bool SetDocumentGrid(IFernInterface& document, const FarField& field) {
    if (!field.cells) return false;
    return document.SetGrid(float(field.grid.cStep), float(field.grid.gammaStep), field.cells.get(), field.grid.Cells());
}
