/*
 * Keeps a histogram of ray flux by power of ten, works out the decade exponent of a float, merges
 * ray bounds, builds a table of lengths for the occupied decades, sorts filter flags and writes
 * numbers without regard to locale. DecadeExponent reads a table that BuildBinadeDecades makes by
 * running the ScaledDecade loop at the ends of each binary exponent range. HistogramBinades turns
 * that same table into bin indices. AddToHistogram fills the counts and flux sums that
 * ComputeHistogramPercentages and HistogramFluxTotal then read.
 */
#include "rayfile/RayStatistics.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <new>

// ---- flux histogram --------------------------------------------------------

std::unique_ptr<FluxHistogram> CreateHistogram() {
    std::unique_ptr<FluxHistogram> bins(new (std::nothrow) FluxHistogram());
    if (!bins) return nullptr;
    // Bin i holds the decade kLowestHistogramExponent + i, so the bins rise one power of ten at a
    // time.
    for (int i = 0; i < kHistogramBins; ++i) (*bins)[i].exponent = kLowestHistogramExponent + i;
    return bins;
}

namespace {
// The scaling loop for a finite x > 0.
int ScaledDecade(float x, int* leadingDigit) {
    int e = 0;
    if (x < 1.0f) {
        // Each step scales in double and rounds back to float, and the table below copies this
        // rounding, so table and loop give the same answer; 0.05 becomes 0.5 (e -1), then 5 (e
        // -2), leading digit 5.
        while (x < 1.0f) {
            x = static_cast<float>(double(x) * 10.0);
            --e;
        }
    } else {
        while (x >= 10.0f) {
            x = static_cast<float>(double(x) / 10.0);
            ++e;
        }
    }
    if (leadingDigit) *leadingDigit = static_cast<int>(x);
    return e;
}

// The loop's exponent grows with x, and a binade (one binary exponent) spans
// a factor of 2, so it holds at most one decade edge: one comparison of the
// bits against that edge gives the loop's answer without looping.
struct BinadeDecades {
    int16_t below = 0, above = 0;
    uint32_t firstAbove = 0;  // bits of the first float with `above`
    bool usable = false;
};

std::array<BinadeDecades, 256> BuildBinadeDecades() {
    std::array<BinadeDecades, 256> table{};
    // Exponent 0 (zero and subnormals) and 255 (infinities and NaN) are left unusable, so those
    // values go through the loop.
    for (uint32_t exponent = 1; exponent < 255; ++exponent) {
        const uint32_t first = exponent << 23, last = first | 0x7FFFFFu;
        auto decade = [](uint32_t bits) { return ScaledDecade(std::bit_cast<float>(bits), nullptr); };
        BinadeDecades& b = table[exponent];
        b.below = static_cast<int16_t>(decade(first));
        b.above = static_cast<int16_t>(decade(last));
        // The search below needs exactly two possible answers in the range; a wider spread keeps
        // usable false.
        if (b.above - b.below > 1) continue;  // left to the loop
        uint32_t lo = first, hi = last;
        // Finds the lowest bits whose decade is `above`. When below equals above, the search ends
        // at `first`, so every value in the range gets `above`.
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (decade(mid) == b.above) hi = mid;
            else lo = mid + 1;
        }
        b.firstAbove = lo;
        b.usable = true;
    }
    return table;
}
}  // namespace

int DecadeExponent(float x, int* leadingDigit) {
    if (x == 0.0f) {
        if (leadingDigit) *leadingDigit = 0;
        return 0;
    }
    // The scaling loop only ends for finite positive values.
    if (!(x > 0.0f) || std::isinf(x)) {
        if (leadingDigit) *leadingDigit = 0;
        return kNoDecade;
    }
    // The leading digit needs the scaled value that only the loop produces, so these calls skip
    // the table.
    if (leadingDigit) return ScaledDecade(x, leadingDigit);
    // Built once, on the first call that asks for no leading digit.
    static const std::array<BinadeDecades, 256> binades = BuildBinadeDecades();
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const BinadeDecades& b = binades[bits >> 23];
    if (!b.usable) return ScaledDecade(x, nullptr);  // subnormals
    // For x in [8, 16), below is 0, above is 1 and firstAbove holds the bits of 10.0f, so 12 gives
    // 1 and 9.5 gives 0.
    return bits >= b.firstAbove ? b.above : b.below;
}

int HistogramBinIndexByDecade(float flux) {
    const int index = DecadeExponent(flux) - kLowestHistogramExponent;
    // Decades outside the bins map to -1.
    return index >= 0 && index < kHistogramBins ? index : -1;
}

const std::array<HistogramBinade, 512>& HistogramBinades() {
    static const std::array<HistogramBinade, 512> table = [] {
        std::array<HistogramBinade, 512> bins{};
        const std::array<BinadeDecades, 256> decades = BuildBinadeDecades();
        // Positive normal floats only; the rest keeps usable false.
        for (uint32_t exponent = 1; exponent < 255; ++exponent) {
            const BinadeDecades& d = decades[exponent];
            if (!d.usable) continue;
            auto bin = [](int decade) {
                const int index = decade - kLowestHistogramExponent;
                return int16_t(index >= 0 && index < kHistogramBins ? index : -1);
            };
            // Only exponents 1 to 254 are filled; all other entries keep their zeroed defaults
            // with usable false.
            bins[exponent] = {bin(d.below), bin(d.above), d.firstAbove, true};
        }
        return bins;
    }();
    return table;
}

void AddToHistogram(FluxHistogram* bins, float flux) {
    if (!bins) return;
    const int index = HistogramBinIndex(flux);
    // A value with no bin is dropped and counts toward no bin.
    if (index < 0) return;
    HistogramBin& bin = (*bins)[index];
    ++bin.count;
    bin.fluxSum += flux;
}

void ComputeHistogramPercentages(FluxHistogram* bins, double totalFlux, int64_t rays) {
    if (!bins) return;
    const double rayCount = static_cast<float>(rays);
    for (HistogramBin& bin : *bins) {
        // A zero total, or no rays, gives zero percentages instead of dividing by zero.
        bin.fluxPercent = totalFlux != 0.0 ? bin.fluxSum / totalFlux * 100.0 : 0.0;
        bin.countPercent = rays > 0 ? double(bin.count) / rayCount * 100.0 : 0.0;
    }
}

double HistogramFluxTotal(const FluxHistogram* bins) {
    if (!bins) return 0.0;
    double total = 0.0;
    for (const HistogramBin& bin : *bins)
        if (bin.count != 0) total += bin.fluxSum;
    return total;
}

bool FluxTotalsAgree(double a, double b) { return ScientificText(a, 2) == ScientificText(b, 2); }

// ---- bounds ----------------------------------------------------------------

void RayBounds::Merge(const RayBounds& o) {
    minFlux = std::min(minFlux, o.minFlux);
    maxFlux = std::max(maxFlux, o.maxFlux);
    minX = std::min(minX, o.minX);
    maxX = std::max(maxX, o.maxX);
    minY = std::min(minY, o.minY);
    maxY = std::max(maxY, o.maxY);
    minZ = std::min(minZ, o.minZ);
    maxZ = std::max(maxZ, o.maxZ);
}

// ---- decade length table -----------------------------------------------

bool BuildDecadeLengthTable(const FluxHistogram& bins, float maxLength, DecadeLengthTable& table) {
    // Finds the first and last bins that hold rays; with none, the table gets one entry with
    // decade 0.
    int lo = 0, hi = -1;
    for (int i = 0; i < kHistogramBins; ++i) {
        if (bins[i].count == 0) continue;
        if (hi < 0) lo = i;
        hi = i;
    }
    const int count = hi < 0 ? 1 : hi - lo + 1;
    std::unique_ptr<float[]> lengths(new (std::nothrow) float[count]);
    if (!lengths) return false;
    table.lowestDecade = hi < 0 ? 0 : bins[lo].exponent;
    table.step = maxLength / static_cast<float>(count);
    // The lengths grow in equal steps: maxLength 10 with bins 3 to 7 occupied gives count 5, step
    // 2 and lengths 2, 4, 6, 8, 10.
    for (int i = 0; i < count; ++i) lengths[i] = static_cast<float>(i + 1) * table.step;
    table.lengths = std::move(lengths);
    table.count = count;
    return true;
}

// ---- far field from rays ---------------------------------------------------

bool IsDirectionOnlyFilter(int32_t flags) {
    const int32_t direction = PyramidDirectionFilter | ConusDirectionFilter;
    const int32_t others = BoxFilter | SphereFilter | IntensityRadiusFilter | IntensityIntervalFilter |
                           IntensityProcentFilter | PlaneFilter;
    // True only when a direction filter is set and none of the other listed filters is.
    return (flags & direction) != 0 && (flags & others) == 0;
}

// ---- locale-independent number texts ---------------------------------------

namespace {
template <typename T, typename... Format>
std::string ToChars(T value, Format... format) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    // A value that does not fit the buffer gives an empty string.
    if (result.ec != std::errc()) return std::string();
    return std::string(buffer, result.ptr);
}
}  // namespace

std::string FloatToString(float value) {
    // printf promotes the float to double; so do we, or the digits differ.
    return ToChars(double(value), std::chars_format::fixed, 6);
}

std::string ScientificText(double value, int digits) { return ToChars(value, std::chars_format::scientific, digits); }
