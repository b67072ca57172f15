#pragma once
// What the ray-subset export dialog does, without the dialog: its texts,
// the output name the picker is given, the checks before an export in the
// order the user meets them, and the export itself with one message for
// any failure.
#include <cstdint>
#include <string>

#include "core/UserInterface.h"
#include "rayfile/RayFormat.h"

extern const char* const RaysetTitle;            // "Export ray-subset"
extern const char* const RaysetDoneTitle;        // "Extract Rayset"
extern const char* const RaysetWarningText;      // "Warning! Make sure the ray file is already randomized!"
extern const std::string RaysetWildcard;         // the picker's file types
extern const char* const EnterValidRayFileText;  // "Please enter a valid ray file."
extern const char* const EnterOutputFileText;    // "Please enter an output file."
extern const char* const OutputFileExistsText;   // "Please enter an output file that does not exists."
extern const char* const EnterValidPathText;     // "Please enter a valid path. Hint: click on the browse button."
extern const char* const SubsetDiskSpaceText;    // "There is not enough disk space to store the output file."
extern const char* const ExportRaysetErrorText;  // "Error exporting rayset from file."
extern const char* const NoRayFileToExportText;  // the current data set holds no ray file

// "Extracting from " and the source's file name.
std::string ExtractingTitle(const std::string& source);

// The picker's path given the extension of format `type`: the file name's
// own extension (after its last '.') is replaced, a name without one gets
// it appended; RayFileUnknown and other codes leave the path as it is.
std::string SubsetPickerPath(const std::string& path, int type);

// The checks of "Export" in order: a source that is a ray file, an output
// chosen, no file under the name the export will write (`written`), an
// output that names its directory, room for the source's size there, a
// count from 1 to the rays in the file, a positive target flux. The first
// failed check's message; null when all pass.
const char* CheckSubsetExport(const std::string& source, const std::string& output, const std::string& written,
                              int64_t count, int64_t raysInFile, double targetFlux);

// The name an export of `source` to `output` writes: `output` made into a
// name of the source's format (told by content); `output` itself when the
// source is no ray file.
std::string SubsetWrittenName(const std::string& source, const std::string& output);

// Writes the first `count` rays of `source` (`raysInFile` rays), their
// fluxes scaled to add up to `targetFlux`, in the source's format (told by
// content) under SubsetWrittenName. True when the file is whole. A refusal
// or failure shows one message (the export's own, or "Error exporting
// rayset from file.") and leaves no output.
bool RunSubsetExport(const std::string& source, const std::string& output, int64_t count, int64_t raysInFile,
                     double targetFlux, IProgress* gauge);
