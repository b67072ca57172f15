#pragma once
// What the EULUMDAT header editor does, without windows: the texts it shows,
// the file name it proposes, and the changes its two buttons make to a
// record. The table itself is scaled by the caller through the document
// (the factor comes back here), so that the document's own scaling is the
// only one.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "farfield/PhotometricData.h"

// Texts of the editor (kept as users know them, spelling included).
extern const char* const LdtEditTitle;           // "Eulumdat information"
extern const char* const LdtFluxNullText;        // "Luminous flux can't be null"
extern const char* const LdtCatalogMissingText;  // "Please enter the catalog value for total luminous flux of lamps."
extern const char* const
    LdtLorlInvalidText;  // "Please enter a valid value for the light output ratio luminaire LORL (%)."
extern const char* const LdtUnsavedCaption;   // "Warrning"
extern const char* const LdtUnsavedQuestion;  // "They are changes in file that are not saved. ..."
extern const char* const LdtSaveNameMark;     // "_KORVA_LumaScope"
// "Please enter a valid value for " + a field's label + "." : the field holds
// a number the record cannot hold (an integer beyond 32 bits, a flux beyond
// single precision).
std::string LdtFieldInvalidText(const std::string& label);

// Labels of the numeric fields, as the editor shows them.
extern const char* const LdtDimensionLabels[9];      // lines 13 to 21, "Length/diameter of luminaire (mm)", ...
extern const char* const LdtLampCountLabel;          // "Number of lamps"
extern const char* const LdtSetFluxLabel;            // "Total luminous flux of lamps (lumens)"
extern const char* const LdtOneLampFluxLabel;        // "Luminous flux of one lamp (lumens)"
extern const char* const LdtCatalogFluxLabel;        // "Total luminous flux of lamps (lumens) - catalog value"
extern const char* const LdtColourTemperatureLabel;  // "Color appearance / color temperature of lamps"
extern const char* const LdtColourRenderingLabel;    // "Color rendering group / color rendering index"
extern const char* const LdtWattageLabel;            // "Wattage including ballast (watts)"

// The "Type" and "Symmetry" texts of the indicators; "" for other values.
std::string LdtTypeText(int32_t ityp);
std::string LdtSymmetryText(int32_t isym);

// printf's "%.<decimals>f" in the C locale.
std::string LdtFixedText(double value, int decimals);

// The far field came from a TTL file: the path's extension, upper-cased, is
// "TTL".
bool IsTtlPath(const std::string& path);

// The file name the save dialog proposes (in the output directory): the
// document's file name when it already carries "_KORVA_LumaScope", else its
// title (up to the last '.') followed by "_KORVA_LumaScope.ldt".
std::string LdtProposedSaveName(const std::string& documentPath);
// A chosen path whose file name has no extension gets ".ldt", as the save
// filter asks for; others stay as chosen.
std::string LdtSavePath(const std::string& chosen);

// A typed header text as a record line: at most 254 bytes, no line end.
std::string LdtHeaderLine(std::string_view typed);

// ---- "Apply changes": the lamp-set page into the selected set --------------

struct LampSetFields {
    std::string lampCount, lampType, flux, oneLampFlux, colourTemperature, colourRendering, wattage;
};

// The six texts of a set as the page shows them.
LampSetFields LampSetTexts(const LampSet& set);

struct LampSetChange {
    bool applied = false;
    std::string error;    // why nothing changed
    double scale = 1;     // multiply every intensity by it
    std::string lorl;     // LORL as the page now shows it ("%.1f")
    std::string catalog;  // the catalog value, lamp count x one-lamp flux ("%.2f")
};

// Writes `fields` into lamp set `setIndex`. A flux of 0 (or none typed, or a
// set that does not exist) changes nothing and says why; so does a number
// the set cannot hold (an integer field beyond 32 bits, a flux or catalog
// value beyond single precision). With `rescale` (a far field computed from
// rays, or a TTL file) the table follows the lamps: the intensities are to
// be multiplied by old flux / new flux and LORL is multiplied by it here; an
// old flux of 0 or less scales nothing, and a factor beyond a million either
// way is refused as no flux.
LampSetChange ApplyLampSetFields(TLdtInfo& info, size_t setIndex, const LampSetFields& fields, bool rescale);

// ---- "Save changes and close current file" ------------------------------------------

struct LdtHeaderFields {
    std::string company, reportNumber, luminaireName;
    std::array<std::string, 9> dimensions;  // lines 13 to 21
    std::string lorl;
    std::string catalog;
    bool catalogShown = false;  // the catalog row is on the page (TTL)
};

// The catalog row is shown and reads 0: the save dialog is not to be shown.
bool LdtCatalogValueMissing(const LdtHeaderFields& fields);

struct LdtHeaderChange {
    bool applied = false;
    std::string error;  // why nothing changed
    double scale = 1;   // multiply every intensity by it
};

// Writes the page's header fields into the record: LORL (a typed value other
// than the one shown for the record's LORL scales the table by new / old;
// an old LORL of 0 or less takes the new one without scaling), the catalog
// value as the first set's flux, lines 1, 8, 9 and 13 to 21. A LORL of 0 or
// none, or one that would scale the table by more than a million either way,
// changes nothing and says why; so does a line 13 to 21 beyond 32 bits or a
// catalog value beyond single precision.
LdtHeaderChange ApplyLdtHeaderFields(TLdtInfo& info, const LdtHeaderFields& fields);
