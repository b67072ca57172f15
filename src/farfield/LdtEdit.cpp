/*
 * Turns the EULUMDAT header editor's texts into changes to a TLdtInfo record, and the record back
 * into texts, with no windows involved. Both Apply functions check every typed field before
 * writing any. A refusal carries its message and leaves the record as it was. On success they
 * return the factor by which the caller scales the intensity table, and update LORL here. Integer
 * fields go through ReadIntegerFields, which reads all of them before writing, and header texts go
 * through LdtHeaderLine. The remaining functions build display texts and save names.
 */
#include "farfield/LdtEdit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "core/PathParts.h"
#include "core/NumberText.h"
#include "farfield/Eulumdat.h"

const char* const LdtEditTitle = "Eulumdat information";
const char* const LdtFluxNullText = "Luminous flux can't be null";
const char* const LdtCatalogMissingText = "Please enter the catalog value for total luminous flux of lamps.";
const char* const LdtLorlInvalidText = "Please enter a valid value for the light output ratio luminaire LORL (%).";
const char* const LdtUnsavedCaption = "Warrning";
const char* const LdtUnsavedQuestion =
    "They are changes in file that are not saved. Do you want to save the changes?\n\nWarrning: This will also "
    "close the current file.";
const char* const LdtSaveNameMark = "_KORVA_LumaScope";
const char* const LdtDimensionLabels[9] = {"Length/diameter of luminaire (mm)",
                                           "Width of luminaire (mm)",
                                           "Height of luminaire (mm)",
                                           "Length/diameter of luminous area (mm)",
                                           "Width of luminous area (mm)",
                                           "Height of luminous area C0-plane (mm)",
                                           "Height of luminous area C90-plane (mm)",
                                           "Height of luminous area C180-plane (mm)",
                                           "Height of luminous area C270-plane (mm)"};
const char* const LdtLampCountLabel = "Number of lamps";
const char* const LdtSetFluxLabel = "Total luminous flux of lamps (lumens)";
const char* const LdtOneLampFluxLabel = "Luminous flux of one lamp (lumens)";
const char* const LdtCatalogFluxLabel = "Total luminous flux of lamps (lumens) - catalog value";
const char* const LdtColourTemperatureLabel = "Color appearance / color temperature of lamps";
const char* const LdtColourRenderingLabel = "Color rendering group / color rendering index";
const char* const LdtWattageLabel = "Wattage including ballast (watts)";

// Builds the refusal for one field from its label: the lamp-count label gives "Please enter a
// valid value for Number of lamps.".
std::string LdtFieldInvalidText(const std::string& label) { return "Please enter a valid value for " + label + "."; }

namespace {
// A header text line holds at most this many bytes, as the reader keeps them.
constexpr size_t kMaxHeaderLine = 254;
// A table scaled beyond this factor either way would leave float range or
// round to nothing: such a flux is no flux.
constexpr double kLargestScale = 1e6;

// The field's leading integer, when a 32-bit field holds it.
bool ReadInt32Field(std::string_view text, int32_t& value) {
    // A value past 32 bits, such as 2147483648, is refused rather than wrapped.
    const int64_t read = LdtLeadingInteger(text);
    if (read < std::numeric_limits<int32_t>::min() || read > std::numeric_limits<int32_t>::max()) return false;
    value = int32_t(read);
    return true;
}

// NaN, infinities and magnitudes above about 3.4e38 would not survive the narrowing to float, so
// they fail.
bool FitsFloat(double value) { return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max(); }

// Writes the integer fields when every one fits 32 bits; else writes none
// and gives the refusal naming the first that does not.
struct IntegerField {
    std::string_view text;
    const char* label;
    int32_t* target;
};
// Reads every field into a scratch vector first and writes the targets only in a second pass. So
// if the third of four fields fails, the first two targets keep their old values. The refusal
// names the first failing field in list order.
std::string ReadIntegerFields(const std::vector<IntegerField>& fields) {
    std::vector<int32_t> values;
    for (const IntegerField& field : fields) {
        int32_t value = 0;
        if (!ReadInt32Field(field.text, value)) return LdtFieldInvalidText(field.label);
        values.push_back(value);
    }
    size_t i = 0;
    for (const IntegerField& field : fields) *field.target = values[i++];
    return {};
}
}  // namespace

std::string LdtTypeText(int32_t ityp) {
    switch (ityp) {
        case 1: return "Point source with symmetry about the vertical axis";
        case 2: return "Linear luminaire";
        case 3: return "Point source with any other symmetry";
        default: return "";
    }
}

std::string LdtSymmetryText(int32_t isym) {
    switch (isym) {
        case 0: return "No symmetry";
        case 1: return "Symmetry about the vertical axis";
        case 2: return "Symmetry to plane C0-C180";
        case 3: return "Symmetry to plane C90-C270";
        case 4: return "Symmetry to plane C0-C180 and to plane C90-270";
        default: return "";
    }
}

// Gives a '.' decimal point whatever the user's locale: 88.629 with one decimal gives "88.6".
std::string LdtFixedText(double value, int decimals) { return FormatInCLocale("%.*f", decimals, value); }

bool IsTtlPath(const std::string& path) {
    // A path with no '.' is compared whole, and case is ignored, so "lamp.ttl" counts.
    const size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
    for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
    return extension == "TTL";
}

std::string LdtProposedSaveName(const std::string& documentPath) {
    const std::string name = FileNameOf(documentPath);
    // A name that already carries the mark is proposed unchanged, so saving a saved file again
    // does not stack the mark; "lamp.ies" becomes "lamp" plus the mark plus ".ldt".
    if (name.find(LdtSaveNameMark) != std::string::npos) return name;
    return FileStemOf(name) + LdtSaveNameMark + ".ldt";
}

std::string LdtSavePath(const std::string& chosen) {
    if (chosen.empty()) return chosen;
    const std::string name = FileNameOf(chosen);
    // Only the file name is searched for a dot, so a dot in a directory name does not count as an
    // extension.
    return name.find('.') == std::string::npos ? chosen + ".ldt" : chosen;
}

std::string LdtHeaderLine(std::string_view typed) {
    // Longer text is cut at 254 bytes, as the reader keeps it.
    std::string line(typed.substr(0, kMaxHeaderLine));
    // A line end inside a header text would shift every later line of the file.
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return line;
}

LampSetFields LampSetTexts(const LampSet& set) {
    // The one-lamp flux text is left empty; the other six fields are filled.
    LampSetFields texts;
    texts.lampCount = std::to_string(set.lampCount);
    texts.lampType = set.lampType;
    texts.flux = LdtFixedText(set.flux, 2);
    texts.colourTemperature = std::to_string(set.colourTemperature);
    texts.colourRendering = std::to_string(set.colourRendering);
    texts.wattage = std::to_string(set.wattage);
    return texts;
}

LampSetChange ApplyLampSetFields(TLdtInfo& info, size_t setIndex, const LampSetFields& fields, bool rescale) {
    LampSetChange change;
    const double typedFlux = LdtLeadingReal(fields.flux);
    // Tests the set's existence before it is indexed below. An existing set whose flux lies past
    // float range gets the flux-field refusal; a missing set falls through to the null-flux
    // refusal.
    if (setIndex < info.lampSets.size() && !FitsFloat(typedFlux)) {
        change.error = LdtFieldInvalidText(LdtSetFluxLabel);
        return change;
    }
    const float flux = float(typedFlux);
    if (setIndex >= info.lampSets.size() || !(flux > 0)) {
        change.error = LdtFluxNullText;
        return change;
    }
    LampSet& set = info.lampSets[setIndex];
    // Lamp count times one-lamp flux: 2 × 1200.5 gives "2401.00" as the catalog text. The count is
    // read here before its own 32-bit check.
    const double catalog = double(LdtLeadingInteger(fields.lampCount)) * LdtLeadingReal(fields.oneLampFlux);
    if (rescale && !FitsFloat(catalog)) {
        change.error = LdtFieldInvalidText(LdtOneLampFluxLabel);
        return change;
    }
    const double oldFlux = set.flux;
    double scale = 1;
    // The factor is old flux over new: an old 2000 lm against a typed 1000 lm gives 2. An old flux
    // of 0 or less keeps the factor at 1.
    if (rescale && oldFlux > 0) {
        scale = oldFlux / flux;
        // The bounds are exclusive: a factor of exactly 1e6 or 1e-6 is refused.
        if (!(scale < kLargestScale && scale > 1 / kLargestScale)) {
            change.error = LdtFluxNullText;
            return change;
        }
    }
    // The integer fields are the last check and come before any write, so every refusal above also
    // leaves the set untouched.
    change.error = ReadIntegerFields({{fields.lampCount, LdtLampCountLabel, &set.lampCount},
                                      {fields.colourTemperature, LdtColourTemperatureLabel, &set.colourTemperature},
                                      {fields.colourRendering, LdtColourRenderingLabel, &set.colourRendering},
                                      {fields.wattage, LdtWattageLabel, &set.wattage}});
    if (!change.error.empty()) return change;
    set.lampType = LdtHeaderLine(fields.lampType);
    set.flux = flux;
    if (rescale) {
        // LORL follows the table by the same factor: 80 × 1.25 gives 100.
        info.LORL = float(info.LORL * scale);
        change.scale = scale;
        change.catalog = LdtFixedText(catalog, 2);
    }
    // Filled on every success, rescaled or not: the page's LORL text after the change.
    change.lorl = LdtFixedText(info.LORL, 1);
    change.applied = true;
    return change;
}

bool LdtCatalogValueMissing(const LdtHeaderFields& fields) {
    // Applies only while the catalog row is shown; any text whose leading number is 0 counts as
    // missing.
    return fields.catalogShown && LdtLeadingReal(fields.catalog) == 0;
}

LdtHeaderChange ApplyLdtHeaderFields(TLdtInfo& info, const LdtHeaderFields& fields) {
    LdtHeaderChange change;
    const double lorl = LdtLeadingReal(fields.lorl);
    // !(lorl > 0) refuses 0, negatives and NaN; a value above float's maximum could not be stored
    // in info.LORL.
    if (!(lorl > 0) || lorl > std::numeric_limits<float>::max()) {
        change.error = LdtLorlInvalidText;
        return change;
    }
    // The page shows LORL to one decimal: that text, untouched, is no change
    // (88.629 shown as 88.6 must not rescale the table on every save).
    const bool lorlChanged = lorl != LdtLeadingReal(LdtFixedText(info.LORL, 1));
    // New over old: a record LORL of 80.0 and a typed 100 give 1.25. A record LORL of 0 or less
    // gives 1, yet the typed value is still taken below.
    const double scale = lorlChanged && info.LORL > 0 ? lorl / info.LORL : 1;
    if (!(scale < kLargestScale && scale > 1 / kLargestScale)) {
        change.error = LdtLorlInvalidText;
        return change;
    }
    // A catalog reading 0 is allowed here; it leaves the first set's flux alone below.
    const double catalog = LdtLeadingReal(fields.catalog);
    if (!FitsFloat(catalog)) {
        change.error = LdtFieldInvalidText(LdtCatalogFluxLabel);
        return change;
    }
    int32_t* const lines[9] = {&info.length,         &info.width,          &info.height,
                               &info.areaLength,     &info.areaWidth,      &info.areaHeights[0],
                               &info.areaHeights[1], &info.areaHeights[2], &info.areaHeights[3]};
    std::vector<IntegerField> dimensions;
    for (size_t i = 0; i < 9; ++i) dimensions.push_back({fields.dimensions[i], LdtDimensionLabels[i], lines[i]});
    // Before anything else is written: a refusal leaves the record as it was.
    change.error = ReadIntegerFields(dimensions);
    if (!change.error.empty()) return change;
    if (lorlChanged) {
        change.scale = scale;
        info.LORL = float(lorl);
    }
    if (catalog != 0 && !info.lampSets.empty()) info.lampSets[0].flux = float(catalog);
    // Each text is cut to 254 bytes, with its line ends made spaces.
    info.company = LdtHeaderLine(fields.company);
    info.reportNumber = LdtHeaderLine(fields.reportNumber);
    info.luminaireName = LdtHeaderLine(fields.luminaireName);
    change.applied = true;
    return change;
}
