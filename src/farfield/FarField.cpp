#include "farfield/FarField.h"

#include <algorithm>
#include <cstddef>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/NumberText.h"
#include "core/Settings.h"

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;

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
// The row of a gamma angle, or a cap (FarFieldTarget).
int32_t RowOfGamma(const FarFieldGrid& grid, double gamma) {
    if (gamma < grid.gammaStep / 2.0) return FarFieldBottomCap;
    if (gamma >= 180.0 - grid.gammaStep / 2.0) return FarFieldTopCap;
    // Steps that do not divide 180 or 360 exactly can reach one index past
    // the grid; such rays go to the last row or plane instead of past it.
    const int row = static_cast<int>(gamma / grid.gammaStep + 0.5);
    return std::clamp(row, 1, grid.gammaSteps - 1);
}

int32_t PlaneOfAzimuth(const FarFieldGrid& grid, double azimuth) {
    if (azimuth < grid.cStep / 2.0 || azimuth >= 360.0 - grid.cStep / 2.0) return 0;
    const int plane = static_cast<int>(azimuth / grid.cStep + 0.5);
    return std::clamp(plane, 0, grid.planes - 1);
}

int32_t CellOfAngles(const FarFieldGrid& grid, double gamma, double azimuth) {
    const int32_t row = RowOfGamma(grid, gamma);
    if (row < 0) return row;
    return static_cast<int32_t>(grid.Index(PlaneOfAzimuth(grid, azimuth), row));
}

int32_t ExactCell(const FarFieldGrid& grid, float dl, float dm, float dn) {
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
    return CellOfAngles(grid, 180.0 - theta, azimuth);
}

// One test for all four: their sum in double is finite unless one is not.
bool FiniteDirectionAndFlux(float l, float m, float n, float flux) {
    return std::isfinite(double(l) + double(m) + double(n) + double(flux));
}

// The edges of the cells along one angle (degrees within (0, range)), with
// the value of `decide` between each two of them.
template <class Decide>
void CellEdges(double step, double range, double lastEdge, Decide decide, std::vector<double>& edges,
               std::vector<int32_t>& between) {
    edges.clear();
    for (int k = 0;; ++k) {
        const double edge = (k + 0.5) * step;
        if (!(edge < range)) break;
        edges.push_back(edge);
    }
    edges.push_back(lastEdge);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    between.clear();
    double previous = 0.0;
    for (double edge : edges) {
        between.push_back(decide(0.5 * (previous + edge)));
        previous = edge;
    }
    between.push_back(decide(0.5 * (previous + range)));
}
}  // namespace

CFarFieldMapper::CRatioBins::CRatioBins(const std::vector<double>& edges, const std::vector<int32_t>& between,
                                        double low, double high)
    : low_(low) {
    // Many bins per edge: nearly every bin comes near one edge at most.
    const size_t count = edges.size();
    const size_t bins = std::max<size_t>(64, 16 * (count + 1));
    scale_ = double(bins) / (high - low);
    lastBin_ = double(bins - 1);
    bins_.resize(bins);
    // The bins reach a margin beyond their ends on both sides, twice over
    // for the rounding of the bin a value is put in.
    const double reach = 2 * kMargin;
    size_t below = 0;
    for (size_t b = 0; b < bins; ++b) {
        const double start = low + double(b) / scale_, end = low + double(b + 1) / scale_;
        while (below < count && edges[below] < start - reach) ++below;
        size_t near = below;
        while (near < count && edges[near] <= end + reach) ++near;
        Bin& bin = bins_[b];
        if (near == below) {
            bin = {-std::numeric_limits<double>::max(), between[below], between[below]};
        } else if (near - below == 1) {
            bin = {edges[below], between[below], between[below + 1]};
        } else {
            bin = {std::numeric_limits<double>::quiet_NaN(), 0, 0};
        }
    }
    singleBins_.resize(4 * bins);
    for (size_t b = 0; b < bins; ++b) {
        const Bin& bin = bins_[b];
        // -max stays -max: a bin near no edge keeps its one value.
        singleBins_[4 * b] = float(std::max(bin.edge, -double(std::numeric_limits<float>::max())));
        singleBins_[4 * b + 1] = std::bit_cast<float>(bin.below);
        singleBins_[4 * b + 2] = std::bit_cast<float>(bin.above);
        singleBins_[4 * b + 3] = 0.0f;
    }
}

CFarFieldMapper::CFarFieldMapper(const FarFieldGrid& grid) : grid_(grid) {
    constexpr long double kRadiansPerDegree = kPiLong / 180.0L;
    std::vector<double> edges;
    std::vector<int32_t> between;
    CellEdges(
        grid.gammaStep, 180.0, 180.0 - grid.gammaStep / 2.0, [&](double gamma) { return RowOfGamma(grid, gamma); },
        edges, between);
    for (double& edge : edges) {
        const long double e = (static_cast<long double>(edge) - 90.0L) * kRadiansPerDegree;
        edge = double(std::sin(e) / (std::fabs(std::sin(e)) + std::cos(e)));
    }
    gamma_ = CRatioBins(edges, between, -1.0, 1.0);
    CellEdges(
        grid.cStep, 360.0, 360.0 - grid.cStep / 2.0,
        [&](double azimuth) { return int32_t(grid.Index(PlaneOfAzimuth(grid, azimuth), 0)); }, edges, between);
    for (double& edge : edges) {
        const long double c = static_cast<long double>(edge) * kRadiansPerDegree;
        const long double l = std::cos(c), m = std::sin(c);
        const bool mNegative = m < 0, lNegative = l < 0;
        const long double al = std::fabs(l), am = std::fabs(m);
        const bool odd = mNegative != lNegative;
        edge = double((long double)(2 * int(mNegative) + int(odd)) + (odd ? al : am) / (al + am));
    }
    azimuth_ = CRatioBins(edges, between, 0.0, 4.0);
}

int32_t CFarFieldMapper::CellOfExactly(float dl, float dm, float dn) const { return ExactCell(grid_, dl, dm, dn); }

#if defined(__x86_64__)
namespace {
// CRatioBins::Between for eight values in single precision; ORs the lanes
// within the margin of an edge into `nearEdge`. The margin is far wider than
// what single precision adds to the rounding of either way (below 2e-6 of a
// ratio that is computed within 1e-6 and an edge rounded to a float).
// The look-up of one ratio's bins, its constants ready in vectors.
struct TEightBins {
    __m256 low, scale, lastBin;
    const float* table;
};

template <class Bins>
__attribute__((target("avx2"))) inline TEightBins EightBins(const Bins& bins) {
    return {_mm256_set1_ps(float(bins.low_)), _mm256_set1_ps(float(bins.scale_)), _mm256_set1_ps(float(bins.lastBin_)),
            bins.singleBins_.data()};
}

__attribute__((target("avx2"))) inline __m256i BetweenOfEight(const TEightBins& bins, __m256 x, __m256 margin,
                                                              __m256& nearEdge) {
    __m256 at = _mm256_mul_ps(_mm256_sub_ps(x, bins.low), bins.scale);
    // max gives its second operand for a NaN: a NaN value reads bin 0.
    at = _mm256_min_ps(_mm256_max_ps(at, _mm256_setzero_ps()), bins.lastBin);
    const __m256i index = _mm256_slli_epi32(_mm256_cvttps_epi32(at), 2);
    const __m256 edge = _mm256_i32gather_ps(bins.table, index, 4);
    const __m256 below = _mm256_i32gather_ps(bins.table + 1, index, 4);
    const __m256 above = _mm256_i32gather_ps(bins.table + 2, index, 4);
    const __m256 distance = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(x, edge));
    nearEdge = _mm256_or_ps(nearEdge, _mm256_cmp_ps(distance, margin, _CMP_NGT_UQ));
    return _mm256_castps_si256(_mm256_blendv_ps(above, below, _mm256_cmp_ps(x, edge, _CMP_LT_OQ)));
}
}  // namespace

// The ratios of CellOfFinite for eight directions at a time in single
// precision; a lane that is not finite, lies on or very near the axis, is of
// a size whose squares could leave the range of a float, or lies near an
// edge is placed by CellOf alone.
__attribute__((target("avx2"))) void CFarFieldMapper::CellsOfEight(const float* lmnf, size_t stride, size_t count,
                                                                   int32_t* cells) const {
    const __m256 sign = _mm256_set1_ps(-0.0f), margin = _mm256_set1_ps(float(CRatioBins::kMargin));
    // In locals: the fallback's call inside the loop would make the compiler
    // load them again for every eight.
    const TEightBins gamma = EightBins(gamma_), azimuth = EightBins(azimuth_);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const float* p = lmnf + i * stride;
        // l, m, n and flux of each record in one load, records k and k + 4
        // side by side, turned into a vector of the eight l, one of the m...
        const __m256 a0 = _mm256_set_m128(_mm_loadu_ps(p + 4 * stride), _mm_loadu_ps(p));
        const __m256 a1 = _mm256_set_m128(_mm_loadu_ps(p + 5 * stride), _mm_loadu_ps(p + stride));
        const __m256 a2 = _mm256_set_m128(_mm_loadu_ps(p + 6 * stride), _mm_loadu_ps(p + 2 * stride));
        const __m256 a3 = _mm256_set_m128(_mm_loadu_ps(p + 7 * stride), _mm_loadu_ps(p + 3 * stride));
        const __m256 t0 = _mm256_unpacklo_ps(a0, a1), t1 = _mm256_unpacklo_ps(a2, a3);
        const __m256 t2 = _mm256_unpackhi_ps(a0, a1), t3 = _mm256_unpackhi_ps(a2, a3);
        const __m256 l = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 m = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 n = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 flux = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 al = _mm256_andnot_ps(sign, l), am = _mm256_andnot_ps(sign, m), an = _mm256_andnot_ps(sign, n);
        const __m256 azimuthBelow = _mm256_add_ps(al, am);
        // Comparisons with a NaN are false: such a lane is not usable either.
        const __m256 small = _mm256_set1_ps(0x1p-40f), large = _mm256_set1_ps(0x1p40f);
        const __m256 usable =
            _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(azimuthBelow, small, _CMP_GE_OQ),
                                        _mm256_cmp_ps(azimuthBelow, large, _CMP_LE_OQ)),
                          _mm256_and_ps(_mm256_cmp_ps(an, large, _CMP_LE_OQ),
                                        _mm256_cmp_ps(_mm256_andnot_ps(sign, flux),
                                                      _mm256_set1_ps(std::numeric_limits<float>::max()), _CMP_LE_OQ)));
        const __m256 elevationBelow = _mm256_add_ps(an, _mm256_sqrt_ps(
                                                            _mm256_add_ps(_mm256_mul_ps(l, l), _mm256_mul_ps(m, m))));
        const __m256 reciprocal = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_mul_ps(elevationBelow, azimuthBelow));
        const __m256 zero = _mm256_setzero_ps();
        const __m256 mNegative = _mm256_cmp_ps(m, zero, _CMP_LT_OQ);
        const __m256 odd = _mm256_xor_ps(mNegative, _mm256_cmp_ps(l, zero, _CMP_LT_OQ));
        const __m256 grows = _mm256_blendv_ps(am, al, odd);
        const __m256 elevation = _mm256_mul_ps(_mm256_mul_ps(n, azimuthBelow), reciprocal);
        const __m256 quadrant = _mm256_add_ps(_mm256_and_ps(mNegative, _mm256_set1_ps(2.0f)),
                                              _mm256_and_ps(odd, _mm256_set1_ps(1.0f)));
        const __m256 azimuthRatio = _mm256_add_ps(quadrant,
                                                  _mm256_mul_ps(_mm256_mul_ps(grows, elevationBelow), reciprocal));
        __m256 nearEdge = _mm256_xor_ps(usable, _mm256_castsi256_ps(_mm256_set1_epi32(-1)));
        const __m256i row = BetweenOfEight(gamma, elevation, margin, nearEdge);
        const __m256i planeStart = BetweenOfEight(azimuth, azimuthRatio, margin, nearEdge);
        // A cap (a negative row) stands alone.
        const __m256i cell = _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_add_epi32(planeStart, row)), _mm256_castsi256_ps(row),
                             _mm256_castsi256_ps(row)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + i), cell);
        if (const int special = _mm256_movemask_ps(nearEdge)) [[unlikely]] {
            for (int k = 0; k < 8; ++k)
                if (special & (1 << k))
                    cells[i + size_t(k)] = CellOf(p[k * stride], p[k * stride + 1], p[k * stride + 2],
                                                  p[k * stride + 3]);
        }
    }
    for (; i < count; ++i) {
        const float* p = lmnf + i * stride;
        cells[i] = CellOf(p[0], p[1], p[2], p[3]);
    }
}
#endif

void CFarFieldMapper::CellsOf(const float* lmnf, size_t stride, size_t count, int32_t* cells) const {
#if defined(__x86_64__)
    static const bool eightAtATime = __builtin_cpu_supports("avx2");
    if (eightAtATime) {
        CellsOfEight(lmnf, stride, count, cells);
        return;
    }
#endif
    for (size_t i = 0; i < count; ++i) {
        const float* p = lmnf + i * stride;
        cells[i] = CellOf(p[0], p[1], p[2], p[3]);
    }
}

int32_t FarFieldTargetOf(const FarFieldGrid& grid, float l, float m, float n, float flux) {
    if (!FiniteDirectionAndFlux(l, m, n, flux)) return FarFieldSkip;
    return ExactCell(grid, l, m, n);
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
