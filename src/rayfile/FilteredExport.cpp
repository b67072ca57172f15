#include "rayfile/FilteredExport.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <type_traits>
#include <vector>

#include "core/PathParts.h"
#include "rayfile/FilterSteps.h"
#include "core/InputFile.h"
#include "core/OutputFailure.h"
#include "rayfile/RayFileTarget.h"
#include "rayfile/RayStream.h"
#include "rayfile/SessionReport.h"
#include "core/Settings.h"

const char* const FailedToOpenText = "Failed to open ";
const char* const FailedToWriteText = "Failed to write ";
const char* const ErrorReadingRaysText = "Error reading rays from ";
const char* const ExportErrorCaption = "Export Error";

namespace {
// The registry's lock is taken once per this many rays of the in-memory
// pass, not once per ray.
constexpr int64_t kRaysPerProgress = 65536;

// The part of `s` before its last `c`; empty when there is none.
std::string CutBeforeLast(const std::string& s, char c) {
    const size_t at = s.find_last_of(c);
    return at == std::string::npos ? std::string() : s.substr(0, at);
}

// The decimal digits of `value`, padded with zeros to `width`.
void AppendDigits(std::string& out, int value, int width) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const int length = int(end - buffer);
    if (length < width) out.append(size_t(width - length), '0');
    out.append(buffer, end);
}

// The records that go into one output, gathered into blocks of one chunk
// so that the target is written in large pieces.
template <class Record>
class CBlockWriter {
public:
    CBlockWriter(CRayFileTarget* target, int64_t records)
        : target_(target), capacity_(size_t(std::clamp<int64_t>(records, 1, RecordsPerChunk))) {
        if (target_) block_.reserve(capacity_);
    }
    // False once a write failed (the target has shown it).
    bool Add(const Record& record) {
        block_.push_back(record);
        return block_.size() < capacity_ || Flush();
    }
    bool Flush() {
        const bool written = block_.empty() || target_->Write(block_.data(), block_.size());
        block_.clear();
        return written;
    }

private:
    CRayFileTarget* target_;
    size_t capacity_;
    std::vector<Record> block_;
};

inline const Ray& AsRay(const Ray& ray, Ray&) { return ray; }
inline const Ray& AsRay(const SpeosRay& record, Ray& narrowed) {
    SpeosRayToRay(record, narrowed);
    return narrowed;
}

struct TSplitTotals {
    int64_t passed = 0, rejected = 0;
    double passedFlux = 0.0;
    float passedMinFlux = FLT_MAX;
};

// Progress of an export goes to the registry; nothing to yield to here.
class CJobProgress final : public IProgress {
public:
    explicit CJobProgress(int32_t id) : id_(id) {}
    void SetProgress(double fraction) override { JobRegistry::SetProgress(id_, static_cast<float>(fraction)); }
    void Yield() override {}

private:
    int32_t id_;
};

}  // namespace

// ---- names ------------------------------------------------------------------

std::string ExportStem(const std::string& sourcePath) {
    const std::string name = FileNameOf(sourcePath);
    if (name.empty()) return sourcePath;
    std::string stem = CutBeforeLast(CutBeforeLast(CutBeforeLast(name, '.'), '='), '-');
    if (stem.empty()) stem = CutBeforeLast(name, '.');
    // A name without an extension keeps itself rather than vanish.
    if (stem.empty()) stem = name;
    return stem;
}

std::string ExportStamp(const std::tm& t) {
    std::string s;
    AppendDigits(s, t.tm_year + 1900, 4);
    s += '-';
    AppendDigits(s, t.tm_mon + 1, 2);
    s += '-';
    AppendDigits(s, t.tm_mday, 2);
    s += '[';
    AppendDigits(s, t.tm_hour, 1);
    s += '.';
    AppendDigits(s, t.tm_min, 2);
    s += " Uhr ";
    AppendDigits(s, t.tm_sec, 2);
    s += " Sec]";
    return s;
}

std::string ExportOutputPath(const TFilteredExport& job) {
    return job.outputDirectory + ExportStem(job.sourcePath) + "-=-" + job.stamp + ExportExtension(job.type);
}

std::string DiffCompanionPath(const std::string& outputPath) {
    const size_t dot = ExtensionDot(outputPath);
    if (dot == std::string::npos) return outputPath + "DIFF";
    return outputPath.substr(0, dot) + "DIFF" + outputPath.substr(dot);
}

// ---- preparing, on the GUI thread ---------------------------------------------

bool PrepareFilteredExport(const IFile& file, int step, bool split, bool reload, const FilterState* panelState,
                           TFilteredExport& job) {
    if (step == 0 || file.path.empty()) return false;
    if (reload) {
        if (!panelState) return false;
        job.step = *panelState;
    } else if (file.history.empty()) {
        return false;
    } else if (step == -1) {
        job.step = file.history.back();
    } else if (step >= 1 && size_t(step) <= file.history.size()) {
        job.step = file.history[size_t(step - 1)];
    } else {
        return false;
    }
    if (!HasValidMinPercent(job.step)) {
        ShowError(InvalidMinPercentText);
        return false;
    }
    job.predicate = CFilterPredicate(job.step, file.histograms.empty() ? nullptr : file.histograms[0].get());
    job.split = split;
    job.reload = reload;
    job.type = RayFileType(file.fileType);
    job.sourcePath = file.path;
    job.outputDirectory = GetOutputDirectory();
    if (!job.outputDirectory.empty() && job.outputDirectory.back() != '/') job.outputDirectory += '/';
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    job.stamp = ExportStamp(local);
    job.historyHtml = file.historyHtml;
    job.jobId = file.documentId;
    job.rayCount = file.rayCount;
    job.loadedRays = file.loadedRays && file.loadedRayCount == file.rayCount ? file.loadedRays.get() : nullptr;
    job.totalFlux = file.totalFlux;
    job.fileMinFlux = file.minFlux;
    return true;
}

// ---- the export, on any thread --------------------------------------------------

namespace {
// Sends every record of the source through the step: those that pass to
// `passed`, the others to `rejected` when given. Records in the source's own
// form, so that Speos records keep their wavelength. Stopped when a write
// failed (shown by its target).
template <class Record>
StreamResult SplitRecords(const TFilteredExport& job, const RayFileLayout& layout, CRayFileTarget& passed,
                          CRayFileTarget* rejected, TSplitTotals& totals) {
    const int64_t records = layout.rayCount >= 0 ? layout.rayCount : job.rayCount;
    CBlockWriter<Record> pass(&passed, records), reject(rejected, rejected ? records : 1);
    auto take = [&](const Record* batch, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            Ray narrowed;
            const Ray& ray = AsRay(batch[i], narrowed);
            if (job.predicate.Passes(ray)) {
                if (!pass.Add(batch[i])) return false;
                ++totals.passed;
                totals.passedFlux += ray.flux;
                totals.passedMinFlux = std::min(totals.passedMinFlux, ray.flux);
            } else if (rejected) {
                if (!reject.Add(batch[i])) return false;
                ++totals.rejected;
            }
        }
        return true;
    };
    CJobProgress progress(job.jobId);
    StreamResult result = StreamResult::Complete;
    if constexpr (std::is_same_v<Record, Ray>) {
        if (job.loadedRays) {
            for (int64_t first = 0; first < job.rayCount && result == StreamResult::Complete;
                 first += kRaysPerProgress) {
                const size_t count = size_t(std::min<int64_t>(kRaysPerProgress, job.rayCount - first));
                if (!take(job.loadedRays + first, count)) result = StreamResult::Stopped;
                progress.SetProgress(double(first + int64_t(count)) / double(job.rayCount));
            }
        }
    }
    if (!std::is_same_v<Record, Ray> || !job.loadedRays) {
        bool writeFailed = false;
        result = StreamSourceRecords<Record>(layout, job.sourcePath, &progress,
                                             [&](const Record* batch, size_t count, int64_t) {
                                                 writeFailed = !take(batch, count);
                                                 return !writeFailed;
                                             });
        if (writeFailed) result = StreamResult::Stopped;
        // The LightTools end marker ends the data before the file ends; a
        // pass stopped because the program closes is not done, though.
        else if (result == StreamResult::Stopped && !progress.Cancelled()) result = StreamResult::Complete;
    }
    if (result == StreamResult::Complete && (!pass.Flush() || !reject.Flush())) result = StreamResult::Stopped;
    return result;
}

bool EndJob(int32_t id) {
    JobRegistry::RemoveJob(id);
    return false;
}
}  // namespace

bool RunFilteredExport(const TFilteredExport& job) {
    const int32_t id = job.jobId;
    {
        CInputFile source;
        if (!source.Open(job.sourcePath)) {
            ShowError(FailedToOpenText + job.sourcePath, ExportErrorCaption);
            return EndJob(id);
        }
    }
    RayFileLayout layout;
    if (!ReadRayFileLayout(job.sourcePath, job.type, layout, false)) return EndJob(id);  // the refusal is shown

    // Targets that are not committed remove their file: a failed export
    // never leaves a file that looks whole.
    const std::string outputPath = ExportOutputPath(job), diffPath = DiffCompanionPath(outputPath);
    CRayFileTarget passed(job.type, outputPath), rejected(job.type, diffPath);
    for (CRayFileTarget* target : {&passed, &rejected}) {
        target->SetFailureTexts(FailedToOpenText, FailedToWriteText, ExportErrorCaption);
        target->SetDataName(job.sourcePath);
    }
    if (!passed.Open() || (job.split && !rejected.Open())) return EndJob(id);
    JobRegistry::AddJob(id, outputPath);

    TSplitTotals totals;
    CRayFileTarget* rejectedTarget = job.split ? &rejected : nullptr;
    const StreamResult result = HasWavelengthRecords(job.type)
                                    ? SplitRecords<SpeosRay>(job, layout, passed, rejectedTarget, totals)
                                    : SplitRecords<Ray>(job, layout, passed, rejectedTarget, totals);
    if (result == StreamResult::Failed) ShowError(ErrorReadingRaysText + job.sourcePath);
    if (result != StreamResult::Complete) return EndJob(id);

    const double referenceFlux = layout.hasHeaderFlux ? layout.headerFlux : job.totalFlux;
    if (!passed.Finish(PatchedHeader(layout, totals.passed, totals.passedFlux))) return EndJob(id);
    if (job.split && !rejected.Finish(PatchedHeader(layout, totals.rejected, referenceFlux - totals.passedFlux)))
        return EndJob(id);

    FilterState report = job.step;
    report.resultFlux = totals.passedFlux;
    report.resultPercent = FluxPercent(totals.passedFlux, referenceFlux);
    report.resultRayCount = static_cast<int32_t>(std::min<int64_t>(totals.passed, INT32_MAX));
    // The smallest flux that passed, also for a step entered in the panel,
    // whose own result fields were never filled.
    report.resultMinFlux = totals.passed > 0 ? totals.passedMinFlux : job.fileMinFlux;
    const std::string reportPath = SessionReportPath(job.outputDirectory, ExportStem(job.sourcePath), job.stamp);
    CFileCommit reportFile(reportPath);
    std::string reason;
    if (!WriteSessionReport(report, job.sourcePath, job.historyHtml, job.split ? diffPath : std::string(), reportFile,
                            &reason)) {
        ShowError(WithReason(FailedToWriteText + reportPath, reason), ExportErrorCaption);
        return EndJob(id);
    }
    // The export, its DIFF companion and the report that tells of both come
    // as one: a report never names a file that is not there.
    std::vector<CFileCommit*> group{&passed.CommitStep(), &reportFile};
    if (job.split) group.insert(group.begin() + 1, &rejected.CommitStep());
    std::string failedPath;
    if (!CommitTogether(group, &failedPath, &reason)) {
        ShowError(WithReason(FailedToWriteText + failedPath, reason), ExportErrorCaption);
        return EndJob(id);
    }
    if (job.reload) JobRegistry::FinishJob(id);
    else JobRegistry::RemoveJob(id);
    return true;
}

// ---- the document and its threads ----------------------------------------------

bool IFile::ExportFiltered(int step, bool split, bool reload, const FilterState* panelState) {
    TFilteredExport job;
    if (!PrepareFilteredExport(*this, step, split, reload, panelState, job)) return false;
    if (!JobRegistry::TryAddJob(job.jobId, job.sourcePath)) return false;
    if (!RunFilteredExport(job)) return false;
    saved = true;
    return true;
}

CWriteThread::CWriteThread(IFile* file, int step, bool split, bool reload, const FilterState* panelState) {
    ready_ = file && PrepareFilteredExport(*file, step, split, reload, panelState, job_);
}

int CWriteThread::Entry() {
    if (ready_ && RunFilteredExport(job_)) JobRegistry::MarkSaved(job_.jobId);
    return 0;
}

bool StartFilteredExport(IFile& file, int step, bool split, bool reload, const FilterState* panelState) {
    return RunJobThread(std::make_unique<CWriteThread>(&file, step, split, reload, panelState),
                        reload ? kFilterAndReloadPriority : kExportThreadPriority);
}
