#pragma once
// The far field on an even C-plane / gamma grid, in cd/klm: the one form in
// which every producer hands a far field to a far-field document
// (IFernInterface::SetGrid). The ray statistics gather fluxes into it and
// ComputeFarField turns them into intensities; the IES and TTL readers fill
// it with their resampled tables. It knows directions and values only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The C-plane / gamma grid. Every user of the grid (allocation, clearing,
// accumulation, smoothing, hand-over) takes its dimensions from here, so they
// can never disagree for steps such as 0.3 that do not divide exactly.
struct FarFieldGrid {
    double cStep = 5.0;      // degrees between C-planes
    double gammaStep = 5.0;  // degrees between gamma rows
    int planes = 72;         // nC
    int gammaSteps = 36;     // nG: rows 0 .. nG

    // 360 / cStep and 180 / gammaStep rounded to the nearest integer (at
    // least 1 each). Non-finite or non-positive steps fall back to 5 degrees.
    static FarFieldGrid FromSteps(double cStep, double gammaStep);
    // From FarFieldCStep and FarFieldGammaStep.
    static FarFieldGrid FromSettings();

    int Rows() const { return gammaSteps + 1; }
    size_t Cells() const { return size_t(planes) * size_t(Rows()); }
    size_t Index(int plane, int row) const { return size_t(plane) * size_t(Rows()) + size_t(row); }
    bool operator==(const FarFieldGrid& other) const = default;
};

// Where a ray's flux goes in the far field.
enum FarFieldTarget : int32_t {
    FarFieldBottomCap = -1,  // within half a gamma step of -z
    FarFieldTopCap = -2,     // within half a gamma step of +z
    FarFieldSkip = -3,       // a non-finite direction or flux: counted nowhere
};
// Counts the thresholds (sorted, within [low, high]) that lie below a value
// by a table of bins over [low, high], or tells that the value lies within
// `margin` of one of them.
class CThresholdCounter {
public:
    CThresholdCounter() = default;
    CThresholdCounter(std::vector<double> thresholds, double low, double high, double margin);
    // The thresholds below x, or -1 when x lies within the margin of one.
    int Count(double x) const {
        const double at = (x - low_) * scale_;
        const int bin = at <= 0.0 ? 0 : at >= lastBin_ ? int(lastBin_) : int(at);
        const int32_t first = firstBelow_[size_t(bin)];
        int i = first & kIndexBits;
        if (first & kCrowded) [[unlikely]] {
            while (thresholds_[size_t(i)] < x - margin_) ++i;
        } else {
            // At most one threshold near the bin: one step, without a branch
            // that random values would mispredict.
            i += int(thresholds_[size_t(i)] < x - margin_);
        }
        // The list ends in an infinite threshold, so i is always a valid index.
        if (thresholds_[size_t(i)] <= x + margin_) [[unlikely]]
            return -1;
        return i;
    }

private:
    std::vector<double> thresholds_;
    static constexpr int32_t kCrowded = int32_t(1) << 30;  // a bin near more than one threshold
    static constexpr int32_t kIndexBits = kCrowded - 1;
    // Per bin: the thresholds below its start by more than the margin, and kCrowded.
    std::vector<int32_t> firstBelow_;
    double low_ = 0, scale_ = 0, lastBin_ = 0, margin_ = 0;
};

// Maps directions to cells of one grid. CellOf places a direction by two
// ratios that grow with its angles (no atan, no acos), against the cell
// edges converted into the same ratios; within a margin far wider than the
// rounding of either way it takes the exact formula, so it always gives the
// cell of the exact formula, which CellOfExactly computes alone.
class CFarFieldMapper {
public:
    explicit CFarFieldMapper(const FarFieldGrid& grid);
    // The cell index (>= 0, always inside the grid) or a FarFieldTarget of a
    // direction (l, m, n) carrying `flux`.
    int32_t CellOf(float l, float m, float n, float flux) const;
    // The same without the skip test, by the formula alone.
    int32_t CellOfExactly(float l, float m, float n) const;
    // The same for any record with direction cosines l, m, n and a flux (a
    // ray), so that the far field needs no ray type of its own.
    template <class Record>
    int32_t CellOf(const Record& ray) const {
        return CellOf(ray.l, ray.m, ray.n, ray.flux);
    }
    template <class Record>
    int32_t CellOfExactly(const Record& ray) const {
        return CellOfExactly(ray.l, ray.m, ray.n);
    }

private:
    FarFieldGrid grid_;
    // Between consecutive gamma edges: the row, or a cap (FarFieldTarget).
    CThresholdCounter gammaEdges_;
    std::vector<int32_t> rowBetween_;
    // Between consecutive C edges: the plane.
    CThresholdCounter cEdges_;
    std::vector<int32_t> planeBetween_;
};
// The target of one direction, by the formula (a pass over many rays keeps a
// CFarFieldMapper).
int32_t FarFieldTargetOf(const FarFieldGrid& grid, float l, float m, float n, float flux);
template <class Record>
int32_t FarFieldCellOf(const FarFieldGrid& grid, const Record& ray) {
    return FarFieldTargetOf(grid, ray.l, ray.m, ray.n, ray.flux);
}

// The gathered fluxes and, after ComputeFarField, the intensities (cd/klm);
// an imported table holds intensities only (flux and caps stay 0).
struct FarField {
    FarFieldGrid grid;
    std::unique_ptr<double[]> cells;  // grid.Cells() values
    double flux = 0;                  // lm while gathering, then klm
    double topCap = 0;                // flux, then intensity
    double bottomCap = 0;

    // Sizes the cells for `grid` (all zero); false when memory is short.
    bool Allocate(const FarFieldGrid& grid);
    void Clear();
    void Add(int32_t target, float rayFlux) {
        if (target >= 0)
            cells[size_t(target)] += rayFlux;
        else if (target == FarFieldBottomCap)
            bottomCap += rayFlux;
        else if (target == FarFieldTopCap)
            topCap += rayFlux;
        else
            return;
        flux += rayFlux;
    }
    // One ray; a pass over many uses a CFarFieldMapper and Add.
    template <class Record>
    void Accumulate(const Record& ray) {
        Add(FarFieldCellOf(grid, ray), ray.flux);
    }
};

// Turns the gathered fluxes into intensities in cd/klm, smoothing poles and
// azimuth, or (restore) copies the saved grid back. A direction-only filter
// step selects cells of the saved (unfiltered) distribution instead. A
// gathered flux of 0 gives a zero field. keepCopy stores the result in saved.
// `saved` must have the same grid.
void ComputeFarField(FarField& field, FarField& saved, bool restore, bool keepCopy, bool directionOnly);
