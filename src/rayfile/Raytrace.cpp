/*
 * Traces every record of a binary ray file against a geometry and splits the records into a hits
 * file and a dump file. TraceRayFile checks the geometry and the output paths, reads the layout
 * and starts a worker pool. It picks the record type by whether the format keeps wavelengths.
 * TraceFileRecords streams chunks, traces each one on the pool through TraceRecords, appends hits
 * and dumps in file order, then patches both headers and commits both files as one group. A
 * module-wide result view, when set, takes over the result display and the progress notice;
 * without one, the result lines go to a message box.
 */
#include "rayfile/Raytrace.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "core/OutputFailure.h"
#include "core/PathParts.h"
#include "rayfile/RayFileTarget.h"
#include "rayfile/RayStream.h"
#include "core/Settings.h"
#include "core/WorkerPool.h"

const char* const RaytraceResultCaption = "Raytracing result";
const char* const NoGeometryText = "There is no geometry to trace the rays on.";
const char* const TraceWorkersFailedText = "The raytracing threads could not be started.";

namespace {
// Not owned. SetRaytraceResultView returns the view it replaces, so a caller can put it back.
IRaytraceResultView* resultView = nullptr;

// printf's "%.<digits>f" without the locale.
std::string Fixed(double value, int digits) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    // A value whose text does not fit the 64-byte buffer gives "?" instead of a cut number.
    return end.ec == std::errc() ? std::string(buffer, end.ptr) : std::string("?");
}

// Seconds are not summed: TraceRayFile sets them once for the whole trace.
void Add(RaytraceResult& total, const RaytraceResult& part) {
    total.hitCount += part.hitCount;
    total.hitFlux += part.hitFlux;
    total.dumpedCount += part.dumpedCount;
    total.dumpedFlux += part.dumpedFlux;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The format's extension with "[DUMP]" before its dot: "[DUMP].dat",
// "_LucidShape[DUMP].ray".
std::string DumpSuffix(RayFileType type) {
    const RayFormatTraits* traits = FindRayFormat(type);
    // An unknown type has no extension, so the suffix is just "[DUMP]".
    const std::string extension = traits ? traits->extension : "";
    const size_t dot = extension.rfind('.');
    if (dot == std::string::npos) return extension + "[DUMP]";
    return extension.substr(0, dot) + "[DUMP]" + extension.substr(dot);
}

template <class Record>
bool TraceFileRecords(const RayFileLayout& layout, const std::string& sourcePath, const CGeometry& geometry,
                      const std::string& hitPath, const std::string& dumpPath, CWorkerPool& pool, IProgress* progress,
                      RaytraceResult& result) {
    // Both targets are opened before anything is read, so a path that cannot be written fails
    // before any tracing.
    CRayFileTarget hits(layout.type, hitPath), dumps(layout.type, dumpPath);
    if (!hits.Open() || !dumps.Open()) return false;
    std::vector<Record> traced, hitBlock, dumpBlock;
    std::vector<uint8_t> isHit;
    bool writeFailed = false;
    // Each chunk is traced while the reader fetches the next ones (it waits
    // once a few are queued), then written in order before the next is taken.
    const StreamResult read =
        StreamSourceRecords<Record>(layout, sourcePath, progress, [&](const Record* records, size_t count, int64_t) {
            // Buffers are sized per chunk and reused across chunks.
            traced.resize(count);
            isHit.resize(count);
            Add(result, TraceRecords(geometry, records, traced.data(), isHit.data(), count, pool, progress));
            hitBlock.clear();
            dumpBlock.clear();
            // Each output keeps the rays in their file order.
            for (size_t i = 0; i < count; ++i) (isHit[i] ? hitBlock : dumpBlock).push_back(traced[i]);
            // Returning false stops the stream, and writeFailed then fails the trace below.
            writeFailed = !hits.Write(hitBlock.data(), hitBlock.size()) ||
                          !dumps.Write(dumpBlock.data(), dumpBlock.size());
            return !writeFailed;
        });
    // Uncommitted targets remove their files: nothing half-written stays.
    if (read != StreamResult::Complete || writeFailed) return false;
    auto header = [&](int64_t count, double flux) {
        RayFileLayout patched = PatchedHeader(layout, count, flux);
        // A traced file's header states its own rays' flux as the source's too.
        SetSourceFlux(patched, flux);
        return patched;
    };
    // The hits and the dumped rays come as one: a failure leaves neither,
    // and a file the hits would have replaced as it was.
    if (!hits.Finish(header(result.hitCount, result.hitFlux))) return false;
    std::vector<CFileCommit*> group{&hits.CommitStep()};
    // The dump file is only finished and committed when some ray missed. Otherwise its target
    // stays uncommitted and leaves no file.
    if (result.dumpedCount > 0) {
        if (!dumps.Finish(header(result.dumpedCount, result.dumpedFlux))) return false;
        group.push_back(&dumps.CommitStep());
    }
    std::string failedPath, reason;
    if (!CommitTogether(group, &failedPath, &reason)) {
        ShowError(WithReason(CanNotWriteFileText + failedPath, reason));
        return false;
    }
    // No ray missed: a dump file of that name from an earlier trace does
    // not belong to these hits.
    if (result.dumpedCount == 0) std::remove(dumpPath.c_str());
    return true;
}
}  // namespace

std::unique_ptr<CWorkerPool> StartTraceWorkers() {
    try {
        // Starting the threads can throw std::system_error. That is turned into a message and a
        // null pool, which TraceRayFile treats as a failed trace.
        return std::make_unique<CWorkerPool>(kRaytraceWorkers);
    } catch (const std::system_error&) {
        ShowError(TraceWorkersFailedText);
        return nullptr;
    }
}

std::array<std::string, 3> RaytraceResultLines(const RaytraceResult& result) {
    // Example: seconds 1.23456 prints "1.235 sec", and a hit flux of 12.34 prints "12.3 lm".
    return {"All rays were traced for " + Fixed(result.seconds, 3) + " sec",
            "Number of rays, that hit the geometry := " + std::to_string(result.hitCount) + " / " +
                Fixed(result.hitFlux, 1) + " lm",
            "Number of dumped rays := " + std::to_string(result.dumpedCount) + " / " + Fixed(result.dumpedFlux, 1) +
                " lm"};
}

IRaytraceResultView* SetRaytraceResultView(IRaytraceResultView* view) {
    IRaytraceResultView* previous = resultView;
    resultView = view;
    return previous;
}

void ShowRaytraceResult(const RaytraceResult& result) {
    if (resultView) {
        resultView->ShowRaytraceResult(result);
        return;
    }
    const auto lines = RaytraceResultLines(result);
    UserMessages().ShowMessage(lines[0] + "\n" + lines[1] + "\n" + lines[2], RaytraceResultCaption,
                               MessageIcon::Information);
}

IProgress* ShowRaytraceNotice(bool wholeFile, IProgress* inner) {
    // Without a view there is no notice, and the caller gets null.
    return resultView ? resultView->ShowRaytraceNotice(wholeFile, inner) : nullptr;
}

void HideRaytraceNotice() {
    if (resultView) resultView->HideRaytraceNotice();
}

template <class Record>
RaytraceResult TraceRecords(const CGeometry& geometry, const Record* source, Record* traced, uint8_t* hit, size_t count,
                            CWorkerPool& pool, IProgress* progress) {
    // Slices small enough to share out evenly, large enough that their
    // bookkeeping does not show; totals per slice, summed in order.
    constexpr size_t kSlice = 4096;
    // Example: 10000 records give 3 slices: 0..4095, 4096..8191 and 8192..9999. Each slice writes
    // only its own totals entry, so no counter is shared between threads.
    const size_t slices = (count + kSlice - 1) / kSlice;
    std::vector<RaytraceResult> totals(slices);
    std::atomic<size_t> finished{0};
    pool.RunBeside(
        slices,
        [&](size_t s) {
            RaytraceResult& total = totals[s];
            for (size_t i = s * kSlice; i < std::min(count, (s + 1) * kSlice); ++i) {
                const bool isHit = TraceRecord(geometry, source[i], traced[i]);
                if (hit) hit[i] = isHit ? 1 : 0;
                (isHit ? total.hitCount : total.dumpedCount) += 1;
                (isHit ? total.hitFlux : total.dumpedFlux) += source[i].flux;
            }
            finished.fetch_add(1, std::memory_order_release);
        },
        [&] {
            // Polls until every slice has reported itself finished, yielding the progress about
            // once a millisecond. The acquire load that sees the last increment makes every
            // slice's totals visible to the sum below.
            while (finished.load(std::memory_order_acquire) < slices) {
                if (progress) progress->Yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    RaytraceResult sum;
    // Summed in slice order, so the floating-point totals do not depend on which thread finished
    // first.
    for (const RaytraceResult& part : totals) Add(sum, part);
    return sum;
}

// Both record types TraceFileRecords uses are instantiated here, as the template is defined in
// this file.
template RaytraceResult TraceRecords<Ray>(const CGeometry&, const Ray*, Ray*, uint8_t*, size_t, CWorkerPool&,
                                          IProgress*);
template RaytraceResult TraceRecords<SpeosRay>(const CGeometry&, const SpeosRay*, SpeosRay*, uint8_t*, size_t,
                                               CWorkerPool&, IProgress*);

std::string RaytraceDumpPath(const std::string& hitPath, const std::string& sourcePath, RayFileType type) {
    const size_t dot = ExtensionDot(hitPath);
    // Example: a hit path "out/hits.dat" with a ".dat" format gives "out/hits[DUMP].dat".
    if (dot != std::string::npos) return hitPath.substr(0, dot) + DumpSuffix(type);
    // No extension to replace: beside the source, not wherever the process
    // happens to stand.
    const size_t sourceStart = FileNameStart(sourcePath);
    // A source path with no directory part puts the dump in ".".
    const std::string directory = sourceStart == 0 ? "." : sourcePath.substr(0, sourceStart);
    return JoinPath(directory, FileNameOf(hitPath) + DumpSuffix(type));
}

bool TraceRayFile(RayFileType type, const std::string& sourcePath, const CGeometry* geometry,
                  const std::string& hitPath, IProgress* progress, RaytraceResult& result) {
    // Starts at zero because TraceFileRecords adds each chunk's totals into it.
    result = {};
    if (!geometry) {
        ShowError(NoGeometryText);
        return false;
    }
    const std::string dumpPath = RaytraceDumpPath(hitPath, sourcePath, type);
    // Neither output may be the source, so the trace never writes over the file it is reading.
    for (const std::string* output : {&hitPath, &dumpPath})
        if (IsSameFile(sourcePath, *output)) {
            ShowError(WriteOntoSourceText + *output);
            return false;
        }
    RayFileLayout layout;
    if (!ReadRayFileLayout(sourcePath, type, layout, false)) return false;
    // Timed from before the pool starts, so the seconds include starting the workers.
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<CWorkerPool> pool = StartTraceWorkers();
    if (!pool) return false;
    const bool ok = HasWavelengthRecords(type) ? TraceFileRecords<SpeosRay>(layout, sourcePath, *geometry, hitPath,
                                                                            dumpPath, *pool, progress, result)
                                               : TraceFileRecords<Ray>(layout, sourcePath, *geometry, hitPath, dumpPath,
                                                                       *pool, progress, result);
    // Set even when tracing failed.
    result.seconds = SecondsSince(start);
    return ok;
}
