/*
 * Checks the ray-file statistics code: decade exponents and the 30-bin flux histogram with its
 * decade length table, number text that ignores the locale, far-field grid sizing and
 * direction-to-cell placement, the intensity computation with smoothing and restore, and the
 * statistics pass that sums rays on worker threads. Direction and SphereRays build inputs; Gather
 * allocates a field and its saved copy, accumulates rays, then calls ComputeFarField. The pass
 * checks run the same rays over several helper counts and batch splits, compare the results bit
 * for bit, and compare them with plain loops written out in file order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "rayfile/RayStatistics.h"
#include "rayfile/StatisticsPass.h"
#include "core/NumberText.h"
#include "core/WorkerPool.h"
#include "support/Fakes.h"

namespace {
// Quiet NaN and positive infinity stand in for non-finite inputs; negating kInf gives minus
// infinity where a case needs it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds a ray from direction cosines l, m, n and a flux that defaults to 1; position fields stay
// as Ray's default construction leaves them.
Ray Direction(float l, float m, float n, float flux = 1.0f) {
    Ray ray;
    ray.l = l;
    ray.m = m;
    ray.n = n;
    ray.flux = flux;
    return ray;
}

// Unit directions on a Fibonacci lattice: their z values are evenly spaced,
// so every gamma band receives its share of rays almost exactly.
std::vector<Ray> SphereRays(size_t count, float flux) {
    std::vector<Ray> rays(count);
    // The golden angle in radians, pi·(3 − √5), about 2.39996; stepping phi by it spreads
    // successive points around the axis without lining up.
    const double golden = kPi * (3.0 - std::sqrt(5.0));
    for (size_t i = 0; i < count; ++i) {
        // z is the centre of the i-th of count equal bands in [−1, 1]; for count 4 it gives 0.75,
        // 0.25, −0.25, −0.75.
        const double z = 1.0 - (double(i) + 0.5) * 2.0 / double(count);
        // Radius of the circle at height z, so that (r·cos phi, r·sin phi, z) has unit length.
        const double r = std::sqrt(1.0 - z * z);
        const double phi = golden * double(i);
        rays[i] = Direction(float(r * std::cos(phi)), float(r * std::sin(phi)), float(z), flux);
    }
    return rays;
}

// The working field together with the copy that ComputeFarField can fill or restore from.
struct GatheredField {
    FarField field, saved;
};

// A failing ASSERT_TRUE here returns from Gather only, not from the calling test, so callers go on
// with whatever was allocated.
void Gather(GatheredField& g, const FarFieldGrid& grid, const std::vector<Ray>& rays) {
    ASSERT_TRUE(g.field.Allocate(grid));
    ASSERT_TRUE(g.saved.Allocate(grid));
    for (const Ray& ray : rays) g.field.Accumulate(ray);
    // With true as the second flag the result is also stored in g.saved, which the uniform-sphere
    // check compares cell by cell.
    ComputeFarField(g.field, g.saved, false, true, false);
}
}  // namespace

// DecadeExponent returns the base-ten exponent and writes the leading digit: 0.0345 is 3.45e-2,
// giving −2 and 3; the largest float, about 3.4e38, gives 38 and 3. Zero gives exponent 0 with
// digit 0, and negative, infinite and NaN values give kNoDecade with digit 0.
TEST(DecadeExponent, Table) {
    struct Case {
        const char* name;
        float x;
        int exponent;
        int digit;
    };
    const Case cases[] = {
        {"one", 1.0f, 0, 1},
        {"just below ten", 9.99f, 0, 9},
        {"ten", 10.0f, 1, 1},
        {"half", 0.5f, -1, 5},
        {"zero", 0.0f, 0, 0},
        {"leading digit of 0.0345", 0.0345f, -2, 3},
        {"smallest denormal", std::numeric_limits<float>::denorm_min(), -45, 1},
        {"largest float", std::numeric_limits<float>::max(), 38, 3},
        {"negative has no decade", -2.0f, kNoDecade, 0},
        {"infinity has no decade", kInf, kNoDecade, 0},
        {"NaN has no decade", kNaN, kNoDecade, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at −1 shows that every case writes the digit, including those with no decade,
        // which expect 0.
        int digit = -1;
        EXPECT_EQ(DecadeExponent(c.x, &digit), c.exponent);
        EXPECT_EQ(digit, c.digit);
    }
}

// The 30 bins cover exponents −15 to 14, so a bin's index is its exponent + 15. Of the nine fluxes
// only four are placed: 0.002 in decade −3, 20 and 25 in decade 1 (summing to 45), and 0 in decade
// 0; −1, NaN and infinity have no decade, and 1e-16 and 2e15 fall in decades −16 and 15, outside
// the bins.
TEST(FluxHistogram, BinsDecadesAndLeavesUnplaceableFluxesOut) {
    auto bins = CreateHistogram();
    ASSERT_TRUE(bins);
    EXPECT_EQ((*bins)[0].exponent, -15);
    EXPECT_EQ((*bins)[29].exponent, 14);
    for (float flux : {0.002f, 20.0f, 25.0f, 0.0f, -1.0f, kNaN, kInf, 1e-16f, 2e15f}) AddToHistogram(bins.get(), flux);
    auto bin = [&](int exponent) { return (*bins)[size_t(exponent + 15)]; };
    EXPECT_EQ(bin(-3).count, 1u);
    EXPECT_EQ(bin(1).count, 2u);
    EXPECT_DOUBLE_EQ(bin(1).fluxSum, 45.0);
    EXPECT_EQ(bin(0).count, 1u) << "a flux of exactly 0 counts in decade 0";
    uint32_t total = 0;
    for (const HistogramBin& b : *bins) total += b.count;
    EXPECT_EQ(total, 4u);
    // 0.002 + 20 + 25 + 0 = 45.002.
    EXPECT_NEAR(HistogramFluxTotal(bins.get()), 45.002, 1e-6);

    DecadeLengthTable table;
    // The used decades run from −3 to 1, giving 5 entries with step 10 / 5 = 2, so the highest
    // entry reaches the full length 10.
    ASSERT_TRUE(BuildDecadeLengthTable(*bins, 10.0f, table));
    EXPECT_EQ(table.lowestDecade, -3);
    ASSERT_EQ(table.count, 5);
    EXPECT_FLOAT_EQ(table.step, 2.0f);
    EXPECT_FLOAT_EQ(table.lengths[4], 10.0f);
}

// Zero total flux and zero count leave every percentage at exactly 0 instead of dividing by zero.
TEST(FluxHistogram, PercentagesOfAnEmptySetAreZero) {
    auto bins = CreateHistogram();
    ComputeHistogramPercentages(bins.get(), 0.0, 0);
    for (const HistogramBin& b : *bins) {
        EXPECT_EQ(b.fluxPercent, 0.0);
        EXPECT_EQ(b.countPercent, 0.0);
    }
    ComputeHistogramPercentages(nullptr, 1.0, 1);  // no bins: nothing happens

    // With no bin in use the decade table still has one entry.
    DecadeLengthTable table;
    // The single entry then takes the whole length 3, matching step = length / count with a count
    // of 1.
    ASSERT_TRUE(BuildDecadeLengthTable(*bins, 3.0f, table));
    EXPECT_EQ(table.count, 1);
    EXPECT_FLOAT_EQ(table.lengths[0], 3.0f);
}

TEST(FluxHistogram, SingleFluxFillsOneBin) {
    auto bins = CreateHistogram();
    for (int i = 0; i < 4; ++i) AddToHistogram(bins.get(), 0.5f);
    // Four rays of 0.5 lm make a total of 2 and a count of 4, all in bin 14 (exponent −1), so that
    // bin holds 100 % of both.
    ComputeHistogramPercentages(bins.get(), 2.0, 4);
    EXPECT_EQ((*bins)[14].exponent, -1);
    EXPECT_DOUBLE_EQ((*bins)[14].countPercent, 100.0);
    EXPECT_DOUBLE_EQ((*bins)[14].fluxPercent, 100.0);
}

TEST(FluxTotals, AgreeToThreeDigitsWhateverTheLocale) {
    ScopedGermanLocale german;
    EXPECT_TRUE(FluxTotalsAgree(12.34, 12.31));
    EXPECT_FALSE(FluxTotalsAgree(12.34, 12.4));
    EXPECT_EQ(ScientificText(12.34, 2), "1.23e+01");
    EXPECT_EQ(FloatToString(1.5f), "1.500000");
    EXPECT_EQ(GeneralText(0.125), "0.125");
    // Six significant digits in the style of printf's %g: 1234567 becomes 1.23457e+06, while 0.125
    // stays fixed-point.
    EXPECT_EQ(GeneralText(1234567.0), "1.23457e+06");
}

TEST(FarFieldGrid, DimensionsRoundForStepsThatDoNotDivideExactly) {
    struct Case {
        const char* name;
        double cStep, gammaStep;
        int planes, gammaSteps;
    };
    const Case cases[] = {
        {"default", 5.0, 5.0, 72, 36},
        {"0.1 degree", 0.1, 0.1, 3600, 1800},
        {"0.3 degree", 0.3, 0.3, 1200, 600},
        {"1.2 degree", 1.2, 1.2, 300, 150},
        {"nonsense steps fall back", 0.0, kNaN, 72, 36},
        {"huge gamma step keeps an interior row", 5.0, 400.0, 72, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FarFieldGrid grid = FarFieldGrid::FromSteps(c.cStep, c.gammaStep);
        EXPECT_EQ(grid.planes, c.planes);
        EXPECT_EQ(grid.gammaSteps, c.gammaSteps);
        // Rows run from 0 to gammaSteps inclusive, so the default grid has 72 × 37 = 2664 cells.
        EXPECT_EQ(grid.Cells(), size_t(c.planes) * size_t(c.gammaSteps + 1));
    }
}

// C is measured from +x towards +y, and gamma from −z (n = −cos gamma in the placement checks
// below), so +x with a 5-degree step is plane 0, row 18. Direction(1, −0.01, 0) lies at about
// 359.4 degrees, which is plane 71.9 and rounds to 72; that wraps to plane 0, so a plane is
// centred on its angle. Length does not matter, and a NaN or infinite component, or a NaN flux,
// gives FarFieldSkip.
TEST(FarFieldGrid, AxisDirectionsLandInTheirCells) {
    const FarFieldGrid grid = FarFieldGrid::FromSteps(5.0, 5.0);
    struct Case {
        const char* name;
        Ray ray;
        int32_t target;
    };
    const Case cases[] = {
        {"-z is the bottom cap", Direction(0, 0, -1), FarFieldBottomCap},
        {"+z is the top cap", Direction(0, 0, 1), FarFieldTopCap},
        {"+x is plane 0 at 90 degrees", Direction(1, 0, 0), int32_t(grid.Index(0, 18))},
        {"+y is plane 18", Direction(0, 1, 0), int32_t(grid.Index(18, 18))},
        {"-x is plane 36", Direction(-1, 0, 0), int32_t(grid.Index(36, 18))},
        {"-y is plane 270 / step", Direction(0, -1, 0), int32_t(grid.Index(54, 18))},
        {"just below 360 degrees wraps to plane 0", Direction(1, -0.01f, 0), int32_t(grid.Index(0, 18))},
        {"unnormalised direction", Direction(0, 0, -7), FarFieldBottomCap},
        {"NaN direction is skipped", Direction(kNaN, 0, 1), FarFieldSkip},
        {"infinite direction is skipped", Direction(0, kInf, 0), FarFieldSkip},
        {"NaN flux is skipped", Direction(1, 0, 0, kNaN), FarFieldSkip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FarFieldCellOf(grid, c.ray), c.target);
    }
}

TEST(FarFieldGrid, EveryDirectionStaysInsideGridsOfAwkwardSteps) {
    for (double step : {6.9, 0.3, 7.0, 1.2, 170.0}) {
        const FarFieldGrid grid = FarFieldGrid::FromSteps(step, step);
        // Seeding from the step fixes each grid's sequence, so a failure repeats with the same i.
        std::mt19937_64 rng(uint64_t(step * 10));
        for (int i = 0; i < 20000; ++i) {
            // Each component is a multiple of 0.001 in [−1, 1]; the directions are neither
            // normalised nor spread evenly.
            const float l = float(int64_t(rng() % 2001) - 1000) / 1000.0f;
            const float m = float(int64_t(rng() % 2001) - 1000) / 1000.0f;
            const float n = float(int64_t(rng() % 2001) - 1000) / 1000.0f;
            const int32_t target = FarFieldCellOf(grid, Direction(l, m, n));
            // Negative targets are the caps and FarFieldSkip, which index no cell.
            if (target < 0) continue;
            ASSERT_LT(size_t(target), grid.Cells()) << "step " << step << " i " << i;
            // Reading the row as target % Rows() relies on cells being stored plane by plane with
            // Rows() entries each.
            const int row = target % grid.Rows();
            ASSERT_GE(row, 1) << "step " << step;
            ASSERT_LT(row, grid.gammaSteps) << "the pole rows are overwritten by the caps; step " << step;
        }
    }
}

// 2,000,000 rays of 0.0005 lm make 1000 lm, or 1 klm. An isotropic source then shows 1000 / 4π ≈
// 79.6 cd/klm in every cell, pole rows included, and each cell must be within 3 % of that.
TEST(FarField, UniformSphereGivesTheSameIntensityEverywhere) {
    const double expected = 1000.0 / (4.0 * kPi);  // cd/klm of an isotropic source
    GatheredField g;
    Gather(g, FarFieldGrid::FromSteps(5.0, 5.0), SphereRays(2000000, 0.0005f));
    EXPECT_NEAR(g.field.flux, 1.0, 1e-6) << "1000 lm gathered, in klm";
    const FarFieldGrid& grid = g.field.grid;
    for (int c = 0; c < grid.planes; ++c)
        for (int j = 0; j <= grid.gammaSteps; ++j) {
            SCOPED_TRACE(testing::Message() << "plane " << c << " row " << j);
            EXPECT_NEAR(g.field.cells[grid.Index(c, j)], expected, 0.03 * expected);
        }
    // Gather passes true as the second flag, so the saved copy must equal the result exactly.
    for (size_t i = 0; i < grid.Cells(); ++i) ASSERT_EQ(g.saved.cells[i], g.field.cells[i]) << "keep copy";
}

TEST(FarField, FineGridOfAwkwardStepIsNotScrambled) {
    // 360 / 0.3 is 1199.99... in floating point: a grid sized by rounding but
    // filled by truncation would shift every plane and row.
    const double expected = 1000.0 / (4.0 * kPi);
    GatheredField g;
    // 2,000,000 rays of 0.5 lm make 1000 klm; the intensity is per klm, so the expected value is
    // the same as for the 5-degree grid.
    Gather(g, FarFieldGrid::FromSteps(0.3, 0.3), SphereRays(2000000, 0.5f));
    const FarFieldGrid& grid = g.field.grid;
    ASSERT_EQ(grid.planes, 1200);
    double integral = 0.0;
    // One step of 0.3 degrees in radians; a cell at row j covers a solid angle of about cell² ·
    // sin(j · cell).
    const double cell = 0.3 * kPi / 180.0;
    for (int j = 1; j < grid.gammaSteps; ++j) {
        double rowSum = 0.0;
        for (int c = 0; c < grid.planes; ++c) rowSum += g.field.cells[grid.Index(c, j)];
        const double rowMean = rowSum / grid.planes;
        integral += rowSum * cell * cell * std::sin(j * cell);
        // Rows within 10 steps of a pole have cells of small solid angle, so they enter the
        // integral but are left out of the per-row check.
        if (j >= 10 && j <= grid.gammaSteps - 10) {
            ASSERT_NEAR(rowMean, expected, 0.02 * expected) << "row " << j;
        }
    }
    // Summing intensity times solid angle over the interior rows gives back 1000 lm per klm, to
    // within 1 %.
    EXPECT_NEAR(integral, 1000.0, 10.0) << "intensity over the sphere gives back the klm";
}

TEST(FarField, AzimuthSmoothingWeightsOfPlaneZero) {
    // Row 2 of the 5 degree grid (gamma 10 degrees) averages over w = 2
    // planes each side. A single lit cell in plane 4 shows how plane 0 weighs
    // planes 2 to 6 (0.81, 0.9, 1, 0.9, 0.81) and plane 2 planes 0 to 4.
    FarField field, saved;
    const FarFieldGrid grid = FarFieldGrid::FromSteps(5.0, 5.0);
    ASSERT_TRUE(field.Allocate(grid));
    ASSERT_TRUE(saved.Allocate(grid));
    field.cells[grid.Index(4, 2)] = 1000.0;
    // The one lit cell holds all of the field's flux.
    field.flux = 1000.0;
    // All three flags false: no restore, no copy into saved, and not a direction-only filter.
    ComputeFarField(field, saved, false, false, false);
    const double step = 5.0 * kPi / 180.0;
    // Before smoothing the lit cell reads 1000 divided by its solid angle, step² · sin 10° ≈
    // 0.0076154 · 0.17365 ≈ 0.0013224 sr, which is about 7.56e5.
    const double lit = 1000.0 / (step * step * std::sin(10.0 * kPi / 180.0));
    // The five weights sum to 4.42, and each expected value divides one weight by that sum.
    const double weights = 0.81 + 0.9 + 1 + 0.9 + 0.81;
    EXPECT_NEAR(field.cells[grid.Index(0, 2)], lit * 1.0 / weights, 1e-6 * lit);
    EXPECT_NEAR(field.cells[grid.Index(2, 2)], lit * 0.81 / weights, 1e-6 * lit);
    EXPECT_NEAR(field.cells[grid.Index(6, 2)], lit * 0.81 / weights, 1e-6 * lit);
    // Plane 7 lies beyond the window and row 3 is another row, so both stay exactly 0: smoothing
    // reaches across planes within one row only.
    EXPECT_EQ(field.cells[grid.Index(7, 2)], 0.0);
    EXPECT_EQ(field.cells[grid.Index(0, 3)], 0.0);
}

// With no flux gathered, whether from zero fluxes, directions that are all skipped or no rays at
// all, every cell must come out exactly 0 and not NaN from dividing by a zero total.
TEST(FarField, ZeroFluxAndNaNDirectionsGiveAZeroFieldWithoutNaN) {
    struct Case {
        const char* name;
        std::vector<Ray> rays;
    };
    const Case cases[] = {
        {"zero fluxes", SphereRays(1000, 0.0f)},
        {"NaN directions", std::vector<Ray>(1000, Direction(kNaN, kNaN, kNaN))},
        {"no rays", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatheredField g;
        Gather(g, FarFieldGrid::FromSteps(5.0, 5.0), c.rays);
        for (size_t i = 0; i < g.field.grid.Cells(); ++i) ASSERT_EQ(g.field.cells[i], 0.0) << i;
    }
}

TEST(FarField, DirectionOnlyStepKeepsTheUnfilteredIntensity) {
    const FarFieldGrid grid = FarFieldGrid::FromSteps(5.0, 5.0);
    GatheredField all;
    const std::vector<Ray> rays = SphereRays(200000, 1.0f);
    // Gather's true second flag stores the unfiltered result in all.saved, which the
    // direction-only step then reads.
    Gather(all, grid, rays);
    // The rays of a cone around +x: cells they reach keep the full file's value.
    FarField filtered;
    ASSERT_TRUE(filtered.Allocate(grid));
    for (const Ray& ray : rays)
        if (ray.l > 0.9f) filtered.Accumulate(ray);
    ComputeFarField(filtered, all.saved, false, false, IsDirectionOnlyFilter(ConusDirectionFilter));
    const size_t inside = grid.Index(0, 18), outside = grid.Index(36, 18);
    EXPECT_EQ(filtered.cells[inside], all.saved.cells[inside]);
    EXPECT_EQ(filtered.cells[outside], 0.0);
    // Only ConusDirectionFilter on its own counts as direction-only; adding BoxFilter, or having
    // no filter at all, does not.
    EXPECT_FALSE(IsDirectionOnlyFilter(ConusDirectionFilter | BoxFilter));
    EXPECT_FALSE(IsDirectionOnlyFilter(0));

    // Restoring brings back the unfiltered grid.
    ComputeFarField(filtered, all.saved, true, false, false);
    EXPECT_EQ(filtered.cells[outside], all.saved.cells[outside]);
}

// The pass sums slices of the file on worker threads and adds the slices up
// in order: threads and batch sizes change nothing, bit for bit, and the sums
// stay within rounding of a plain loop. Far-field cells are summed in plain
// file order and equal the plain loop exactly.
TEST(StatisticsPass, SameResultsOnEveryThreadCountAndBatchSplit) {
    std::mt19937_64 rng(7);
    std::vector<Ray> rays(100000);
    for (Ray& r : rays) {
        auto unit = [&] { return float(int64_t(rng() % 20001) - 10000) / 10000.0f; };
        // Direction components are multiples of 1e-4 in [−1, 1] and not normalised; fluxes run
        // from 0 up to 99.9999.
        r = Direction(unit(), unit(), unit(), float(double(rng() % 1000000) * 1e-4));
        r.x = unit() * 50;
        r.y = unit();
        r.z = -unit();
    }
    // A negative flux is still a finite record: it is counted, summed and becomes minFlux.
    rays[19].flux = -3.0f;
    // A copy taken before the non-finite edits, for the plain sum at the end.
    const std::vector<Ray> clean = rays;
    // Records that are not finite, in several slices: they count as records
    // and take no part in any sum.
    const float inf = std::numeric_limits<float>::infinity();
    rays[17].flux = kNaN;
    rays[18].l = kNaN;
    rays[40000].x = inf;
    // Four non-finite records, the first at index 17, in different parts of the file: the flux and
    // l at 17 and 18, x at 40000, and n at the last record.
    rays[99999].n = -inf;

    struct Run {
        RayStatistics stats;
        FarField field;
        std::unique_ptr<FluxHistogram> histogram;
        RayStatistics reduced;
    };
    auto run = [](const std::vector<Ray>& input, int helpers, size_t batch) {
        Run r;
        CWorkerPool pool(helpers);
        r.field.Allocate(FarFieldGrid::FromSteps(5.0, 5.0));
        r.histogram = CreateHistogram();
        // Without helpers the full pass gets no pool and runs serially; the reduced pass, built
        // with false and no field or histogram, always gets the pool and supplies the flux vector
        // checked below.
        CStatisticsPass full(true, &r.field, r.histogram.get(), helpers ? &pool : nullptr);
        CStatisticsPass reduced(false, nullptr, nullptr, &pool);
        for (size_t i = 0; i < input.size(); i += batch) {
            const size_t n = std::min(batch, input.size() - i);
            full.Add(input.data() + i, n);
            reduced.Add(input.data() + i, n);
        }
        r.stats = full.Result();
        r.reduced = reduced.Result();
        return r;
    };
    // The reference uses no helpers and the whole file as one batch.
    const Run reference = run(rays, 0, rays.size());
    EXPECT_TRUE(std::isfinite(reference.stats.fluxSum));
    EXPECT_EQ(reference.stats.rays, 100000);
    EXPECT_EQ(reference.stats.invalidRays, 4);
    EXPECT_EQ(reference.stats.firstInvalid, 17);
    // Below 51 because the infinite x at 40000 stays out of the bounds, while finite x lie within
    // ±50.
    EXPECT_LT(reference.stats.bounds.maxX, 51.0f);
    EXPECT_TRUE(std::isfinite(reference.reduced.fluxVector[0])) << "skipped rays stay out of the flux vector";
    EXPECT_EQ(reference.stats.bounds.minFlux, -3.0f);
    // A batch of 299,592 is larger than the file, and a batch of 1 hands over one ray per call;
    // the results must not change in any bit.
    for (auto [helpers, batch] : {std::pair{1, 299592}, {3, 4096}, {6, 77777}, {0, 1}}) {
        SCOPED_TRACE(testing::Message() << helpers << " helpers, batches of " << batch);
        const Run r = run(rays, helpers, size_t(batch));
        EXPECT_EQ(std::memcmp(&r.stats.bounds, &reference.stats.bounds, sizeof(RayBounds)), 0);
        EXPECT_EQ(r.stats.fluxSum, reference.stats.fluxSum);
        EXPECT_EQ(r.stats.invalidRays, 4);
        EXPECT_EQ(r.stats.firstInvalid, 17);
        EXPECT_EQ(std::memcmp(r.reduced.fluxVector, reference.reduced.fluxVector, sizeof(float[3])), 0);
        EXPECT_EQ(std::memcmp(r.field.cells.get(), reference.field.cells.get(), r.field.grid.Cells() * sizeof(double)),
                  0);
        EXPECT_EQ(r.field.flux, reference.field.flux);
        EXPECT_EQ(r.field.topCap, reference.field.topCap);
        EXPECT_EQ(r.field.bottomCap, reference.field.bottomCap);
        for (int i = 0; i < kHistogramBins; ++i) {
            EXPECT_EQ((*r.histogram)[i].count, (*reference.histogram)[i].count);
            EXPECT_EQ((*r.histogram)[i].fluxSum, (*reference.histogram)[i].fluxSum);
        }
    }

    // Against a plain loop over the rays in file order.
    auto close = [](double value, double plain) { EXPECT_NEAR(value, plain, 1e-12 * std::fabs(plain)); };
    FarField plainField;
    ASSERT_TRUE(plainField.Allocate(FarFieldGrid::FromSteps(5.0, 5.0)));
    auto plainHistogram = CreateHistogram();
    float plainVector[3] = {0, 0, 0};
    RayBounds plainBounds;
    double plainFlux = 0;
    for (const Ray& ray : rays) {
        if (!IsFiniteRay(ray)) continue;
        plainBounds.Add(ray);
        plainFlux += ray.flux;
        plainField.Accumulate(ray);
        AddToHistogram(plainHistogram.get(), ray.flux);
        if (std::isfinite(ray.l) && std::isfinite(ray.flux)) {
            plainVector[0] += ray.flux * ray.l;
            plainVector[1] += ray.flux * ray.m;
            plainVector[2] += ray.flux * ray.n;
        }
    }
    EXPECT_EQ(std::memcmp(plainField.cells.get(), reference.field.cells.get(),
                          plainField.grid.Cells() * sizeof(double)),
              0);
    EXPECT_EQ(plainField.topCap, reference.field.topCap);
    EXPECT_EQ(plainField.bottomCap, reference.field.bottomCap);
    close(reference.field.flux, plainField.flux);
    close(reference.stats.fluxSum, plainFlux);
    EXPECT_EQ(std::memcmp(&plainBounds, &reference.stats.bounds, sizeof(RayBounds)), 0);
    for (int i = 0; i < kHistogramBins; ++i) {
        EXPECT_EQ((*reference.histogram)[i].count, (*plainHistogram)[i].count);
        close((*reference.histogram)[i].fluxSum, (*plainHistogram)[i].fluxSum);
    }
    // Float sums of 100,000 terms: their rounding differs at float precision.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(reference.reduced.fluxVector[k], plainVector[k], 1e-4 * std::fabs(plainVector[k]));
    double plainSum = 0;
    for (const Ray& ray : clean) plainSum += ray.flux;
    // With 3 helpers and batches of 30,000, the file without non-finite records sums to the plain
    // loop's total within rounding.
    close(run(clean, 3, 30000).stats.fluxSum, plainSum);
}

// The order of the sums is what makes them the same everywhere, and loads
// of the same file must keep giving the same bits: each slice of 8192 rays of
// the file is summed in file order from zero, and the slices are added in
// order to what the pass started from. A plain loop over each slice, written
// out here, pins that order.
TEST(StatisticsPass, SumsFollowTheSlicesOfTheFile) {
    std::mt19937_64 rng(23);
    // 3 · 8192 + 1234 = 25,810 rays: three full slices and a short last one.
    std::vector<Ray> rays(3 * CSlicedPass::kSliceRays + 1234);
    for (Ray& r : rays) {
        // 53 random bits divided by 2^53 give a double uniform in [0, 1).
        auto unit = [&] { return double(rng() >> 11) * (1.0 / 9007199254740992.0); };
        const double z = 2 * unit() - 1, phi = 2 * kPi * unit(), s = std::sqrt(1 - z * z);
        // Fluxes are log-uniform from 1e-4 to 1e4, so rounding depends on the order of summation.
        r = Direction(float(s * std::cos(phi)), float(s * std::sin(phi)), float(z),
                      float(std::pow(10.0, 8 * unit() - 4)));
        r.x = float(unit() * 4 - 2);
    }
    rays[5].flux = kNaN;
    rays[9000].x = kInf;
    // A ray straight down, so the bottom cap receives flux and the last check can require it to be
    // positive.
    rays[20000].l = 0, rays[20000].m = 0, rays[20000].n = -1;  // the bottom cap
    const FarFieldGrid grid = FarFieldGrid::FromSteps(5.0, 5.0);
    // The far field and the histogram bins start from these values, and the pass must add its
    // slices onto them; fluxSum starts from 0.
    const double startFlux = 0.3, startBin = 0.7;

    // The slices, by hand.
    const size_t slice = CSlicedPass::kSliceRays;
    double flux = 0, farFieldFlux = startFlux, binFlux[kHistogramBins];
    std::fill(binFlux, binFlux + kHistogramBins, startBin);
    float vector[3] = {0, 0, 0};
    for (size_t begin = 0; begin < rays.size(); begin += slice) {
        double sliceFlux = 0, sliceFarField = 0, sliceBins[kHistogramBins] = {};
        float sliceVector[3] = {0, 0, 0};
        for (size_t i = begin; i < std::min(rays.size(), begin + slice); ++i) {
            const Ray& ray = rays[i];
            if (!IsFiniteRay(ray)) continue;
            sliceFlux += ray.flux;
            // Far-field flux counts only the rays that FarFieldCellOf does not skip, caps
            // included.
            if (FarFieldCellOf(grid, ray) != FarFieldSkip) sliceFarField += ray.flux;
            const int bin = HistogramBinIndex(ray.flux);
            // Fluxes outside the 30 decades, or with no decade, give a negative index and join no
            // bin.
            if (bin >= 0) sliceBins[bin] += ray.flux;
            sliceVector[0] += ray.flux * ray.l;
            sliceVector[1] += ray.flux * ray.m;
            sliceVector[2] += ray.flux * ray.n;
        }
        flux += sliceFlux;
        farFieldFlux += sliceFarField;
        for (int b = 0; b < kHistogramBins; ++b) binFlux[b] += sliceBins[b];
        for (int k = 0; k < 3; ++k) vector[k] += sliceVector[k];
    }

    for (int helpers : {0, 2, 5}) {
        // The whole file in one batch, batches of 5000 that cut across slices, and batches of
        // exactly one slice.
        for (size_t batch : {rays.size(), size_t(5000), size_t(slice)}) {
            SCOPED_TRACE(testing::Message() << helpers << " helpers, batches of " << batch);
            CWorkerPool pool(helpers);
            FarField field, reducedField;
            ASSERT_TRUE(field.Allocate(grid));
            ASSERT_TRUE(reducedField.Allocate(grid));
            field.flux = reducedField.flux = startFlux;
            auto histogram = CreateHistogram();
            for (HistogramBin& bin : *histogram) bin.fluxSum = startBin;
            CStatisticsPass full(true, &field, histogram.get(), &pool);
            CStatisticsPass reduced(false, &reducedField, nullptr, &pool);
            for (size_t i = 0; i < rays.size(); i += batch) {
                const size_t n = std::min(batch, rays.size() - i);
                full.Add(rays.data() + i, n);
                reduced.Add(rays.data() + i, n);
            }
            EXPECT_EQ(full.Result().fluxSum, flux);
            EXPECT_EQ(reduced.Result().fluxSum, flux);
            EXPECT_EQ(field.flux, farFieldFlux);
            EXPECT_EQ(reducedField.flux, farFieldFlux);
            EXPECT_GT(field.bottomCap, 0.0);
            for (int b = 0; b < kHistogramBins; ++b) EXPECT_EQ((*histogram)[size_t(b)].fluxSum, binFlux[b]) << b;
            EXPECT_EQ(std::memcmp(reduced.Result().fluxVector, vector, sizeof vector), 0);
        }
    }
}

TEST(DecadeExponent, ShortcutAgreesWithTheScalingLoop) {
    // Without the digit the exponent comes from a table of binary exponents;
    // with it from the loop. Both must agree everywhere, edges of decades first.
    auto check = [](float x) {
        int digit = 0;
        ASSERT_EQ(DecadeExponent(x), DecadeExponent(x, &digit)) << std::hexfloat << x;
        // The histogram's own table of binades, read inline, agrees too.
        ASSERT_EQ(HistogramBinIndex(x), HistogramBinIndexByDecade(x)) << std::hexfloat << x;
    };
    for (int e = -45; e <= 38; ++e) {
        // Powers of ten from 1e-45 to 1e38 in float, with 16 neighbours on each side, cover where
        // the decade changes.
        const float edge = static_cast<float>(std::pow(10.0, e));
        float below = edge, above = edge;
        for (int i = 0; i < 16; ++i) {
            check(below);
            check(above);
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, kInf);
        }
    }
    // 0x7F800000 is the bit pattern of +infinity, so this walks positive finite floats, subnormals
    // first, in strides of 4099 patterns.
    for (uint32_t bits = 1; bits < 0x7F800000u; bits += 4099) check(std::bit_cast<float>(bits));
}

TEST(DecadeExponent, HistogramBinsOfSpecialAndNegativeValuesAgreeWithTheDecades) {
    auto check = [](float x) { ASSERT_EQ(HistogramBinIndex(x), HistogramBinIndexByDecade(x)) << std::hexfloat << x; };
    for (float x : {0.0f, -0.0f, kInf, -kInf, std::numeric_limits<float>::quiet_NaN(), 1e-45f, -1.0f, 1e-15f, 1e15f,
                    std::nextafter(1e-15f, 0.0f), std::nextafter(1e15f, 0.0f), std::numeric_limits<float>::max()})
        check(x);
    // Strides of 8191 through every bit pattern, including negatives and NaN; bits != 0 stops the
    // walk if the sum wraps around.
    for (uint32_t bits = 1; bits != 0 && bits < 0xFFFFFFFFu - 8191; bits += 8191) check(std::bit_cast<float>(bits));
}

TEST(FarFieldGrid, QuickPlacementPutsEveryRayInTheExactCell) {
    // Directions on and next to cell edges are where the rough angles could
    // tip a ray into the neighbouring cell.
    constexpr double kDegree = kPi / 180.0;
    for (double step : {5.0, 0.3, 1.2, 7.0, 0.1, 13.0}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        // CellOf is the quick placement and CellOfExactly the reference it must match; the exactly
        // computed edges sit half a step either side of a plane or row centre.
        const CFarFieldMapper mapper(FarFieldGrid::FromSteps(step, step));
        // Every direction checked one at a time is checked again among all
        // of them at once (CellsOf takes several at a time).
        std::vector<Ray> seen;
        auto expectExactCell = [&](const Ray& ray) {
            seen.push_back(ray);
            return mapper.CellOf(ray) == mapper.CellOfExactly(ray);
        };
        // Strides of 7.3 and 5.1 steps sample edges throughout the grid without visiting each one;
        // nudges are in degrees.
        for (double gammaEdge = step / 2; gammaEdge < 180.0; gammaEdge += step * 7.3)
            for (double cEdge = step / 2; cEdge < 360.0; cEdge += step * 5.1)
                for (double nudge : {-2e-3, -1e-3, -1e-4, -1e-6, 0.0, 1e-6, 1e-4, 1e-3, 2e-3}) {
                    const double gamma = (gammaEdge + nudge) * kDegree, c = (cEdge + nudge) * kDegree;
                    const Ray ray = Direction(float(std::sin(gamma) * std::cos(c)),
                                              float(std::sin(gamma) * std::sin(c)), float(-std::cos(gamma)));
                    ASSERT_TRUE(expectExactCell(ray)) << "gamma " << gammaEdge + nudge << " C " << cEdge + nudge;
                }
        // The last edges (half a step below 180 and 360 degrees, which need
        // not be edges of the regular spacing), the axes and signed zeros.
        for (double nudge : {-1e-3, -1e-5, -1e-7, 0.0, 1e-7, 1e-5, 1e-3}) {
            // For steps that do not divide 180 or 360, such as 7 or 13, the last edges are not a
            // whole number of steps from 0.
            const double gamma = (180.0 - step / 2 + nudge) * kDegree, c = (360.0 - step / 2 + nudge) * kDegree;
            for (const Ray& ray : {Direction(float(std::sin(gamma)), 0.0f, float(-std::cos(gamma))),
                                   Direction(float(std::cos(c)), float(std::sin(c)), 0.3f),
                                   Direction(float(std::cos(c)), float(std::sin(c)), -0.7f)})
                ASSERT_TRUE(expectExactCell(ray)) << "nudge " << nudge;
        }
        for (float a : {0.0f, -0.0f, 1.0f, -1.0f, 1e-30f, -1e-30f})
            for (float b : {0.0f, -0.0f, 0.5f, -0.5f, 1e-30f, -1e-30f})
                for (float c : {0.0f, -0.0f, 0.25f, -1.0f}) {
                    const Ray ray = Direction(a, b, c);
                    ASSERT_TRUE(expectExactCell(ray)) << a << " " << b << " " << c;
                }
        std::mt19937_64 rng(11);
        for (int i = 0; i < 200000; ++i) {
            auto unit = [&] { return float(int64_t(rng() % 2000001) - 1000000) / 1e6f; };
            // Every third ray has a tiny m and every fifth a tiny n, putting it close to a C edge
            // or to gamma 90 degrees.
            const Ray ray = Direction(unit(), unit() * (i % 3 == 0 ? 1e-6f : 1.0f),
                                      unit() * (i % 5 == 0 ? 1e-6f : 1.0f));
            ASSERT_TRUE(expectExactCell(ray)) << i;
        }
        // Records that are not finite go nowhere, wherever they stand among the others.
        for (size_t k = 0; k < 4; ++k) {
            Ray ray = Direction(0.6f, 0.8f, 0.0f);
            (&ray.l)[k] = k % 2 ? kInf : kNaN;
            seen.insert(seen.begin() + std::ptrdiff_t(k * 7), ray);
        }
        // The counts are the whole list, one less and 3, so the batched CellsOf also handles
        // counts that are not a multiple of its group size.
        for (size_t count : {seen.size(), seen.size() - 1, size_t(3)}) {
            std::vector<int32_t> cells(count);
            mapper.CellsOf(seen.data(), count, cells.data());
            for (size_t i = 0; i < count; ++i) ASSERT_EQ(cells[i], mapper.CellOf(seen[i])) << i;
        }
    }
}

// The placement eight at a time works in single precision on directions of
// usable size only; directions of any other size, however long or short,
// and fluxes near the end of the float range are placed by the formula.
TEST(FarFieldGrid, QuickPlacementOfDirectionsOfAnySize) {
    constexpr double kDegree = kPi / 180.0;
    const CFarFieldMapper mapper(FarFieldGrid::FromSteps(5.0, 5.0));
    std::vector<Ray> rays;
    // Beside the edges, outside the margin of the placement but within what
    // squares of subnormal floats would lose.
    for (double gamma = 2.5; gamma < 180.0; gamma += 17.5)
        for (double c = 2.5; c < 360.0; c += 27.5)
            for (double nudge : {-3e-3, -1e-3, 1e-3, 3e-3}) {
                const double g = (gamma + nudge) * kDegree, a = (c - nudge) * kDegree;
                const double l = std::sin(g) * std::cos(a), m = std::sin(g) * std::sin(a), n = -std::cos(g);
                // Scales run from the smallest subnormal, 2^-149, to 2^127, through the sizes
                // where squares of the components underflow or overflow in float, so long and
                // short directions alike must reach the cell the formula gives.
                for (double scale : {0x1p-149, 0x1p-130, 1e-30, 1e-20, 3e-21, 0x1p-41, 0x1p-39, 1.0, 0x1p39, 0x1p41,
                                     0x1p62, 0x1p63, 1e30, 0x1p127})
                    rays.push_back(Direction(float(l * scale), float(m * scale), float(n * scale)));
                // Near the axis, where the length of (l, m) alone is tiny.
                for (double tiny : {1e-13, 1e-11, 1e-8})
                    rays.push_back(Direction(float(l * tiny), float(m * tiny), float(n)));
            }
    // Fluxes at the extremes of the float range, the smallest subnormal, infinity and NaN, all on
    // one direction.
    for (float flux : {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1e-45f, kInf, kNaN})
        rays.push_back(Direction(0.6f, 0.0f, 0.8f, flux));
    std::vector<int32_t> cells(rays.size());
    mapper.CellsOf(rays.data(), rays.size(), cells.data());
    const FarFieldGrid grid = FarFieldGrid::FromSteps(5.0, 5.0);
    for (size_t i = 0; i < rays.size(); ++i)
        ASSERT_EQ(cells[i], FarFieldCellOf(grid, rays[i]))
            << i << ": " << rays[i].l << " " << rays[i].m << " " << rays[i].n << " flux " << rays[i].flux;
}

// The pass without bounds or histogram takes its far-field rays eight at a
// time: records that are not finite anywhere among the eight, the caps and
// the rays left over after the last eight must be counted and placed as the
// full pass, which takes its rays one by one, counts and places them.
TEST(StatisticsPass, ReducedPassCountsAndPlacesLikeTheFullPass) {
    std::mt19937_64 rng(5);
    auto unit = [&] { return double(rng() >> 11) * (1.0 / 9007199254740992.0); };
    std::vector<Ray> rays(2 * CSlicedPass::kSliceRays + 1003);
    for (Ray& r : rays) {
        const double z = 2 * unit() - 1, phi = 2 * kPi * unit(), s = std::sqrt(1 - z * z);
        r = Direction(float(s * std::cos(phi)), float(s * std::sin(phi)), float(z), float(unit() * 3));
        r.y = float(unit() - 0.5);
    }
    // Every lane of a group of eight once, two in one group, a whole group,
    // and one in the rays after the last whole group of a block.
    for (size_t lane = 0; lane < 8; ++lane) (&rays[800 + 9 * lane].x)[lane % 7] = lane % 2 ? kNaN : -kInf;
    // Two non-finite records in the group 1600 to 1607, then a whole group of eight at 1608 to
    // 1615.
    rays[1601].z = kNaN, rays[1606].flux = kInf;
    for (size_t i = 1608; i < 1616; ++i) rays[i].m = kNaN;
    rays[rays.size() - 2].n = kNaN;
    // One ray in the top cap and two in the bottom cap, so both caps are compared with non-zero
    // values.
    rays[3000].l = rays[3000].m = 0, rays[3000].n = 1;
    rays[3005].l = rays[3005].m = 0, rays[3005].n = -1;
    rays[3006] = rays[3005];
    const FarFieldGrid grid = FarFieldGrid::FromSteps(5.0, 5.0);
    // The whole file at once, an odd batch of 517, and 8191, one short of a slice.
    for (size_t batch : {rays.size(), size_t(517), size_t(8191)}) {
        SCOPED_TRACE(testing::Message() << "batches of " << batch);
        CWorkerPool pool(2);
        FarField field, reducedField;
        ASSERT_TRUE(field.Allocate(grid));
        ASSERT_TRUE(reducedField.Allocate(grid));
        CStatisticsPass full(true, &field, nullptr, &pool);
        CStatisticsPass reduced(false, &reducedField, nullptr, &pool);
        for (size_t i = 0; i < rays.size(); i += batch) {
            full.Add(rays.data() + i, std::min(batch, rays.size() - i));
            reduced.Add(rays.data() + i, std::min(batch, rays.size() - i));
        }
        EXPECT_EQ(reduced.Result().rays, int64_t(rays.size()));
        // 8 lanes + 2 + 8 + 1 = 19 non-finite records, the first at 800.
        EXPECT_EQ(reduced.Result().invalidRays, 19);
        EXPECT_EQ(reduced.Result().firstInvalid, 800);
        EXPECT_EQ(full.Result().invalidRays, 19);
        EXPECT_EQ(full.Result().firstInvalid, 800);
        EXPECT_EQ(reduced.Result().fluxSum, full.Result().fluxSum);
        EXPECT_EQ(reducedField.flux, field.flux);
        EXPECT_EQ(reducedField.topCap, field.topCap);
        EXPECT_EQ(reducedField.bottomCap, field.bottomCap);
        EXPECT_GT(field.topCap, 0.0);
        EXPECT_EQ(std::memcmp(reducedField.cells.get(), field.cells.get(), grid.Cells() * sizeof(double)), 0);
    }
}
