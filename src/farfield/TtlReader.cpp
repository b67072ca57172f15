#include "farfield/TtlReader.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/NumberText.h"

namespace {

// The lines of the text one by one, each without its line end (CR LF, LF or
// CR). A section line met inside a block is held back for the caller.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : rest_(bytes) {}

    bool Next(std::string_view& line) {
        if (held_) {
            held_ = false;
            line = heldLine_;
            return true;
        }
        if (rest_.empty()) return false;
        std::size_t i = 0;
        while (i < rest_.size() && rest_[i] != '\r' && rest_[i] != '\n') ++i;
        line = rest_.substr(0, i);
        if (i < rest_.size() && rest_[i] == '\r' && i + 1 < rest_.size() && rest_[i + 1] == '\n') ++i;
        rest_.remove_prefix(i < rest_.size() ? i + 1 : i);
        return true;
    }

    // The next line of the current block; false at the end of the file or at
    // the next section line, which Next then gives again.
    bool NextInBlock(std::string_view& line) {
        if (held_ || !Next(line)) return false;
        if (!line.empty() && line[0] == '[') {
            held_ = true;
            heldLine_ = line;
            return false;
        }
        return true;
    }

private:
    std::string_view rest_;
    std::string_view heldLine_;
    bool held_ = false;
};

std::string_view FirstWord(std::string_view text) { return FirstWordOf(text, IsBlankOrTab); }

// The text after the line's first "=", or false when it has none.
bool ValueOf(std::string_view line, std::string_view& value) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    value = line.substr(eq + 1);
    return true;
}

std::string WordOf(std::string_view line) {
    std::string_view value;
    return ValueOf(line, value) ? std::string(FirstWord(value)) : std::string();
}

// A number given by a line's value; `given` false (value 0) when the line has
// no "=" or nothing after it. A value that is there but no number is refused.
bool NumberOf(std::string_view line, const char* key, double& value, bool& given, std::string& reason) {
    std::string_view text;
    value = 0;
    given = false;
    if (!ValueOf(line, text) || FirstWord(text).empty()) return true;
    if (!ReadWholeDecimal(FirstWord(text), DecimalComma::Allowed, value)) {
        reason = "The TTL file holds \"" + QuoteToken(FirstWord(text)) + "\" as its " + key + ".";
        return false;
    }
    given = true;
    return true;
}

// Days from 1 March of year 0 of the proleptic Gregorian calendar, and back
// (H. Hinnant's civil calendar algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe);
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = std::int64_t(yoe) + era * 400 + (m <= 2);
}

struct LvkHeader {
    bool read = false;
    double planes = 0, cStep = 0, gammas = 0, gammaStep = 0;
};

// Checks the [Lvk] counts against the steps; the plane count to read (with a
// closing 360 plane) and the far field to fill come out.
bool CheckCounts(const LvkHeader& lvk, std::size_t bytes, std::size_t& linesToRead, FarField& field,
                 std::string& reason) {
    if (!(lvk.cStep > 0 && lvk.cStep <= 360) || !(lvk.gammaStep > 0 && lvk.gammaStep <= 180)) {
        reason = "The TTL file gives the steps Dc = " + GeneralText(lvk.cStep) +
                 " and Dg = " + GeneralText(lvk.gammaStep) + ", which span no far field.";
        return false;
    }
    const double planes = std::floor(360.0 / lvk.cStep + 0.5);
    const double gammas = std::floor(180.0 / lvk.gammaStep + 0.5) + 1;
    const bool closing = lvk.planes == planes + 1;
    if ((lvk.planes != planes && !closing) || lvk.gammas != gammas) {
        reason = "The TTL file counts " + GeneralText(lvk.planes) + " x " + GeneralText(lvk.gammas) +
                 " values, but its steps Dc = " + GeneralText(lvk.cStep) + " and Dg = " + GeneralText(lvk.gammaStep) +
                 " make " + GeneralText(planes) + " x " + GeneralText(gammas) + ".";
        return false;
    }
    // Every value takes a byte and a blank at least.
    if (planes * gammas > double(bytes) / 2 + 1) {
        reason = "The TTL file is too short for the " + GeneralText(planes) + " x " + GeneralText(gammas) +
                 " values it counts.";
        return false;
    }
    linesToRead = std::size_t(lvk.planes);
    if (!field.Allocate(GridForSteps(lvk.cStep, lvk.gammaStep))) {
        reason = "There is not enough memory for the " + GeneralText(planes) + " x " + GeneralText(gammas) +
                 " values of the TTL file.";
        return false;
    }
    return true;
}

// One data line: its Ng values after the first "=" (surplus ignored).
bool ReadDataLine(std::string_view line, std::size_t plane, double* values, int count, std::string& reason) {
    std::string_view text;
    if (!ValueOf(line, text)) {
        reason = "Line " + std::to_string(plane + 1) + " of the TTL intensity table has no \"=\".";
        return false;
    }
    for (int g = 0; g < count; ++g) {
        const std::string_view word = FirstWord(text);
        if (word.empty()) {
            reason = "Line " + std::to_string(plane + 1) + " of the TTL intensity table holds " + std::to_string(g) +
                     " values instead of " + std::to_string(count) + ".";
            return false;
        }
        if (!ReadWholeDecimal(word, DecimalComma::Allowed, values[g])) {
            reason = "The TTL intensity table holds \"" + QuoteToken(word) + "\", which is no number.";
            return false;
        }
        text.remove_prefix(std::size_t(word.data() - text.data()) + word.size());
    }
    return true;
}

}  // namespace

bool ParseTtl(std::string_view bytes, TtlFile& file, std::string& reason) {
    LineReader lines(bytes);
    TtlFile read;
    LvkHeader lvk;
    bool table = false, given = false;
    std::string_view line;
    while (lines.Next(line)) {
        if (line.empty() || line[0] != '[') continue;
        const std::string_view section = FirstWord(line);
        // The first lines of the block in order; a missing line reads empty.
        std::string_view head[5];
        const std::size_t wanted = section == "[Lvk]" ? 5 : section == "[Lampe]" ? 3 : 2;
        if (section == "[Lvk/Data]" && !table) {
            if (!lvk.read) {
                reason = "The TTL file has its [Lvk/Data] section before [Lvk].";
                return false;
            }
            std::size_t planesToRead = 0;
            if (!CheckCounts(lvk, bytes.size(), planesToRead, read.field, reason)) return false;
            const std::size_t stored = std::size_t(read.field.grid.planes);
            const int gammas = read.field.grid.Rows();
            std::vector<double> closingRow;
            bool more = lines.NextInBlock(line);  // the line passed over
            for (std::size_t p = 0; p < planesToRead; ++p) {
                if (!more || !lines.NextInBlock(line)) {
                    reason = "The TTL intensity table holds " + std::to_string(p) + " lines instead of " +
                             std::to_string(planesToRead) + ".";
                    return false;
                }
                // A closing 360 plane is read (it must be sound) but not kept.
                double* row = read.field.cells.get() + p * std::size_t(gammas);
                if (p >= stored) {
                    closingRow.assign(std::size_t(gammas), 0.0);
                    row = closingRow.data();
                }
                if (!ReadDataLine(line, p, row, gammas, reason)) return false;
            }
            table = true;
            continue;
        }
        std::size_t n = 0;
        while (n < wanted && lines.NextInBlock(head[n])) ++n;
        if (section == "[Allgemein]") {
            read.reportNumber = WordOf(head[0]);
            if (!NumberOf(head[1], "date", read.dateDays, given, reason)) return false;
        } else if (section == "[Lampe]") {
            double count = 0;
            if (!NumberOf(head[0], "number of lamps", count, given, reason)) return false;
            if (count != std::floor(count) || std::fabs(count) > INT_MAX) {
                reason = "The TTL file gives " + GeneralText(count) + " as its number of lamps.";
                return false;
            }
            if (count != 0) read.lampCount = int(count);
            read.lampType = WordOf(head[2]);
            // The total flux stands somewhere from the third line on.
            bool found = n == 3 && head[2].substr(0, 17) == "Gesamtlichtstrom=";
            std::string_view flux = head[2];
            while (!found && n == 3 && lines.NextInBlock(flux)) found = flux.substr(0, 17) == "Gesamtlichtstrom=";
            if (found && !NumberOf(flux, "total lamp flux", read.totalLampFlux, given, reason)) return false;
        } else if (section == "[Leuchte]") {
            read.luminaireName = WordOf(head[0]);
            read.luminaireNumber = WordOf(head[1]);
        } else if (section == "[Lvk]") {
            if (!NumberOf(head[0], "measured luminaire flux", read.measuredFlux, given, reason) ||
                !NumberOf(head[1], "number of C planes", lvk.planes, given, reason) ||
                !NumberOf(head[2], "C step", lvk.cStep, given, reason) ||
                !NumberOf(head[3], "number of gamma angles", lvk.gammas, given, reason) ||
                !NumberOf(head[4], "gamma step", lvk.gammaStep, given, reason))
                return false;
            lvk.read = true;
        }
    }
    if (!table) {
        reason = "The TTL file holds no intensity table ([Lvk/Data]).";
        return false;
    }
    const double t = read.totalLampFlux, m = read.measuredFlux;
    if (!(t > 0) && !(m > 0)) {
        reason = "The TTL file gives neither a total lamp flux nor a measured luminaire flux above 0.";
        return false;
    }
    // The table holds the luminaire's light; when the lamps give more, the
    // ratio between them is the luminaire's light output ratio.
    if (t > 0 && m > 0 && t >= m && m / t != 1) {
        const double r = m / t;
        read.lightOutputRatio = r * 100;
        for (size_t i = 0; i < read.field.grid.Cells(); ++i) read.field.cells[i] *= r;
    }
    read.lampSetFlux = t > 0 ? t : m;
    file = std::move(read);
    return true;
}

std::string TtlDateLine(double days) {
    static const std::int64_t start = DaysFromCivil(1899, 12, 30);
    const double whole = std::trunc(days);
    std::int64_t z = start;
    // Years 1 to 9999 only: four digits, and no overflow on the way.
    if (std::isfinite(whole) && std::fabs(whole) < 4e6) {
        const std::int64_t candidate = start + std::int64_t(whole);
        if (candidate >= DaysFromCivil(1, 1, 1) && candidate <= DaysFromCivil(9999, 12, 31)) z = candidate;
    }
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(z, y, m, d);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "KORVA, %04d-%02u-%02u", int(y), m, d);
    return buffer;
}
