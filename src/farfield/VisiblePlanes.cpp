/*
 * Builds the texts that the visible-planes window lists, maps its five choices to positions in
 * that list and reads an angle back from a chosen text. It also holds the process-wide window
 * factory as a plain global, read and swapped through two accessors. PlanePairTexts makes the
 * list; DefaultPlaneSelections and KeptPlaneSelections give one index per choice into that same
 * list; PlaneAngleOfText turns a listed text back into its C angle.
 */
#include "farfield/VisiblePlanes.h"

#include <algorithm>
#include <charconv>

#include "farfield/Eulumdat.h"

const char* const NoPlaneText = "No Plain";

namespace {
IPlaneChoicesFactory* gFactory = nullptr;

// Fixed notation with two decimals through to_chars, so the text never depends on the locale: 90
// gives "90.00", the form that DefaultPlaneSelections searches for.
std::string TwoDecimals(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}
}  // namespace

IPlaneChoicesFactory* PlaneChoicesFactory() { return gFactory; }

IPlaneChoicesFactory* SetPlaneChoicesFactory(IPlaneChoicesFactory* factory) {
    IPlaneChoicesFactory* previous = gFactory;
    gFactory = factory;
    return previous;
}

std::vector<std::string> PlanePairTexts(const float* cAngles, int mc) {
    std::vector<std::string> texts{NoPlaneText};
    for (int i = 0; cAngles && i < mc / 2; ++i)
        texts.push_back("C_" + TwoDecimals(cAngles[i]) + " / C_" + TwoDecimals(double(cAngles[i]) + 180.0));
    return texts;
}

std::vector<int> DefaultPlaneSelections(const std::vector<std::string>& texts) {
    auto find = [&](const char* text) {
        const auto it = std::find(texts.begin(), texts.end(), text);
        return it == texts.end() ? -1 : int(it - texts.begin());
    };
    const int none = find(NoPlaneText);
    const int second = find("C_90.00 / C_270.00");
    // One index per choice, five in all; choices 3 to 5 always start at "No Plain".
    return {find("C_0.00 / C_180.00"), second < 0 ? none : second, none, none, none};
}

std::vector<int> KeptPlaneSelections(const std::vector<std::string>& texts, const std::vector<std::string>& chosen) {
    std::vector<int> selections = DefaultPlaneSelections(texts);
    // Only choices present in both vectors are looked at; a text that is no longer listed leaves
    // its default in place.
    for (size_t n = 0; n < selections.size() && n < chosen.size(); ++n) {
        if (chosen[n].empty()) continue;
        const auto it = std::find(texts.begin(), texts.end(), chosen[n]);
        if (it != texts.end()) selections[n] = int(it - texts.begin());
    }
    return selections;
}

bool PlaneAngleOfText(const std::string& text, double& angle) {
    if (text == NoPlaneText) {
        angle = 0;
        return false;
    }
    const size_t underscore = text.find('_');
    // "C_90.00 / C_270.00" reads "90.00 / C_270.00" and yields 90. A text without '_' gives 0 and
    // still returns true.
    angle = underscore == std::string::npos ? 0.0 : LdtLeadingReal(std::string_view(text).substr(underscore + 1));
    return true;
}
