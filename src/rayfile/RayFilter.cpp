#include "rayfile/RayFilter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#if defined(__x86_64__)
#include <immintrin.h>

#include "core/NumberText.h"
#include "rayfile/EightRays.h"
#endif

namespace {
constexpr double kDegreesPerRadian = 180.0 / kPi;
constexpr long double kRadiansPerDegreeLong = kPiLong / 180.0L;

// acos of a cosine that rounding may have pushed past +-1: a ray exactly on
// the filter axis must measure 0, not NaN.
double ClampedAcos(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)); }

// An azimuth in degrees brought into (0, 360]: 0 becomes 360, -10 becomes 350.
double NormalizedAzimuth(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a <= 0.0) a += 360.0;
    return a;
}

bool InWindow(double azimuth, double low, double high) {
    if (low <= high) return low <= azimuth && azimuth <= high;
    return azimuth >= low || azimuth <= high;  // the window wraps past 360
}

// A key of an azimuth that needs no arc cosine: from the cosine c of the
// azimuth and the side of its sine, 1 - c on the first half turn (0 to 2)
// and 3 + c on the second (2 to 4). It rises with the azimuth, and a
// difference of keys is at most the difference of the angles in radians.
double AzimuthKey(double cosine, bool secondHalf) { return secondHalf ? 3.0 + cosine : 1.0 - cosine; }
double AzimuthKeyOfDegrees(double degrees) {
    return degrees <= 180.0 ? AzimuthKey(std::cos(degrees / kDegreesPerRadian), false)
                            : AzimuthKey(std::cos((360.0 - degrees) / kDegreesPerRadian), true);
}
}  // namespace

// ---- position ---------------------------------------------------------------

TPositionTest::TPositionTest(const FilterState& step) {
    if (step.flags & BoxFilter) {
        mode_ = Mode::Box;
        negated_ = (step.flags & BoxFilterNegated) != 0;
        for (int axis = 0; axis < 3; ++axis) {
            low_[axis] = double(step.boxCenter[axis]) - double(step.boxHalfSize[axis]);
            high_[axis] = double(step.boxCenter[axis]) + double(step.boxHalfSize[axis]);
        }
    } else if (step.flags & SphereFilter) {
        mode_ = Mode::Sphere;
        negated_ = (step.flags & SphereFilterNegated) != 0;
        for (int axis = 0; axis < 3; ++axis) center_[axis] = step.sphereCenter[axis];
        // The square of the radius is taken in single precision.
        radiusSquared_ = double(step.sphereRadius * step.sphereRadius);
    }
}

// ---- intensity --------------------------------------------------------------

int MinPercentThreshold(const FluxHistogram* bins, float minPercent) {
    int threshold = 0;
    if (!bins) return threshold;
    double sum = 0.0;
    for (int i = kHistogramBins - 1; i >= 0; --i) {
        const HistogramBin& bin = (*bins)[size_t(i)];
        if (bin.count == 0) continue;
        if (sum >= double(minPercent)) break;
        sum += bin.fluxPercent;
        threshold = bin.exponent;
    }
    return threshold;
}

int NegatedMinPercentThreshold(const FluxHistogram* bins, float minPercent) {
    if (!bins) return MinPercentThreshold(bins, minPercent) - 1;
    const double room = 100.0 - double(minPercent);
    double sum = 0.0;
    bool took = false;
    int threshold = 0;
    for (int i = 0; i < kHistogramBins; ++i) {
        const HistogramBin& bin = (*bins)[size_t(i)];
        if (bin.count == 0) continue;
        if (sum + bin.fluxPercent > room) break;
        sum += bin.fluxPercent;
        threshold = bin.exponent;
        took = true;
    }
    // Nothing taken: the plain filter keeps every decade, so its negation
    // keeps only what lies below the plain threshold.
    return took ? threshold : MinPercentThreshold(bins, minPercent) - 1;
}

TIntensityTest::TIntensityTest(const FilterState& step, const FluxHistogram* fileHistogram) {
    if (step.flags & IntensityRadiusFilter) {
        mode_ = Mode::Decade;
        negated_ = (step.flags & IntensityRadiusFilterNegated) != 0;
        lowDecade_ = int64_t(step.decadeExponent) - step.decadeOffset;
        highDecade_ = int64_t(step.decadeExponent) + step.decadeOffset;
    } else if (step.flags & IntensityIntervalFilter) {
        mode_ = Mode::Interval;
        negated_ = (step.flags & IntensityIntervalFilterNegated) != 0;
        low_ = step.intervalStart;
        high_ = step.intervalEnd;
    } else if (step.flags & IntensityProcentFilter) {
        if (step.flags & IntensityProcentFilterNegated) {
            mode_ = Mode::AtMostDecade;
            highDecade_ = NegatedMinPercentThreshold(fileHistogram, step.minPercent);
        } else {
            mode_ = Mode::AtLeastDecade;
            lowDecade_ = MinPercentThreshold(fileHistogram, step.minPercent);
        }
    }
}

bool HasValidMinPercent(const FilterState& step) {
    if (!(step.flags & IntensityProcentFilter)) return true;
    return step.minPercent > 0.0f && step.minPercent <= 100.0f;  // NaN fails too
}

// ---- direction --------------------------------------------------------------

TDirectionTest::TDirectionTest(const FilterState& step) {
    for (int axis = 0; axis < 3; ++axis) direction_[axis] = step.direction[axis];
    if (step.flags & ConusDirectionFilter) {
        if (step.coneAngle == 0.0f) {
            // An empty cone holds no ray, and its negation does not turn
            // that around.
            mode_ = Mode::Never;
            return;
        }
        mode_ = Mode::Cone;
        negated_ = (step.flags & ConusDirectionFilterNegated) != 0;
        coneAngle_ = (long double)step.coneAngle * kRadiansPerDegreeLong;
        // A NaN angle gives a NaN cosine: the quick comparisons then never
        // decide and the exact test finds no ray inside.
        coneCosine_ = double(std::cos(coneAngle_));
    } else if (step.flags & PyramidDirectionFilter) {
        negated_ = (step.flags & PyramidDirectionFilterNegated) != 0;
        if (step.verticalOffset == 0.0f || step.horizontalOffset == 0.0f) {
            mode_ = negated_ ? Mode::Always : Mode::Never;
            return;
        }
        mode_ = Mode::Pyramid;
        polar_ = ClampedAcos(step.direction[2]);
        verticalOffset_ = double(step.verticalOffset) * (kPi / 180.0);
        const float low = step.horizontalAngle - step.horizontalOffset;
        const float high = step.horizontalAngle + step.horizontalOffset;
        fullTurn_ = double(high) - double(low) >= 360.0;
        low_ = NormalizedAzimuth(low);
        high_ = NormalizedAzimuth(high);
        oppositeLow_ = NormalizedAzimuth(double(low) + 180.0);
        oppositeHigh_ = NormalizedAzimuth(double(high) + 180.0);
        lowKey_ = AzimuthKeyOfDegrees(low_);
        highKey_ = AzimuthKeyOfDegrees(high_);
        // The polar angle only falls as its cosine rises, and a difference
        // of angles is at least the difference of their cosines; so beyond
        // kRimMargin from these cosines the angles lie beyond the rounding
        // of the exact test. A bound past a pole holds every ray on its side.
        const double inf = std::numeric_limits<double>::infinity();
        bandLowCosine_ = polar_ + verticalOffset_ >= kPi ? -inf : std::cos(polar_ + verticalOffset_) - kRimMargin;
        bandHighCosine_ = polar_ - verticalOffset_ <= 0.0 ? inf : std::cos(polar_ - verticalOffset_) + kRimMargin;
        // Clear of both poles by a thousandth of a radian, where the arc
        // cosine of the edges is well conditioned, no ray reaches over one.
        if (polar_ - verticalOffset_ > 1e-3 && polar_ + verticalOffset_ < kPi - 1e-3) {
            innerLowCosine_ = std::cos(polar_ + verticalOffset_) + kRimMargin;
            innerHighCosine_ = std::cos(polar_ - verticalOffset_) - kRimMargin;
        }
    }
}

bool TDirectionTest::ExactConeTest(const Ray& ray) const {
    const long double dot = (long double)ray.l * direction_[0] + (long double)ray.m * direction_[1] +
                            (long double)ray.n * direction_[2];
    // The rim is inclusive up to the rounding of the angle itself (the
    // cosines of a float ray are far coarser than this).
    return std::acos(std::clamp(dot, -1.0L, 1.0L)) <= coneAngle_ + 1e-12L;
}

bool TDirectionTest::InsidePyramid(const Ray& ray) const {
    // Most rays lie well outside a narrow band: their cosine tells so alone.
    // (Where the band reaches over a pole, all it reaches there lies within
    // the band's own bounds too: the pole tests only choose the window.)
    if (double(ray.n) < bandLowCosine_ || double(ray.n) > bandHighCosine_) return false;
    if (double(ray.n) > innerLowCosine_ && double(ray.n) < innerHighCosine_) return InPyramidWindow(ray, true, false);
    const double rayPolar = ClampedAcos(ray.n);
    // The vertical band around the direction's polar angle; where it reaches
    // over a pole it continues on the far side of that pole, in the opposite
    // azimuth window (as the drawn pyramid does).
    const bool band = std::fabs(rayPolar - polar_) <= verticalOffset_;
    const bool overNorthPole = rayPolar + polar_ <= verticalOffset_;
    const bool overSouthPole = 2.0 * kPi - rayPolar - polar_ <= verticalOffset_;
    if (!band && !overNorthPole && !overSouthPole) return false;
    return InPyramidWindow(ray, band, overNorthPole || overSouthPole);
}

bool TDirectionTest::InPyramidWindow(const Ray& ray, bool band, bool overPole) const {
    const double l = ray.l, m = ray.m;
    const double planar = std::sqrt(l * l + m * m);
    // A ray along the z axis has no azimuth: every window holds it.
    if (planar == 0.0 || fullTurn_) return true;
    if (band && !overPole) {
        // Beyond kRimMargin in keys from both edges the azimuth lies beyond
        // the rounding of the exact measure from them too: the keys decide.
        const double key = AzimuthKey(l / planar, m <= 0.0);
        const bool aboveLow = key > lowKey_ + kRimMargin, belowLow = key < lowKey_ - kRimMargin;
        const bool aboveHigh = key > highKey_ + kRimMargin, belowHigh = key < highKey_ - kRimMargin;
        if ((aboveLow || belowLow) && (aboveHigh || belowHigh)) [[likely]] {
            if (low_ <= high_) return aboveLow && belowHigh;
            return aboveLow || belowHigh;  // the window wraps past 360
        }
    }
    return InPyramidWindowExactly(l, m, planar, band, overPole);
}

bool TDirectionTest::InPyramidWindowExactly(double l, double m, double planar, bool band, bool overPole) const {
    double azimuth = ClampedAcos(l / planar) * kDegreesPerRadian;
    if (m <= 0.0) azimuth = 360.0 - azimuth;
    if (band && InWindow(azimuth, low_, high_)) return true;
    return overPole && InWindow(azimuth, oppositeLow_, oppositeHigh_);
}

// ---- plane ------------------------------------------------------------------

TPlaneTest::TPlaneTest(const FilterState& step) {
    active_ = (step.flags & PlaneFilter) != 0;
    negated_ = (step.flags & PlaneFilterNegated) != 0;
    for (int axis = 0; axis < 3; ++axis) {
        normal_[axis] = step.planeNormal[axis];
        point_[axis] = step.planePoint[axis];
    }
}

// ---- the step -----------------------------------------------------------------

namespace {
// The lowest float whose double is at least `bound`, and the highest whose
// double is at most it: a float lies within double bounds exactly when it
// lies within these (NaN bounds stay NaN, which holds nothing).
float LowestFloatFrom(double bound) {
    float f = float(bound);
    if (double(f) < bound) f = std::nextafter(f, INFINITY);
    return f;
}
float HighestFloatUpTo(double bound) {
    float f = float(bound);
    if (double(f) > bound) f = std::nextafter(f, -INFINITY);
    return f;
}
}  // namespace

CFilterPredicate::CFilterPredicate(const FilterState& step, const FluxHistogram* fileHistogram)
    : intensity_(step, fileHistogram), position_(step), plane_(step), direction_(step) {
    for (int axis = 0; axis < 3; ++axis) {
        boxLow_[axis] = LowestFloatFrom(position_.low_[axis]);
        boxHigh_[axis] = HighestFloatUpTo(position_.high_[axis]);
    }
    using Mode = TIntensityTest::Mode;
    if (intensity_.mode_ == Mode::Decade || intensity_.mode_ == Mode::AtLeastDecade ||
        intensity_.mode_ == Mode::AtMostDecade) {
        auto lanes = std::make_shared<TDecadeLanes>();
        auto passes = [&](uint32_t bits) {
            return intensity_.Passes(Ray{0, 0, 0, 0, 0, 1, std::bit_cast<float>(bits)});
        };
        for (uint32_t binade = 0; binade < 256; ++binade) {
            lanes->firstAbove[binade] = 0;
            lanes->passes[binade] = 0;
            if (binade == 0 || binade == 255) continue;
            const uint32_t low = binade << 23, high = low | 0x7FFFFFu;
            const int lowDecade = DecadeExponent(std::bit_cast<float>(low));
            // The first float of the binade past its lowest decade, if any.
            uint32_t from = low + 1, to = high + 1;
            while (from < to) {
                const uint32_t middle = from + (to - from) / 2;
                if (DecadeExponent(std::bit_cast<float>(middle)) != lowDecade) to = middle;
                else from = middle + 1;
            }
            lanes->firstAbove[binade] = int32_t(from);
            lanes->passes[binade] = 4 | int32_t(passes(low)) | (from <= high ? int32_t(passes(from)) << 1 : 0);
        }
        decadeLanes_ = std::move(lanes);
    }
}

uint32_t CFilterPredicate::Select(const Ray* rays, uint32_t count, uint32_t first, uint32_t* passing) const {
#if defined(__x86_64__)
    static const bool eightAtATime = __builtin_cpu_supports("avx2");
    if (eightAtATime) return SelectEights(rays, count, first, passing);
#endif
    uint32_t passed = 0;
    // Noted without a branch, which a filter passing some of the rays at
    // random would mispredict.
    for (uint32_t i = 0; i < count; ++i) {
        passing[passed] = first + i;
        passed += uint32_t(Passes(rays[i]));
    }
    return passed;
}

#if defined(__x86_64__)
namespace {
// The lanes of two halves of four doubles each whose comparison held, as
// the bits of eight rays.
#define LS_EIGHTS __attribute__((target("avx2"), always_inline)) inline
// The first and the last four lanes in double precision.
LS_EIGHTS __m256d LowFour(__m256 v) { return _mm256_cvtps_pd(_mm256_castps256_ps128(v)); }
LS_EIGHTS __m256d HighFour(__m256 v) { return _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)); }
LS_EIGHTS unsigned LaneBits(__m256d low, __m256d high) {
    return unsigned(_mm256_movemask_pd(low)) | unsigned(_mm256_movemask_pd(high)) << 4;
}
// low <= v <= high.
LS_EIGHTS __m256 InRangeOfEight(__m256 v, float low, float high) {
    return _mm256_and_ps(_mm256_cmp_ps(_mm256_set1_ps(low), v, _CMP_LE_OQ),
                         _mm256_cmp_ps(v, _mm256_set1_ps(high), _CMP_LE_OQ));
}
// The squared distance from `c` at most `r2`, as TPositionTest's sphere.
LS_EIGHTS __m256d InSphereOfFour(__m256d x, __m256d y, __m256d z, const double* c, double r2) {
    const __m256d dx = _mm256_sub_pd(x, _mm256_set1_pd(c[0])), dy = _mm256_sub_pd(y, _mm256_set1_pd(c[1])),
                  dz = _mm256_sub_pd(z, _mm256_set1_pd(c[2]));
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)),
                                      _mm256_mul_pd(dz, dz));
    return _mm256_cmp_pd(sum, _mm256_set1_pd(r2), _CMP_LE_OQ);
}
// On the side the normal points to, as TPlaneTest.
LS_EIGHTS __m256d AbovePlaneOfFour(__m256d x, __m256d y, __m256d z, const double* normal, const double* point) {
    const __m256d s = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(normal[0]), _mm256_sub_pd(x, _mm256_set1_pd(point[0]))),
                      _mm256_mul_pd(_mm256_set1_pd(normal[1]), _mm256_sub_pd(y, _mm256_set1_pd(point[1])))),
        _mm256_mul_pd(_mm256_set1_pd(normal[2]), _mm256_sub_pd(z, _mm256_set1_pd(point[2]))));
    return _mm256_cmp_pd(s, _mm256_setzero_pd(), _CMP_GE_OQ);
}
#undef LS_EIGHTS
}  // namespace

__attribute__((target("avx2"))) void CFilterPredicate::DirectionOfEights(const TEightRays& eight, unsigned& decided,
                                                                         unsigned& inside) const {
    const TDirectionTest& test = direction_;
    using Mode = TDirectionTest::Mode;
    if (test.mode_ != Mode::Cone && test.mode_ != Mode::Pyramid) {
        decided = 0xFFu;
        inside = test.mode_ == Mode::Always ? 0xFFu : 0u;
        return;
    }
    const __m256d lHalves[2] = {LowFour(eight.l), HighFour(eight.l)};
    const __m256d mHalves[2] = {LowFour(eight.m), HighFour(eight.m)};
    const __m256d nHalves[2] = {LowFour(eight.n), HighFour(eight.n)};
    constexpr double kMargin = TDirectionTest::kRimMargin;
    unsigned in = 0;
    decided = 0;
    for (int half = 0; half < 2; ++half) {
        const __m256d l = lHalves[half], m = mHalves[half], n = nHalves[half];
        __m256d sure, yes;
        if (test.mode_ == Mode::Cone) {
            // InsideCone: the cosine decides alone away from the rim.
            const __m256d dot = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(l, _mm256_set1_pd(test.direction_[0])),
                                                            _mm256_mul_pd(m, _mm256_set1_pd(test.direction_[1]))),
                                              _mm256_mul_pd(n, _mm256_set1_pd(test.direction_[2])));
            yes = _mm256_cmp_pd(dot, _mm256_set1_pd(test.coneCosine_ + kMargin), _CMP_GT_OQ);
            const __m256d no = _mm256_cmp_pd(dot, _mm256_set1_pd(test.coneCosine_ - kMargin), _CMP_LT_OQ);
            sure = _mm256_or_pd(yes, no);
        } else {
            // InsidePyramid: outside the band by its cosine alone; well
            // inside it, in the window by the keys of the azimuth.
            const __m256d outsideBand = _mm256_or_pd(_mm256_cmp_pd(n, _mm256_set1_pd(test.bandLowCosine_), _CMP_LT_OQ),
                                                     _mm256_cmp_pd(n, _mm256_set1_pd(test.bandHighCosine_),
                                                                   _CMP_GT_OQ));
            const __m256d insideBand = _mm256_and_pd(_mm256_cmp_pd(n, _mm256_set1_pd(test.innerLowCosine_), _CMP_GT_OQ),
                                                     _mm256_cmp_pd(n, _mm256_set1_pd(test.innerHighCosine_),
                                                                   _CMP_LT_OQ));
            const __m256d planar = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(l, l), _mm256_mul_pd(m, m)));
            const __m256d cosine = _mm256_div_pd(l, planar);
            const __m256d secondHalf = _mm256_cmp_pd(m, _mm256_setzero_pd(), _CMP_LE_OQ);
            const __m256d key = _mm256_blendv_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), cosine),
                                                 _mm256_add_pd(_mm256_set1_pd(3.0), cosine), secondHalf);
            const __m256d aboveLow = _mm256_cmp_pd(key, _mm256_set1_pd(test.lowKey_ + kMargin), _CMP_GT_OQ);
            const __m256d belowLow = _mm256_cmp_pd(key, _mm256_set1_pd(test.lowKey_ - kMargin), _CMP_LT_OQ);
            const __m256d aboveHigh = _mm256_cmp_pd(key, _mm256_set1_pd(test.highKey_ + kMargin), _CMP_GT_OQ);
            const __m256d belowHigh = _mm256_cmp_pd(key, _mm256_set1_pd(test.highKey_ - kMargin), _CMP_LT_OQ);
            const __m256d clear = _mm256_and_pd(_mm256_or_pd(aboveLow, belowLow), _mm256_or_pd(aboveHigh, belowHigh));
            const __m256d inWindow = test.low_ <= test.high_ ? _mm256_and_pd(aboveLow, belowHigh)
                                                             : _mm256_or_pd(aboveLow, belowHigh);
            // A ray along the z axis has no azimuth, and a full turn has
            // every one: the window holds them.
            const __m256d everyAzimuth = test.fullTurn_ ? _mm256_castsi256_pd(_mm256_set1_epi64x(-1))
                                                        : _mm256_cmp_pd(planar, _mm256_setzero_pd(), _CMP_EQ_OQ);
            const __m256d windowSure = _mm256_and_pd(insideBand, _mm256_or_pd(everyAzimuth, clear));
            sure = _mm256_or_pd(outsideBand, windowSure);
            yes = _mm256_andnot_pd(outsideBand, _mm256_and_pd(windowSure, _mm256_or_pd(everyAzimuth, inWindow)));
        }
        decided |= unsigned(_mm256_movemask_pd(sure)) << (4 * half);
        in |= unsigned(_mm256_movemask_pd(yes)) << (4 * half);
    }
    inside = (in ^ (test.negated_ ? 0xFFu : 0u)) & decided;
}

// Each test is made on eight rays at once in the precision and order of
// operations of its one-ray form, so that every ray gets the same answer.
__attribute__((target("avx2"))) uint32_t CFilterPredicate::SelectEights(const Ray* rays, uint32_t count, uint32_t first,
                                                                        uint32_t* passing) const {
    const bool interval = intensity_.mode_ == TIntensityTest::Mode::Interval;
    const __m256 fluxLow = _mm256_set1_ps(intensity_.low_), fluxHigh = _mm256_set1_ps(intensity_.high_);
    const unsigned intensityFlip = interval && intensity_.negated_ ? 0xFFu : 0u;
    const TPositionTest& position = position_;
    const bool box = position.mode_ == TPositionTest::Mode::Box;
    const bool sphere = position.mode_ == TPositionTest::Mode::Sphere;
    const unsigned positionFlip = position.negated_ ? 0xFFu : 0u;
    const unsigned planeFlip = plane_.negated_ ? 0xFFu : 0u;
    const bool direction = direction_.Active();
    const TDecadeLanes* decades = decadeLanes_.get();
    uint32_t passed = 0;
    uint32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        TEightRays eight;
        LoadEightRays(rays + k, eight);
        const __m256 x = eight.x, y = eight.y, z = eight.z, flux = eight.flux;
        unsigned passes = unsigned(_mm256_movemask_ps(eight.finite));
        // Lanes a test cannot decide at once take the one-ray test of the whole step.
        unsigned undecided = 0;
        if (decades) {
            const __m256i bits = _mm256_castps_si256(flux);
            const __m256i binade = _mm256_and_si256(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(0xFF));
            const __m256i firstAbove = _mm256_i32gather_epi32(decades->firstAbove, binade, 4);
            const __m256i code = _mm256_i32gather_epi32(decades->passes, binade, 4);
            // Negative fluxes have the sign in the top bit and are left to the one-ray test.
            const __m256i four = _mm256_set1_epi32(4);
            const __m256i usable = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), bits),
                                                       _mm256_cmpeq_epi32(_mm256_and_si256(code, four), four));
            const __m256i below = _mm256_cmpgt_epi32(firstAbove, bits);
            const __m256i pass = _mm256_and_si256(code, _mm256_blendv_epi8(_mm256_set1_epi32(2), _mm256_set1_epi32(1),
                                                                           below));
            const unsigned sure = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(usable)));
            const unsigned yes = unsigned(
                _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(pass, _mm256_setzero_si256()))));
            passes &= yes | ~sure;
            undecided |= ~sure & 0xFFu;
        }
        if (interval) {
            const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(fluxLow, flux, _CMP_LE_OQ),
                                                _mm256_cmp_ps(flux, fluxHigh, _CMP_LE_OQ));
            passes &= unsigned(_mm256_movemask_ps(inside)) ^ intensityFlip;
        }
        if (box) {
            const __m256 inside = _mm256_and_ps(_mm256_and_ps(InRangeOfEight(x, boxLow_[0], boxHigh_[0]),
                                                              InRangeOfEight(y, boxLow_[1], boxHigh_[1])),
                                                InRangeOfEight(z, boxLow_[2], boxHigh_[2]));
            passes &= unsigned(_mm256_movemask_ps(inside)) ^ positionFlip;
        }
        if (sphere || plane_.active_) {
            const __m256d xLow = LowFour(x), yLow = LowFour(y), zLow = LowFour(z);
            const __m256d xHigh = HighFour(x), yHigh = HighFour(y), zHigh = HighFour(z);
            if (sphere)
                passes &= LaneBits(InSphereOfFour(xLow, yLow, zLow, position.center_, position.radiusSquared_),
                                   InSphereOfFour(xHigh, yHigh, zHigh, position.center_, position.radiusSquared_)) ^
                          positionFlip;
            if (plane_.active_)
                passes &= LaneBits(AbovePlaneOfFour(xLow, yLow, zLow, plane_.normal_, plane_.point_),
                                   AbovePlaneOfFour(xHigh, yHigh, zHigh, plane_.normal_, plane_.point_)) ^
                          planeFlip;
        }
        if (direction && (passes & ~undecided) != 0) {
            unsigned decided = 0, inside = 0;
            DirectionOfEights(eight, decided, inside);
            passes &= inside | ~decided;
            undecided |= ~decided & 0xFFu;
        }
        for (unsigned left = passes & undecided; left != 0; left &= left - 1) {
            const unsigned j = unsigned(std::countr_zero(left));
            if (!Passes(rays[k + j])) passes &= ~(1u << j);
        }
        const uint32_t base = first + k;
        if (passes == 0xFFu) {
            const __m256i indices = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(passing + passed),
                                _mm256_add_epi32(_mm256_set1_epi32(int32_t(base)), indices));
            passed += 8;
        } else {
            // Without a branch per ray, as in the one-ray loop.
            for (uint32_t j = 0; j < 8; ++j) {
                passing[passed] = base + j;
                passed += (passes >> j) & 1u;
            }
        }
    }
    for (; k < count; ++k) {
        passing[passed] = first + k;
        passed += uint32_t(Passes(rays[k]));
    }
    return passed;
}
#endif

bool PassesPositionFilter(const FilterState& step, const Ray& ray) { return TPositionTest(step).Passes(ray); }

bool PassesIntensityFilter(const FluxHistogram* fileHistogram, const FilterState& step, const Ray& ray) {
    return TIntensityTest(step, fileHistogram).Passes(ray);
}

bool PassesDirectionFilter(const Ray& ray, const FilterState& step) { return TDirectionTest(step).Passes(ray); }

bool PassesPlaneFilter(const Ray& ray, const FilterState& step) { return TPlaneTest(step).Passes(ray); }
