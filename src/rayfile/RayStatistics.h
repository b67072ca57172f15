#pragma once
// Measuring rays: bounds, the flux histogram by decade, the decade length
// table and the far field in cd/klm. Pure functions over plain records, shared
// by loading, filtering and reloading; the parallel pass that drives them over
// a whole file is in StatisticsPass.h.
#include <array>
#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "farfield/FarField.h"
#include "rayfile/Ray.h"

// ---- flux histogram --------------------------------------------------------

constexpr int kHistogramBins = 30;
constexpr int kLowestHistogramExponent = -15;  // bins cover 1e-15 .. 1e15 lm
// What DecadeExponent gives for a flux that has no decade: negative, infinite
// or NaN. It lies far below every bin and every decade table.
constexpr int kNoDecade = -1000;

struct HistogramBin {
    int32_t exponent = 0;
    uint32_t count = 0;
    double fluxSum = 0;
    double fluxPercent = 0;
    double countPercent = 0;
    bool selected = false;
};
using FluxHistogram = std::array<HistogramBin, kHistogramBins>;

// 30 empty bins with the exponents -15 .. 14; null when memory is short.
std::unique_ptr<FluxHistogram> CreateHistogram();

// The power of ten of x: x scaled into [1, 10) by steps of ten (each step in
// double, stored back in float), e the number of steps; the leading digit is
// the integer part of the scaled value. 0 gives 0 and a digit of 0. A
// negative, infinite or NaN x gives kNoDecade and a digit of 0.
int DecadeExponent(float x, int* leadingDigit = nullptr);

// The histogram bins of the floats of one binary exponent (and sign): a
// binade spans a factor of 2, so it meets at most one decade edge.
struct HistogramBinade {
    int16_t below = -1, above = -1;  // bins below and from firstAbove on; -1 none
    uint32_t firstAbove = 0;         // bits of the first float in `above`
    bool usable = false;             // false: ask DecadeExponent (zero, subnormal, negative, not finite)
};
// Indexed by the top nine bits of a float (sign and exponent).
const std::array<HistogramBinade, 512>& HistogramBinades();
int HistogramBinIndexByDecade(float flux);

// Index of the bin that counts `flux`, or -1 when no bin does. Inline, as
// the passes ask it for every ray.
inline int HistogramBinIndex(float flux) {
    static const std::array<HistogramBinade, 512>& binades = HistogramBinades();
    const uint32_t bits = std::bit_cast<uint32_t>(flux);
    const HistogramBinade& b = binades[bits >> 23];
    if (!b.usable) [[unlikely]]
        return HistogramBinIndexByDecade(flux);
    return bits >= b.firstAbove ? b.above : b.below;
}
void AddToHistogram(FluxHistogram* bins, float flux);
// Percentages of the total flux and of the ray count; 0 where the total or
// the count is 0. Does nothing without bins.
void ComputeHistogramPercentages(FluxHistogram* bins, double totalFlux, int64_t rays);
// Sum of fluxSum over the bins that hold a ray; 0 without bins.
double HistogramFluxTotal(const FluxHistogram* bins);
// Both totals printed as "%.2e" agree (three significant digits).
bool FluxTotalsAgree(double a, double b);

// ---- bounds ----------------------------------------------------------------

// Running bounds: minima start at FLT_MAX, maxima at -FLT_MAX. NaN values
// never replace a bound (every comparison with NaN is false).
struct RayBounds {
    float minFlux = FLT_MAX, maxFlux = -FLT_MAX;
    float minX = FLT_MAX, maxX = -FLT_MAX;
    float minY = FLT_MAX, maxY = -FLT_MAX;
    float minZ = FLT_MAX, maxZ = -FLT_MAX;

    void Add(const Ray& ray) {
        Update(ray.x, minX, maxX);
        Update(ray.y, minY, maxY);
        Update(ray.z, minZ, maxZ);
        Update(ray.flux, minFlux, maxFlux);
    }
    void Merge(const RayBounds& other);
    bool Empty() const { return maxX == -FLT_MAX && maxY == -FLT_MAX && maxZ == -FLT_MAX; }

private:
    static void Update(float v, float& lo, float& hi) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
};

// ---- decade length table -----------------------------------------------

// Display lengths per flux decade: entry i is (i + 1) * step, the brightest
// non-empty decade reaching the full length.
struct DecadeLengthTable {
    int lowestDecade = 0;
    float step = 0;
    std::unique_ptr<float[]> lengths;
    int count = 0;
};
// Built from the non-empty bins; with none the table has one entry (decade 0).
// False (table unchanged) when memory is short.
bool BuildDecadeLengthTable(const FluxHistogram& bins, float maxLength, DecadeLengthTable& table);

// A filter step whose only active filters look at directions: the far field
// of its rays is read from the unfiltered one (ComputeFarField).
bool IsDirectionOnlyFilter(int32_t flags);

// ---- locale-independent number texts ---------------------------------------

std::string FloatToString(float value);                // as "%f"
std::string ScientificText(double value, int digits);  // as "%.<digits>e"
