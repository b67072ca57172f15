/*
 * Converts the ray filter panel between its text fields and a FilterState, and computes the texts
 * and geometry the panel shows. Angles in degrees are wrapped and turned into direction cosines
 * and back; FilterStateOfFields reads every field into a state with a normalised direction and
 * plane normal, and FieldsOfFilterState writes a state back, recomputing the cosine fields from
 * the angle texts. Flag bits come from the kGroups table indexed by FilterGroup, which also labels
 * undo steps. The rest places histogram markers and hit tests, maps notebook tabs to page codes,
 * and builds the undo list's coloured information runs.
 */
#include "tools/FilterPanelFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/NumberText.h"

namespace {
constexpr double kRadiansPerDegree = kPi / 180.0;

std::string Fixed4(float value) { return FormatInCLocale("%.4f", double(value)); }

// A value of the undo list's information pane: floats "%.2f".
std::string Info(double value) { return FormatInCLocale("%.2f", value); }
// Integers get no decimals, so an exponent of 3 reads "3" and not "3.00".
std::string Info(int32_t value) { return FormatInCLocale("%d", int(value)); }

// Ends with ")\n" because each caller opens the parenthesis in its own label: "... = (" + "1.00 ,
// 2.00 , 3.00)\n".
std::string InfoTriple(double a, double b, double c) { return Info(a) + " , " + Info(b) + " , " + Info(c) + ")\n"; }

struct GroupText {
    int32_t flag;
    int32_t negatedFlag;
    const char* text;
    const char* negatedText;
};
// Read by FilterGroup value, so each row's position has to match its group's enum value; every
// group has a flag bit and a separate negation bit.
const GroupText kGroups[FilterGroupCount] = {
    {IntensityRadiusFilter, IntensityRadiusFilterNegated, "<Intensity Radius Filter>",
     "<Intensity Radius Filter(NEGATED)>"},
    {IntensityIntervalFilter, IntensityIntervalFilterNegated, "<Intensity Interval Filter>",
     "<Intensity Interval Filter(NEGATED)>"},
    {IntensityProcentFilter, IntensityProcentFilterNegated, "<Intensity Procent Filter>",
     "<Intensity Procent Filter(NEGATED)>"},
    {BoxFilter, BoxFilterNegated, "<Box Filter>", "<Box Filter(NEGATED)>"},
    {SphereFilter, SphereFilterNegated, "<Sphere Filter>", "<Sphere Filter(NEGATED)>"},
    {PyramidDirectionFilter, PyramidDirectionFilterNegated, "<Pyramid Direction Filter>",
     "<Pyramid Direction Filter(NEGATED)>"},
    {ConusDirectionFilter, ConusDirectionFilterNegated, "<Conus Direction Filter>",
     "<Conus Direction Filter(NEGATED)>"},
    {PlaneFilter, PlaneFilterNegated, "<Plane Filter>", "<Plane Filter(NEGATED)>"},
};

// Only the group bit counts; a negation bit alone leaves the group off and gives no label.
bool GroupOn(int32_t flags, FilterGroup group) { return (flags & kGroups[group].flag) != 0; }

std::string GroupText(int32_t flags, FilterGroup group) {
    if (!GroupOn(flags, group)) return {};
    // Example: flags holding both the box bit and its negation bit give "<Box Filter(NEGATED)>".
    return (flags & kGroups[group].negatedFlag) ? kGroups[group].negatedText : kGroups[group].text;
}

// Ray percentage of a bin in whole pixels, truncated toward zero; a value
// that is not a percentage draws on the axis.
int PercentPixels(double percent) {
    if (!std::isfinite(percent)) return 0;
    // Example: 37.9 percent gives 37 pixels; the clamp keeps the conversion to int within range.
    return int(std::clamp(percent, -1000.0, 1000.0));
}
}  // namespace

// ---- angles ----------------------------------------------------------------

WrappedAngle WrapTypedAngle(double degrees, double bound) {
    // A non-finite value resets to 0 and asks for the field to be rewritten.
    if (!std::isfinite(degrees)) return {0, true};
    // The negated test lets values up to and including the bound, negatives among them, through
    // unchanged and unflagged.
    if (!(degrees > bound)) return {degrees, false};
    // fmod gives the remainder of repeated subtraction at once: a field
    // holding 9e99 must not loop.
    const double rest = std::fmod(degrees, bound);
    // Example with bound 360: 370 gives 10 and 725 gives 5, while 720 leaves remainder 0, which is
    // shown as 360 rather than 0.
    return {rest == 0 ? bound : rest, true};
}

std::string AngleFieldText(double degrees) {
    // Narrowing to float first means a double beyond float range turns infinite and, like NaN, is
    // shown as "0.0".
    const float value = float(degrees);
    return FormatInCLocale("%.1f", std::isfinite(value) ? double(value) : 0.0);
}

std::optional<std::string> DirectionHorizontalFieldText(double degrees) {
    if (!std::isfinite(degrees)) return std::nullopt;
    // One shift each way only: -30 becomes 330 and 400 becomes 40, but -400 only reaches -40.
    if (degrees < 0) degrees += 360.0;
    if (degrees > 360.0) degrees -= 360.0;
    return AngleFieldText(degrees);
}

std::optional<std::string> DirectionVerticalFieldText(double degrees) {
    if (!std::isfinite(degrees)) return std::nullopt;
    // Example: 200 gives "20.0"; 180 itself is kept as it is.
    return AngleFieldText(degrees > 180.0 ? degrees - 180.0 : degrees);
}

std::optional<std::string> PlaneHorizontalFieldText(double degrees) {
    if (!std::isfinite(degrees)) return std::nullopt;
    // Only negatives are shifted: -90 gives "270.0", while values above 360 pass unchanged.
    return AngleFieldText(degrees < 0 ? degrees + 360.0 : degrees);
}

std::optional<std::string> PlaneVerticalFieldText(double degrees) {
    if (!std::isfinite(degrees)) return std::nullopt;
    return AngleFieldText(degrees);
}

// ---- direction geometry ---------------------------------------------------

std::array<std::string, 3> CosineFieldTexts(double horizontalDegrees, double verticalDegrees) {
    // Vertical is the angle from +z and horizontal the angle from +x in the x-y plane. Example:
    // horizontal 90, vertical 90 gives x and z within rounding of 0, printed "0.0000", and y
    // "1.0000".
    const double theta = verticalDegrees * kRadiansPerDegree, phi = horizontalDegrees * kRadiansPerDegree;
    const float x = float(std::sin(theta) * std::cos(phi)), y = float(std::sin(theta) * std::sin(phi)),
                z = float(std::cos(theta));
    // A NaN or infinite component prints "0.0000" instead.
    auto text = [](float v) { return Fixed4(std::isfinite(v) ? v : 0.0f); };
    return {text(x), text(y), text(z)};
}

AnglePair AnglesOfCosines(double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    // A zero or non-finite length leaves the components as given.
    if (length > 0 && std::isfinite(length)) {
        x /= length;
        y /= length;
        z /= length;
    }
    // On the z axis the horizontal angle has no value, so the default pair is returned for either
    // pole.
    if (x == 0 && y == 0) return {};
    const double d = std::sqrt(x * x + y * y);
    // Half pi less atan(z/d) is the angle from +z: z = 0 gives 90 degrees and z = d gives 45.
    const double vertical = kPi / 2 - std::atan(z / d);
    // acos covers only 0 to 180 degrees, so a negative y mirrors it: (0, -1, 0) gives horizontal
    // 270, vertical 90. The clamp keeps rounding of x/d past 1 from giving NaN.
    double horizontal = std::acos(std::clamp(x / d, -1.0, 1.0));
    if (y < 0) horizontal = 2 * kPi - horizontal;
    return {horizontal / kRadiansPerDegree, vertical / kRadiansPerDegree};
}

AnglePair AnglesOfPlaneNormal(double nx, double ny, double nz) {
    double horizontal = 0;
    // A normal along z has no horizontal direction, so horizontal stays 0.
    if (nx != 0 || ny != 0) {
        horizontal = std::acos(std::clamp(nx / std::sqrt(nx * nx + ny * ny), -1.0, 1.0));
        if (ny < 0) horizontal = 2 * kPi - horizontal;
    }
    // A normalised z may lie a rounding step beyond 1, where acos gives NaN.
    const double vertical = std::acos(std::clamp(nz, -1.0, 1.0));
    // Example: (0, 0, -1) gives horizontal 0 and vertical 180.
    return {horizontal / kRadiansPerDegree, vertical / kRadiansPerDegree};
}

double PyramidSolidAngle(double vertical, double horizontalOffset, double verticalOffset) {
    const double r = kRadiansPerDegree;
    // k is the full horizontal width in radians, twice the half-width given.
    const double k = 2 * horizontalOffset * r;
    const double low = vertical - verticalOffset, high = vertical + verticalOffset;
    // cos(180 - a) equals -cos(a), so this is |cos(low) - cos(high)| times the width, the band
    // between the two vertical angles. Example: vertical 90 with offsets 10 and 10 gives 0.3473
    // times 0.3491, about 0.1212 sr.
    double omega = std::fabs(std::cos((180 - low) * r) - std::cos((180 - high) * r)) * k;
    // The second form takes over when the band reaches below 0 degrees, or above 180 with the
    // first result 0. Example: vertical 5, vertical offset 10 gives low -5, high 15, beyond 5 and
    // omega = ((1 - cos 15) + (1 - cos 5)) * k.
    if (low < 0 || (high > 180 && omega == 0)) {
        const double beyond = low < 0 ? std::fabs(low) : std::fabs(high - 180);
        omega = std::fabs(1 - std::cos(high * r)) * k + std::fabs(1 - std::cos(beyond * r)) * k;
    }
    return omega;
}

double ConeSolidAngle(double degrees) {
    // 4 pi sin squared of half the angle equals 2 pi (1 - cos a), the cap whose edge lies a
    // degrees from its axis: 90 gives 2 pi, about 6.2832, and 180 gives 4 pi.
    const double s = std::sin(degrees * kRadiansPerDegree / 2);
    return 4 * kPi * s * s;
}

std::string SolidAngleText(double steradians) {
    return FormatInCLocale("Solid angle = %.4f sr", std::isfinite(steradians) ? steradians : 0.0);
}

// ---- the panel's fields as texts ---------------------------------------------

int32_t GroupFlag(FilterGroup group) { return kGroups[group].flag; }
int32_t GroupNegatedFlag(FilterGroup group) { return kGroups[group].negatedFlag; }

// Negation bits are set from their own boxes whether or not the group itself is checked.
int32_t FilterFlagsOf(const FilterFieldTexts& fields) {
    int32_t flags = 0;
    for (int g = 0; g < FilterGroupCount; ++g) {
        if (fields.checked[size_t(g)]) flags |= kGroups[g].flag;
        if (fields.negated[size_t(g)]) flags |= kGroups[g].negatedFlag;
    }
    return flags;
}

FilterState FilterStateOfFields(const FilterFieldTexts& f) {
    FilterState s;
    s.boxCenter[0] = ReadFieldFloat(f.boxX);
    s.boxCenter[1] = ReadFieldFloat(f.boxY);
    s.boxCenter[2] = ReadFieldFloat(f.boxZ);
    s.boxHalfSize[0] = ReadFieldFloat(f.boxXOffset);
    s.boxHalfSize[1] = ReadFieldFloat(f.boxYOffset);
    s.boxHalfSize[2] = ReadFieldFloat(f.boxZOffset);
    s.sphereCenter[0] = ReadFieldFloat(f.sphereX);
    s.sphereCenter[1] = ReadFieldFloat(f.sphereY);
    s.sphereCenter[2] = ReadFieldFloat(f.sphereZ);
    s.sphereRadius = ReadFieldFloat(f.sphereRadius);
    s.decadeExponent = ReadFieldInt(f.intensityFactor);
    s.decadeOffset = ReadFieldInt(f.intensityOffset);
    s.intervalStart = ReadFieldFloat(f.intervalStart);
    s.intervalEnd = ReadFieldFloat(f.intervalEnd);
    s.minPercent = ReadFieldFloat(f.minFluxPercent);
    s.horizontalAngle = ReadFieldFloat(f.directionHorizontal);
    s.verticalAngle = ReadFieldFloat(f.directionVertical);
    s.verticalOffset = ReadFieldFloat(f.pyramidVertical);
    s.horizontalOffset = ReadFieldFloat(f.pyramidHorizontal);
    s.coneAngle = ReadFieldFloat(f.coneAngle);

    double direction[3] = {ReadFieldDouble(f.directionCosX), ReadFieldDouble(f.directionCosY),
                           ReadFieldDouble(f.directionCosZ)};
    // At a pole the horizontal angle is lost in the cosines; the nudge keeps
    // the pyramid's orientation defined there.
    const double vertical = ReadFieldDouble(f.directionVertical);
    // The test is exact on the parsed field. Example: cosines (0, 0, 1) at vertical 0 become
    // (0.01, 0, 1), which normalises to about (0.0099995, 0, 0.99995).
    if (vertical == 0 || vertical == 180) direction[0] += 0.01;
    const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                    direction[2] * direction[2]);
    // An all-zero direction cannot be normalised; it clears the direction and both pyramid
    // half-widths instead of dividing by 0.
    if (direction[0] != 0 || direction[1] != 0 || direction[2] != 0) {
        for (int i = 0; i < 3; ++i) s.direction[i] = direction[i] / length;
    } else {
        for (double& c : s.direction) c = 0;
        s.verticalOffset = s.horizontalOffset = 0;
    }

    const double normal[3] = {ReadFieldDouble(f.planeCosX), ReadFieldDouble(f.planeCosY), ReadFieldDouble(f.planeCosZ)};
    const double normalLength = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    // A zero normal stays zero instead of dividing by 0.
    for (int i = 0; i < 3; ++i) s.planeNormal[i] = normalLength > 0 ? normal[i] / normalLength : 0.0;
    s.planePoint[0] = ReadFieldDouble(f.planePositionX);
    s.planePoint[1] = ReadFieldDouble(f.planePositionY);
    s.planePoint[2] = ReadFieldDouble(f.planePositionZ);
    s.flags = FilterFlagsOf(f);
    return s;
}

FilterFieldTexts FieldsOfFilterState(const FilterState& s) {
    FilterFieldTexts f;
    f.boxX = Fixed4(s.boxCenter[0]);
    f.boxY = Fixed4(s.boxCenter[1]);
    f.boxZ = Fixed4(s.boxCenter[2]);
    f.boxXOffset = Fixed4(s.boxHalfSize[0]);
    f.boxYOffset = Fixed4(s.boxHalfSize[1]);
    f.boxZOffset = Fixed4(s.boxHalfSize[2]);
    f.sphereX = Fixed4(s.sphereCenter[0]);
    f.sphereY = Fixed4(s.sphereCenter[1]);
    f.sphereZ = Fixed4(s.sphereCenter[2]);
    f.sphereRadius = Fixed4(s.sphereRadius);
    f.directionHorizontal = AngleFieldText(s.horizontalAngle);
    f.directionVertical = AngleFieldText(s.verticalAngle);
    f.pyramidHorizontal = AngleFieldText(s.horizontalOffset);
    f.pyramidVertical = AngleFieldText(s.verticalOffset);
    f.coneAngle = AngleFieldText(s.coneAngle);
    f.intensityFactor = FormatInCLocale("%d", int(s.decadeExponent));
    f.intensityOffset = FormatInCLocale("%d", int(s.decadeOffset));
    f.intervalStart = FormatInCLocale("%.2e", double(s.intervalStart));
    f.intervalEnd = FormatInCLocale("%.2e", double(s.intervalEnd));
    f.minFluxPercent = FormatInCLocale("%.1f", double(s.minPercent));
    f.planePositionX = FormatInCLocale("%.2f", s.planePoint[0]);
    f.planePositionY = FormatInCLocale("%.2f", s.planePoint[1]);
    f.planePositionZ = FormatInCLocale("%.2f", s.planePoint[2]);
    // The state holds no plane angles; they come from its normal, so (0, 1, 0) gives "90.0" for
    // both.
    const AnglePair plane = AnglesOfPlaneNormal(s.planeNormal[0], s.planeNormal[1], s.planeNormal[2]);
    f.planeHorizontal = AngleFieldText(plane.horizontal);
    f.planeVertical = AngleFieldText(plane.vertical);
    for (int g = 0; g < FilterGroupCount; ++g) {
        f.checked[size_t(g)] = (s.flags & kGroups[g].flag) != 0;
        f.negated[size_t(g)] = (s.flags & kGroups[g].negatedFlag) != 0;
    }
    // The cosines as the angle fields' handlers leave them: from the angles
    // read back, wrapped as typing would wrap them.
    const auto horizontal = WrapTypedAngle(ReadFieldDouble(f.directionHorizontal), 360);
    const auto vertical = WrapTypedAngle(ReadFieldDouble(f.directionVertical), 180);
    // Example: a stored horizontal angle of 370 is written "370.0", read back, wrapped to 10 and
    // rewritten "10.0", and the cosines follow from 10.
    if (horizontal.rewrite) f.directionHorizontal = AngleFieldText(horizontal.degrees);
    if (vertical.rewrite) f.directionVertical = AngleFieldText(vertical.degrees);
    // The state's own direction cosines are not used; reading back the one-decimal texts makes the
    // cosine fields agree with the angle fields shown.
    const auto direction = CosineFieldTexts(horizontal.degrees, vertical.degrees);
    f.directionCosX = direction[0];
    f.directionCosY = direction[1];
    f.directionCosZ = direction[2];
    // Plane angles are read back without wrapping.
    const auto normal = CosineFieldTexts(ReadFieldDouble(f.planeHorizontal), ReadFieldDouble(f.planeVertical));
    f.planeCosX = normal[0];
    f.planeCosY = normal[1];
    f.planeCosZ = normal[2];
    return f;
}

// ---- groups and pages ------------------------------------------------------------

std::vector<std::pair<FilterGroup, bool>> GroupSwitchesOnCheck(FilterGroup group, bool checked) {
    // Unchecking touches only the group itself.
    if (!checked) return {{group, false}};
    // Checking switches off the other groups of its page: the three intensity groups exclude each
    // other, box excludes sphere and pyramid excludes cone; any other group, the plane among them,
    // stands alone.
    switch (group) {
        case GroupRadius: return {{GroupRadius, true}, {GroupInterval, false}, {GroupMinFlux, false}};
        case GroupInterval: return {{GroupInterval, true}, {GroupRadius, false}, {GroupMinFlux, false}};
        case GroupMinFlux: return {{GroupMinFlux, true}, {GroupRadius, false}, {GroupInterval, false}};
        case GroupBox: return {{GroupBox, true}, {GroupSphere, false}};
        case GroupSphere: return {{GroupSphere, true}, {GroupBox, false}};
        case GroupPyramid: return {{GroupPyramid, true}, {GroupCone, false}};
        case GroupCone: return {{GroupCone, true}, {GroupPyramid, false}};
        default: return {{group, true}};
    }
}

namespace {
// Tab index of the Intensity page: -1 once it is taken out of the notebook.
int TabBase(int pageCount) { return pageCount == 4 ? 0 : -1; }
}  // namespace

// Example with three pages: tab 0 is the position page, 1 direction and 2 plane; a selection of 3
// matches nothing and gives 0.
int PageCodeOfTab(int selection, int pageCount) {
    const int base = TabBase(pageCount);
    if (selection == base) return kIntensityPage;
    if (selection == base + 1) return kPositionPage;
    if (selection == base + 2) return kDirectionPage;
    if (selection == base + 3) return kPlanePage;
    return 0;
}

// With three pages the intensity code maps to -1, the same value an unknown code gets.
int TabOfPageCode(int code, int pageCount) {
    const int base = TabBase(pageCount);
    switch (code) {
        case kIntensityPage: return base;
        case kPositionPage: return base + 1;
        case kDirectionPage: return base + 2;
        case kPlanePage: return base + 3;
        default: return -1;
    }
}

// Each pair is a tab index and whether any group of that tab is checked; with four pages the tabs
// are 0 to 3 in page order.
std::vector<std::pair<int, bool>> TabMarks(int pageCount, const std::array<bool, FilterGroupCount>& on) {
    const int base = TabBase(pageCount);
    return {{0, on[GroupRadius] || on[GroupInterval] || on[GroupMinFlux]},
            {base + 1, on[GroupBox] || on[GroupSphere]},
            {base + 2, on[GroupPyramid] || on[GroupCone]},
            {base + 3, on[GroupPlane]}};
}

// ---- bounds read-out -------------------------------------------------------

BoundsTexts FormatBoundsTexts(const RayBounds& b) {
    BoundsTexts t;
    t.x = FormatInCLocale("X [Min - Max] := [ %.7f ... %.7f ] ", double(b.minX), double(b.maxX));
    t.y = FormatInCLocale("Y [Min - Max] := [ %.7f ... %.7f ] ", double(b.minY), double(b.maxY));
    t.z = FormatInCLocale("Z [Min - Max] := [ %.7f ... %.7f ] ", double(b.minZ), double(b.maxZ));
    // Equal bounds collapse to one value: a flux of 2.5 at both ends shows "[Intensity] := [
    // 2.50e+00 ] ".
    if (double(b.minFlux) == double(b.maxFlux))
        t.intensity = FormatInCLocale("[Intensity] := [ %.2e ] ", double(b.minFlux));
    else t.intensity = FormatInCLocale("[Min - Max] := [ %.2e - %.2e ] ", double(b.minFlux), double(b.maxFlux));
    return t;
}

RayBounds BoundsOfStep(const FilterState& step) {
    RayBounds b;
    b.minX = step.resultMin[0];
    b.minY = step.resultMin[1];
    b.minZ = step.resultMin[2];
    b.maxX = step.resultMax[0];
    b.maxY = step.resultMax[1];
    b.maxZ = step.resultMax[2];
    b.minFlux = step.resultMinFlux;
    b.maxFlux = step.resultMaxFlux;
    return b;
}

// ---- histogram window ------------------------------------------------------

int FirstNonEmptyBin(const HistogramBin* bins) {
    // Null or all-empty bins give 0, the same as a first bin that holds rays.
    if (!bins) return 0;
    for (int i = 0; i < kHistogramBins; ++i)
        if (bins[i].count != 0) return i;
    return 0;
}

bool IsCompactHistogram(const HistogramBin* bins) {
    if (!bins) return false;
    // One decade holding every ray, whatever its flux percentage says: the
    // percentage of a single decade may miss 100 in the last bit.
    return std::count_if(bins, bins + kHistogramBins, [](const HistogramBin& b) { return b.count != 0; }) == 1;
}

std::vector<HistogramMarker> HistogramMarkers(const HistogramBin* bins) {
    std::vector<HistogramMarker> markers;
    if (!bins) return markers;
    const int first = FirstNonEmptyBin(bins);
    // Positions count from the first non-empty bin, so leading empty bins take no room, while
    // empty bins later in the run are skipped but still leave a 10-pixel gap.
    for (int i = first; i < kHistogramBins; ++i) {
        if (bins[i].count == 0) continue;
        const int step = 10 * (i - first);
        // Subtracting the percentage puts larger shares nearer the top: 40 percent gives 97.
        markers.push_back({i, 30 + step, 27 + step, 137 - PercentPixels(bins[i].countPercent), bins[i].selected});
    }
    return markers;
}

int HistogramHit(const HistogramBin* bins, int x, int y, float radius, bool unselectedOnly) {
    if (!bins) return -1;
    // The start is the first bin with a non-zero count percentage, or bin 0 when there is none.
    int start = 0;
    for (int i = 0; i < kHistogramBins; ++i)
        if (bins[i].countPercent != 0.0) {
            start = i;
            break;
        }
    for (int i = start; i < kHistogramBins; ++i) {
        // Widening to 64 bits keeps the squares of far-off clicks from overflowing.
        const int64_t dx = int64_t(x) - (30 + 10 * (i - start));
        // Bin i is centred at x 30 + 10(i - start) and y 140 less its percentage. Example: the
        // start bin at 40 percent sits at (30, 100); a click at (33, 104) is 5 away and hits when
        // radius is at least 5.
        const int64_t dy = int64_t(y) - (140 - PercentPixels(bins[i].countPercent));
        const float distance = std::sqrt(float(dx * dx + dy * dy));
        // The first match in bin order wins; empty bins never hit, and with unselectedOnly
        // selected bins are passed over.
        if (distance <= radius && bins[i].count != 0 && !(unselectedOnly && bins[i].selected)) return i;
    }
    return -1;
}

std::string HistogramCountText(const HistogramBin& bin) {
    return FormatInCLocale("Raycount : %u ( %.1f%% )", unsigned(bin.count), bin.countPercent);
}

std::string HistogramFluxText(const HistogramBin& bin) {
    return FormatInCLocale("Luminous flux : %e lm ( %.1f%% )", bin.fluxSum, bin.fluxPercent);
}

std::string CompactCountText(const HistogramBin& bin) { return FormatInCLocale("Raycount : %u ", unsigned(bin.count)); }

std::string CompactFluxText(const HistogramBin& bin) { return FormatInCLocale("Luminous flux : %e lm", bin.fluxSum); }

// ---- undo list ---------------------------------------------------------------------

std::string StepLabel(int32_t flags) {
    std::string label;
    // Labels follow table order: the box and plane bits together give "<Box Filter><Plane
    // Filter>".
    for (int g = 0; g < FilterGroupCount; ++g) label += GroupText(flags, FilterGroup(g));
    return label;
}

std::vector<InfoRun> StepInformation(const FilterState& s) {
    const int32_t flags = s.flags;
    // Runs alternate: a black header, then for each of the four pages a red run of its checked
    // groups' labels and a black run of their settings. Both are pushed even when empty, so the
    // list always holds nine runs.
    std::vector<InfoRun> runs;
    auto black = [&](std::string text) { runs.push_back({false, std::move(text)}); };
    auto redGroups = [&](std::initializer_list<FilterGroup> groups) {
        std::string text;
        for (FilterGroup g : groups)
            if (GroupOn(flags, g)) text += GroupText(flags, g) + "\n";
        runs.push_back({true, text});
    };
    auto on = [&](FilterGroup g) { return GroupOn(flags, g); };

    black(" Filter info \n<Luminous flux> = " + Info(s.resultFlux) + "(" + Info(s.resultPercent) +
          " %)\n<Ray count> = " + Info(s.resultRayCount) + "\n\n");

    redGroups({GroupRadius, GroupInterval, GroupMinFlux});
    std::string text;
    if (on(GroupRadius))
        text += "- Intensity radius center (10^x) : x = " + Info(s.decadeExponent) +
                "\n- Intensity offset = " + Info(s.decadeOffset) + "\n";
    if (on(GroupInterval))
        text += "- Intensity interval = [ " + Info(s.intervalStart) + " , " + Info(s.intervalEnd) + " ] \n";
    // The line shows the smallest flux that passed, not the percentage.
    if (on(GroupMinFlux)) text += "- Min procent filter = " + Info(s.resultMinFlux) + "\n";
    // A blank line closes the section only when one of its groups is on.
    if (on(GroupRadius) || on(GroupInterval) || on(GroupMinFlux)) text += "\n";
    black(text);

    redGroups({GroupBox, GroupSphere});
    text.clear();
    if (on(GroupBox))
        text += "- Box Filter Center ( x,y,z ) = (" + InfoTriple(s.boxCenter[0], s.boxCenter[1], s.boxCenter[2]) +
                "- Box Filter Offsets( x,y,z ) = (" + InfoTriple(s.boxHalfSize[0], s.boxHalfSize[1], s.boxHalfSize[2]);
    if (on(GroupSphere))
        text += "- Sphere Center (x,y,z) = (" + InfoTriple(s.sphereCenter[0], s.sphereCenter[1], s.sphereCenter[2]) +
                "- Radius = " + Info(s.sphereRadius) + "\n";
    if (on(GroupBox) || on(GroupSphere)) text += "\n";
    black(text);

    redGroups({GroupPyramid, GroupCone});
    text.clear();
    // Shared by the pyramid and the cone lines below.
    const std::string directionLine = "- Unit Directional Vector ( x,y,z ) = (" +
                                      InfoTriple(s.direction[0], s.direction[1], s.direction[2]);
    // The angle lines show the pyramid's half-widths.
    if (on(GroupPyramid))
        text += directionLine + "- Horizontal Angle = " + Info(s.horizontalOffset) +
                "\n- Vertical   Angle = " + Info(s.verticalOffset) + "\n";
    if (on(GroupCone)) text += directionLine + "- Conus Representation Offset = " + Info(s.coneAngle) + "\n";
    if (on(GroupPyramid) || on(GroupCone)) text += "\n";
    black(text);

    redGroups({GroupPlane});
    text.clear();
    if (on(GroupPlane))
        text += "- Plane Normal ( x,y,z ) = (" + InfoTriple(s.planeNormal[0], s.planeNormal[1], s.planeNormal[2]) +
                "- Plane Position ( x,y,z ) = (" + InfoTriple(s.planePoint[0], s.planePoint[1], s.planePoint[2]);
    // The plane section, the last one, adds no closing blank line.
    black(text);
    return runs;
}

std::string StepInformationText(const FilterState& step) {
    std::string text;
    // Colours are dropped; the runs' texts joined in order give the plain information text.
    for (const InfoRun& run : StepInformation(step)) text += run.text;
    return text;
}
