#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "rayfile/RayFilter.h"

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

Ray At(float x, float y, float z) { return Ray{x, y, z, 0, 0, 1, 1.0f}; }
Ray Going(double l, double m, double n) { return Ray{0, 0, 0, float(l), float(m), float(n), 1.0f}; }
Ray WithFlux(float flux) { return Ray{0, 0, 0, 0, 0, 1, flux}; }
// A unit direction from an azimuth (from +x towards +y) and a polar angle
// (from +z), degrees.
Ray Towards(double azimuth, double polar) {
    const double a = azimuth * M_PI / 180.0, p = polar * M_PI / 180.0;
    return Going(std::cos(a) * std::sin(p), std::sin(a) * std::sin(p), std::cos(p));
}

FilterState Box(float cx, float cy, float cz, float h) {
    FilterState s;
    s.flags = BoxFilter;
    s.boxCenter[0] = cx, s.boxCenter[1] = cy, s.boxCenter[2] = cz;
    s.boxHalfSize[0] = s.boxHalfSize[1] = s.boxHalfSize[2] = h;
    return s;
}
FilterState Sphere(float r) {
    FilterState s;
    s.flags = SphereFilter;
    s.sphereRadius = r;
    return s;
}
FilterState Cone(double dx, double dy, double dz, float angle) {
    FilterState s;
    s.flags = ConusDirectionFilter;
    s.direction[0] = dx, s.direction[1] = dy, s.direction[2] = dz;
    s.coneAngle = angle;
    return s;
}
// A pyramid around the direction at (azimuth, polar) degrees.
FilterState Pyramid(float azimuth, float polar, float horizontalOffset, float verticalOffset) {
    const Ray d = Towards(azimuth, polar);
    FilterState s;
    s.flags = PyramidDirectionFilter;
    s.direction[0] = d.l, s.direction[1] = d.m, s.direction[2] = d.n;
    s.horizontalAngle = azimuth;
    s.verticalAngle = polar;
    s.horizontalOffset = horizontalOffset;
    s.verticalOffset = verticalOffset;
    return s;
}
FilterState Plane(double nx, double ny, double nz, double px) {
    FilterState s;
    s.flags = PlaneFilter;
    s.planeNormal[0] = nx, s.planeNormal[1] = ny, s.planeNormal[2] = nz;
    s.planePoint[0] = px;
    return s;
}
FilterState Interval(float low, float high) {
    FilterState s;
    s.flags = IntensityIntervalFilter;
    s.intervalStart = low;
    s.intervalEnd = high;
    return s;
}
FilterState Decade(int exponent, int offset) {
    FilterState s;
    s.flags = IntensityRadiusFilter;
    s.decadeExponent = exponent;
    s.decadeOffset = offset;
    return s;
}
FilterState Negated(FilterState s, int32_t bit) {
    s.flags |= bit;
    return s;
}
FilterState With(FilterState s, int32_t bits) {
    s.flags |= bits;
    return s;
}
}  // namespace

TEST(RayFilter, PredicateCases) {
    struct Case {
        const char* name;
        FilterState step;
        Ray ray;
        bool passes;
    };
    const Case cases[] = {
        {"no filter passes everything", FilterState(), At(1e30f, -1e30f, 0), true},
        {"box of size 0 holds its centre", Box(1, 2, 3, 0), At(1, 2, 3), true},
        {"box of size 0 holds nothing else", Box(1, 2, 3, 0), At(1, 2, 3.0000005f), false},
        {"box bound is inclusive", Box(0, 0, 0, 1.5f), At(1.5f, -1.5f, 1.5f), true},
        {"just outside the box", Box(0, 0, 0, 1.5f), At(1.5f, -1.5000001f, 0), false},
        {"negated box keeps the outside", Negated(Box(0, 0, 0, 1), BoxFilterNegated), At(2, 0, 0), true},
        {"negated box drops its rim", Negated(Box(0, 0, 0, 1), BoxFilterNegated), At(1, 0, 0), false},
        {"sphere surface is inside", Sphere(5), At(3, 4, 0), true},
        {"beyond the sphere", Sphere(5), At(3, 4.0001f, 0), false},
        {"box wins over the sphere", With(Box(10, 0, 0, 1), SphereFilter | SphereFilterNegated), At(10, 0, 0), true},
        {"negated sphere", Negated(Sphere(1), SphereFilterNegated), At(0, 0, 0), false},
        {"interval bounds are inclusive (low)", Interval(0.5f, 2), WithFlux(0.5f), true},
        {"interval bounds are inclusive (high)", Interval(0.5f, 2), WithFlux(2), true},
        {"above the interval", Interval(0.5f, 2), WithFlux(2.0000002f), false},
        {"negated interval", Negated(Interval(0.5f, 2), IntensityIntervalFilterNegated), WithFlux(3), true},
        {"NaN flux is outside the interval", Interval(0, 10), WithFlux(kNaN), false},
        {"decade window low end", Decade(0, 1), WithFlux(0.1f), true},
        {"decade window high end", Decade(0, 1), WithFlux(99.9f), true},
        {"above the decade window", Decade(0, 1), WithFlux(100), false},
        {"decade wins over the interval", With(Decade(2, 0), IntensityIntervalFilter), WithFlux(500), true},
        {"negated decade", Negated(Decade(0, 0), IntensityRadiusFilterNegated), WithFlux(5), false},
        {"ray on the cone axis is inside", Cone(0.6, 0.8, 0, 1), Going(0.6, 0.8, 0), true},
        {"cone rim is inclusive", Cone(0, 0, 1, 90), Going(1, 0, 0), true},
        {"outside the cone", Cone(0, 0, 1, 30), Towards(0, 30.01), false},
        {"inside the cone", Cone(0, 0, 1, 30), Towards(123, 29.99), true},
        {"cone of angle 0 holds nothing", Cone(0, 0, 1, 0), Going(0, 0, 1), false},
        {"negated cone of angle 0 still holds nothing", Negated(Cone(0, 0, 1, 0), ConusDirectionFilterNegated),
         Going(1, 0, 0), false},
        {"negated cone", Negated(Cone(0, 0, 1, 10), ConusDirectionFilterNegated), Going(1, 0, 0), true},
        {"cone wins over the pyramid", With(Cone(0, 0, 1, 10), PyramidDirectionFilter), Going(0, 0, 1), true},
        {"pyramid holds its direction", Pyramid(0, 90, 10, 10), Towards(0, 90), true},
        {"pyramid window edge (azimuth 350)", Pyramid(0, 90, 10, 10), Towards(350.001, 90), true},
        {"pyramid window edge (azimuth 10)", Pyramid(0, 90, 10, 10), Towards(9.999, 95), true},
        {"pyramid beside its window", Pyramid(0, 90, 10, 10), Towards(10.01, 90), false},
        {"pyramid around +x does not hold -x", Pyramid(0, 90, 10, 10), Going(-1, 0, 0), false},
        {"pyramid above its band", Pyramid(0, 90, 10, 10), Towards(0, 79.99), false},
        {"pyramid with offset 0 holds nothing", Pyramid(0, 90, 0, 10), Towards(0, 90), false},
        {"negated pyramid with offset 0 holds everything",
         Negated(Pyramid(0, 90, 10, 0), PyramidDirectionFilterNegated), Going(-1, 0, 0), true},
        {"ray along z passes any azimuth window", Pyramid(45, 5, 10, 10), Going(0, 0, 1), true},
        {"pyramid over the pole holds the far side", Pyramid(0, 5, 10, 10), Towards(180, 4), true},
        {"beyond the pole only within the band", Pyramid(0, 5, 10, 10), Towards(180, 6), false},
        {"pyramid over the south pole holds the far side", Pyramid(90, 175, 10, 10), Towards(270, 176), true},
        {"a full turn holds every azimuth", Pyramid(0, 90, 180, 10), Towards(200, 85), true},
        {"negated pyramid", Negated(Pyramid(0, 90, 10, 10), PyramidDirectionFilterNegated), Going(-1, 0, 0), true},
        {"point on the plane passes", Plane(1, 0, 0, 2), At(2, 7, -7), true},
        {"behind the plane", Plane(1, 0, 0, 2), At(1.999f, 0, 0), false},
        {"negated plane drops the plane itself", Negated(Plane(1, 0, 0, 2), PlaneFilterNegated), At(2, 0, 0), false},
        {"all groups must pass", With(With(Box(0, 0, 0, 1), ConusDirectionFilter), PlaneFilter), At(0, 0, -0.5f),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CFilterPredicate(c.step, nullptr).Passes(c.ray), c.passes);
    }
}

TEST(RayFilter, SingleTestsAreFalseWhenTheirKindIsOff) {
    const FilterState none;
    const Ray ray = At(0, 0, 0);
    EXPECT_FALSE(PassesPositionFilter(none, ray));
    EXPECT_FALSE(PassesIntensityFilter(nullptr, none, ray));
    EXPECT_FALSE(PassesDirectionFilter(ray, none));
    // The plane test does not look at its bit: the default plane z >= 0.
    EXPECT_TRUE(PassesPlaneFilter(ray, none));
    EXPECT_FALSE(PassesPlaneFilter(At(0, 0, -1), none));
}

TEST(RayFilter, NegationKeepsExactlyWhatThePlainTestDrops) {
    // Random rays against random steps of every kind: plain and negated never
    // agree, except for the documented empty cone and pyramid.
    for (uint64_t seed = 0; seed < 400; ++seed) {
        std::mt19937_64 rng(seed);
        auto unit = [&] { return double(rng() >> 11) * (1.0 / 9007199254740992.0); };
        const Ray ray = Towards(unit() * 360, unit() * 180);
        const Ray placed{float(unit() * 4 - 2),
                         float(unit() * 4 - 2),
                         float(unit() * 4 - 2),
                         ray.l,
                         ray.m,
                         ray.n,
                         float(std::pow(10.0, unit() * 6 - 3))};
        const FilterState steps[][2] = {
            {Box(0, 0, 0, 1), Negated(Box(0, 0, 0, 1), BoxFilterNegated)},
            {Sphere(1.5f), Negated(Sphere(1.5f), SphereFilterNegated)},
            {Interval(0.1f, 5), Negated(Interval(0.1f, 5), IntensityIntervalFilterNegated)},
            {Decade(0, 1), Negated(Decade(0, 1), IntensityRadiusFilterNegated)},
            {Cone(0, 0, 1, 40), Negated(Cone(0, 0, 1, 40), ConusDirectionFilterNegated)},
            {Pyramid(30, 60, 20, 25), Negated(Pyramid(30, 60, 20, 25), PyramidDirectionFilterNegated)},
            {Plane(0.6, 0, 0.8, 0.1), Negated(Plane(0.6, 0, 0.8, 0.1), PlaneFilterNegated)},
        };
        for (const auto& pair : steps)
            ASSERT_NE(CFilterPredicate(pair[0], nullptr).Passes(placed),
                      CFilterPredicate(pair[1], nullptr).Passes(placed))
                << "seed " << seed << ", flags " << pair[0].flags;
    }
}

namespace {
// A histogram whose non-empty decades carry the given percentages, listed
// from the brightest (decade 2) down.
FluxHistogram DecadesFromTop(std::initializer_list<double> percents) {
    FluxHistogram bins = *CreateHistogram();
    int exponent = 2;
    for (double p : percents) {
        HistogramBin& bin = bins[size_t(exponent - kLowestHistogramExponent)];
        bin.count = 1;
        bin.fluxPercent = p;
        --exponent;
    }
    return bins;
}

FilterState MinPercent(float percent, bool negated) {
    FilterState s;
    s.flags = IntensityProcentFilter | (negated ? IntensityProcentFilterNegated : 0);
    s.minPercent = percent;
    return s;
}
}  // namespace

TEST(RayFilter, MinimumPercentWalk) {
    struct Case {
        const char* name;
        std::initializer_list<double> percents;  // decades 2, 1, 0, ...
        float minPercent;
        int plainThreshold, negatedThreshold;
    };
    const Case cases[] = {
        {"the decade that crosses the mark passes", {60, 30, 10}, 70, 1, 0},
        {"exactly reaching the mark stops there", {70, 30}, 70, 2, 1},
        {"one decade is enough", {60, 30, 10}, 50, 2, 1},
        {"100 % keeps every decade; its negation keeps none", {60, 30, 10}, 100, 0, -1},
        {"negation that can take no decade", {5, 95}, 50, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FluxHistogram bins = DecadesFromTop(c.percents);
        EXPECT_EQ(MinPercentThreshold(&bins, c.minPercent), c.plainThreshold);
        EXPECT_EQ(NegatedMinPercentThreshold(&bins, c.minPercent), c.negatedThreshold);
    }

    // The plain filter keeps the top two decades, its negation the lowest.
    const FluxHistogram bins = DecadesFromTop({60, 30, 10});
    const CFilterPredicate plain(MinPercent(70, false), &bins), negated(MinPercent(70, true), &bins);
    for (float flux : {0.5f, 5.0f, 50.0f, 500.0f, 0.0f, -1.0f}) {
        SCOPED_TRACE(flux);
        const bool bright = flux >= 10.0f;
        EXPECT_EQ(plain.Passes(WithFlux(flux)), bright);
        EXPECT_EQ(negated.Passes(WithFlux(flux)), !bright);
    }
    // A flux that is no number passes neither: it is in no decade.
    EXPECT_FALSE(plain.Passes(WithFlux(kNaN)));
    EXPECT_FALSE(negated.Passes(WithFlux(kNaN)));
    // At 100 % the negation keeps only what the plain filter drops: nothing
    // of the non-empty decades.
    const CFilterPredicate all(MinPercent(100, false), &bins), none(MinPercent(100, true), &bins);
    for (float flux : {1.0f, 20.0f, 700.0f}) {
        EXPECT_TRUE(all.Passes(WithFlux(flux)));
        EXPECT_FALSE(none.Passes(WithFlux(flux)));
    }
    EXPECT_TRUE(none.Passes(WithFlux(0.01f)));  // a decade the plain filter drops
}

TEST(RayFilter, MinPercentMustLieAboveZeroAndAtMostHundred) {
    for (float p : {0.0f, -1.0f, 150.0f, kNaN}) EXPECT_FALSE(HasValidMinPercent(MinPercent(p, false))) << p;
    for (float p : {0.001f, 50.0f, 100.0f}) EXPECT_TRUE(HasValidMinPercent(MinPercent(p, true))) << p;
    FilterState off = MinPercent(0, false);
    off.flags = BoxFilter;
    EXPECT_TRUE(HasValidMinPercent(off));
}

// The pyramid turns most rays away by the cosine of their polar angle alone;
// that shortcut must never disagree with the vertical rule measured in
// angles, least of all next to the edges of the band and the poles' reach.
// A pyramid of a full turn leaves the vertical rule alone to decide.
TEST(RayFilter, PyramidBandDecidesAsItsAnglesDo) {
    for (uint64_t seed = 0; seed < 200; ++seed) {
        std::mt19937_64 rng(seed);
        auto unit = [&] { return double(rng() >> 11) * (1.0 / 9007199254740992.0); };
        const float polar = float(unit() * 180.0), vertical = float(0.01 + unit() * 100.0);
        const FilterState step = Pyramid(float(unit() * 360.0), polar, 180.0f, vertical);
        const double directionPolar = std::acos(std::clamp(double(step.direction[2]), -1.0, 1.0));
        const double v = double(vertical) * (M_PI / 180.0);
        auto inside = [&](const Ray& ray) {
            const double p = std::acos(std::clamp(double(ray.n), -1.0, 1.0));
            return std::fabs(p - directionPolar) <= v || p + directionPolar <= v ||
                   2.0 * M_PI - p - directionPolar <= v;
        };
        // Rays at the edges' cosines and a few floats to either side, then
        // rays anywhere.
        std::vector<double> cosines;
        for (double edge :
             {directionPolar - v, directionPolar + v, v - directionPolar, 2.0 * M_PI - directionPolar - v})
            cosines.push_back(std::cos(edge));
        for (int i = 0; i < 50; ++i) cosines.push_back(2.0 * unit() - 1.0);
        for (double c : cosines) {
            float n = float(std::clamp(c, -1.0, 1.0));
            for (int k = 0; k < 4; ++k) n = std::nextafter(n, -2.0f);
            for (int k = 0; k < 9; ++k, n = std::nextafter(n, 2.0f)) {
                const float planar = std::sqrt(std::max(0.0f, 1.0f - n * n));
                const double azimuth = unit() * 2.0 * M_PI;
                const Ray ray = Going(planar * std::cos(azimuth), planar * std::sin(azimuth), n);
                ASSERT_EQ(PassesDirectionFilter(ray, step), inside(ray))
                    << "seed " << seed << " n " << std::hexfloat << n;
            }
        }
    }
}

// Inside its band the pyramid places most rays in its azimuth window without
// an arc cosine; that shortcut must never disagree with the azimuth measured
// in degrees, least of all next to the window's edges, across 0 and 180
// degrees and for windows that wrap past 360.
TEST(RayFilter, PyramidWindowDecidesAsItsAzimuthDoes) {
    auto normalized = [](double degrees) {
        double a = std::fmod(degrees, 360.0);
        return a <= 0.0 ? a + 360.0 : a;
    };
    for (uint64_t seed = 0; seed < 300; ++seed) {
        std::mt19937_64 rng(seed);
        auto unit = [&] { return double(rng() >> 11) * (1.0 / 9007199254740992.0); };
        // Every window of whole eighths of a turn first, so that edges fall
        // on 0, 90, 180, 270 and 360; then windows anywhere.
        const bool eighths = seed < 32;
        const float center = eighths ? float(seed % 8 * 45) : float(unit() * 720.0 - 360.0);
        const float offset = eighths ? float((1 + seed / 8) * 45) : float(0.001 + unit() * 179.0);
        FilterState step = Pyramid(center, 90.0f, offset, 60.0f);
        const double low = normalized(double(center - offset)), high = normalized(double(center + offset));
        const bool fullTurn = double(center + offset) - double(center - offset) >= 360.0;
        auto inside = [&](const Ray& ray) {
            const double l = ray.l, m = ray.m, planar = std::sqrt(l * l + m * m);
            if (planar == 0.0 || fullTurn) return true;
            double azimuth = std::acos(std::clamp(l / planar, -1.0, 1.0)) * (180.0 / M_PI);
            if (m <= 0.0) azimuth = 360.0 - azimuth;
            return low <= high ? low <= azimuth && azimuth <= high : azimuth >= low || azimuth <= high;
        };
        // Directions at the edges, at the half turns and anywhere, each
        // nudged a few floats either way in both components.
        std::vector<double> azimuths = {low, high, 0.0, 180.0, 360.0};
        for (int i = 0; i < 20; ++i) azimuths.push_back(unit() * 360.0);
        const float n = float(unit() * 0.5 - 0.25);
        for (double azimuth : azimuths) {
            const double a = azimuth * M_PI / 180.0, planar = std::sqrt(1.0 - double(n) * n);
            const float l0 = float(planar * std::cos(a)), m0 = float(planar * std::sin(a));
            for (int dl = -3; dl <= 3; ++dl) {
                for (int dm = -3; dm <= 3; ++dm) {
                    float l = l0, m = m0;
                    for (int k = 0; k < std::abs(dl); ++k) l = std::nextafter(l, dl < 0 ? -2.0f : 2.0f);
                    for (int k = 0; k < std::abs(dm); ++k) m = std::nextafter(m, dm < 0 ? -2.0f : 2.0f);
                    const Ray ray = Going(l, m, n);
                    ASSERT_EQ(PassesDirectionFilter(ray, step), inside(ray))
                        << "seed " << seed << " azimuth " << azimuth << std::hexfloat << " l " << l << " m " << m;
                }
            }
        }
        // Along the axes, with either zero: an azimuth of 0 or 360, 90, 180 or 270.
        const float planar = std::sqrt(1.0f - n * n);
        for (const Ray& ray : {Going(planar, 0.0, n), Going(planar, -0.0, n), Going(-planar, 0.0, n),
                               Going(-planar, -0.0, n), Going(0.0, planar, n), Going(-0.0, -planar, n)})
            ASSERT_EQ(PassesDirectionFilter(ray, step), inside(ray))
                << "seed " << seed << std::hexfloat << " l " << ray.l << " m " << ray.m;
    }
}

namespace {
// The floats next to `value` on both sides and nearest to it.
std::vector<float> FloatsAround(double value) {
    const float nearest = float(value);
    return {std::nextafter(nearest, -INFINITY), nearest, std::nextafter(nearest, INFINITY)};
}

// Random rays with rays on and a float either side of every bound of the
// steps below, with zeros of both signs and with a NaN or an infinity in
// each field in turn.
std::vector<Ray> RaysAtEveryEdge() {
    std::vector<Ray> rays;
    std::mt19937_64 rng(23);
    auto unit = [&] { return double(rng() >> 11) * (1.0 / 9007199254740992.0); };
    auto randomRay = [&] {
        const Ray d = Towards(unit() * 360, unit() * 180);
        return Ray{float(unit() * 4 - 2),
                   float(unit() * 4 - 2),
                   float(unit() * 4 - 2),
                   d.l,
                   d.m,
                   d.n,
                   float(std::pow(10.0, unit() * 6 - 3))};
    };
    for (int i = 0; i < 600; ++i) rays.push_back(randomRay());
    auto add = [&](Ray ray) {
        rays.push_back(ray);
        rays.push_back(randomRay());
        rays.push_back(randomRay());
    };
    // Boxes of centre 0.1 and 0.2 and half size 0.7, whose bounds are no
    // floats (the nearest floats lie above the first's and below the
    // second's), and one of centre 0.5 and half size 0.25, whose bounds are.
    for (int axis = 0; axis < 3; ++axis)
        for (double bound : {double(0.1f) - double(0.7f), double(0.1f) + double(0.7f), double(0.2f) - double(0.7f),
                             double(0.2f) + double(0.7f), 0.25, 0.75})
            for (float v : FloatsAround(bound)) {
                Ray ray{0.5f, 0.5f, 0.5f, 0, 0, 1, 1};
                (&ray.x)[axis] = v;
                add(ray);
            }
    // The ends of the float range, for boxes reaching beyond it.
    for (float v : {FLT_MAX, -FLT_MAX, std::nextafter(FLT_MAX, 0.0f)}) add(Ray{v, v, -v, 0, 0, 1, 1});
    // Spheres of radius 1.3 and 1.5 around the origin, along each axis and a diagonal.
    for (double radius : {double(1.3f * 1.3f), 2.25}) {
        for (float v : FloatsAround(std::sqrt(radius))) {
            add(Ray{v, 0, 0, 0, 0, 1, 1});
            add(Ray{0, -v, 0, 0, 0, 1, 1});
            add(Ray{0, 0, v, 0, 0, 1, 1});
        }
        for (float v : FloatsAround(std::sqrt(radius / 3))) add(Ray{v, v, v, 0, 0, 1, 1});
    }
    // Plane x = 0.3 and the tilted one through the origin.
    for (float v : FloatsAround(double(0.3f))) add(Ray{v, 1, -1, 0, 0, 1, 1});
    for (float v : {0.0f, -0.0f, 1e-30f, -1e-30f, 1e-42f}) {
        add(Ray{v, v, v, 0, 0, 1, 1});
        add(Ray{0.8f * v, -0.6f * v, 5, 0, 0, 1, 1});
    }
    // Fluxes at the interval's ends and beyond any float range.
    for (double bound : {double(0.01f), double(50.0f)})
        for (float v : FloatsAround(bound)) add(Ray{0, 0, 0, 0, 0, 1, v});
    for (float v : {0.0f, -0.0f, -1.0f, 1e-42f, -1e-42f, FLT_MIN, FLT_MAX}) add(Ray{0, 0, 0, 0, 0, 1, v});
    // Fluxes at the ends of the decades.
    for (int exponent = -5; exponent <= 5; ++exponent)
        for (float v : FloatsAround(std::pow(10.0, exponent))) add(Ray{0, 0, 0, 0, 0, 1, v});
    // Directions at and a hair beside the edges of the cones and pyramids
    // below, along the axes and at the poles.
    for (double azimuth : {0.0, 30.0, 60.0, 90.0, 150.0, 180.0, 210.0, 270.0, 330.0, 360.0})
        for (double polar : {0.0, 10.0, 25.0, 35.0, 40.0, 60.0, 80.0, 85.0, 90.0, 95.0, 120.0, 150.0, 180.0})
            for (double nudge : {-1e-6, 0.0, 1e-6}) {
                const Ray d = Towards(azimuth + nudge, polar + nudge);
                add(Ray{0.5f, 0.5f, 0.5f, d.l, d.m, d.n, 1});
            }
    for (float v : {0.0f, -0.0f, 1e-40f}) {
        add(Ray{0.5f, 0.5f, 0.5f, v, v, 1, 1});
        add(Ray{0.5f, 0.5f, 0.5f, v, -v, -1, 1});
    }
    for (int field = 0; field < 7; ++field)
        for (float v : {kNaN, INFINITY, -INFINITY}) {
            Ray ray{0.1f, 0.1f, 0.1f, 0, 0, 1, 1};
            (&ray.x)[field] = v;
            add(ray);
        }
    return rays;
}
}  // namespace

TEST(RayFilter, SelectingRaysTogetherFindsTheRaysEachPasses) {
    const std::vector<Ray> rays = RaysAtEveryEdge();
    // Decades 2 down to -3 for the minimum percent.
    const FluxHistogram histogram = DecadesFromTop({30, 25, 20, 15, 7, 3});
    const FilterState box = Box(0.1f, 0.1f, 0.1f, 0.7f), sphere = Sphere(1.3f), plane = Plane(1, 0, 0, 0.3),
                      tilted = Plane(0.8, -0.6, 0, 0), interval = Interval(0.01f, 50);
    std::vector<FilterState> steps = {
        FilterState(),
        box,
        Negated(box, BoxFilterNegated),
        Box(0.2f, 0.2f, 0.2f, 0.7f),
        Box(0.5f, 0.5f, 0.5f, 0.25f),
        Negated(Box(0.5f, 0.5f, 0.5f, 0.25f), BoxFilterNegated),
        Box(FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX),
        Box(0, 0, 0, kNaN),
        Negated(Box(0, 0, 0, kNaN), BoxFilterNegated),
        Sphere(1.5f),
        sphere,
        Negated(sphere, SphereFilterNegated),
        plane,
        Negated(plane, PlaneFilterNegated),
        tilted,
        interval,
        Negated(interval, IntensityIntervalFilterNegated),
        With(With(With(box, IntensityIntervalFilter), ConusDirectionFilter), PlaneFilter),
        [&] {
            FilterState s = With(Negated(sphere, SphereFilterNegated), PlaneFilter | PlaneFilterNegated);
            s.planeNormal[0] = 1, s.planePoint[0] = 0.3f;
            return s;
        }(),
        With(Pyramid(30, 60, 40, 45), SphereFilter),
        Negated(Cone(0.6, 0, 0.8, 50), ConusDirectionFilterNegated),
        Cone(0.6, 0, 0.8, 35),
        Cone(0, 0, 1, 0),
        Cone(0, 0, 1, 180),
        Negated(Pyramid(30, 90, 30, 20), PyramidDirectionFilterNegated),
        Negated(Pyramid(60, 40, 0, 30), PyramidDirectionFilterNegated),
        Decade(0, 1),
        Negated(Decade(-2, 0), IntensityRadiusFilterNegated),
        Decade(-42, 1),
        With(Decade(-1, 1), BoxFilter),
        MinPercent(50, false),
        MinPercent(50, true),
        With(MinPercent(99, false), ConusDirectionFilter),
    };
    // Pyramids (azimuth, polar angle, offsets) whose window wraps, whose
    // band reaches over a pole, that take a full turn or hold nothing.
    const float pyramids[][4] = {{30, 90, 30, 20},   {0, 85, 30, 10},    {330, 120, 60, 35}, {90, 10, 20, 25},
                                 {270, 170, 45, 15}, {180, 60, 200, 30}, {60, 40, 20, 0}};
    for (const auto& p : pyramids) steps.push_back(Pyramid(p[0], p[1], p[2], p[3]));
    for (const FilterState& step : steps) {
        FilterState s = step;
        // The combined step below takes a cone of its own.
        if (s.flags & BoxFilter && s.flags & ConusDirectionFilter) s.coneAngle = 70, s.direction[2] = 1;
        if (s.flags & IntensityIntervalFilter) s.intervalStart = 0.01f, s.intervalEnd = 50;
        const CFilterPredicate predicate(s, &histogram);
        // Every start within eight rays and counts that leave every tail.
        for (size_t start = 0; start < 8; ++start)
            for (size_t count : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), rays.size() - start}) {
                std::vector<uint32_t> expected;
                for (size_t i = 0; i < count; ++i)
                    if (predicate.Passes(rays[start + i])) expected.push_back(uint32_t(1000 + i));
                std::vector<uint32_t> passing(count + 1, 0xFFFFFFFFu);
                const uint32_t passed = predicate.Select(rays.data() + start, uint32_t(count), 1000, passing.data());
                passing.resize(passed);
                ASSERT_EQ(passing, expected) << "flags " << s.flags << ", start " << start << ", count " << count;
            }
    }
}
