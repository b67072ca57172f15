#pragma once
// The far-field tools window without its window: how its fields read and
// what they show, the resolution steps it offers, how its plane buttons move
// the cutting plane, and the main window as the tools see it. The wx class
// only copies these values in and out of its controls.
//
// Every number is read and written in the C locale whatever the process
// locale is; texts are UTF-8 (the degree sign is U+00B0).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/Quaternion.h"

class IFernInterface;

// ---- the main window as the tools window needs it -----------------------

// Everything here runs on the GUI thread.
class IFarFieldToolsHost {
public:
    virtual ~IFarFieldToolsHost() = default;

    // A data set is current (none in the gallery or before a file is loaded).
    virtual bool HasCurrentDataSet() const = 0;
    // The current data set shows a far field: a far-field file, or a ray
    // file switched to its far field.
    virtual bool CurrentShowsFarField() const = 0;
    // The current data set's far-field document, whatever it shows; null
    // when it has none.
    virtual IFernInterface* CurrentFarField() const = 0;

    virtual void FocusMainWindow() = 0;
    // Every data-dependent command off (this window hides with them) until
    // the next UpdateCommands.
    virtual void DisableAllCommands() = 0;
    virtual void UpdateCommands() = 0;
    // The view's loading overlay with `text`, drawn at once; "" hides it.
    virtual void ShowOverlay(const std::string& text, bool progressBar) = 0;
    // The view's camera takes the rotation (a unit quaternion x, y, z, w).
    virtual void SetCameraRotation(double x, double y, double z, double w) = 0;
    // A document of the view is busy (loading, filtering or being edited)
    // and yields to the event loop: no edit may start now.
    virtual bool IsDocumentBusy() const = 0;
};

// ---- fields -----------------------------------------------------------------

// One step of a spin button on an angle: the last decimal of `value` moves
// by one, up or down (12.5 gives 12.4 down, 12.0 gives 11.0). Decimals are
// counted as far as float32 holds them, at most 6; a value that is not
// finite stays as it is.
float StepLastDecimal(float value, bool up);
// The angle text after one spin step: "%.1f" of the stepped value read from
// `text`.
std::string SpinAngleText(std::string_view text, bool up);

// The text a typed PHI must become: "0.0" at 360 or above and below 0;
// nothing (the text stays) otherwise.
std::optional<std::string> PhiFieldCorrection(double phi);
// THETA: "180.0" above 180, "0.0" below 0 (180 and 0 themselves stay).
std::optional<std::string> ThetaFieldCorrection(double theta);

// The three rotation fields say to leave the solid as it is.
bool IsNoRotation(double x, double y, double z);

// "Please enter rotation angles from -360 to 360 degrees."
extern const char* const RotationAnglesInvalidText;
struct RotationAngles {
    double x = 0, y = 0, z = 0;
};
// The angles of the three rotation fields in degrees, each its text's
// leading number (0 without one). Nothing when one lies beyond -360 .. 360
// or beyond the double range ("1e39", "1e400"): narrowed to the solid's
// floats such an angle turned every vertex into NaN and the table to zeros.
std::optional<RotationAngles> ReadRotationAngles(std::string_view x, std::string_view y, std::string_view z);

// ---- read-outs --------------------------------------------------------------

std::string GlobalMaximumLabel(float maximum, double cAngle, double gamma);
std::string ValueLabel(float value);
std::string PlaneMaximumLabel(float phi, float planeMaximum, float gammaOfMaximum);

// The view rotation that shows a maximum in the direction (cAngle, gamma):
// the Euler rotation (0, a2, 180) after (a1, 0, 0), a1 and a2 the
// maximum's rotation angles.
Quaternion MaximumViewRotation(float cAngle, float gamma);

// ---- resolution steps -------------------------------------------------------

struct StepChoice {
    std::vector<std::string> items;  // the first is selected
    bool enabled = false;
};

struct ResolutionChoices {
    StepChoice phi;
    StepChoice theta;
    bool updateEnabled = false;
};

// The steps the window offers for a far field of C step `dC` and gamma step
// `dG` (the record's Dc and Dg): the listed steps not finer than the
// current one, compared in double. A C step coarser than 10 adds itself
// ("%.1f") and the list is fixed (disabled); a gamma list of one step adds
// "10" again and is fixed. A gamma step coarser than 10 (or a step that is
// not a positive number) leaves its list empty and fixed, and "Update"
// disabled, as it is with both steps already at the coarsest (15, 10).
ResolutionChoices ComputeResolutionChoices(double dC, double dG);

struct ResolutionSteps {
    double dC = 0;
    double dG = 0;
};
// The steps chosen in the two lists, by their texts; nothing unless both
// are positive finite numbers.
std::optional<ResolutionSteps> ChosenResolutionSteps(std::string_view phiText, std::string_view thetaText);

// ---- cutting plane ----------------------------------------------------------

struct CuttingPlaneStep {
    int32_t index = 0;
    float angle = 0;
};
// The next (or previous) C-plane after the plane at `index`, wrapping around
// the `planeCount` planes of `cAngles`: never an index outside the grid. An
// index outside the grid starts from plane 0. Nothing without planes.
std::optional<CuttingPlaneStep> StepCuttingPlane(int32_t index, const std::vector<float>& cAngles, int32_t planeCount,
                                                 bool next);

// ---- smoothing tools --------------------------------------------------------

// The threshold T of a slider position (0 to 99): slider / 100 in float32.
float SmoothingThreshold(int slider);

// "Please enter a valid value for the smoothing threshold and iterations."
extern const char* const SmoothingParametersInvalidText;
struct SmoothingParameters {
    float threshold = 0;
    int32_t normalIterations = 0, vertexIterations = 0;
};
// What "Smooth" runs with: the slider's threshold and the two iteration
// counts. Nothing when the slider lies outside 0 .. 99 or a count outside
// the fields' 1 .. 60.
std::optional<SmoothingParameters> ReadSmoothingParameters(int slider, int normalIterations, int vertexIterations);
std::string ThresholdLabel(int slider);

struct PanelLine {
    int x0, y0, x1, y1;
};
// The edges panel's picture for a client size and slider position: the
// horizontal line and the threshold line, both from the centre. The
// threshold line stands straight up at T = 0 and turns towards the
// horizontal one as T grows.
std::vector<PanelLine> ThresholdPanelLines(int width, int height, int slider);
