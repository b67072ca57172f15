#pragma once
// What the unit converter dialogs decide and show, without the dialogs:
// the destination's name, the checks before a rewrite, and the three rows
// of the information grid for a source header or a rewrite's result.
#include <optional>
#include <string>

#include "rayfile/FluxRewrite.h"

extern const char* const UnitConverterTitle;      // "Units converter"
extern const char* const UnitQuestionTitle;       // "Select unit of measurement in source file"
extern const char* const SelectValidRayFileText;  // "Select a valid ray file."
extern const char* const SelectValidFilesText;    // "Select valid source and destination files."
extern const char* const DestinationDiffersText;  // "Destination file must be different than source file."
extern const char* const UnitSourceWildcard;      // "Speos files (*.ray)|*.ray|Zemax files (*.dat)|*.dat"
extern const char* const NoInformationText;       // "No information"

// The output's path with the source file's extension in place of its own
// extension: only file names are cut (at their last '.'), and a source
// without an extension gives an output without one.
std::string UnitConverterDestination(const std::string& source, const std::string& output);

struct UnitMessage {
    std::string text;
    std::string caption;  // "Message" or "Error"
};
// The checks of the three buttons, in order: a source that is an existing
// file and an output chosen, a destination other than the source, room on
// the destination's disk. Nothing when all pass.
std::optional<UnitMessage> CheckUnitConversion(const std::string& source, const std::string& output);

struct UnitInfo {
    std::string label;  // "Info" or "New info"
    std::string rayCount, lumen, watt;
};
// The header figures of a Zemax or Speos source; nothing for a file of any
// other format (or none).
std::optional<UnitInfo> SourceUnitInfo(const std::string& path);
// The figures of a handled rewrite.
UnitInfo RewriteUnitInfo(const FluxRewriteResult& result);
