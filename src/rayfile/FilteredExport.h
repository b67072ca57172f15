#pragma once
// Export of the rays that pass a filter step into a new file of the source's
// format in the output directory, optionally with the rejected rays in a
// "DIFF" companion, followed by the HTML session report.
//
// An export runs in two halves. PrepareFilteredExport, on the GUI thread,
// copies everything the export needs out of the document (the step, the
// tests prepared against the file's histogram, the paths, the report text),
// so that the export thread never reads a field the GUI may change meanwhile.
// RunFilteredExport, on any thread, then reads only that copy, the file and,
// when the document holds every ray of its file, those rays (which nothing
// changes while the document lives; the registered job keeps it alive).
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "core/JobRegistry.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFilter.h"

extern const char* const FailedToOpenText;
extern const char* const FailedToWriteText;
extern const char* const ErrorReadingRaysText;
extern const char* const ExportErrorCaption;

struct TFilteredExport {
    FilterState step;  // parameters as applied (or entered), results as stored
    CFilterPredicate predicate;
    bool split = false;
    bool reload = false;
    RayFileType type = RayFileUnknown;
    std::string sourcePath;
    std::string outputDirectory;  // ends in '/'
    std::string stamp;            // ExportStamp of the start
    std::string historyHtml;      // the report that came with the source
    int32_t jobId = 0;
    int64_t rayCount = 0;
    const Ray* loadedRays = nullptr;  // every ray of the file, or null: read the file
    double totalFlux = 0;             // the reference flux of LightTools text
    float fileMinFlux = FLT_MAX;      // shown for a step that passed no ray
};

// Copies what an export of step `step` (1 .. steps, -1 the last) needs; with
// reload the step is `panelState`, the parameters as entered in the filter
// panel (read on the GUI thread). False when there is nothing to export:
// step 0, no such step, an empty history without reload, no panel state.
// An unusable minimum percentage is refused with "Invalid min procent nummer".
bool PrepareFilteredExport(const IFile& file, int step, bool split, bool reload, const FilterState* panelState,
                           TFilteredExport& job);

// The export itself. Registers the job under its id once both files are open
// and ends it: FinishJob with reload (its output then opens as a new data
// set), RemoveJob otherwise and on every failure. Failures are shown through
// the message sink; false when the files are not complete (they are then
// removed, so that none looks whole, and no report is written).
bool RunFilteredExport(const TFilteredExport& job);

// ---- names ------------------------------------------------------------------

// The stem of an output name: the file name with the last extension, and an
// earlier export's "-=-" stamp, cut off ("lamp-=-2010-09-25[9.05 Uhr 07
// Sec].dat" gives "lamp", as does "lamp.dat").
std::string ExportStem(const std::string& sourcePath);
// "2010-09-25[9.05 Uhr 07 Sec]" for that local time.
std::string ExportStamp(const std::tm& localTime);
// directory + stem + "-=-" + stamp + the extension.
std::string ExportOutputPath(const TFilteredExport& job);
// The output path cut before its last '.' + "DIFF" + the extension.
std::string DiffCompanionPath(const std::string& outputPath);

// ---- the background thread --------------------------------------------------

// One background export of a filter step ("Export the current filter to
// file.", "Split the main data into two files.", "Filter and Reload"). The
// constructor runs on the GUI thread and copies what the export needs.
class CWriteThread final : public CJobThread {
public:
    CWriteThread(IFile* file, int step, bool split, bool reload, const FilterState* panelState = nullptr);
    int Entry() override;
    bool HasWork() const override { return ready_; }
    int32_t JobId() const override { return job_.jobId; }
    std::string JobText() const override { return job_.sourcePath; }

private:
    TFilteredExport job_;
    bool ready_ = false;
};

// GUI thread: starts the background export of `step` of `file` (priority 25,
// "Filter and Reload" 50). False when nothing was started: nothing to
// export, or a job of the document runs.
bool StartFilteredExport(IFile& file, int step, bool split, bool reload, const FilterState* panelState = nullptr);
