#pragma once
// What "Convert current ray file" does, without its window: which buttons
// make sense for a source, where each output goes, whether the disk can hold
// the outputs, and the conversions themselves with one account of them.
#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "rayfile/RayFormat.h"
#include "core/UserInterface.h"

// The buttons, left to right: one per format, in the places the format rows
// give them (RayFormatTraits::buttonPlace), and the last converts into
// every other format.
enum ConverterButton : int {
    ConvertToAsap,
    ConvertToZemax,
    ConvertToTracePro,
    ConvertToSpeos,
    ConvertToLightTools,
    ConvertToLucidShape,
    ConvertToAll,
};
constexpr int kConverterButtons = 7;

extern const char* const ConverterTitle;            // "Convert current ray file"
extern const char* const ConverterInformationText;  // "All files will be saved in the output directory."
extern const char* const NotEnoughDiskSpaceText;    // "There is not enought free disk space to write the file."
extern const char* const SourceChangedText;         // the source is gone or no longer what was opened
extern const char* const CanNotCreateFolderText;    // the "Converted" folder; the path follows
extern const char* const NoOutputDirectoryText;     // the output directory is missing; the path follows
extern const char* const ConvertAllResultCaption;

// "ASAP", "Zemax", "TracePro", "Speos", "Light tools", "Lucidshape", "All".
const char* ConverterButtonLabel(int button);
// The format a button converts into; RayFileUnknown for "All".
RayFileType ConverterButtonFormat(int button);
// Every button off for an unknown source; otherwise every one but the
// source's own format.
std::array<bool, kConverterButtons> ConverterButtonStates(RayFileType source);

// The targets of "All" in the order they are written: by the rows'
// convertAllPlace (LightTools first unless it is the source; TracePro last
// unless it is the source), LucidShape before Speos from ASAP and Zemax.
std::vector<RayFileType> ConvertAllTargets(RayFileType source);
// The suffix that replaces the source's extension. A single conversion of
// LightTools text into Speos or LucidShape gets a plain ".ray"; every other
// case the format's own (".dis", "_Speos.ray", ...).
std::string ConverterSuffix(RayFileType source, RayFileType target, bool all);

struct TConversionTarget {
    enum class Outcome { NotAttempted, Written, Failed, Cancelled };
    RayFileType type = RayFileUnknown;
    std::string path;
    Outcome outcome = Outcome::NotAttempted;
    std::string message;  // why it failed, as the conversion said it
};

// The outputs of one click. A single format: directory + stem + "-=-" +
// stamp + suffix (nothing when the source is that format or unknown).
// "All": into `folder` = directory + "Converted " + stamp, each output
// named the same way. `outputDirectory` ends in '/'.
struct TConversionPlan {
    std::string folder;  // empty for a single format
    std::vector<TConversionTarget> targets;
};
TConversionPlan PlanConversion(const std::string& sourcePath, RayFileType source, int button,
                               const std::string& outputDirectory, const std::string& stamp);

// The clock and the disk, which tests fix.
class IConverterPlatform {
public:
    virtual ~IConverterPlatform() = default;
    virtual std::tm LocalTime() = 0;
    // Free bytes on the volume of `directory`; -1 when it cannot be queried.
    virtual int64_t FreeBytes(const std::string& directory) = 0;
};
class CSystemConverterPlatform final : public IConverterPlatform {
public:
    std::tm LocalTime() override;
    int64_t FreeBytes(const std::string& directory) override;
};

// What the dialog knows of the current document when a button is clicked.
struct TConversionRequest {
    std::string sourcePath;
    RayFileType documentType = RayFileUnknown;  // the format it was opened as
    int64_t documentRayCount = -1;              // rays counted when it was opened; -1 unknown
    int button = ConvertToAll;
    std::string outputDirectory;  // ends in '/'
};

struct TConversionRun {
    bool attempted = false;  // false: refused before anything was written
    TConversionPlan plan;
    int64_t neededBytes = 0;
    int Written() const;
};

// Runs one click. Before anything is written it refuses, with one message
// each: a source that is gone, cut short or no longer of the format it was
// opened as; a missing output directory; too little room on its volume for
// every output together (each estimated from the ray count, the target's
// header and record or longest text line); a "Converted" folder that cannot
// be created. Then converts target after target, going on past a failed one;
// a cancel through `progress` ends the run, the current target removed.
// "All" ends with one message naming every target and its outcome when not
// all were written (the conversions' own messages go into it); a single
// conversion's failure is shown by the conversion.
TConversionRun RunConversion(const TConversionRequest& request, IConverterPlatform& platform, IProgress* progress);

// The lines of that message: one per target, label, outcome and path.
std::string ConversionSummary(const TConversionRun& run);
