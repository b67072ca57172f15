/*
 * Builds the HTML report of one filter session and writes it out. The report starts with the
 * earlier history text, adds a heading with a link to the source file and the result flux,
 * percentage and ray count, then one table for each family of filters whose bits are set, then a
 * note about the difference file when one was written. Each table shows its rows and a red NEGATED
 * mark when any negated bit of that family is set. WriteSessionReport decides whether the earlier
 * history is kept and writes the whole text in a single operation.
 */
#include "rayfile/SessionReport.h"

#include <charconv>
#include <cmath>

#include "core/InputFile.h"
#include "core/NumberText.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayStatistics.h"

namespace {
// Sixteen bytes hold any int32_t, whose longest text is 11 characters with its sign.
std::string IntText(int32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Float triples use FloatToString, while double triples use GeneralText.
std::string Triple(const float* v) {
    return FloatToString(v[0]) + " , " + FloatToString(v[1]) + " , " + FloatToString(v[2]);
}
std::string Triple(const double* v) {
    return GeneralText(v[0]) + " , " + GeneralText(v[1]) + " , " + GeneralText(v[2]);
}

std::string Row(const std::string& text) { return "<tr><td>" + text + "</td></tr>"; }

const char* const NegatedMark = "<font color=\"#FF0000\">(NEGATED)</font>";

// One table of the section: its colour, its title (marked when negated) and
// its rows.
std::string Block(const char* color, const char* title, bool negated, const std::string& rows) {
    std::string text = "<table border=\"2\"><tr align=\"center\"><td>";
    text += color;
    text += title;
    if (negated) text += NegatedMark;
    text += "</tr></td></font>";
    text += rows;
    text += "</table><br><br><br>";
    return text;
}

// Priority goes radius, then interval; the min procent row appears only when the procent negated
// bit is clear, and otherwise the table has no rows.
std::string IntensityRows(const FilterState& f) {
    if (f.flags & IntensityRadiusFilter)
        return Row("- Intensity radius center (10^x) : x = " + IntText(f.decadeExponent)) +
               Row("- Intensity offset = " + IntText(f.decadeOffset));
    if (f.flags & IntensityIntervalFilter)
        return Row("- Intensity interval = [ " + FloatToString(f.intervalStart) + " , " + FloatToString(f.intervalEnd) +
                   " ] ");
    if (!(f.flags & IntensityProcentFilterNegated))
        return Row("- Min procent filter = " + FloatToString(f.resultMinFlux));
    return std::string();
}

std::string PositionRows(const FilterState& f) {
    // The report names the sphere when both bits are set, though the filter
    // tests the box then.
    if (f.flags & SphereFilter)
        return Row("- Sphere Center (x,y,z) = (" + Triple(f.sphereCenter) +
                   ") - Radius = " + FloatToString(f.sphereRadius));
    // When the sphere bit is clear, the box rows are shown.
    return Row("- Box Filter Center ( x,y,z ) = (" + Triple(f.boxCenter) + ")") +
           Row("- Box Filter Offsets( x,y,z ) = (" + Triple(f.boxHalfSize) + ")");
}

std::string DirectionRows(const FilterState& f) {
    std::string rows = Row("- Unit Directional Vector ( x,y,z ) = (" + Triple(f.direction) + ")");
    // The choice rests on the cone angle, not on the flag bits: an angle of exactly 0 gives the
    // pyramid rows, and any other value gives the cone row.
    if (f.coneAngle == 0.0f)
        return rows + Row("- Pyramidal Representation Offset ") +
               Row("- Horizontal Angle = " + FloatToString(f.horizontalOffset)) +
               Row("- Vertical   Angle = " + FloatToString(f.verticalOffset));
    return rows + Row("- Conus Representation Offset = " + FloatToString(f.coneAngle));
}

std::string PlaneRows(const FilterState& f) {
    return Row("- Plane Normal Vector ( x,y,z ) = (" + Triple(f.planeNormal) + ")") +
           Row("- Plane Position ( x,y,z ) = (" + Triple(f.planePoint) + ")");
}

}  // namespace

// Plain concatenation, so the directory must already end with a separator: "out/", "run", "s1"
// give "out/run-=-s1.html".
std::string SessionReportPath(const std::string& outputDirectory, const std::string& stem, const std::string& stamp) {
    return outputDirectory + stem + "-=-" + stamp + ".html";
}

std::string BuildSessionReport(const FilterState& f, const std::string& sourcePath, const std::string& earlierReport,
                               const std::string& diffPath) {
    // Each session is appended to the earlier text, so the sessions pile up in one page in the
    // order they ran.
    std::string text = earlierReport;
    text += "<center><font size=\"-1\"><b>FILE SESSION : <a href=\"";
    text += sourcePath;
    text += "\">";
    text += sourcePath;
    text += "</a></center></b></font><br>";
    text += "<font color=\"#6E6A6B\">";
    text += "<center><b><i>SESSION INFORMATION</b></i><br>";
    text += "LUMINOUS FLUX FROM ORIGINAL FILE: ";
    text += GeneralText(f.resultFlux);
    text += " lm( ";
    // The percentage is rounded down: 37.9 is shown as 37.
    text += GeneralText(std::floor(f.resultPercent));
    text += " % )<br>";
    text += "RAY COUNT = ";
    text += IntText(f.resultRayCount);
    text += "</font></center><br><br><center>";

    const int32_t flags = f.flags;
    // The negated argument is non-zero when any negated bit of that family is set.
    if (flags & (IntensityRadiusFilter | IntensityIntervalFilter | IntensityProcentFilter))
        text += Block("<font color=\"#806517\">", "INTENSITY FILTER",
                      flags & (IntensityRadiusFilterNegated | IntensityIntervalFilterNegated |
                               IntensityProcentFilterNegated),
                      IntensityRows(f));
    if (flags & (BoxFilter | SphereFilter))
        text += Block("<font color=\"#7E2217\">", "POSITION FILTER", flags & (BoxFilterNegated | SphereFilterNegated),
                      PositionRows(f));
    if (flags & (PyramidDirectionFilter | ConusDirectionFilter))
        text += Block("<font color=\"#C85A17\">", "DIRECTION FILTER",
                      flags & (PyramidDirectionFilterNegated | ConusDirectionFilterNegated), DirectionRows(f));
    if (flags & PlaneFilter)
        text += Block("<font color=\"#C62222\">", "PLANE FILTER", flags & PlaneFilterNegated, PlaneRows(f));

    text += "</center>";
    // The difference note shows the remaining share without rounding: a result of 37.9 % gives
    // 62.1.
    if (!diffPath.empty()) {
        text += "=================================================<br>";
        text += "Generated diffrence file with ";
        text += GeneralText(100.0 - f.resultPercent);
        text += " % LUMINOUS FLUX.<br>";
        text += "Filename = ";
        text += diffPath;
        text += "<br>";
    }
    return text;
}

bool WriteSessionReport(const FilterState& step, const std::string& sourcePath, const std::string& historyHtml,
                        const std::string& diffPath, CFileCommit& report, std::string* reason) {
    // The report that came with the source is repeated only while it is
    // still there: a user who deleted it meant to start afresh.
    const std::string earlier = FileExists(HistoryCompanionPath(sourcePath)) ? historyHtml : std::string();
    const std::string text = BuildSessionReport(step, sourcePath, earlier, diffPath);
    // Any failure comes back as false, with the reason from WriteWholeFile.
    return WriteWholeFile(report, text, reason);
}
