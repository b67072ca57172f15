/*
 * Maps the format rows onto converter buttons, target lists and output paths, then carries out one
 * click. RunConversion re-detects the source and plans the outputs from a clock stamp. It then
 * checks the output directory, the source's ray count and the free space against the summed
 * estimates, and only after that creates the "Converted" folder. Targets are converted one by one,
 * and each gets an outcome. During "All", a CollectingMessages sink stands in for the user message
 * sink, so each target's messages land in its record and one summary is shown at the end.
 */
#include "tools/RayConverter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <utility>

#include "core/FileCommit.h"
#include "core/InputFile.h"
#include "rayfile/ChunkReader.h"
#include "rayfile/Conversion.h"
#include "rayfile/FilteredExport.h"
#include "rayfile/RayDetection.h"

const char* const ConverterTitle = "Convert current ray file";
const char* const ConverterInformationText = "All files will be saved in the output directory.";
const char* const NotEnoughDiskSpaceText = "There is not enought free disk space to write the file.";
const char* const SourceChangedText = "The file has been removed or changed since it was opened: ";
const char* const CanNotCreateFolderText = "Can not create the folder ";
const char* const NoOutputDirectoryText = "The output directory does not exist: ";
const char* const ConvertAllResultCaption = "Conversion";

namespace {
// A button per format, in the rows' button places, then "All".
const RayFormatTraits* FormatOfButton(int button) {
    // Linear search that returns the first row whose buttonPlace equals `button`; nullptr when no
    // row has it.
    for (const RayFormatTraits* format : RayFormats())
        if (format->buttonPlace == button) return format;
    return nullptr;
}

// Returns -1 for a type without a format row, which ConverterButtonStates reads as "no button".
int ButtonOf(RayFileType format) {
    const RayFormatTraits* traits = FindRayFormat(format);
    return traits ? traits->buttonPlace : -1;
}

// From ASAP and Zemax files "All" writes LucidShape before Speos, from the
// others after it.
bool LucidShapeBeforeSpeos(RayFileType source) { return source == RayFileAsap || source == RayFileZemax; }

// Collects what the conversions of "All" would show, so that the user gets
// one account at the end instead of a box per target, one line each: a
// reason under a message's text follows it on that line.
class CollectingMessages final : public IMessageSink {
public:
    // Installs itself as the message sink and keeps the one it replaced; the destructor puts that
    // one back. An instance must therefore live in a nested scope. Copying is deleted because two
    // copies would both restore.
    CollectingMessages() : previous_(SetUserMessages(this)) {}
    ~CollectingMessages() override { SetUserMessages(previous_); }
    CollectingMessages(const CollectingMessages&) = delete;
    CollectingMessages& operator=(const CollectingMessages&) = delete;

    // Caption and icon are dropped. Messages are joined by a space and each newline becomes ": ",
    // so "Can not create X\nNo space" becomes "Can not create X: No space".
    void ShowMessage(const std::string& text, const std::string&, MessageIcon) override {
        if (!collected_.empty()) collected_ += ' ';
        for (char c : text) {
            if (c == '\n') collected_ += ": ";
            else collected_ += c;
        }
    }
    // Questions are not collected: they go to the sink that was active before, so the user is
    // still asked.
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        return (previous_ ? *previous_ : UserMessages()).AskYesNo(text, caption);
    }
    // Hands over the collected text and leaves the buffer empty for the next target.
    std::string Take() { return std::exchange(collected_, {}); }

private:
    IMessageSink* previous_;
    std::string collected_;
};
}  // namespace

const char* ConverterButtonLabel(int button) {
    if (button == ConvertToAll) return "All";
    const RayFormatTraits* format = FormatOfButton(button);
    return format ? format->buttonLabel : "";
}

RayFileType ConverterButtonFormat(int button) {
    const RayFormatTraits* format = FormatOfButton(button);
    return format ? format->type : RayFileUnknown;
}

// A Zemax source (button 1) gives every state true except index 1. The "All" button at index 6
// stays true whenever the source has a button.
std::array<bool, kConverterButtons> ConverterButtonStates(RayFileType source) {
    std::array<bool, kConverterButtons> states{};
    const int own = ButtonOf(source);
    if (own < 0) return states;
    states.fill(true);
    states[size_t(own)] = false;
    return states;
}

// An unknown source gives no targets, and PlanConversion then returns an empty plan.
std::vector<RayFileType> ConvertAllTargets(RayFileType source) {
    if (!FindRayFormat(source)) return {};
    std::vector<const RayFormatTraits*> others;
    for (const RayFormatTraits* format : RayFormats())
        if (format->type != source) others.push_back(format);
    std::sort(others.begin(), others.end(), [](const RayFormatTraits* a, const RayFormatTraits* b) {
        return a->convertAllPlace < b->convertAllPlace;
    });
    std::vector<RayFileType> targets;
    for (const RayFormatTraits* format : others) targets.push_back(format->type);
    if (LucidShapeBeforeSpeos(source)) {
        const auto speos = std::find(targets.begin(), targets.end(), RayFileSpeos);
        const auto lucidShape = std::find(targets.begin(), targets.end(), RayFileLucidShape);
        // The two swap positions only when both are in the list; the other targets keep their
        // sorted order.
        if (speos != targets.end() && lucidShape != targets.end()) std::iter_swap(speos, lucidShape);
    }
    return targets;
}

std::string ConverterSuffix(RayFileType source, RayFileType target, bool all) {
    // The plain ".ray" applies only to a single conversion; under "All" the format's own extension
    // keeps the outputs apart.
    if (!all && source == RayFileLightTools && (target == RayFileSpeos || target == RayFileLucidShape)) return ".ray";
    const RayFormatTraits* traits = FindRayFormat(target);
    return traits ? traits->extension : "";
}

TConversionPlan PlanConversion(const std::string& sourcePath, RayFileType source, int button,
                               const std::string& outputDirectory, const std::string& stamp) {
    TConversionPlan plan;
    const bool all = button == ConvertToAll;
    std::vector<RayFileType> targets;
    if (all) {
        targets = ConvertAllTargets(source);
        if (targets.empty()) return plan;
        plan.folder = outputDirectory + "Converted " + stamp;
    } else {
        const RayFileType target = ConverterButtonFormat(button);
        // An empty plan (no targets) tells RunConversion to stop before doing anything.
        if (!FindRayFormat(source) || !FindRayFormat(target) || target == source) return plan;
        targets = {target};
    }
    // With stem "lamp", directory "/out/" and stamp S: "All" gives "/out/Converted S/lamp-=-S"
    // plus suffix, and a single button gives "/out/lamp-=-S" plus suffix.
    const std::string base = (all ? plan.folder + "/" : outputDirectory) + ExportStem(sourcePath) + "-=-" + stamp;
    for (RayFileType target : targets)
        plan.targets.push_back({target, base + ConverterSuffix(source, target, all), {}, {}});
    return plan;
}

std::tm CSystemConverterPlatform::LocalTime() {
    // localtime_r fills a caller-owned struct tm instead of the shared static one that localtime
    // returns.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

int64_t CSystemConverterPlatform::FreeBytes(const std::string& directory) { return FreeDiskBytes(directory); }

int TConversionRun::Written() const {
    int written = 0;
    for (const TConversionTarget& target : plan.targets)
        written += target.outcome == TConversionTarget::Outcome::Written ? 1 : 0;
    return written;
}

TConversionRun RunConversion(const TConversionRequest& request, IConverterPlatform& platform, IProgress* progress) {
    TConversionRun run;
    const std::string& source = request.sourcePath;
    const RayFileType type = DetectRayFileType(source);
    // Detecting the type again catches a file replaced by one of another format since it was
    // opened.
    if (type == RayFileUnknown || type != request.documentType) {
        ShowError(SourceChangedText + source);
        return run;
    }
    const std::tm now = platform.LocalTime();
    // The stamp comes from the platform's clock, so tests get fixed output names.
    run.plan = PlanConversion(source, type, request.button, request.outputDirectory, ExportStamp(now));
    if (run.plan.targets.empty()) return run;

    // The outputs' volume is the output directory's: the "Converted" folder
    // is made below it only once the outputs are known to fit.
    if (platform.FreeBytes(request.outputDirectory) < 0) {
        ShowError(NoOutputDirectoryText + request.outputDirectory);
        return run;
    }
    RayFileLayout layout;
    if (!ReadRayFileLayout(source, type, layout, false)) return run;
    const int64_t rays = RayCountBound(layout, source);
    // A file cut short (or grown) since it was read is not the document any more.
    const bool binaryChanged = !IsTextFormat(type) && request.documentRayCount >= 0 && rays != request.documentRayCount;
    const bool textShort = IsTextFormat(type) && (rays < 0 || rays < request.documentRayCount);
    if (binaryChanged || textShort) {
        ShowError(SourceChangedText + source);
        return run;
    }
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    for (const TConversionTarget& target : run.plan.targets) {
        const int64_t bytes = EstimateRayFileBytes(target.type, rays, target.path);
        // The sum saturates at the int64 maximum instead of overflowing into a negative value that
        // would pass the space check.
        run.neededBytes = bytes > kMax - run.neededBytes ? kMax : run.neededBytes + bytes;
    }
    if (!EnoughDiskSpace(platform.FreeBytes(request.outputDirectory), run.neededBytes, 1)) {
        UserMessages().ShowMessage(NotEnoughDiskSpaceText, "Error", MessageIcon::Information);
        return run;
    }
    // Checked before MakeOutputFolder, so only a folder this run created counts as made and can be
    // removed later.
    const bool folderExisted = DirectoryExists(run.plan.folder);
    // A folder of that name from an earlier click is fine; a file of that
    // name would fail every conversion into it.
    int folderError = 0;
    if (!run.plan.folder.empty() && !MakeOutputFolder(run.plan.folder, &folderError)) {
        ShowError(WithReason(CanNotCreateFolderText + run.plan.folder, ReasonOf(folderError)));
        return run;
    }

    // Set only after every refusal check has passed.
    run.attempted = true;
    const bool all = !run.plan.folder.empty();
    const bool madeFolder = all && !folderExisted;
    auto convert = [&](const TConversionTarget& target) {
        // A source cut since the run measured it holds fewer rays than it
        // counted: a failed read, as when it is cut during a conversion.
        if (FileLength(source) < layout.fileBytes) {
            ShowError(ReadRaysFailedMessage(source));
            return false;
        }
        return ConvertTo(type, source, target.path, target.type, progress);
    };
    for (TConversionTarget& target : run.plan.targets) {
        // A cancel seen before a target leaves it and all later targets NotAttempted.
        if (progress && progress->Cancelled()) break;
        bool ok = false;
        if (all) {
            // Scoped to one target, so each target's messages go into its own record and the
            // previous sink is back before the next one.
            CollectingMessages collected;
            ok = convert(target);
            target.message = collected.Take();
        } else {
            ok = convert(target);
        }
        using Outcome = TConversionTarget::Outcome;
        // A conversion that fails after a cancel counts as Cancelled, not Failed.
        target.outcome = ok                                  ? Outcome::Written
                         : progress && progress->Cancelled() ? Outcome::Cancelled
                                                             : Outcome::Failed;
    }
    // A folder made for outputs of which none came is not left behind.
    if (madeFolder && run.Written() == 0) ::rmdir(run.plan.folder.c_str());
    // The summary appears for "All" whenever not every target was written, including after a
    // cancel.
    if (all && run.Written() != int(run.plan.targets.size()))
        UserMessages().ShowMessage(ConversionSummary(run), ConvertAllResultCaption, MessageIcon::Warning);
    return run;
}

// Two of five written gives "2 of 5 files were written." followed by lines such as "Zemax: failed
// <path> (<reason>)".
std::string ConversionSummary(const TConversionRun& run) {
    std::string text = std::to_string(run.Written()) + " of " + std::to_string(run.plan.targets.size()) +
                       " files were written.";
    for (const TConversionTarget& target : run.plan.targets) {
        text += "\n";
        text += ConverterButtonLabel(ButtonOf(target.type));
        switch (target.outcome) {
            case TConversionTarget::Outcome::Written: text += ": written "; break;
            case TConversionTarget::Outcome::Failed: text += ": failed "; break;
            case TConversionTarget::Outcome::Cancelled: text += ": cancelled, not written "; break;
            case TConversionTarget::Outcome::NotAttempted: text += ": not written "; break;
        }
        text += target.path;
        if (!target.message.empty()) text += " (" + target.message + ")";
    }
    return text;
}
