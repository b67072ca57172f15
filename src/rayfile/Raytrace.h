#pragma once
// Raytracing rays onto a document's shape: a ray whose line meets the shape
// starts again at the exit point with its direction and flux (a hit); a ray
// that misses stays as it is (dumped). The work runs on four tracing threads
// while the calling (GUI) thread keeps yielding to the event loop.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/Geometry.h"
#include "rayfile/Ray.h"
#include "rayfile/RayFormat.h"
#include "core/UserInterface.h"

class CWorkerPool;

struct RaytraceResult {
    double seconds = 0;
    int64_t hitCount = 0;
    double hitFlux = 0;  // lumen
    int64_t dumpedCount = 0;
    double dumpedFlux = 0;
};

extern const char* const RaytraceResultCaption;   // "Raytracing result"
extern const char* const NoGeometryText;          // a trace without a shape
extern const char* const TraceWorkersFailedText;  // the tracing threads could not be started

// Threads that trace; the caller's thread only yields meanwhile.
constexpr int kRaytraceWorkers = 4;

// The tracing threads of one job, or null (TraceWorkersFailedText shown)
// when they cannot be started.
std::unique_ptr<CWorkerPool> StartTraceWorkers();

// The three lines of the result dialog, numbers written without the locale:
// "All rays were traced for %.3f sec", "Number of rays, that hit the
// geometry := %d / %.1f lm", "Number of dumped rays := %d / %.1f lm".
std::array<std::string, 3> RaytraceResultLines(const RaytraceResult& result);

// Where traces show themselves. The GUI installs its notice and result
// dialogs; without a view the view's loading overlay says "Tracing rays ..."
// and the three lines go to the message sink as one information message.
class IRaytraceResultView {
public:
    virtual ~IRaytraceResultView() = default;
    // GUI thread; returns when the user has seen the result.
    virtual void ShowRaytraceResult(const RaytraceResult& result) = 0;
    // The notice while a trace runs; a whole-file trace's notice has a gauge
    // and can be cancelled. Returns the progress the trace reports to (it
    // passes yields on to `inner`), or null when there is no notice.
    virtual IProgress* ShowRaytraceNotice(bool wholeFile, IProgress* inner) {
        (void)wholeFile;
        (void)inner;
        return nullptr;
    }
    virtual void HideRaytraceNotice() {}
};
// Installs a view (null restores the default); returns the previous one.
IRaytraceResultView* SetRaytraceResultView(IRaytraceResultView* view);
void ShowRaytraceResult(const RaytraceResult& result);
// The installed view's notice (null without a view or notice), and its end.
IProgress* ShowRaytraceNotice(bool wholeFile, IProgress* inner);
void HideRaytraceNotice();

// One record onto the shape: on a hit `out` is `in` with x, y, z moved to the
// exit point (single precision) and every other field (direction, flux, a
// Speos wavelength) kept; on a miss `out` is `in`. The direction is used as
// stored, not normalised.
template <class Record>
bool TraceRecord(const CGeometry& geometry, const Record& in, Record& out) {
    const TraceRay ray = MakeTraceRay({in.x, in.y, in.z, 1}, {in.l, in.m, in.n, 1}, false);
    Vector4d exit;
    out = in;
    if (!geometry.Intersect(exit, ray)) return false;
    out.x = static_cast<float>(exit.x);
    out.y = static_cast<float>(exit.y);
    out.z = static_cast<float>(exit.z);
    return true;
}

// Traces `count` records into `traced` (same order) on the pool's threads
// while the calling thread yields through `progress` (may be null); `hit`
// (may be null) gets 1 for each hit and 0 for each miss. Totals are summed
// in record order, so they do not depend on the threads' timing.
template <class Record>
RaytraceResult TraceRecords(const CGeometry& geometry, const Record* source, Record* traced, uint8_t* hit, size_t count,
                            CWorkerPool& pool, IProgress* progress);

// The companion file of the rays that missed: the hit path with the format's
// dump suffix in place of its extension ("traced.dat" gives
// "traced[DUMP].dat", a LucidShape "traced.ray" gives
// "traced_LucidShape[DUMP].ray"). A hit path whose file name has no
// extension gives that name plus the suffix in the source's directory.
std::string RaytraceDumpPath(const std::string& hitPath, const std::string& sourcePath, RayFileType type);

// Traces every ray of the `type` file at `sourcePath` onto `geometry`,
// writing the hits into a new file of the same format at `hitPath` (header
// of the source, with the count and flux of the hits) and the misses into
// the dump companion (RaytraceDumpPath) likewise. Records keep the source's
// order; Speos records keep their wavelength. The dump file is only kept
// when a ray missed; the hit file is kept even when none hit. Memory stays
// bounded: the reader waits while chunks queue up.
// Failures are shown through the message sink and return false with no
// output file left behind: no geometry, a hit path that is the source, a
// source that cannot be read, an output that cannot be created or written,
// tracing threads that cannot be started. `progress` gets the fraction of
// the source read and yields while the threads trace.
bool TraceRayFile(RayFileType type, const std::string& sourcePath, const CGeometry* geometry,
                  const std::string& hitPath, IProgress* progress, RaytraceResult& result);
