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

// The view's loading overlay with the tracing text, for as long as it lives.
class TracingOverlay {
public:
    TracingOverlay(ILoadingOverlay* overlay, bool withBar) : overlay_(overlay) {
        if (overlay_) overlay_->ShowLoadingOverlay(TracingText, withBar);
    }
    ~TracingOverlay() {
        if (overlay_) overlay_->HideLoadingOverlay();
    }
    TracingOverlay(const TracingOverlay&) = delete;
    TracingOverlay& operator=(const TracingOverlay&) = delete;

private:
    ILoadingOverlay* overlay_;
};
}  // namespace

void IFile::TraceFile(const std::string& outputPath) {
    PassGuard guard(*this);
    if (!guard) return;
    RaytraceResult result;
    bool traced = false;
    {
        TracingOverlay overlay(loadingOverlay, true);
        traced = TraceRayFile(RayFileType(fileType), path, geometry.get(), outputPath, progress, result);
    }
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
        TracingOverlay overlay(loadingOverlay, false);
        const auto start = std::chrono::steady_clock::now();
        result = TraceRecords(*geometry, loadedRays.get(), traced.get(), nullptr, size_t(count), *pool, progress);
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    dumpedFlux = result.dumpedFlux;
    dumpedCount = static_cast<int32_t>(result.dumpedCount);
    ShowRaytraceResult(result);
    // The display shows the traced rays; without memory for their vertices
    // it keeps what it showed (the memory message is shown).
    if (count > 0) {
        if (auto vertices = BuildRayVertexData(traced.get(), size_t(count), linearRayLengths)) {
            vertexBuffer = std::move(vertices);
            displayRays = std::move(traced);
            shownRayCount = static_cast<int32_t>(count);
        }
    }
    return true;
}
