#include "rayfile/FilteredExport.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "rayfile/FilterSteps.h"
#include "rayfile/InputFile.h"
#include "rayfile/LightTools.h"
#include "rayfile/OutputFile.h"
#include "rayfile/RayStream.h"
#include "rayfile/SaveFile.h"
#include "rayfile/SessionReport.h"
#include "rayfile/Settings.h"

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

// The records of one output file: the source's own header (patched with the
// final count and flux at the end) and the records in blocks of one chunk.
// Speos records are written whole, wavelength included; LightTools rays
// become text lines.
class CExportFile {
public:
    // `records`: how many the file may get at most (a bound for the block).
    CExportFile(const RayFileLayout& layout, int64_t records)
        : layout_(layout),
          recordBytes_(layout.type == RayFileSpeos ? sizeof(SpeosRay) : sizeof(Ray)),
          blockRecords_(size_t(std::clamp<int64_t>(records, 1, RecordsPerChunk))),
          block_(new char[blockRecords_ * recordBytes_]) {}

    bool Open(const std::string& path, const std::string& sourcePath) {
        path_ = path;
        if (!file_.Open(path, true)) return false;
        if (layout_.type == RayFileLightTools) return WriteLightToolsHeader(file_, sourcePath, fluxOffset_) >= 0;
        const std::string header = EncodedHeader(layout_);
        return file_.Write(header.data(), int64_t(header.size()));
    }
    const std::string& Path() const { return path_; }

    void Add(const void* record) {
        std::memcpy(block_.get() + used_ * recordBytes_, record, recordBytes_);
        if (++used_ == blockRecords_) WriteBlock();
    }

    // Writes what is left, then the count and flux into the header; closes.
    // False when any write failed.
    bool Finish(int64_t count, double flux) {
        WriteBlock();
        if (layout_.type == RayFileLightTools) {
            WriteLightToolsEnd(file_);
            PatchLightToolsFlux(file_, fluxOffset_, flux);
        } else {
            RayFileLayout final = layout_;
            SetCountAndFlux(final, count, flux);
            const std::string header = EncodedHeader(final);
            if (file_.Seek(0)) file_.Write(header.data(), int64_t(header.size()));
        }
        return file_.Close();
    }

private:
    void WriteBlock() {
        if (used_ == 0) return;
        if (layout_.type == RayFileLightTools)
            WriteLightToolsRays(file_, reinterpret_cast<const Ray*>(block_.get()), used_);
        else
            file_.Write(block_.get(), int64_t(used_ * recordBytes_));
        used_ = 0;
    }

    // The header as the source has it: its first dataOffset bytes (a Speos
    // file may have 24 instead of 28).
    static std::string EncodedHeader(const RayFileLayout& layout) {
        uint8_t bytes[DatHeader::Bytes] = {};
        switch (layout.type) {
            case RayFileZemax:
            case RayFileTracePro: EncodeHeader(layout.dat, bytes); break;
            case RayFileAsap: EncodeHeader(layout.dis, bytes); break;
            case RayFileLucidShape: EncodeHeader(layout.lucidShape, bytes); break;
            case RayFileSpeos: EncodeHeader(layout.speos, bytes); break;
            default: return std::string();
        }
        return std::string(reinterpret_cast<const char*>(bytes), size_t(layout.dataOffset));
    }

    static void SetCountAndFlux(RayFileLayout& layout, int64_t count, double flux) {
        const float f = static_cast<float>(flux);
        switch (layout.type) {
            case RayFileZemax:
            case RayFileTracePro:
                layout.dat.rayCount = SaturatingCount(count);
                layout.dat.flux = f;
                break;
            case RayFileAsap:
                layout.dis.flux = f;
                SetDisCount(layout.dis, count);
                break;
            case RayFileLucidShape:
                layout.lucidShape.flux = f;
                layout.lucidShape.rayCount = SaturatingCount(count);
                break;
            case RayFileSpeos:
                // The count is the file's length. A 24-byte header keeps its
                // flux where the fifth marker of the long one stands.
                if (layout.dataOffset == SpeosHeader::Bytes)
                    layout.speos.flux = f;
                else
                    layout.speos.markers[4] = f;
                layout.speos.radiantFlux = static_cast<float>(double(f) / LumenPerWatt);
                break;
            default: break;
        }
    }

    RayFileLayout layout_;
    size_t recordBytes_;
    size_t blockRecords_;
    std::unique_ptr<char[]> block_;  // not zeroed: only what was added is written
    size_t used_ = 0;
    COutputFile file_;
    std::string path_;
    int64_t fluxOffset_ = 0;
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

bool Refuse(const std::string& text, const char* caption, int32_t jobId) {
    ShowError(text, caption);
    JobRegistry::RemoveJob(jobId);
    return false;
}
}  // namespace

// ---- names ------------------------------------------------------------------

std::string ExportStem(const std::string& sourcePath) {
    const size_t slash = sourcePath.find_last_of('/');
    const std::string name = slash == std::string::npos ? sourcePath : sourcePath.substr(slash + 1);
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

const char* ExportExtension(RayFileType type) {
    switch (type) {
        case RayFileAsap: return ".dis";
        case RayFileZemax: return ".dat";
        case RayFileSpeos: return ".ray";
        case RayFileLightTools: return ".txt";
        case RayFileLucidShape: return ".ray";
        case RayFileTracePro: return ".src";
        default: return "";
    }
}

std::string ExportOutputPath(const TFilteredExport& job) {
    return job.outputDirectory + ExportStem(job.sourcePath) + "-=-" + job.stamp + ExportExtension(job.type);
}

std::string DiffCompanionPath(const std::string& outputPath) {
    const size_t dot = outputPath.find_last_of('.');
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

bool RunFilteredExport(const TFilteredExport& job) {
    const int32_t id = job.jobId;
    {
        CInputFile source;
        if (!source.Open(job.sourcePath)) return Refuse(FailedToOpenText + job.sourcePath, ExportErrorCaption, id);
    }
    RayFileLayout layout;
    if (!ReadRayFileLayout(job.sourcePath, job.type, layout, false)) {
        JobRegistry::RemoveJob(id);  // the refusal is shown
        return false;
    }
    const std::string outputPath = ExportOutputPath(job);
    // A thinned LightTools document knows its count only from the statistics.
    const int64_t records = layout.rayCount >= 0 ? layout.rayCount : job.rayCount;
    CExportFile passed(layout, records), rejected(layout, job.split ? records : 1);
    if (!passed.Open(outputPath, job.sourcePath))
        return Refuse(FailedToOpenText + outputPath, ExportErrorCaption, id);
    if (job.split && !rejected.Open(DiffCompanionPath(outputPath), job.sourcePath)) {
        // The user asked for both halves: one alone is no split.
        passed.Finish(0, 0.0);
        std::remove(outputPath.c_str());
        return Refuse(FailedToOpenText + DiffCompanionPath(outputPath), ExportErrorCaption, id);
    }
    JobRegistry::AddJob(id, outputPath);

    const double referenceFlux = layout.hasHeaderFlux ? layout.headerFlux : job.totalFlux;
    int64_t passedCount = 0, rejectedCount = 0;
    double passedFlux = 0.0;
    float passedMinFlux = FLT_MAX;
    auto take = [&](const Ray& ray, const void* record) {
        if (job.predicate.Passes(ray)) {
            passed.Add(record);
            ++passedCount;
            passedFlux += ray.flux;
            passedMinFlux = std::min(passedMinFlux, ray.flux);
        } else if (job.split) {
            rejected.Add(record);
            ++rejectedCount;
        }
    };

    CJobProgress progress(id);
    StreamResult result = StreamResult::Complete;
    if (job.loadedRays && job.type != RayFileSpeos) {
        for (int64_t i = 0; i < job.rayCount; ++i) {
            take(job.loadedRays[i], &job.loadedRays[i]);
            if ((i + 1) % kRaysPerProgress == 0) progress.SetProgress(double(i + 1) / double(job.rayCount));
        }
    } else if (job.type == RayFileSpeos) {
        // Speos records keep their wavelength, which a Ray does not hold:
        // they are read as they are.
        CInputFile source;
        if (!source.Open(job.sourcePath) || !source.Seek(layout.dataOffset)) {
            result = StreamResult::Failed;
        } else {
            int64_t left = layout.rayCount;
            result = StreamRecords<SpeosRay>(source, layout.chunkBytes, layout.rayCount * layout.recordBytes, &progress,
                                             [&](const SpeosRay* records, size_t count) {
                                                 const int64_t n = std::min<int64_t>(left, int64_t(count));
                                                 for (int64_t i = 0; i < n; ++i) {
                                                     SpeosRay record;
                                                     std::memcpy(&record, records + i, sizeof record);
                                                     Ray ray;
                                                     SpeosRayToRay(record, ray);
                                                     take(ray, &record);
                                                 }
                                                 left -= n;
                                                 return left > 0;
                                             });
            if (result == StreamResult::Stopped) result = StreamResult::Complete;
        }
    } else {
        result = StreamRayFile(layout, job.sourcePath, &progress, [&](const Ray* rays, size_t count, int64_t) {
            for (size_t i = 0; i < count; ++i) take(rays[i], &rays[i]);
            return true;
        });
        if (result == StreamResult::Stopped) result = StreamResult::Complete;  // the text's end marker
    }
    if (result == StreamResult::Failed) {
        passed.Finish(passedCount, passedFlux);
        if (job.split) rejected.Finish(rejectedCount, referenceFlux - passedFlux);
        return Refuse(ErrorReadingRaysText + job.sourcePath, "Error", id);
    }

    const bool passedWritten = passed.Finish(passedCount, passedFlux);
    const bool rejectedWritten = !job.split || rejected.Finish(rejectedCount, referenceFlux - passedFlux);
    if (!passedWritten) return Refuse(FailedToWriteText + outputPath, ExportErrorCaption, id);
    if (!rejectedWritten) return Refuse(FailedToWriteText + rejected.Path(), ExportErrorCaption, id);

    FilterState report = job.step;
    report.resultFlux = passedFlux;
    report.resultPercent = FluxPercent(passedFlux, referenceFlux);
    report.resultRayCount = static_cast<int32_t>(std::min<int64_t>(passedCount, INT32_MAX));
    // The smallest flux that passed, also for a step entered in the panel,
    // whose own result fields were never filled.
    report.resultMinFlux = passedCount > 0 ? passedMinFlux : job.fileMinFlux;
    const std::string reportPath = SessionReportPath(job.outputDirectory, ExportStem(job.sourcePath), job.stamp);
    if (!WriteSessionReport(report, job.sourcePath, job.historyHtml, job.split, reportPath))
        return Refuse(FailedToWriteText + reportPath, ExportErrorCaption, id);

    if (job.reload)
        JobRegistry::FinishJob(id);
    else
        JobRegistry::RemoveJob(id);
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
