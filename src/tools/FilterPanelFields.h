#pragma once
// The filter panel without its window: how its fields read and what they
// show, which filter groups switch each other off, which notebook tab stands
// for which page, the bounds read-out, the layout and hit tests of the
// histogram window and the texts of the undo list. The wx classes only copy
// these values in and out of their controls.
//
// Every number is read and written in the C locale whatever the process
// locale is.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rayfile/Ray.h"
#include "rayfile/RayStatistics.h"

#include "core/FieldText.h"

// ---- angles ----------------------------------------------------------------

// A typed angle above `bound` goes back into (0, bound] by whole multiples of
// bound (725 with bound 360 gives 5, 720 gives 360); other values stay.
// `rewrite` tells that the field must show the new value.
struct WrappedAngle {
    double degrees = 0;
    bool rewrite = false;
};
WrappedAngle WrapTypedAngle(double degrees, double bound);
// "%.1f" of the angle narrowed to float, as the angle fields show them; "0.0"
// for a value that is not finite as a float.
std::string AngleFieldText(double degrees);

// The texts the angle fields receive when the 3D view aims the direction or
// plane filter. A value that is not finite gives no text: the field keeps
// what it shows.
// Horizontal: 360 added once when negative, then 360 taken once when above
// 360 (-30 gives "330.0", -400 gives "-40.0").
std::optional<std::string> DirectionHorizontalFieldText(double degrees);
// Vertical: 180 taken once when above 180.
std::optional<std::string> DirectionVerticalFieldText(double degrees);
// Plane horizontal: 360 added once when negative.
std::optional<std::string> PlaneHorizontalFieldText(double degrees);
std::optional<std::string> PlaneVerticalFieldText(double degrees);

// ---- direction geometry ---------------------------------------------------

// (sin v cos h, sin v sin h, cos v) of horizontal h and vertical v in
// degrees, each written "%.4f" after narrowing to float.
std::array<std::string, 3> CosineFieldTexts(double horizontalDegrees, double verticalDegrees);
// Horizontal and vertical angle (degrees) of a direction typed as cosines;
// both 0 when x and y are 0 (also for an all-zero vector).
struct AnglePair {
    double horizontal = 0;
    double vertical = 0;
};
AnglePair AnglesOfCosines(double x, double y, double z);
// Horizontal and vertical angle (degrees) of a unit plane normal; the
// vertical one of a normal whose z lies a rounding step beyond 1 is 0 or 180.
AnglePair AnglesOfPlaneNormal(double nx, double ny, double nz);
// Solid angle (sr) of the pyramid around vertical angle V with horizontal
// half-width H and vertical half-width P, degrees; beyond a pole the two
// parts are added.
double PyramidSolidAngle(double vertical, double horizontalOffset, double verticalOffset);
// Solid angle (sr) of a cone of half-angle `degrees`.
double ConeSolidAngle(double degrees);
// "Solid angle = %.4f sr"
std::string SolidAngleText(double steradians);

// ---- the panel's fields as texts ---------------------------------------------

// The eight filter groups in the order the undo list names them.
enum FilterGroup : int {
    GroupRadius,
    GroupInterval,
    GroupMinFlux,
    GroupBox,
    GroupSphere,
    GroupPyramid,
    GroupCone,
    GroupPlane,
    FilterGroupCount
};
int32_t GroupFlag(FilterGroup group);
int32_t GroupNegatedFlag(FilterGroup group);

struct FilterFieldTexts {
    std::string boxX = "0", boxY = "0", boxZ = "0";
    std::string boxXOffset = "0", boxYOffset = "0", boxZOffset = "0";
    std::string sphereX = "0", sphereY = "0", sphereZ = "0", sphereRadius = "0";
    std::string intensityFactor = "0", intensityOffset = "0";
    std::string intervalStart = "0", intervalEnd = "0", minFluxPercent = "0";
    std::string directionCosX = "0", directionCosY = "0", directionCosZ = "1";
    std::string directionHorizontal = "0", directionVertical = "0";
    std::string pyramidHorizontal = "0", pyramidVertical = "0", coneAngle = "0";
    std::string planeCosX = "0", planeCosY = "0", planeCosZ = "1";
    std::string planeHorizontal = "0", planeVertical = "0";
    std::string planePositionX = "0", planePositionY = "0", planePositionZ = "0";
    // The group's check box, and its "Negate" radio (else "Normal").
    std::array<bool, FilterGroupCount> checked{};
    std::array<bool, FilterGroupCount> negated{};
};

// The flag word: a group's bit when its box is checked, its negated bit when
// its "Negate" radio is, whether or not the group is on.
int32_t FilterFlagsOf(const FilterFieldTexts& fields);
// The step the fields describe. The direction and the plane normal come from
// the cosine fields (0.01 added to x when the vertical angle is exactly 0 or
// 180, then normalised; an all-zero direction also zeroes both pyramid
// offsets). The result fields keep their defaults.
FilterState FilterStateOfFields(const FilterFieldTexts& fields);
// What the panel shows of a step: every parameter in its field's format, the
// check boxes and radios from the flags; the cosine fields as the angle
// handlers then compute them.
FilterFieldTexts FieldsOfFilterState(const FilterState& step);

// ---- groups and pages ------------------------------------------------------------

// The groups switched, in order, when a group's check box turns on or off:
// at most one intensity, one position and one direction filter stay on.
std::vector<std::pair<FilterGroup, bool>> GroupSwitchesOnCheck(FilterGroup group, bool checked);

// Page codes: Position 1, Direction 2, Intensity 4, Plane 8.
constexpr int kPositionPage = 1, kDirectionPage = 2, kIntensityPage = 4, kPlanePage = 8;
// The code of the tab at `selection` of a notebook of 4 pages or of 3 (the
// Intensity page taken out); 0 for no page. With 3 pages and no selection
// (-1) the code is 4.
int PageCodeOfTab(int selection, int pageCount);
// The tab of that code, -1 when the notebook has none.
int TabOfPageCode(int code, int pageCount);
// The tab marks, in the order they are set: tab 0 from the intensity groups,
// then base + 1 from box or sphere, base + 2 from pyramid or cone, base + 3
// from the plane (base -1 with three pages, so Position overwrites tab 0).
std::vector<std::pair<int, bool>> TabMarks(int pageCount, const std::array<bool, FilterGroupCount>& checked);

// ---- bounds read-out -------------------------------------------------------

struct BoundsTexts {
    std::string x, y, z, intensity;
};
// The labels "X [Min - Max] := [ %.7f ... %.7f ] " (Y, Z likewise) and
// "[Intensity] := [ %.2e ] " for equal flux bounds, else
// "[Min - Max] := [ %.2e - %.2e ] ".
BoundsTexts FormatBoundsTexts(const RayBounds& bounds);
// The bounds of the rays that passed a step.
RayBounds BoundsOfStep(const FilterState& step);

// ---- histogram window ------------------------------------------------------

constexpr int kHistogramWidth = 260, kHistogramHeight = 200;
constexpr int kCompactHistogramWidth = 250, kCompactHistogramHeight = 80;
// Index of the first bin holding a ray; 0 without bins or rays.
int FirstNonEmptyBin(const HistogramBin* bins);
// One decade holds every ray: the window shows that decade's two texts only.
bool IsCompactHistogram(const HistogramBin* bins);

struct HistogramMarker {
    int bin = 0;
    int tickX = 0;          // tick from (tickX, 140) to (tickX, 135)
    int left = 0, top = 0;  // 6 x 6 marker
    bool selected = false;
};
// The markers of the non-empty decades, the first at x 30, each further
// decade (empty or not) 10 pixels on; one pixel per percent of the rays.
std::vector<HistogramMarker> HistogramMarkers(const HistogramBin* bins);
// The first bin whose marker centre lies within `radius` pixels of (x, y)
// and holds a ray (and, with `unselectedOnly`, is not selected); -1 when none.
int HistogramHit(const HistogramBin* bins, int x, int y, float radius, bool unselectedOnly);
// "Raycount : %d ( %.1f%% )" and "Luminous flux : %e lm ( %.1f%% )".
std::string HistogramCountText(const HistogramBin& bin);
std::string HistogramFluxText(const HistogramBin& bin);
// "Raycount : %d " and "Luminous flux : %e lm" of the compact window.
std::string CompactCountText(const HistogramBin& bin);
std::string CompactFluxText(const HistogramBin& bin);

// ---- undo list ---------------------------------------------------------------------

// "<Box Filter>", "<Box Filter(NEGATED)>"... of every group the flags turn
// on, in group order, without separator; "" for none.
std::string StepLabel(int32_t flags);
// The information pane of a step: runs of text, each red or black.
struct InfoRun {
    bool red = false;
    std::string text;
};
std::vector<InfoRun> StepInformation(const FilterState& step);
// The runs joined, colours dropped.
std::string StepInformationText(const FilterState& step);
