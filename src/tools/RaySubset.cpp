/*
 * Supplies the texts and logic of the ray-subset export: the path handed to the file picker, the
 * checks run before an export, the name the export really writes, and the export itself.
 * CheckSubsetExport tests `written`, the name SubsetWrittenName gives for the same source and
 * output, for an existing file, while its other checks look at `output`. RunSubsetExport installs
 * a counting message sink around ExportSubset. A failure is then reported once: either by the
 * export's own messages, or by the generic error when the export showed none.
 */
#include "tools/RaySubset.h"

#include <cmath>

#include "core/InputFile.h"
#include "core/PathParts.h"
#include "rayfile/RayDetection.h"
#include "rayfile/SubsetExport.h"

const char* const RaysetTitle = "Export ray-subset";
const char* const RaysetDoneTitle = "Extract Rayset";
const char* const RaysetWarningText = "Warning! Make sure the ray file is already randomized!";
const std::string RaysetWildcard = "All supported ray files|*.dis;*.dat;*src;*.ray;*.txt|" + RayFormatWildcards();
const char* const EnterValidRayFileText = "Please enter a valid ray file.";
const char* const EnterOutputFileText = "Please enter an output file.";
const char* const OutputFileExistsText = "Please enter an output file that does not exists.";
const char* const EnterValidPathText = "Please enter a valid path. Hint: click on the browse button.";
const char* const SubsetDiskSpaceText = "There is not enough disk space to store the output file.";
const char* const ExportRaysetErrorText = "Error exporting rayset from file.";
const char* const NoRayFileToExportText = "The current data set is not a ray file: there are no rays to export.";

std::string ExtractingTitle(const std::string& source) { return "Extracting from " + FileNameOf(source); }

// When FindRayFormat knows no format for the code, the path comes back unchanged. Otherwise
// everything before the extension dot is kept and the format's export extension is appended.
std::string SubsetPickerPath(const std::string& path, int type) {
    if (!FindRayFormat(RayFileType(type))) return path;
    return path.substr(0, ExtensionDot(path)) + ExportExtension(RayFileType(type));
}

const char* CheckSubsetExport(const std::string& source, const std::string& output, const std::string& written,
                              int64_t count, int64_t raysInFile, double targetFlux) {
    // A directory, or a file whose content matches no ray format, fails the first check, before
    // any output field is looked at.
    if (!FileExists(source) || DirectoryExists(source) || DetectRayFileType(source) == RayFileUnknown)
        return EnterValidRayFileText;
    if (output.empty()) return EnterOutputFileText;
    if (FileExists(written) || DirectoryExists(written)) return OutputFileExistsText;
    // The output must contain a '/' so that DirectoryOf below yields a directory to test for
    // space; a bare file name is refused here.
    if (output.find('/') == std::string::npos) return EnterValidPathText;
    if (!HasDiskSpace(source, DirectoryOf(output), 1)) return SubsetDiskSpaceText;
    // The count must lie from 1 to raysInFile inclusive: with raysInFile 1000, 1000 passes while 0
    // and 1001 are refused.
    if (count <= 0 || count > raysInFile) return InvalidRayCountText;
    if (!IsValidTargetFlux(targetFlux)) return InvalidTargetFluxText;
    return nullptr;
}

std::string SubsetWrittenName(const std::string& source, const std::string& output) {
    // The format comes from the source's content, so MakeOutputName turns any output name into one
    // of the source's format.
    const RayFileType type = DetectRayFileType(source);
    if (type == RayFileUnknown) return output;
    std::string written = output;
    MakeOutputName(written, type);
    return written;
}

namespace {
// Passes every message on and counts them.
class CCountingMessages final : public IMessageSink {
public:
    explicit CCountingMessages(IMessageSink& next) : next_(next) {}
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
        // Counting each shown message lets RunSubsetExport tell whether the export already
        // explained its failure.
        ++shown;
        next_.ShowMessage(text, caption, icon);
    }
    // Questions are forwarded without being counted, so a yes/no prompt alone does not suppress
    // the generic error.
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        return next_.AskYesNo(text, caption);
    }
    int shown = 0;

private:
    IMessageSink& next_;
};
}  // namespace

bool RunSubsetExport(const std::string& source, const std::string& output, int64_t count, int64_t raysInFile,
                     double targetFlux, IProgress* gauge) {
    const RayFileType type = DetectRayFileType(source);
    CCountingMessages counting(UserMessages());
    // The wrapper is current only while the export runs; the previous sink is restored right
    // after, also when the type is unknown and ExportSubset is never called.
    IMessageSink* previous = SetUserMessages(&counting);
    // The source type serves as both input and output format; the ray total is passed only for
    // text formats, -1 otherwise.
    const bool ok = type != RayFileUnknown && ExportSubset(type, source, count, output, gauge, 1, type, false,
                                                           targetFlux, IsTextFormat(type) ? raysInFile : -1);
    SetUserMessages(previous);
    // A failure that showed no message gets the generic error; a failure the export already
    // reported gets nothing more.
    if (!ok && counting.shown == 0) ShowError(ExportRaysetErrorText);
    return ok;
}
