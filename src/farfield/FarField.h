#pragma once
// The far field on an even C-plane / gamma grid, in cd/klm: the one form in
// which every producer hands a far field to a far-field document
// (IFernInterface::SetGrid). The ray statistics gather fluxes into it and
// ComputeFarField turns them into intensities; the IES and TTL readers fill
// it with their resampled tables. It knows directions and values only.
#include <bit>
#include <cmath>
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
// Maps directions to cells of one grid. CellOf places a direction by two
// ratios that grow with its angles (no atan, no acos), against the cell
// edges converted into the same ratios; within a margin far wider than the
// rounding of either way it takes the exact formula, so it always gives the
// cell of the exact formula, which CellOfExactly computes alone. Inline, as
// the passes ask it for every ray.
class CFarFieldMapper {
public:
    explicit CFarFieldMapper(const FarFieldGrid& grid);
    // The cell index (>= 0, always inside the grid) or a FarFieldTarget of a
    // direction (l, m, n) carrying `flux`.
    int32_t CellOf(float l, float m, float n, float flux) const {
        // One test for all four: their sum in double is finite unless one is not.
        if (!std::isfinite(double(l) + double(m) + double(n) + double(flux))) [[unlikely]]
            return FarFieldSkip;
        return CellOfFinite(l, m, n);
    }
    // The same for a direction and flux known to be finite.
    int32_t CellOfFinite(float dl, float dm, float dn) const {
        if (dl == 0.0f && dm == 0.0f) [[unlikely]]
            return CellOfExactly(dl, dm, dn);
        // The elevation ratio n / (|n| + s), s the length of (l, m), and the
        // azimuth ratio: the quadrant (0 to 3, counted from +x towards +y)
        // plus the share of the coordinate that grows in it. Both grow with
        // their angle and change by at most 1 per radian, so a margin of the
        // ratio is at least as wide in radians. One division serves both.
        const double l = dl, m = dm, n = dn;
        const double al = std::fabs(l), am = std::fabs(m);
        const double elevationBelow = std::fabs(n) + std::sqrt(l * l + m * m), azimuthBelow = al + am;
        const double reciprocal = 1.0 / (elevationBelow * azimuthBelow);
        const bool mNegative = m < 0.0, odd = mNegative != (l < 0.0);
        // (odd ? al : am) by the bits: random directions would mispredict a branch.
        const uint64_t pick = uint64_t(0) - uint64_t(odd);
        const double grows = std::bit_cast<double>((std::bit_cast<uint64_t>(al) & pick) |
                                                   (std::bit_cast<uint64_t>(am) & ~pick));
        const double elevation = n * azimuthBelow * reciprocal;
        const double azimuth = double(2 * int(mNegative) + int(odd)) + grows * elevationBelow * reciprocal;
        bool nearEdge = false;
        const int32_t row = gamma_.Between(elevation, nearEdge);
        const int32_t planeStart = azimuth_.Between(azimuth, nearEdge);
        if (nearEdge) [[unlikely]]
            return CellOfExactly(dl, dm, dn);
        return row < 0 ? row : planeStart + row;
    }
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
    // CellOf of `count` records at once, several at a time where the
    // processor can: `lmnf` points at the l of the first record, followed by
    // its m, n and flux; the next record's l lies `stride` floats further.
    void CellsOf(const float* lmnf, size_t stride, size_t count, int32_t* cells) const;
    template <class Record>
    void CellsOf(const Record* records, size_t count, int32_t* cells) const {
        static_assert(sizeof(Record) % sizeof(float) == 0);
        static_assert(offsetof(Record, m) == offsetof(Record, l) + sizeof(float) &&
                      offsetof(Record, n) == offsetof(Record, m) + sizeof(float) &&
                      offsetof(Record, flux) == offsetof(Record, n) + sizeof(float));
        if (count > 0) CellsOf(&records->l, sizeof(Record) / sizeof(float), count, cells);
    }

private:
    // What lies between the edges of the cells along one ratio, by a table
    // of bins over the ratio's range: per bin the one edge near it, with the
    // values below and from it on; a bin near no edge holds its value twice,
    // a bin near more than one edge has a NaN edge (always too near).
    class CRatioBins {
    public:
        CRatioBins() = default;
        // `edges` sorted within [low, high]; `between` one more than them.
        CRatioBins(const std::vector<double>& edges, const std::vector<int32_t>& between, double low, double high);
        // The value between the edges around x; sets `nearEdge` when x lies
        // within the margin of an edge (the value may then be wrong).
        int32_t Between(double x, bool& nearEdge) const {
            const double at = (x - low_) * scale_;
            const size_t bin = at <= 0.0 ? 0 : at >= lastBin_ ? size_t(lastBin_) : size_t(at);
            const Bin& b = bins_[bin];
            nearEdge |= !(std::fabs(x - b.edge) > kMargin);
            return x < b.edge ? b.below : b.above;
        }
        // Far beyond the rounding of both ways (below 1e-7 radians even
        // where acos loses precision next to its poles), yet few rays fall
        // within it.
        static constexpr double kMargin = 4e-6;

        // Open to the look-ups several at a time (FarField.cpp); the class
        // itself is the mapper's own.
        struct Bin {
            double edge;
            int32_t below, above;
        };
        std::vector<Bin> bins_;
        // The same bins in single precision for the look-ups eight at a
        // time: per bin its edge, then the bits of below and of above, and
        // one float of padding.
        std::vector<float> singleBins_;
        double low_ = 0, scale_ = 0, lastBin_ = 0;
    };

    void CellsOfEight(const float* lmnf, size_t stride, size_t count, int32_t* cells) const;

    FarFieldGrid grid_;
    CRatioBins gamma_;    // the row, or a cap (FarFieldTarget)
    CRatioBins azimuth_;  // the first cell of the plane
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
        if (target >= 0) cells[size_t(target)] += rayFlux;
        else if (target == FarFieldBottomCap) bottomCap += rayFlux;
        else if (target == FarFieldTopCap) topCap += rayFlux;
        else return;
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
