#include "farfield/LdtEdit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "core/PathParts.h"
#include "core/TextFormat.h"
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

namespace {
// A header text line holds at most this many bytes, as the reader keeps them.
constexpr size_t kMaxHeaderLine = 254;
// A table scaled beyond this factor either way would leave float range or
// round to nothing: such a flux is no flux.
constexpr double kLargestScale = 1e6;

int32_t LeadingInt32(std::string_view text) {
    return int32_t(std::clamp<int64_t>(LdtLeadingInteger(text), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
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

std::string LdtFixedText(double value, int decimals) {
    return FormatGlText("%.*f", decimals, value);
}

bool IsTtlPath(const std::string& path) {
    const size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
    for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
    return extension == "TTL";
}

std::string LdtProposedSaveName(const std::string& documentPath) {
    const std::string name = FileNameOf(documentPath);
    if (name.find(LdtSaveNameMark) != std::string::npos) return name;
    return FileStemOf(name) + LdtSaveNameMark + ".ldt";
}

std::string LdtSavePath(const std::string& chosen) {
    if (chosen.empty()) return chosen;
    const std::string name = FileNameOf(chosen);
    return name.find('.') == std::string::npos ? chosen + ".ldt" : chosen;
}

std::string LdtHeaderLine(std::string_view typed) {
    std::string line(typed.substr(0, kMaxHeaderLine));
    // A line end inside a header text would shift every later line of the file.
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return line;
}

LampSetFields LampSetTexts(const LampSet& set) {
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
    const float flux = float(std::min(LdtLeadingReal(fields.flux), double(std::numeric_limits<float>::max())));
    if (setIndex >= info.lampSets.size() || !(flux > 0)) {
        change.error = LdtFluxNullText;
        return change;
    }
    LampSet& set = info.lampSets[setIndex];
    const double oldFlux = set.flux;
    double scale = 1;
    if (rescale && oldFlux > 0) {
        scale = oldFlux / flux;
        if (!(scale < kLargestScale && scale > 1 / kLargestScale)) {
            change.error = LdtFluxNullText;
            return change;
        }
    }
    set.lampCount = LeadingInt32(fields.lampCount);
    set.lampType = LdtHeaderLine(fields.lampType);
    set.flux = flux;
    set.colourTemperature = LeadingInt32(fields.colourTemperature);
    set.colourRendering = LeadingInt32(fields.colourRendering);
    set.wattage = LeadingInt32(fields.wattage);
    if (rescale) {
        info.LORL = float(info.LORL * scale);
        change.scale = scale;
        change.catalog = LdtFixedText(double(set.lampCount) * LdtLeadingReal(fields.oneLampFlux), 2);
    }
    change.lorl = LdtFixedText(info.LORL, 1);
    change.applied = true;
    return change;
}

bool LdtCatalogValueMissing(const LdtHeaderFields& fields) {
    return fields.catalogShown && LdtLeadingReal(fields.catalog) == 0;
}

LdtHeaderChange ApplyLdtHeaderFields(TLdtInfo& info, const LdtHeaderFields& fields) {
    LdtHeaderChange change;
    const double lorl = LdtLeadingReal(fields.lorl);
    if (!(lorl > 0) || lorl > std::numeric_limits<float>::max()) {
        change.error = LdtLorlInvalidText;
        return change;
    }
    // The page shows LORL to one decimal: that text, untouched, is no change
    // (88.629 shown as 88.6 must not rescale the table on every save).
    if (lorl != LdtLeadingReal(LdtFixedText(info.LORL, 1))) {
        if (info.LORL > 0) change.scale = lorl / info.LORL;
        info.LORL = float(lorl);
    }
    const double catalog = LdtLeadingReal(fields.catalog);
    if (catalog != 0 && !info.lampSets.empty())
        info.lampSets[0].flux = float(std::min(catalog, double(std::numeric_limits<float>::max())));
    info.company = LdtHeaderLine(fields.company);
    info.reportNumber = LdtHeaderLine(fields.reportNumber);
    info.luminaireName = LdtHeaderLine(fields.luminaireName);
    int32_t* const lines[9] = {&info.length,         &info.width,          &info.height,
                               &info.areaLength,     &info.areaWidth,      &info.areaHeights[0],
                               &info.areaHeights[1], &info.areaHeights[2], &info.areaHeights[3]};
    for (size_t i = 0; i < 9; ++i) *lines[i] = LeadingInt32(fields.dimensions[i]);
    change.applied = true;
    return change;
}
