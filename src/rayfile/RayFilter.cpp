#include "rayfile/RayFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 180.0 / kPi;
constexpr long double kRadiansPerDegreeLong = 3.141592653589793238462643383279502884L / 180.0L;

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

CFilterPredicate::CFilterPredicate(const FilterState& step, const FluxHistogram* fileHistogram)
    : intensity_(step, fileHistogram), position_(step), plane_(step), direction_(step) {}

bool PassesPositionFilter(const FilterState& step, const Ray& ray) { return TPositionTest(step).Passes(ray); }

bool PassesIntensityFilter(const FluxHistogram* fileHistogram, const FilterState& step, const Ray& ray) {
    return TIntensityTest(step, fileHistogram).Passes(ray);
}

bool PassesDirectionFilter(const Ray& ray, const FilterState& step) { return TDirectionTest(step).Passes(ray); }

bool PassesPlaneFilter(const Ray& ray, const FilterState& step) { return TPlaneTest(step).Passes(ray); }
