#pragma once
// The four filter tests of a filter step (position, intensity, direction,
// plane) and their combination. Each test is prepared once from the step
// (and, for the minimum-percent filter, the flux histogram of the whole
// file), then evaluated per ray inline: no allocation, no virtual call, so a
// pass over hundreds of millions of rays costs only the comparisons.
//
// Bounds are inclusive throughout. A negated test keeps exactly the rays its
// plain form rejects; the only exceptions are a cone of angle 0 (rejects every
// ray, negated or not) and a pyramid with an offset of 0 (rejects every ray;
// its negated form passes every ray).
#include <cmath>
#include <cstdint>
#include <memory>

#include "rayfile/Ray.h"
#include "rayfile/RayStatistics.h"

// Box or sphere; the box wins when both bits are set.
class TPositionTest {
public:
    TPositionTest() = default;
    explicit TPositionTest(const FilterState& step);
    bool Active() const { return mode_ != Mode::Off; }
    // False when neither position bit is set.
    bool Passes(const Ray& ray) const {
        bool inside = false;
        if (mode_ == Mode::Box) {
            // All three compared, without a branch for each.
            inside = (int(InRange(ray.x, 0)) & int(InRange(ray.y, 1)) & int(InRange(ray.z, 2))) != 0;
        } else if (mode_ == Mode::Sphere) {
            const double dx = double(ray.x) - center_[0], dy = double(ray.y) - center_[1],
                         dz = double(ray.z) - center_[2];
            inside = dx * dx + dy * dy + dz * dz <= radiusSquared_;
        } else {
            return false;
        }
        return inside != negated_;
    }

private:
    friend class CFilterPredicate;
    enum class Mode : uint8_t { Off, Box, Sphere };
    bool InRange(float v, int axis) const { return (low_[axis] <= v) & (v <= high_[axis]); }

    Mode mode_ = Mode::Off;
    bool negated_ = false;
    double low_[3] = {0, 0, 0}, high_[3] = {0, 0, 0};
    double center_[3] = {0, 0, 0};
    double radiusSquared_ = 0;
};

// The minimum-percent threshold decades of a histogram of the whole file.
// Plain: walking down from the brightest non-empty decade, the decades are
// taken until they carry at least `minPercent` of the flux; rays of the last
// decade taken or brighter pass. Negated: walking up from the dimmest, the
// decades are taken while together they carry at most 100 - `minPercent`;
// rays of the last decade taken or dimmer pass. When the negated walk can take
// no decade (the plain filter keeps every decade) it passes only what the
// plain filter drops: rays below its threshold.
int MinPercentThreshold(const FluxHistogram* fileHistogram, float minPercent);
int NegatedMinPercentThreshold(const FluxHistogram* fileHistogram, float minPercent);

// Decade, interval or minimum percent, in this precedence.
class TIntensityTest {
public:
    TIntensityTest() = default;
    TIntensityTest(const FilterState& step, const FluxHistogram* fileHistogram);
    bool Active() const { return mode_ != Mode::Off; }
    bool Passes(const Ray& ray) const {
        bool inside;
        switch (mode_) {
            case Mode::Interval: inside = low_ <= ray.flux && ray.flux <= high_; break;
            case Mode::Decade: {
                const int64_t e = DecadeExponent(ray.flux);
                inside = lowDecade_ <= e && e <= highDecade_;
                break;
            }
            case Mode::AtLeastDecade: return DecadeExponent(ray.flux) >= lowDecade_;
            case Mode::AtMostDecade: return DecadeExponent(ray.flux) <= highDecade_;
            default: return false;
        }
        return inside != negated_;
    }

private:
    friend class CFilterPredicate;
    enum class Mode : uint8_t { Off, Decade, Interval, AtLeastDecade, AtMostDecade };
    Mode mode_ = Mode::Off;
    bool negated_ = false;
    int64_t lowDecade_ = 0, highDecade_ = 0;
    float low_ = 0, high_ = 0;
};

// Cone or pyramid around the step's direction; the cone wins when both bits
// are set.
class TDirectionTest {
public:
    TDirectionTest() = default;
    explicit TDirectionTest(const FilterState& step);
    bool Active() const { return mode_ != Mode::Off; }
    bool Passes(const Ray& ray) const {
        switch (mode_) {
            case Mode::Cone: return InsideCone(ray) != negated_;
            case Mode::Pyramid: return InsidePyramid(ray) != negated_;
            case Mode::Never: return false;
            case Mode::Always: return true;
            default: return false;
        }
    }

private:
    friend class CFilterPredicate;
    enum class Mode : uint8_t { Off, Cone, Pyramid, Never, Always };
    bool InsideCone(const Ray& ray) const {
        const double dot = double(ray.l) * direction_[0] + double(ray.m) * direction_[1] +
                           double(ray.n) * direction_[2];
        // Far from the rim the cosine decides alone; near it the angle is
        // measured as the definition says, so the rim stays inclusive.
        if (dot > coneCosine_ + kRimMargin) return true;
        if (dot < coneCosine_ - kRimMargin) return false;
        return ExactConeTest(ray);
    }
    bool ExactConeTest(const Ray& ray) const;
    bool InsidePyramid(const Ray& ray) const;
    // Whether the azimuth of the ray lies in the window (band) or in the
    // opposite one (the band reaching over a pole).
    bool InPyramidWindow(const Ray& ray, bool band, bool overPole) const;
    bool InPyramidWindowExactly(double l, double m, double planar, bool band, bool overPole) const;

    static constexpr double kRimMargin = 1e-9;
    Mode mode_ = Mode::Off;
    bool negated_ = false;
    double direction_[3] = {0, 0, 1};
    long double coneAngle_ = 0;  // radians
    double coneCosine_ = 1;
    // Pyramid: polar angle of the direction and vertical half angle (radians),
    // the azimuth window and its opposite (degrees, in (0, 360]).
    double polar_ = 0, verticalOffset_ = 0;
    double low_ = 0, high_ = 0, oppositeLow_ = 0, oppositeHigh_ = 0;
    bool fullTurn_ = false;
    // The band as cosines of the ray's polar angle, widened by kRimMargin: a
    // ray whose cosine lies outside is outside, without an arc cosine.
    double bandLowCosine_ = 0, bandHighCosine_ = 0;
    // The same narrowed by kRimMargin: a ray whose cosine lies within is
    // inside the band, without an arc cosine, when the band reaches over no
    // pole (otherwise they hold nothing).
    double innerLowCosine_ = 2, innerHighCosine_ = -2;
    // The window's edges as keys of the cosine of the azimuth that rise with
    // the azimuth (AzimuthKey), so that a ray beyond kRimMargin from both
    // is placed without an arc cosine.
    double lowKey_ = 0, highKey_ = 0;
};

// The half space the plane's normal points into, the plane itself included.
class TPlaneTest {
public:
    TPlaneTest() = default;
    explicit TPlaneTest(const FilterState& step);
    bool Active() const { return active_; }
    // Ignores whether the plane bit is set: the caller decides that.
    bool Passes(const Ray& ray) const {
        const double s = normal_[0] * (double(ray.x) - point_[0]) + normal_[1] * (double(ray.y) - point_[1]) +
                         normal_[2] * (double(ray.z) - point_[2]);
        return (s >= 0.0) != negated_;
    }

private:
    friend class CFilterPredicate;
    bool active_ = false;
    bool negated_ = false;
    double normal_[3] = {0, 0, 1};
    double point_[3] = {0, 0, 0};
};

struct TEightRays;

// A whole filter step: a ray passes when every active test passes. A step
// without active filters passes every finite ray.
class CFilterPredicate {
public:
    CFilterPredicate() = default;
    // `fileHistogram` is the histogram of the unfiltered file (step 0); it is
    // read here only, never kept.
    CFilterPredicate(const FilterState& step, const FluxHistogram* fileHistogram);

    // A record that is not finite passes no step, negated or not, so that
    // an export and its DIFF companion still hold every record once.
    [[gnu::always_inline]] bool Passes(const Ray& ray) const {
        // The tests that cost little are all made, even for a ray that one
        // of them has turned away, and joined without a branch: a filter
        // that passes some of the rays at random would mispredict one for
        // every other ray. (They take any float, not finite ones too.) The
        // direction test, the dearest, runs only when the others pass.
        bool passes = IsFiniteRay(ray);
        if (intensity_.Active()) passes &= intensity_.Passes(ray);
        if (position_.Active()) passes &= position_.Passes(ray);
        if (plane_.Active()) passes &= plane_.Passes(ray);
        if (direction_.Active() && passes) passes = direction_.Passes(ray);
        return passes;
    }
    bool PassesEverything() const {
        return !intensity_.Active() && !position_.Active() && !plane_.Active() && !direction_.Active();
    }
    // The rays among the `count` at `rays` that pass, written in order as
    // their indices `first`, `first + 1`, ... to `passing` (room for `count`);
    // returns how many. The same rays as Passes, found several at a time
    // where the processor and the tests allow it.
    uint32_t Select(const Ray* rays, uint32_t count, uint32_t first, uint32_t* passing) const;

private:
    uint32_t SelectEights(const Ray* rays, uint32_t count, uint32_t first, uint32_t* passing) const;
    // The direction test of eight rays: the lanes it decides at once, and
    // of those the ones that pass. The others need the one-ray test.
    void DirectionOfEights(const TEightRays& eight, unsigned& decided, unsigned& inside) const;

    TIntensityTest intensity_;
    TPositionTest position_;
    TPlaneTest plane_;
    TDirectionTest direction_;
    // The intensity test of a decade or minimum percent for the positive
    // normal floats, binade by binade (indexed by the float's top nine
    // bits): within a binade the decade changes at most once, at
    // `firstAbove`; `passes` holds whether the rays below it (bit 0) and
    // from it on (bit 1) pass. Bit 2 is clear where the test must be made
    // ray by ray (zero, subnormal, negative, not finite).
    struct TDecadeLanes {
        int32_t firstAbove[256];
        int32_t passes[256];
    };
    std::shared_ptr<const TDecadeLanes> decadeLanes_;
    // The box's bounds as floats that hold the same floats.
    float boxLow_[3] = {0, 0, 0}, boxHigh_[3] = {0, 0, 0};
};

// The single tests, for callers that look at one ray at a time. Each one
// is false when its filter kind is not switched on in the step (the plane
// test excepted, which does not look at its bit).
bool PassesPositionFilter(const FilterState& step, const Ray& ray);
bool PassesIntensityFilter(const FluxHistogram* fileHistogram, const FilterState& step, const Ray& ray);
bool PassesDirectionFilter(const Ray& ray, const FilterState& step);
bool PassesPlaneFilter(const Ray& ray, const FilterState& step);

// True when the minimum-percent filter of the step (if switched on) has a
// usable percentage: above 0 and at most 100.
bool HasValidMinPercent(const FilterState& step);
