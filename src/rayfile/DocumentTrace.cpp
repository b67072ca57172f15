// Raytracing a ray-file document: the whole file, or the rays it holds.
#include <chrono>
#include <memory>

#include "geometry/Geometry.h"
#include "rayfile/FilterSteps.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/Raytrace.h"
#include "core/WorkerPool.h"

namespace {
const char* const TracingText = "Tracing rays ...";

// What the user sees while a trace runs: the notice of the installed result
// view, or else the view's loading overlay with the tracing text. Lives as
// long as the notice should stay up.
class TracingNotice {
public:
    TracingNotice(ILoadingOverlay* overlay, IProgress* progress, bool wholeFile)
        : progress_(ShowRaytraceNotice(wholeFile, progress)) {
        if (progress_) return;
        progress_ = progress;
        overlay_ = overlay;
        if (overlay_) overlay_->ShowLoadingOverlay(TracingText, wholeFile);
    }
    ~TracingNotice() { Hide(); }
    TracingNotice(const TracingNotice&) = delete;
    TracingNotice& operator=(const TracingNotice&) = delete;

    IProgress* Progress() const { return progress_; }
    void Hide() {
        if (hidden_) return;
        hidden_ = true;
        if (overlay_) overlay_->HideLoadingOverlay();
        else if (progress_) HideRaytraceNotice();
    }

private:
    IProgress* progress_ = nullptr;
    ILoadingOverlay* overlay_ = nullptr;
    bool hidden_ = false;
};
}  // namespace

void IFile::TraceFile(const std::string& outputPath) {
    PassGuard guard(*this);
    if (!guard) return;
    RaytraceResult result;
    bool traced = false;
    // The notice stays up behind the result; a copy of the shape keeps it
    // alive whatever replaces the file's own meanwhile.
    TracingNotice notice(loadingOverlay, progress, true);
    const std::shared_ptr<const CGeometry> shape = geometry;
    traced = TraceRayFile(RayFileType(fileType), path, shape.get(), outputPath, notice.Progress(), result);
    if (traced) ShowRaytraceResult(result);
}

bool IFile::TraceLoadedRays(double& dumpedFlux, int32_t& dumpedCount) {
    if (!geometry) return false;
    PassGuard guard(*this);
    if (!guard) return false;
    const int64_t count = loadedRays ? loadedRayCount : 0;
    // Room for every loaded ray: the display set may hold only every second one.
    auto traced = TryAllocateZeroed<Ray>(count);
    if (!traced) {
        ShowError(NotEnoughMemoryText);
        return false;
    }
    const std::unique_ptr<CWorkerPool> pool = StartTraceWorkers();
    if (!pool) return false;
    RaytraceResult result;
    {
        TracingNotice notice(loadingOverlay, progress, false);
        const std::shared_ptr<const CGeometry> shape = geometry;
        const auto start = std::chrono::steady_clock::now();
        result = TraceRecords(*shape, loadedRays.get(), traced.get(), nullptr, size_t(count), *pool, notice.Progress());
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    dumpedFlux = result.dumpedFlux;
    dumpedCount = static_cast<int32_t>(result.dumpedCount);
    ShowRaytraceResult(result);
    // The display shows the traced rays, all with the view's chosen length rule.
    if (count > 0) {
        displayRays = std::move(traced);
        shownRayCount = static_cast<int32_t>(count);
        chosenRuleRayCount = shownRayCount;
        DisplayChanged();
    }
    return true;
}
