/*
 * Turns the bytes of an IES type C file into an IesFile, resamples it onto a regular C by gamma
 * grid, and integrates its flux. ParseIes finds the TILT= line and then reads every later number
 * in the file's fixed order through one NumberStream. Each announced count is checked against
 * MostValuesLeft before ReadAll resizes a vector, and the angles must rise with a coverage
 * Classify knows. BuildIesGrid and the flux functions expect a file ParseIes accepted: non-empty
 * rising angle vectors and exactly vertical times horizontal candela values. IesGridStep picks the
 * steps, and Locate and FoldIntoCoverage map grid angles onto the file's.
 */
#include "farfield/IesReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "core/NumberText.h"
#include "farfield/LightIntegral.h"

const char* const IesOnlyTypeCText = "The program support only C-Type IES files.";

namespace {

// Angles closer than this are one angle: files write 90, 90.0 or 90.00.
constexpr double kAngleTolerance = 1e-6;

// No luminaire comes near this; far beyond it the single-precision sums of
// the document would overflow.
constexpr double kLargestCandela = 1e12;

bool Near(double a, double b) { return std::fabs(a - b) <= kAngleTolerance; }

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The bytes after the line that starts (after blanks) with "TILT=", and the
// text after "TILT=" on that line; false when no line starts so.
bool FindTiltLine(std::string_view bytes, std::string_view& value, std::string_view& after) {
    // Only leading blanks are skipped and "TILT=" must be upper case. A line shorter than five
    // bytes just fails the compare, because substr stops at the line's end.
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t start = pos;
        while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\t')) ++start;
        std::size_t end = start;
        while (end < bytes.size() && !IsLineEnd(bytes[end])) ++end;
        const std::string_view line = bytes.substr(start, end - start);
        if (line.substr(0, 5) == "TILT=") {
            value = line.substr(5);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
            after = bytes.substr(end);
            return true;
        }
        // With CR LF, the loop stops at CR, and the next pass sees LF as an empty line and steps
        // over it. After the TILT line, `after` starts at its terminator, which is then read as a
        // separator.
        pos = end < bytes.size() ? end + 1 : end;
    }
    return false;
}

// Numbers split by blanks, tabs and line ends, read one by one.
class NumberStream {
public:
    explicit NumberStream(std::string_view bytes) : rest_(bytes) {}

    // The bytes not yet read; a value takes at least one of them and a
    // separator between two values another.
    std::uint64_t MostValuesLeft() const { return (std::uint64_t(rest_.size()) + 1) / 2; }

    bool Read(double& value, const char* what, std::string& reason) {
        std::string_view token;
        if (!NextToken(token)) {
            reason = std::string("The IES file ends before its ") + what + ".";
            return false;
        }
        if (!ReadWholeDecimal(token, DecimalComma::Allowed, value)) {
            reason = "The IES file holds \"" + QuoteToken(token) + "\" where its " + what + " should be.";
            return false;
        }
        return true;
    }

    // A fractional or out-of-range number is refused. NaN fails the floor test, and infinity fails
    // the range test, so the cast below only sees whole numbers within low .. high.
    bool ReadWhole(long long low, long long high, long long& value, const char* what, std::string& reason) {
        double number = 0;
        if (!Read(number, what, reason)) return false;
        if (number != std::floor(number) || number < double(low) || number > double(high)) {
            reason = std::string("The IES file gives ") + GeneralText(number) + " as its " + what + ".";
            return false;
        }
        value = (long long)number;
        return true;
    }

    bool ReadAll(std::vector<double>& values, std::size_t count, const char* what, std::string& reason) {
        values.resize(count);
        for (double& v : values)
            if (!Read(v, what, reason)) return false;
        return true;
    }

private:
    // Drops the token and the separators before it from rest_. It returns false only when nothing
    // but separators is left.
    bool NextToken(std::string_view& token) {
        std::size_t i = 0;
        while (i < rest_.size() && IsSpaceOrLineEnd(rest_[i])) ++i;
        std::size_t end = i;
        while (end < rest_.size() && !IsSpaceOrLineEnd(rest_[end])) ++end;
        token = rest_.substr(i, end - i);
        rest_.remove_prefix(end);
        return !token.empty();
    }

    std::string_view rest_;
};

// Strictly rising: equal neighbours or a NaN fail the comparison. One angle counts as rising.
bool Rising(const std::vector<double>& angles) {
    for (std::size_t i = 1; i < angles.size(); ++i)
        if (!(angles[i] > angles[i - 1])) return false;
    return true;
}

// Needs a non-empty h. The order of the tests decides overlapping cases: 0..180 is HalfC0C180,
// because Full needs a last angle above 180. 0, 90, 180, 270 is Full, and a single angle is
// Rotational whatever its value. Any other span, such as 0..45, is refused.
bool Classify(const std::vector<double>& h, IesCoverage& coverage) {
    const double first = h.front(), last = h.back();
    if (h.size() == 1) coverage = IesCoverage::Rotational;
    else if (Near(first, 0) && Near(last, 90)) coverage = IesCoverage::Quadrant;
    else if (Near(first, 0) && Near(last, 180)) coverage = IesCoverage::HalfC0C180;
    else if (Near(first, 90) && Near(last, 270)) coverage = IesCoverage::HalfC90C270;
    else if (Near(first, 0) && last > 180 && last <= 360 + kAngleTolerance) coverage = IesCoverage::Full;
    else return false;
    return true;
}

// Where x falls on the rising axis: between axis[k] and axis[k + 1] at the
// fraction t (k + 1 == count for the last point). False outside the axis.
bool Locate(const std::vector<double>& axis, std::size_t count, double x, std::size_t& k, double& t) {
    if (x < axis[0] - kAngleTolerance || x > axis[count - 1] + kAngleTolerance) return false;
    const auto it = std::upper_bound(axis.begin(), axis.begin() + count, x);
    k = it == axis.begin() ? 0 : std::size_t(it - axis.begin()) - 1;
    if (k + 1 >= count) {
        k = count - 1;
        t = 0;
        return true;
    }
    t = std::clamp((x - axis[k]) / (axis[k + 1] - axis[k]), 0.0, 1.0);
    return true;
}

// The angle within the covered range whose plane a plane at c (0 <= c < 360)
// repeats.
double FoldIntoCoverage(double c, IesCoverage coverage) {
    switch (coverage) {
        case IesCoverage::Quadrant:
            if (c > 180) c = 360 - c;
            return c > 90 ? 180 - c : c;
        case IesCoverage::HalfC0C180: return c > 180 ? 360 - c : c;
        case IesCoverage::HalfC90C270:
            if (c < 90) return 180 - c;
            return c > 270 ? 540 - c : c;
        case IesCoverage::Rotational:
        case IesCoverage::Full: break;
    }
    return c;
}

}  // namespace

bool ParseIes(std::string_view bytes, IesFile& file, std::string& reason) {
    std::string_view tilt, body;
    if (!FindTiltLine(bytes, tilt, body)) {
        reason = "The IES file has no line starting with \"TILT=\".";
        return false;
    }
    NumberStream numbers(body);
    // Any other TILT value goes straight on to the lamp values.
    if (tilt == "INCLUDE") {
        // Lamp-to-luminaire geometry, then the count of tilt angles and that
        // many angles and factors: passed over, tilt is not applied.
        long long geometry = 0, tiltCount = 0;
        if (!numbers.ReadWhole(0, INT_MAX, geometry, "lamp-to-luminaire geometry", reason) ||
            !numbers.ReadWhole(0, INT_MAX, tiltCount, "number of tilt angles", reason))
            return false;
        // tiltCount is at most INT_MAX, so doubling it cannot overflow. A too-short file is
        // refused with this reason before any tilt value is read.
        if (std::uint64_t(tiltCount) * 2 > numbers.MostValuesLeft()) {
            reason = "The IES file announces more tilt angles than it holds.";
            return false;
        }
        double skipped = 0;
        for (long long i = 0; i < tiltCount * 2; ++i)
            if (!numbers.Read(skipped, "tilt table", reason)) return false;
    }

    // Everything is read into a local record, so `file` is only touched by the move at the end.
    IesFile read;
    double lamps = 0, verticalCount = 0, horizontalCount = 0, type = 0;
    // The photometric type is the sixth number, so it is refused before the rest of the header is
    // read.
    if (!numbers.Read(lamps, "number of lamps", reason) ||
        !numbers.Read(read.lumensPerLamp, "lumens per lamp", reason) ||
        !numbers.Read(read.multiplier, "candela multiplier", reason) ||
        !numbers.Read(verticalCount, "number of vertical angles", reason) ||
        !numbers.Read(horizontalCount, "number of horizontal angles", reason) ||
        !numbers.Read(type, "photometric type", reason))
        return false;
    if (type != 1) {
        // Types A and B measure from another axis; read as type C they
        // would give a plausible but wrong solid.
        reason = IesOnlyTypeCText;
        return false;
    }
    read.photometricType = 1;
    if (lamps != std::floor(lamps) || lamps < 1 || lamps > INT_MAX) {
        reason = "The IES file gives " + GeneralText(lamps) + " as its number of lamps.";
        return false;
    }
    read.lampCount = int(lamps);
    // Written as a negation so that NaN is refused along with zero and negative multipliers.
    if (!(read.multiplier > 0)) {
        reason = "The IES file gives " + GeneralText(read.multiplier) + " as its candela multiplier.";
        return false;
    }
    const auto countOk = [](double n) { return n == std::floor(n) && n >= 1 && n <= INT_MAX; };
    if (!countOk(verticalCount) || verticalCount < 2) {
        reason = "The IES file gives " + GeneralText(verticalCount) +
                 " as its number of vertical angles; at least 2 are needed.";
        return false;
    }
    if (!countOk(horizontalCount)) {
        reason = "The IES file gives " + GeneralText(horizontalCount) + " as its number of horizontal angles.";
        return false;
    }
    double units = 0;
    if (!numbers.Read(units, "units type", reason) || !numbers.Read(read.width, "width", reason) ||
        !numbers.Read(read.length, "length", reason) || !numbers.Read(read.height, "height", reason))
        return false;
    // The units value is clamped to -1 .. 100 before narrowing, so a huge finite value cannot
    // overflow the int.
    read.unitsType = int(std::clamp(units, -1.0, 100.0));
    // Read only to keep the number stream in step; the value is discarded.
    double futureUse = 0;
    if (!numbers.Read(read.ballastFactor, "ballast factor", reason) ||
        !numbers.Read(futureUse, "ballast-lamp factor", reason) ||
        !numbers.Read(read.inputWatts, "input watts", reason))
        return false;

    // Each count is at most INT_MAX, so nV + nH + nV * nH fits in 64 bits. Example: 3 vertical and
    // 2 horizontal angles need 11 values, that is at least 21 bytes left.
    const std::uint64_t nV = std::uint64_t(verticalCount), nH = std::uint64_t(horizontalCount);
    if (nV + nH + nV * nH > numbers.MostValuesLeft()) {
        reason = "The IES file announces " + std::to_string(nV) + " x " + std::to_string(nH) +
                 " candela values but is too short to hold them.";
        return false;
    }
    if (!numbers.ReadAll(read.verticalAngles, nV, "vertical angles", reason) ||
        !numbers.ReadAll(read.horizontalAngles, nH, "horizontal angles", reason) ||
        !numbers.ReadAll(read.candelas, nV * nH, "candela values", reason))
        return false;
    // The limit applies to the scaled value, because the multiplier is applied only later, in
    // BuildIesGrid and IesLuminaireFlux.
    for (double cd : read.candelas)
        if (std::fabs(cd * read.multiplier) > kLargestCandela) {
            reason = "The IES file holds an intensity of " + GeneralText(cd * read.multiplier) +
                     " cd, beyond any luminaire.";
            return false;
        }

    const std::vector<double>& v = read.verticalAngles;
    if (!Rising(v) || v.front() < -kAngleTolerance || v.back() > 180 + kAngleTolerance) {
        reason = "The vertical angles of the IES file do not rise within 0 to 180 degrees.";
        return false;
    }
    // horizontalAngles holds at least one angle here, so front and back exist. Classify runs only
    // on rising angles.
    if (!Rising(read.horizontalAngles) || !Classify(read.horizontalAngles, read.coverage)) {
        reason = "The horizontal angles of the IES file (" + GeneralText(read.horizontalAngles.front()) + " to " +
                 GeneralText(read.horizontalAngles.back()) +
                 ") are not rising over 0-90, 0-180, 90-270 or 0-360 degrees.";
        return false;
    }
    file = std::move(read);
    return true;
}

// finest starts at the closing gap or 90, so the step never exceeds 90. Examples: a finest spacing
// of 2.5 gives n = 36 and step 2.5; 7 gives ceil(12.86) = 13 and step 6.92; 0.3 gives 300, capped
// to n = 180 and step 0.5. The 1e-9 keeps a quotient of 36 with rounding noise from becoming 37.
double IesGridStep(const std::vector<double>& angles, double closingGap) {
    double finest = closingGap > 0 ? closingGap : 90.0;
    for (std::size_t i = 1; i < angles.size(); ++i) finest = std::min(finest, angles[i] - angles[i - 1]);
    const double quotient = 90.0 / finest;
    const double n = quotient >= 180 ? 180 : std::max(1.0, std::ceil(quotient - 1e-9));
    return 90.0 / n;
}

FarField BuildIesGrid(const IesFile& file) {
    const std::vector<double>& v = file.verticalAngles;
    const std::vector<double>& h = file.horizontalAngles;
    const std::size_t nV = v.size();
    // A closing plane at 360 repeats C 0; the gap up to 360 is bridged from
    // the last plane to plane 0 instead.
    std::size_t rows = h.size();
    // Example: 0, 90, 180, 270, 360 uses 4 rows, and the gap from 270 to 360 is bridged to plane 0
    // below.
    if (file.coverage == IesCoverage::Full && Near(h.back(), 360)) --rows;

    const double gammaStep = IesGridStep(v, 0);
    double cStep = std::max(gammaStep, 5.0);
    if (file.coverage != IesCoverage::Rotational) {
        const std::vector<double> used(h.begin(), h.begin() + std::ptrdiff_t(rows));
        // For a full file the gap from the last used plane to 360 also bounds the step. For 0, 90,
        // 180, 270 it is 90, which gives 4 planes.
        cStep = IesGridStep(used, file.coverage == IesCoverage::Full ? 360 - used.back() : 0);
    }
    FarField field;
    // Steps of at least half a degree make at most 720 x 361 values.
    if (!field.Allocate(GridForSteps(cStep, gammaStep))) return field;
    const FarFieldGrid& grid = field.grid;
    const int gammas = grid.Rows();

    // Where each gamma row falls among the vertical angles (or outside).
    struct Bracket {
        bool inside;
        std::size_t k;
        double t;
    };
    // The position among the vertical angles is the same for every plane, so it is found once per
    // gamma row. Rows outside the vertical range keep inside = false, and their cells are not
    // written.
    std::vector<Bracket> gammaAt(static_cast<std::size_t>(gammas));
    for (int g = 0; g < gammas; ++g) {
        Bracket& b = gammaAt[std::size_t(g)];
        b.inside = Locate(v, nV, g * grid.gammaStep, b.k, b.t);
    }
    // Rows are horizontal-major, nV values each. When t is 0, r[k + 1] is not read, which matters
    // at the last vertical angle, where k + 1 would be past the row.
    const auto rowValue = [&](std::size_t row, const Bracket& b) {
        const double* r = file.candelas.data() + row * nV;
        return b.t == 0 ? r[b.k] : r[b.k] + (r[b.k + 1] - r[b.k]) * b.t;
    };

    for (int p = 0; p < grid.planes; ++p) {
        std::size_t rowA = 0, rowB = 0;
        double t = 0;
        // A rotational file keeps row 0 with t = 0, so every plane copies it.
        if (file.coverage != IesCoverage::Rotational) {
            const double s = FoldIntoCoverage(p * grid.cStep, file.coverage);
            // Example: planes 0, 90, 180, 270 and s = 315 give t = (315 - 270) / 90 = 0.5, the
            // mean of plane 270 and plane 0.
            if (file.coverage == IesCoverage::Full && s > h[rows - 1]) {
                rowA = rows - 1;
                rowB = 0;
                t = (s - h[rows - 1]) / (360 - h[rows - 1]);
            } else {
                // Folding keeps s within the covered range; rounding may put
                // it a hair outside, which counts as the nearest end.
                const double clamped = std::clamp(s, h[0], h[rows - 1]);
                // The return value is not needed because clamped lies on the axis. t is 0 at the
                // last row, so rowB never passes rows - 1.
                Locate(h, rows, clamped, rowA, t);
                rowB = t > 0 ? rowA + 1 : rowA;
            }
        }
        // The plane's gamma values are written at consecutive offsets from Index(p, 0).
        double* plane = field.cells.get() + grid.Index(p, 0);
        for (int g = 0; g < gammas; ++g) {
            const Bracket& b = gammaAt[std::size_t(g)];
            if (!b.inside) continue;
            const double a = rowValue(rowA, b);
            // Interpolates first along gamma in each of the two rows, then between the two planes
            // by t. The multiplier is applied once at the end.
            const double value = t == 0 ? a : a + (rowValue(rowB, b) - a) * t;
            plane[g] = value * file.multiplier;
        }
    }
    return field;
}

double IesLuminaireFlux(const IesFile& file) {
    // A full file without a plane at 360 closes the circle with plane 0;
    // every other coverage spans the part its symmetry repeats.
    const bool closed = file.coverage == IesCoverage::Full && !Near(file.horizontalAngles.back(), 360);
    // The candela table is integrated as written and the result scaled by the multiplier.
    return TableLight(file.horizontalAngles, file.verticalAngles, file.candelas,
                      closed ? CPlaneCircle::Closed : CPlaneCircle::Repeated) *
           file.multiplier;
}

double IesLampSetFlux(const IesFile& file, double integratedFlux) {
    // Example: 2 lamps of 1000 lm give 2000. A lumens-per-lamp value of 0 or below returns the
    // integrated flux the caller passes.
    return file.lumensPerLamp > 0 ? file.lumensPerLamp * file.lampCount : integratedFlux;
}
