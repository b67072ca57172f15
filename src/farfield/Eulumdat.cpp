#include "farfield/Eulumdat.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "core/FileCommit.h"
#include "core/NumberText.h"
#include "core/OutputFile.h"
#include "core/PathParts.h"
#include "core/UserInterface.h"
#include "core/WorkerPool.h"
#include "farfield/LightIntegral.h"

const char* const LdtTypeOutOfRangeText = "Type indicator out of range [line 2].\n";
const char* const LdtSymmetryOutOfRangeText = "Symmetry indicator out of range [line 3].\n";
const char* const LdtBadCPlaneCountText = "Bad number of C-planes [line 4].\n";
const char* const LdtBadCDistanceText = "Bad distance between C-planes [line 5].\n";
const char* const LdtBadGammaCountText = "Bad number of intensities in each C-planes [line 6].\n";
const char* const LdtBadGammaDistanceText = "Bad distance between intensities [line 7].\n";
const char* const LdtNoLampSetsText = "Standart sets of lamps is null [line 26].\n";
const char* const LdtIncompleteText = "There is not enough information in file. File is not complete.";

namespace {

constexpr size_t kMaxTextLine = 254;
// Listed angles are written with two decimals at most: closer than this they agree.
constexpr double kAngleTolerance = 0.01;

// A listed angle as a save writes it: the shortest plain decimal that reads
// back as the same float. Six digits would leave up to 0.0005 on an angle
// beyond 100 degrees, and a fine odd step (180/1799) is then no longer told
// from its neighbours by a short list of angles.
std::string AngleText(float angle) {
    char buffer[64];  // any float in fixed notation: 48 characters at most
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, angle, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : GeneralText(angle);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int32_t ToInt32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

float ToFloat(double v) {
    const double limit = std::numeric_limits<float>::max();
    return float(std::clamp(v, -limit, limit));
}

std::string TextLine(std::string_view line) { return std::string(line.substr(0, kMaxTextLine)); }

std::string Fixed(double value, int decimals) {
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

// A value printed with `decimals` decimals, then written as that number,
// as every real is (%g): 87.00 goes out as 87, 45.50 as 45.5.
std::string FixedThenGeneral(double value, int decimals) {
    const DecimalPrefix read = ReadDecimal(Fixed(value, decimals), DecimalComma::Refused);
    return GeneralText(read.inRange ? read.value : 0.0);
}

// The header fields the validator and the reader share.
struct Header {
    int64_t Ityp = 0, Isym = 0, Mc = 0, Ng = 0, lampSets = 0;
    double Dc = 0, Dg = 0;
    int64_t storedPlanes = 0, firstStoredPlane = 0;
    int64_t requiredLines = 0;
    size_t directRatioLine = 0, cAngleLine = 0, gammaLine = 0, intensityLine = 0;  // 0-based

    Header() = default;
    explicit Header(const std::vector<std::string_view>& lines) {
        auto line = [&](size_t number) { return number <= lines.size() ? lines[number - 1] : std::string_view(); };
        Ityp = LdtLeadingInteger(line(2));
        Isym = LdtLeadingInteger(line(3));
        Mc = LdtLeadingInteger(line(4));
        Dc = LdtLeadingReal(line(5));
        Ng = LdtLeadingInteger(line(6));
        Dg = LdtLeadingReal(line(7));
        lampSets = LdtLeadingInteger(line(26));
        switch (Isym) {
            case 0: storedPlanes = Mc; break;
            case 2: storedPlanes = Mc / 2 + 1; break;
            case 3: storedPlanes = Mc / 2 + 1, firstStoredPlane = Mc / 4; break;
            case 4: storedPlanes = Mc / 4 + 1; break;
            default: storedPlanes = 1; break;
        }
    }

    bool CountsValid() const {
        return Mc >= 1 && Mc <= kMaxLdtCPlanes && Ng >= 2 && Ng <= kMaxLdtGammas && lampSets >= 1 &&
               lampSets <= kMaxLdtLampSets;
    }

    void PlaceLines() {
        requiredLines = 36 + 6 * lampSets + Mc + (storedPlanes + 1) * Ng;
        directRatioLine = size_t(26 + 6 * lampSets);
        cAngleLine = directRatioLine + 10;
        gammaLine = cAngleLine + size_t(Mc);
        intensityLine = gammaLine + size_t(Ng);
    }
};

std::string HeaderMessages(const Header& h) {
    std::string messages;
    if (h.Ityp < 0 || h.Ityp > 3) messages += LdtTypeOutOfRangeText;
    if (h.Isym < 0 || h.Isym > 4) messages += LdtSymmetryOutOfRangeText;
    const bool quarters = h.Isym == 3 || h.Isym == 4;
    if (h.Mc < 1 || h.Mc > kMaxLdtCPlanes || (h.Mc % 2 != 0 && h.Mc != 1) || (quarters && h.Mc % 4 != 0))
        messages += LdtBadCPlaneCountText;
    if (h.Ng < 2 || h.Ng > kMaxLdtGammas) messages += LdtBadGammaCountText;
    if (h.lampSets < 1 || h.lampSets > kMaxLdtLampSets) messages += LdtNoLampSetsText;
    return messages;
}

std::string LineMessage(const char* text, size_t zeroBasedLine) {
    return std::string(text) + " [line " + std::to_string(zeroBasedLine + 1) + "].\n";
}

// Walks a file line by line: CR LF, LF and a lone CR each end a line; a last
// line without a line end counts; leading byte-order marks are no part of
// line 1. The numeric tail is read through it without a list of its lines.
class LineCursor {
public:
    explicit LineCursor(std::string_view bytes) {
        while (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        p_ = bytes.data();
        end_ = bytes.data() + bytes.size();
    }
    // The lines of a piece of a file that starts at a line's start.
    LineCursor(const char* first, const char* last) : p_(first), end_(last) {}

    bool AtEnd() const { return p_ == end_; }
    // The bytes not read yet.
    std::string_view Rest() const { return std::string_view(p_, size_t(end_ - p_)); }
    void SkipRest() { p_ = end_; }

    // The next line without its end; false after the last.
    bool Next(std::string_view& line) {
        if (p_ == end_) return false;
        const char* q = p_;
        while (q != end_ && *q != '\r' && *q != '\n') ++q;
        line = std::string_view(p_, size_t(q - p_));
        p_ = PastLineEnd(q);
        return true;
    }

    // The next line read as a value line: one number (a decimal comma
    // allowed) between blanks and nothing else, within the float range;
    // false when there is none or it holds no such number. The line is
    // used up either way.
    bool NextNumber(float& out) {
        // Read where the line starts, without finding its end first: the
        // number reader stops where the number ends.
        const char* q = p_;
        while (q != end_ && IsBlankInLine(*q)) ++q;
        const DecimalPrefix read = ReadDecimal(std::string_view(q, size_t(end_ - q)), DecimalComma::Allowed);
        if (read.length) {
            q += read.length;
            while (q != end_ && IsBlankInLine(*q)) ++q;
            if ((q == end_ || *q == '\r' || *q == '\n') && read.inRange &&
                std::fabs(read.value) <= std::numeric_limits<float>::max()) {
                p_ = PastLineEnd(q);
                out = float(read.value);
                return true;
            }
        }
        std::string_view line;
        Next(line);
        return false;
    }

private:
    const char* PastLineEnd(const char* q) const {
        if (q == end_) return q;
        if (*q == '\r' && q + 1 != end_ && q[1] == '\n') return q + 2;
        return q + 1;
    }

    const char* p_ = nullptr;
    const char* end_ = nullptr;
};

// Value lines from this many bytes on are read in pieces on helpers.
constexpr size_t kValueBytesPerPiece = 32 << 10;

// The start of the first line at or after `p`, which lies past a file's
// first byte: p follows a line feed, or a carriage return that no line feed
// follows.
const char* LineStartFrom(const char* p, const char* end) {
    for (; p != end; ++p)
        if (p[-1] == '\n' || (p[-1] == '\r' && *p != '\n')) return p;
    return end;
}

// The value lines of one piece: read up to the first line that holds no
// number; every line of the piece counted.
struct ValuePiece {
    std::vector<float> values;
    size_t lines = 0;
};

ValuePiece ReadPiece(const char* first, const char* last) {
    ValuePiece piece;
    // A value line holds a character and a line end, the last may lack the
    // end: room enough without counting the lines first.
    piece.values.reserve(size_t(last - first) / 2 + 1);
    LineCursor cursor(first, last);
    float value = 0;
    while (!cursor.AtEnd()) {
        ++piece.lines;
        if (!cursor.NextNumber(value)) break;
        piece.values.push_back(value);
    }
    for (std::string_view line; cursor.Next(line);) ++piece.lines;
    return piece;
}

// Reads `count` value lines (NextNumber's rule) into `out`: the number read
// before the first line that is missing or holds no single number. With a
// pool, a long run of lines is read in pieces at once; the values and the
// line that stops the reading are those of the line-by-line read. The
// cursor is used up either way.
size_t ReadValueLines(LineCursor& cursor, float* out, size_t count, CWorkerPool* pool) {
    const std::string_view rest = cursor.Rest();
    const size_t pieces = pool ? std::min(rest.size() / kValueBytesPerPiece, size_t(4) * size_t(pool->Helpers() + 1))
                               : 0;
    if (pieces < 2 || pool->Helpers() == 0) {
        for (size_t i = 0; i < count; ++i)
            if (!cursor.NextNumber(out[i])) return i;
        return count;
    }
    std::vector<const char*> starts(pieces + 1);
    const char* const end = rest.data() + rest.size();
    starts[0] = rest.data();
    starts[pieces] = end;
    for (size_t k = 1; k < pieces; ++k) starts[k] = LineStartFrom(rest.data() + rest.size() * k / pieces, end);
    std::vector<ValuePiece> read(pieces);
    pool->Run(pieces, [&](size_t k) { read[k] = ReadPiece(starts[k], starts[k + 1]); });
    cursor.SkipRest();
    size_t at = 0;
    for (const ValuePiece& piece : read) {
        const size_t wanted = count - at;
        std::copy_n(piece.values.data(), std::min(piece.values.size(), wanted), out + at);
        if (piece.values.size() >= wanted) return count;
        if (piece.values.size() < piece.lines) return at + piece.values.size();
        at += piece.lines;
    }
    return at;
}

size_t CountLines(std::string_view bytes) {
    LineCursor cursor(bytes);
    size_t count = 0;
    for (std::string_view line; cursor.Next(line);) ++count;
    return count;
}

// The numbers of the tail. The stored planes are read straight into their
// places in the file's full grid of Mc planes of Ng values.
struct Tail {
    float directRatios[10] = {};
    std::vector<float> cAngles, gammaAngles, table;
};

// Reads the tail from the cursor, which stands at its first line.
std::string ReadTail(LineCursor& cursor, const Header& h, Tail& tail, CWorkerPool* pool) {
    for (size_t i = 0; i < 10; ++i)
        if (!cursor.NextNumber(tail.directRatios[i])) return LineMessage("Number expected", h.directRatioLine + i);
    tail.cAngles.resize(size_t(h.Mc));
    for (size_t i = 0; i < tail.cAngles.size(); ++i) {
        const size_t at = h.cAngleLine + i;
        if (!cursor.NextNumber(tail.cAngles[i])) return LineMessage("Number expected", at);
        if (tail.cAngles[i] < 0 || tail.cAngles[i] >= 360 || (i > 0 && tail.cAngles[i] <= tail.cAngles[i - 1]))
            return LineMessage("C-plane angles must ascend from 0 to below 360 degrees", at);
    }
    tail.gammaAngles.resize(size_t(h.Ng));
    for (size_t i = 0; i < tail.gammaAngles.size(); ++i) {
        const size_t at = h.gammaLine + i;
        if (!cursor.NextNumber(tail.gammaAngles[i])) return LineMessage("Number expected", at);
        if (tail.gammaAngles[i] < 0 || tail.gammaAngles[i] > 180 ||
            (i > 0 && tail.gammaAngles[i] <= tail.gammaAngles[i - 1]))
            return LineMessage("Gamma angles must ascend within 0 to 180 degrees", at);
    }
    tail.table.assign(size_t(h.Mc) * size_t(h.Ng), 0.0f);
    float* const stored = tail.table.data() + size_t(h.firstStoredPlane) * size_t(h.Ng);
    const size_t values = size_t(h.storedPlanes * h.Ng);
    if (const size_t read = ReadValueLines(cursor, stored, values, pool); read < values)
        return LineMessage("Number expected", h.intensityLine + read);
    return "";
}

std::string IncompleteMessage(size_t lines, int64_t required) {
    return std::string(LdtIncompleteText) + "\nThere are " + std::to_string(lines) +
           " lines in file, but they must be " + std::to_string(required) + ".";
}

// Checks the whole file and reads its numbers: `head` gets lines 1 to 26
// and the lamp sets' lines. Header faults come first; a file with fewer
// lines than its header asks for is incomplete, whatever else is wrong.
std::string CheckAndRead(std::string_view bytes, std::vector<std::string_view>& head, Header& h, Tail& tail,
                         CWorkerPool* pool) {
    LineCursor cursor(bytes);
    auto take = [&](size_t count) {
        std::string_view line;
        for (size_t i = 0; i < count && cursor.Next(line); ++i) head.push_back(line);
    };
    take(26);
    // A file cut within its header says nothing about the lines it lacks
    // but that it lacks them: how many more it needs is told by line 26.
    if (head.size() < 26) return IncompleteMessage(head.size(), 26);
    h = Header(head);
    std::string messages = HeaderMessages(h);
    if (!h.CountsValid()) return messages;
    h.PlaceLines();
    take(size_t(6 * h.lampSets));
    if (messages.empty()) messages = ReadTail(cursor, h, tail, pool);
    if (messages.empty()) return messages;
    const size_t lines = CountLines(bytes);
    if (int64_t(lines) < h.requiredLines) return IncompleteMessage(lines, h.requiredLines);
    return messages;
}

// Whether listed angles are consecutive points of the even grid of `steps`
// steps over `span` degrees, the first at point `first`: each within
// kAngleTolerance of its own point. Measured against the points themselves,
// never against multiples of a step taken from two listed angles, which
// would multiply the rounding of those two by the step count.
bool OnEvenGrid(const std::vector<float>& angles, double span, int64_t steps, int64_t first) {
    const double step = span / double(steps);
    for (size_t i = 0; i < angles.size(); ++i)
        if (std::fabs(angles[i] - double(first + int64_t(i)) * step) > kAngleTolerance) return false;
    return true;
}

// The even gamma grid over 0-180 that listed angles lie on: the step count,
// at most a 0.1 degree step, and the row of the first angle. The count
// follows from the whole listed span, so that a save's angles, which are
// the grid's points to the float, give its count back from as few as two.
struct GammaGrid {
    int64_t steps = 0, firstRow = 0;
};
std::optional<GammaGrid> EvenGammaGrid(const std::vector<float>& angles) {
    const double meanStep = (double(angles.back()) - angles.front()) / double(angles.size() - 1);
    const double steps = std::round(180.0 / meanStep);
    if (!(steps >= 1 && steps <= double(kMaxLdtGammas - 1))) return std::nullopt;
    const int64_t firstRow = std::llround(angles.front() / (180.0 / steps));
    if (!OnEvenGrid(angles, 180.0, int64_t(steps), firstRow)) return std::nullopt;
    return GammaGrid{int64_t(steps), firstRow};
}

// The even step that divides `span` into whole steps, at most `finest`
// rounded to 0.1 degree.
int64_t StepsFor(double finest, double span) {
    const double rounded = std::max(0.1, std::round(finest * 10.0) / 10.0);
    return int64_t(std::ceil(span / rounded - 1e-9));
}

// Value at `angle` between listed angles (each listed series linear).
float Interpolate(const std::vector<float>& angles, const float* values, size_t stride, double angle) {
    const auto upper = std::upper_bound(angles.begin(), angles.end(), float(angle));
    if (upper == angles.begin()) return values[0];
    const size_t j = size_t(upper - angles.begin()) - 1;
    if (j + 1 >= angles.size()) return values[j * stride];
    const double t = (angle - angles[j]) / (double(angles[j + 1]) - angles[j]);
    return float(values[j * stride] + t * (double(values[(j + 1) * stride]) - values[j * stride]));
}

void CopyPlane(std::vector<float>& table, int32_t ng, int32_t to, int32_t from) {
    std::copy_n(table.begin() + ptrdiff_t(from) * ng, ng, table.begin() + ptrdiff_t(to) * ng);
}

std::string StepText(double step) { return GeneralText(step); }

}  // namespace

std::vector<std::string_view> SplitLdtLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    LineCursor cursor(bytes);
    for (std::string_view line; cursor.Next(line);) lines.push_back(line);
    return lines;
}

int64_t LdtLeadingInteger(std::string_view line) {
    while (!line.empty() && IsBlankInLine(line.front())) line.remove_prefix(1);
    bool negative = false;
    if (!line.empty() && (line.front() == '+' || line.front() == '-')) {
        negative = line.front() == '-';
        line.remove_prefix(1);
    }
    int64_t value = 0;
    for (char c : line) {
        if (!IsDigit(c)) break;
        value = std::min<int64_t>(value * 10 + (c - '0'), int64_t(1) << 40);
    }
    return negative ? -value : value;
}

double LdtLeadingReal(std::string_view line) {
    const DecimalPrefix read = ReadDecimal(SkipBlanks(line, IsBlankInLine), DecimalComma::Allowed);
    return read.inRange ? read.value : 0.0;
}

std::string ValidateEulumdat(std::string_view bytes) {
    std::vector<std::string_view> head;
    Header header;
    Tail tail;
    return CheckAndRead(bytes, head, header, tail, nullptr);
}

void ExpandIsym2(std::vector<float>& table, int32_t mc, int32_t ng) {
    if (mc / 2 <= 1) return;
    for (int32_t j = 1; j <= mc / 2 - 1; ++j) CopyPlane(table, ng, mc - j, j);
}

void ExpandIsym3(std::vector<float>& table, int32_t mc, int32_t ng) {
    const int32_t a = mc / 4;
    for (int32_t d = 1; d <= a; ++d) CopyPlane(table, ng, a - d, a + d);
    for (int32_t d = 1; d <= a - 1; ++d) CopyPlane(table, ng, 3 * a + d, 3 * a - d);
}

void ExpandIsym4(std::vector<float>& table, int32_t mc, int32_t ng) {
    for (int32_t i = 0; i <= mc / 4 - 1; ++i) CopyPlane(table, ng, mc / 2 - i, i);
    ExpandIsym2(table, mc, ng);
}

LdtReadResult ReadEulumdat(std::string_view bytes, IProgress* progress, CWorkerPool* pool) {
    LdtReadResult result;
    std::vector<std::string_view> lines;
    Header h;
    Tail tail;
    result.error = CheckAndRead(bytes, lines, h, tail, pool);
    if (!result.error.empty()) return result;

    auto record = std::make_unique<TLdtInfo>();
    TLdtInfo& r = *record;
    auto line = [&](size_t number) { return lines[number - 1]; };
    r.company = TextLine(line(1));
    r.Ityp = int32_t(h.Ityp);
    r.reportNumber = TextLine(line(8));
    r.luminaireName = TextLine(line(9));
    r.luminaireNumber = TextLine(line(10));
    r.name = TextLine(line(11));
    r.dateAndUser = TextLine(line(12));
    int32_t* integers[] = {&r.length,         &r.width,          &r.height,         &r.areaLength,    &r.areaWidth,
                           &r.areaHeights[0], &r.areaHeights[1], &r.areaHeights[2], &r.areaHeights[3]};
    for (size_t i = 0; i < 9; ++i) *integers[i] = ToInt32(LdtLeadingInteger(line(13 + i)));
    r.DFF = ToFloat(LdtLeadingReal(line(22)));
    r.LORL = ToFloat(LdtLeadingReal(line(23)));
    r.conversionFactor = ToFloat(LdtLeadingReal(line(24)));
    r.tilt = ToFloat(LdtLeadingReal(line(25)));
    r.lampSets.resize(size_t(h.lampSets));
    for (size_t s = 0; s < r.lampSets.size(); ++s) {
        LampSet& set = r.lampSets[s];
        const size_t base = 27 + 6 * s;  // 1-based line of 26a
        set.lampCount = ToInt32(LdtLeadingInteger(line(base)));
        set.lampType = TextLine(line(base + 1));
        set.flux = ToFloat(LdtLeadingReal(line(base + 2)));
        set.colourTemperatureText = TextLine(line(base + 3));
        set.colourRenderingText = TextLine(line(base + 4));
        set.wattageText = TextLine(line(base + 5));
        set.colourTemperature = ToInt32(LdtLeadingInteger(set.colourTemperatureText));
        set.colourRendering = ToInt32(LdtLeadingInteger(set.colourRenderingText));
        set.wattage = ToInt32(LdtLeadingInteger(set.wattageText));
    }
    std::copy(std::begin(tail.directRatios), std::end(tail.directRatios), r.directRatios);
    if (progress) progress->SetProgress(0.5);

    // Every plane of the file's own grid, symmetry expanded.
    const int32_t mc = int32_t(h.Mc), ng = int32_t(h.Ng);
    std::vector<float> table = std::move(tail.table);
    for (int64_t p = h.firstStoredPlane; p < h.firstStoredPlane + h.storedPlanes; ++p) {
        for (float& v : std::span(table.data() + size_t(p * ng), size_t(ng)))
            if (v < 0.005f) v = 0;
        if (progress && p % 16 == 15) progress->Yield();
    }
    if (h.Isym == 1)
        for (int32_t c = 1; c < mc; ++c) CopyPlane(table, ng, c, 0);
    else if (h.Isym == 2) ExpandIsym2(table, mc, ng);
    else if (h.Isym == 3) ExpandIsym3(table, mc, ng);
    else if (h.Isym == 4) ExpandIsym4(table, mc, ng);
    result.integratedLor = float(TableLight(tail.cAngles, tail.gammaAngles, table, CPlaneCircle::Closed) / 10.0);

    // Gamma onto 0-180 in even steps: placed exactly when the listed angles
    // are even steps of a grid through 0 and 180, interpolated otherwise.
    const std::vector<float>& gL = tail.gammaAngles;
    const std::optional<GammaGrid> evenGamma = EvenGammaGrid(gL);
    const bool resampleGamma = !evenGamma;
    int64_t gammaSteps = evenGamma ? evenGamma->steps : 0;
    const int64_t firstRow = evenGamma ? evenGamma->firstRow : 0;
    if (resampleGamma) {
        double finest = 180;
        for (size_t i = 1; i < gL.size(); ++i) finest = std::min(finest, double(gL[i]) - gL[i - 1]);
        gammaSteps = StepsFor(finest, 180.0);
    }
    gammaSteps = std::clamp<int64_t>(gammaSteps, 1, kMaxLdtGammas - 1);
    const int32_t modelNg = int32_t(gammaSteps + 1);
    const double gammaStep = 180.0 / double(gammaSteps);
    std::vector<float> byGamma;
    const bool sameGamma = !resampleGamma && firstRow == 0 && ng == modelNg;
    if (sameGamma) byGamma = std::move(table);  // already on the grid
    else byGamma.assign(size_t(mc) * size_t(modelNg), 0.0f);
    for (int32_t c = 0; c < mc && !sameGamma; ++c) {
        const float* plane = table.data() + size_t(c) * size_t(ng);
        float* out = byGamma.data() + size_t(c) * size_t(modelNg);
        if (!resampleGamma) {
            for (int32_t g = 0; g < ng && firstRow + g < modelNg; ++g) out[firstRow + g] = plane[g];
            continue;
        }
        for (int32_t g = 0; g < modelNg; ++g) {
            const double angle = g * gammaStep;
            if (angle < gL.front() - 1e-4 || angle > gL.back() + 1e-4) continue;
            out[g] = Interpolate(gL, plane, 1, std::clamp(angle, double(gL.front()), double(gL.back())));
        }
    }

    // C over the full circle: one plane stands for a rotationally symmetric
    // far field (24 planes); even lists are kept, others interpolated
    // periodically onto the finest step.
    const std::vector<float>& cL = tail.cAngles;
    bool resampleC = false;
    int64_t cPlanes = mc;
    if (mc == 1) {
        cPlanes = 24;
    } else if (!OnEvenGrid(cL, 360.0, mc, 0)) {
        resampleC = true;
        double finest = 360.0 - cL.back() + cL.front();
        for (size_t i = 1; i < cL.size(); ++i) finest = std::min(finest, double(cL[i]) - cL[i - 1]);
        // An even count, as a file must state it.
        cPlanes = StepsFor(finest, 360.0);
        cPlanes = std::clamp<int64_t>(cPlanes + cPlanes % 2, 2, kMaxLdtCPlanes);
    }
    const double cStep = 360.0 / double(cPlanes);
    std::vector<float> model;
    const bool sameC = !resampleC && mc > 1;
    if (sameC) model = std::move(byGamma);
    else model.assign(size_t(cPlanes) * size_t(modelNg), 0.0f);
    for (int64_t c = 0; c < cPlanes && !sameC; ++c) {
        float* out = model.data() + size_t(c) * size_t(modelNg);
        if (!resampleC) {
            std::copy_n(byGamma.data() + size_t(mc == 1 ? 0 : c) * size_t(modelNg), modelNg, out);
            continue;
        }
        const double angle = c * cStep;
        // Periodic: the neighbours of an angle below the first listed one are
        // the last plane (one turn back) and the first.
        size_t lower = size_t(std::upper_bound(cL.begin(), cL.end(), float(angle)) - cL.begin());
        double lowAngle, highAngle;
        size_t low, high;
        if (lower == 0) {
            low = cL.size() - 1, high = 0, lowAngle = cL.back() - 360.0, highAngle = cL[0];
        } else {
            low = lower - 1, high = lower % cL.size();
            lowAngle = cL[low];
            highAngle = lower < cL.size() ? double(cL[lower]) : cL[0] + 360.0;
        }
        const double t = (angle - lowAngle) / (highAngle - lowAngle);
        const float* a = byGamma.data() + low * size_t(modelNg);
        const float* b = byGamma.data() + high * size_t(modelNg);
        for (int32_t g = 0; g < modelNg; ++g) out[g] = float(a[g] + t * (double(b[g]) - a[g]));
    }

    r.Isym = 0;
    r.Mc = int32_t(cPlanes);
    r.Ng = modelNg;
    r.Dc = float(cStep);
    r.Dg = float(gammaStep);
    FillEvenAngles(r.cAngles, size_t(cPlanes), cStep);
    FillEvenAngles(r.gammaAngles, size_t(modelNg), gammaStep);
    r.intensities = std::move(model);
    r.dataGammaFirst = gL.front();
    r.dataGammaLast = gL.back();
    result.resampled = resampleC || resampleGamma;

    if (result.resampled)
        result.warnings.push_back(
            "The angles in the file are not evenly spaced: the far field was resampled to steps of " + StepText(r.Dc) +
            " degrees in C and " + StepText(r.Dg) + " degrees in gamma.");
    else {
        if (mc > 1 && h.Dc != 0 && Fixed(h.Dc, 2) != Fixed(360.0 / mc, 2))
            result.warnings.push_back(std::string(LdtBadCDistanceText) + "The listed C angles, " + StepText(r.Dc) +
                                      " degrees apart, are used.");
        // Line 7 against the step of the grid the listed angles lie on, as
        // line 5 against the C grid's: the difference of two listed angles
        // carries their rounding, enough to turn 0.225 into 0.22.
        if (h.Dg != 0 && Fixed(h.Dg, 2) != Fixed(gammaStep, 2))
            result.warnings.push_back(std::string(LdtBadGammaDistanceText) + "The listed gamma angles, " +
                                      StepText(r.Dg) + " degrees apart, are used.");
    }

    // Both poles are single directions: one value each.
    for (int32_t row : {0, modelNg - 1}) {
        // Summed in double: equal values keep their value exactly, so a
        // saved file reads back to the same poles.
        double sum = 0;
        for (int64_t c = 0; c < cPlanes; ++c) sum += r.intensities[size_t(c * modelNg + row)];
        const float mean = float(sum / double(cPlanes));
        for (int64_t c = 0; c < cPlanes; ++c) r.intensities[size_t(c * modelNg + row)] = mean;
    }

    // Interpolation and averaging obey the reader's floor too, so that the
    // table reads back as it is written.
    for (float& v : r.intensities)
        if (v < 0.005f) v = 0;

    // The check weighs the table as the file holds it, before zero rows
    // close a half-sphere table: light the file never held is no reason to
    // contradict its light output ratio.
    result.fileLorl = r.LORL;
    if (std::optional<std::string> warning = CheckLightOutputRatio(r.LORL, result.integratedLor)) {
        result.warnings.push_back(*warning);
        result.lorlCorrected = true;
    }
    if (progress) progress->SetProgress(1.0);
    result.record = std::move(record);
    return result;
}

std::optional<std::string> CheckLightOutputRatio(float& lorl, float integrated) {
    // A table without light says nothing about the ratio.
    if (!(integrated > 0) || std::fabs(double(integrated) - lorl) <= 1.0) return std::nullopt;
    std::string warning = "Light output ratio luminaire in file is wrong and it will be corected! From File(" +
                          Fixed(lorl, 1) + "%)/Calculated(" + Fixed(integrated, 1) + "%)";
    lorl = integrated;
    return warning;
}

std::string FormatLdtDff(float dff) {
    const double hundredths = double(dff) * 100.0;
    const double whole = std::round(hundredths);
    // A float holds about seven digits: closer than that the value is already at two decimals.
    if (std::fabs(hundredths - whole) <= 1e-6 * std::max(1.0, std::fabs(hundredths)))
        return FixedThenGeneral(whole / 100.0, 2);
    return FixedThenGeneral(double(dff) + 0.005, 2);
}

std::string FormatLdtLampFlux(float flux) { return FixedThenGeneral(flux, flux < 100 ? 2 : 0); }

std::string LdtPathTitle(const std::string& path) {
    const std::string file = FileNameOfAnyPath(path);
    return ExtensionDot(file) == std::string::npos ? std::string() : FileStemOf(file);
}

namespace {
// The gamma rows a save writes: the rows that span the data's gamma range
// while every row outside them is still zero, else all of them. A range
// whose ends fall between rows (a resampled file) takes the zero row beyond
// each end too: the rows within it alone would leave out the light the data
// held between its ends and those rows, and a file that reads back with
// less light than it was saved with gets its light output ratio corrected.
std::pair<int32_t, int32_t> WrittenRows(const TLdtInfo& r) {
    const std::pair<int32_t, int32_t> every{0, r.Ng - 1};
    if (r.Mc <= 0 || r.gammaAngles.size() < size_t(r.Ng) || r.intensities.size() < size_t(r.Mc) * size_t(r.Ng))
        return every;
    int32_t first = r.Ng - 1, last = 0;
    while (first > 0 && r.gammaAngles[size_t(first)] > r.dataGammaFirst + kAngleTolerance) --first;
    while (last < r.Ng - 1 && r.gammaAngles[size_t(last)] < r.dataGammaLast - kAngleTolerance) ++last;
    // A file needs two gamma angles.
    if (last - first < 1) return every;
    for (int32_t c = 0; c < r.Mc; ++c)
        for (int32_t g = 0; g < r.Ng; ++g)
            if ((g < first || g > last) && r.Intensity(c, g) != 0) return every;
    return {first, last};
}
}  // namespace

double WrittenTableRatio(const TLdtInfo& r) {
    const auto [firstRow, lastRow] = WrittenRows(r);
    if (r.Mc <= 0 || r.cAngles.size() < size_t(r.Mc) || r.gammaAngles.size() < size_t(r.Ng) ||
        r.intensities.size() < size_t(r.Mc) * size_t(r.Ng) || lastRow <= firstRow)
        return 0;
    const size_t rows = size_t(lastRow - firstRow + 1);
    std::vector<float> written(size_t(r.Mc) * rows);
    for (size_t c = 0; c < size_t(r.Mc); ++c)
        for (size_t g = 0; g < rows; ++g)
            written[c * rows + g] = std::fabs(r.intensities[c * size_t(r.Ng) + size_t(firstRow) + g]);
    const std::span<const float> gammas(r.gammaAngles.data() + firstRow, rows);
    return TableLight(std::span<const float>(r.cAngles.data(), size_t(r.Mc)), gammas, written, CPlaneCircle::Closed) /
           10.0;
}

void CarryLightOutputRatio(TLdtInfo& r, double ratioBefore) {
    const double now = WrittenTableRatio(r);
    if (!(ratioBefore > 0) || !(now > 0) || !std::isfinite(ratioBefore) || !std::isfinite(now)) return;
    const double carried = double(r.LORL) * (now / ratioBefore);
    if (std::isfinite(carried) && carried <= std::numeric_limits<float>::max()) r.LORL = float(carried);
}

std::string WriteEulumdat(const TLdtInfo& r, const std::string& title) {
    std::string out;
    auto put = [&](const std::string& text) {
        out += text;
        out += "\r\n";
    };
    auto integer = [&](int64_t v) { put(std::to_string(v)); };
    auto real = [&](double v) { put(GeneralText(v)); };
    // A line kept as text while it still says the number the record holds.
    auto kept = [&](const std::string& text, int32_t value) {
        put(ToInt32(LdtLeadingInteger(text)) == value ? text : std::to_string(value));
    };
    const auto [firstRow, lastRow] = WrittenRows(r);
    put(r.company);
    integer(r.Ityp);
    integer(0);
    integer(r.Mc);
    real(r.Dc);
    integer(lastRow - firstRow + 1);
    real(r.Dg);
    put(r.reportNumber);
    put(r.luminaireName);
    put(r.luminaireNumber);
    put(title);
    put(r.dateAndUser);
    for (int32_t v : {r.length, r.width, r.height, r.areaLength, r.areaWidth}) integer(v);
    for (int32_t v : r.areaHeights) integer(v);
    put(FormatLdtDff(r.DFF));
    real(r.LORL);
    real(r.conversionFactor);
    real(r.tilt);
    integer(int64_t(r.lampSets.size()));
    for (const LampSet& set : r.lampSets) {
        integer(set.lampCount);
        put(set.lampType);
        put(FormatLdtLampFlux(set.flux));
        kept(set.colourTemperatureText, set.colourTemperature);
        kept(set.colourRenderingText, set.colourRendering);
        kept(set.wattageText, set.wattage);
    }
    for (float v : r.directRatios) real(v);
    for (float v : r.cAngles) put(AngleText(v));
    for (int32_t g = firstRow; g <= lastRow && size_t(g) < r.gammaAngles.size(); ++g)
        put(AngleText(r.gammaAngles[size_t(g)]));
    for (int32_t c = 0; c < r.Mc; ++c)
        for (int32_t g = firstRow; g <= lastRow; ++g)
            if (const size_t i = size_t(c) * size_t(r.Ng) + size_t(g); i < r.intensities.size())
                real(std::fabs(r.intensities[i]));
    return out;
}
