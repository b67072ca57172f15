#pragma once
// The five plane choices of a far field's visible-planes window, as the
// document sees them, and the texts the window lists. The GUI installs the
// factory that makes the window; without one (headless) a far field has no
// window and draws no plane curves of its own choosing.
#include <memory>
#include <string>
#include <vector>

class IFernInterface;

extern const char* const NoPlaneText;  // "No Plain"

class IPlaneChoices {
public:
    virtual ~IPlaneChoices() = default;
    // The angle chosen in choice n (1 to 5): false for "No Plain" and for a
    // choice number outside 1 to 5 (the angle then stays as it was).
    virtual bool GetSelectedPlaneAngle(int n, double& angle) const = 0;
    // Lists the document's plane pairs again and selects the defaults.
    virtual void FillPlaneChoices() = 0;
    // Lists them again after the document's C angles changed under the
    // user's choices (undo, redo, revert): a chosen pair that still exists
    // stays chosen (see KeptPlaneSelections).
    virtual void RefillPlaneChoices() { FillPlaneChoices(); }
    // Places the window beside the main window and shows or hides it.
    virtual void ShowBesideParent(bool show) = 0;
};

class IPlaneChoicesFactory {
public:
    virtual ~IPlaneChoicesFactory() = default;
    virtual std::unique_ptr<IPlaneChoices> Create(IFernInterface& document) = 0;
};

// The process-wide factory (null until the GUI installs one); returns the previous.
IPlaneChoicesFactory* PlaneChoicesFactory();
IPlaneChoicesFactory* SetPlaneChoicesFactory(IPlaneChoicesFactory* factory);

// "No Plain", then "C_<a> / C_<a + 180>" with two decimals for the first
// half of the planes.
std::vector<std::string> PlanePairTexts(const float* cAngles, int mc);
// The default selections of the five choices in `texts`: C 0 / 180 in
// choice 1 (-1, none, when missing), C 90 / 270 in choice 2 ("No Plain"
// when missing), "No Plain" in the others.
std::vector<int> DefaultPlaneSelections(const std::vector<std::string>& texts);
// The selections of the five choices after a refill: a choice whose text
// (`chosen`, one per choice, empty for none) is listed in `texts` again
// keeps it; the others take their default.
std::vector<int> KeptPlaneSelections(const std::vector<std::string>& texts, const std::vector<std::string>& chosen);
// The angle of a listed text: the leading number after its first '_';
// false for "No Plain". An empty text (no selection) reads as angle 0.
bool PlaneAngleOfText(const std::string& text, double& angle);
