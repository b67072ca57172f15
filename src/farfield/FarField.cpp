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

#include "core/Settings.h"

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
}

CFarFieldMapper::CFarFieldMapper(const FarFieldGrid& grid) : grid_(grid) {
    constexpr long double kRadiansPerDegree = 3.141592653589793238462643383279502884L / 180.0L;
    std::vector<double> edges;
    std::vector<int32_t> between;
    CellEdges(grid.gammaStep, 180.0, 180.0 - grid.gammaStep / 2.0,
              [&](double gamma) { return RowOfGamma(grid, gamma); }, edges, between);
    for (double& edge : edges) {
        const long double e = (static_cast<long double>(edge) - 90.0L) * kRadiansPerDegree;
        edge = double(std::sin(e) / (std::fabs(std::sin(e)) + std::cos(e)));
    }
    gamma_ = CRatioBins(edges, between, -1.0, 1.0);
    CellEdges(grid.cStep, 360.0, 360.0 - grid.cStep / 2.0,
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
// CRatioBins::Between for four values; ORs the lanes within the margin of
// an edge into `nearEdge`.
template <class Bins>
__attribute__((target("avx2"))) inline __m128i BetweenOfFour(const Bins& bins, __m256d x, __m256d& nearEdge) {
    static_assert(sizeof(bins.bins_[0]) == 16 && offsetof(typename Bins::Bin, below) == 8 &&
                  offsetof(typename Bins::Bin, above) == 12);
    __m256d at = _mm256_mul_pd(_mm256_sub_pd(x, _mm256_set1_pd(bins.low_)), _mm256_set1_pd(bins.scale_));
    // max gives its second operand for a NaN: a NaN value reads bin 0.
    at = _mm256_min_pd(_mm256_max_pd(at, _mm256_setzero_pd()), _mm256_set1_pd(bins.lastBin_));
    // Four loads of a bin each, not gathers, which many processors run slowly.
    alignas(16) int32_t index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm256_cvttpd_epi32(at));
    const auto* table = reinterpret_cast<const __m128d*>(bins.bins_.data());
    const __m128d b0 = _mm_loadu_pd(reinterpret_cast<const double*>(table + index[0]));
    const __m128d b1 = _mm_loadu_pd(reinterpret_cast<const double*>(table + index[1]));
    const __m128d b2 = _mm_loadu_pd(reinterpret_cast<const double*>(table + index[2]));
    const __m128d b3 = _mm_loadu_pd(reinterpret_cast<const double*>(table + index[3]));
    const __m256d edge = _mm256_set_m128d(_mm_unpacklo_pd(b2, b3), _mm_unpacklo_pd(b0, b1));
    const __m256i values =
        _mm256_castpd_si256(_mm256_set_m128d(_mm_unpackhi_pd(b2, b3), _mm_unpackhi_pd(b0, b1)));
    const __m256d below = _mm256_cmp_pd(x, edge, _CMP_LT_OQ);
    const __m256d distance = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(x, edge));
    nearEdge = _mm256_or_pd(nearEdge, _mm256_cmp_pd(distance, _mm256_set1_pd(Bins::kMargin), _CMP_NGT_UQ));
    // Each lane holds `below` in its low half and `above` in its high half.
    const __m256d chosen = _mm256_blendv_pd(_mm256_castsi256_pd(_mm256_srli_epi64(values, 32)),
                                            _mm256_castsi256_pd(values), below);
    return _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(chosen), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}
}  // namespace

// The ratios of CellOfFinite for four directions at a time, in the same
// operations; a lane that is not finite, lies on the axis or near an edge
// is placed by CellOf alone.
__attribute__((target("avx2"))) void CFarFieldMapper::CellsOfFour(const float* lmnf, size_t stride, size_t count,
                                                                 int32_t* cells) const {
    const __m256d sign = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd();
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const float* p = lmnf + i * stride;
        // l, m, n and flux of each record in one load, turned into a vector of
        // the four l, one of the m...
        __m128 r0 = _mm_loadu_ps(p), r1 = _mm_loadu_ps(p + stride), r2 = _mm_loadu_ps(p + 2 * stride),
               r3 = _mm_loadu_ps(p + 3 * stride);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        const __m256d l = _mm256_cvtps_pd(r0), m = _mm256_cvtps_pd(r1), n = _mm256_cvtps_pd(r2),
                      flux = _mm256_cvtps_pd(r3);
        const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(l, m), n), flux);
        // x - x is 0 for a finite x and NaN for the rest.
        const __m256d finite = _mm256_cmp_pd(_mm256_sub_pd(sum, sum), zero, _CMP_EQ_OQ);
        const __m256d onAxis = _mm256_and_pd(_mm256_cmp_pd(l, zero, _CMP_EQ_OQ), _mm256_cmp_pd(m, zero, _CMP_EQ_OQ));
        const __m256d al = _mm256_andnot_pd(sign, l), am = _mm256_andnot_pd(sign, m);
        const __m256d elevationBelow = _mm256_add_pd(
            _mm256_andnot_pd(sign, n), _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(l, l), _mm256_mul_pd(m, m))));
        const __m256d azimuthBelow = _mm256_add_pd(al, am);
        const __m256d reciprocal = _mm256_div_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(elevationBelow, azimuthBelow));
        const __m256d mNegative = _mm256_cmp_pd(m, zero, _CMP_LT_OQ);
        const __m256d odd = _mm256_xor_pd(mNegative, _mm256_cmp_pd(l, zero, _CMP_LT_OQ));
        const __m256d grows = _mm256_blendv_pd(am, al, odd);
        const __m256d elevation = _mm256_mul_pd(_mm256_mul_pd(n, azimuthBelow), reciprocal);
        const __m256d quadrant =
            _mm256_add_pd(_mm256_and_pd(mNegative, _mm256_set1_pd(2.0)), _mm256_and_pd(odd, _mm256_set1_pd(1.0)));
        const __m256d azimuth =
            _mm256_add_pd(quadrant, _mm256_mul_pd(_mm256_mul_pd(grows, elevationBelow), reciprocal));
        __m256d nearEdge = _mm256_or_pd(onAxis, _mm256_xor_pd(finite, _mm256_castsi256_pd(_mm256_set1_epi64x(-1))));
        const __m128i row = BetweenOfFour(gamma_, elevation, nearEdge);
        const __m128i planeStart = BetweenOfFour(azimuth_, azimuth, nearEdge);
        // A cap (a negative row) stands alone.
        const __m128i cell = _mm_castps_si128(_mm_blendv_ps(_mm_castsi128_ps(_mm_add_epi32(planeStart, row)),
                                                             _mm_castsi128_ps(row), _mm_castsi128_ps(row)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i), cell);
        if (const int special = _mm256_movemask_pd(nearEdge)) [[unlikely]] {
            for (int k = 0; k < 4; ++k)
                if (special & (1 << k)) cells[i + size_t(k)] = CellOf(p[k * stride], p[k * stride + 1], p[k * stride + 2], p[k * stride + 3]);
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
    static const bool fourAtATime = __builtin_cpu_supports("avx2");
    if (fourAtATime) {
        CellsOfFour(lmnf, stride, count, cells);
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
