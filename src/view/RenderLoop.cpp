/*
 * Keeps the view's frame state: process-wide flags and the render loop's small decision functions.
 * CFrameTimer turns clock ticks into capped frame seconds. CMemoryWatch accumulates those seconds
 * and probes free memory with a growing interval. CRenderPacer draws a frame when something is
 * marked dirty, when work is busy, or for a while after input. The remaining functions decide a
 * screenshot name, whether the far-field window shows, and the intensity readout's lines.
 */
#include "view/RenderLoop.h"

#include <cmath>

#include "core/PathParts.h"
#include "farfield/FernInterface.h"
#include "farfield/SphericalCoordinates.h"
#include "core/Settings.h"
#include "core/NumberText.h"

float FrameTime = 0;
bool ScreenshotDialogShown = false;
bool BatchScreenshotRunning = false;
bool ShowIntensityUnderCursor = false;
double FarFieldCursorPoint[3] = {0, 0, 0};

const char* const LowMemoryText =
    "You are running out of memory. This may cause program instability. Please free some memory.";

namespace {
// Set by KeepAnimating and kept until ClearAnimationRequest, so several requests within one frame
// count once.
bool animationRequested = false;
}

void KeepAnimating() { animationRequested = true; }
bool AnimationRequested() { return animationRequested; }
void ClearAnimationRequest() { animationRequested = false; }

void CFrameTimer::Start() {
    previous_ = clock_.Ticks();
    started_ = true;
}

float CFrameTimer::Tick(float cap) {
    const int64_t now = clock_.Ticks();
    // Without Start, the first Tick only takes the reading and reports 0.
    if (!started_) {
        previous_ = now;
        started_ = true;
        return 0;
    }
    const int64_t frequency = clock_.TicksPerSecond();
    const int64_t elapsed = now - previous_;
    previous_ = now;
    if (frequency <= 0 || elapsed < 0) return 0;
    const double seconds = double(elapsed) / double(frequency);
    // A rest of 1 s is reported as 0.25 s with the default cap.
    return static_cast<float>(seconds < cap ? seconds : cap);
}

bool CMemoryWatch::Advance(float seconds) {
    // Non-finite or negative times add nothing.
    if (std::isfinite(seconds) && seconds > 0) elapsed += seconds;
    // While memory stays low, the first warning comes after more than 30 s. The interval then
    // doubles to 60 and then 120 s, each counted from the last check.
    if (!(elapsed > interval)) return false;
    elapsed = 0;
    const int64_t bytes = probe_.AvailableBytes();
    // A probe that cannot tell gives no reason to alarm anyone.
    if (bytes >= 0 && bytes / (1024 * 1024) < kLowMemoryMegabytes) {
        interval *= 2;
        return true;
    }
    interval = kMemoryCheckSeconds;
    return false;
}

void CRenderPacer::NoteInput() {
    inputAt_ = clock_.Ticks();
    input_ = true;
}

bool CRenderPacer::Lingering() {
    // Once the linger time has passed, the flag drops, and later calls skip the clock until new
    // input.
    if (!input_) return false;
    const int64_t frequency = clock_.TicksPerSecond();
    if (frequency <= 0) return false;
    const double since = double(clock_.Ticks() - inputAt_) / double(frequency);
    // A reading that runs backwards makes `since` negative and ends the lingering.
    if (since >= 0 && since < linger_) return true;
    input_ = false;
    return false;
}

bool CRenderPacer::ShouldRender(bool busy) { return dirty_ || busy || Lingering(); }

// Dirtiness is not counted here: one Invalidate draws a single frame without keeping the idle loop
// spinning.
bool CRenderPacer::WantsMoreIdle(bool busy) { return busy || Lingering(); }

std::string BatchScreenshotPath(const std::string& directory, const std::string& dataSetPath,
                                const std::string& format) {
    // A name without an extension keeps its name: cutting at no dot would
    // save every such file as ".png" over the one before.
    return JoinPath(directory, FileStemOf(dataSetPath) + (format == "PNG" ? ".png" : ".bmp"));
}

bool FarFieldWindowWanted(bool windowHasContent, bool dataSetCurrent, bool galleryMode, bool loadingOverlayShown,
                          bool screenshots, bool transformDialogShown) {
    return windowHasContent && dataSetCurrent && !galleryMode && !loadingOverlayShown && !screenshots &&
           !transformDialogShown;
}

std::vector<ReadoutLine> IntensityReadout(const IFernInterface& farField, const double cursorPoint[3], int mouseX,
                                          int mouseY, int clientHeight) {
    // Polar diagrams and mirror mode give no readout.
    if (!ShowIntensityUnderCursor || farField.viewMode == FarFieldPolarDiagram || farField.mirrorMode != 0) return {};
    const float x = float(cursorPoint[0]), y = float(cursorPoint[1]), z = float(cursorPoint[2]);
    const SphericalPoint point = CartesianToSpherical(x, y, z);
    double cAngle = 0, gamma = 0;
    // A cursor point beyond the maximum gives nothing, and so does a maximum that is NaN.
    if (!(farField.GetMaximum(cAngle, gamma) >= point.radius)) return {};
    // The mouse y counts from the top, so it is turned into a distance from the bottom before the
    // lines go 25 and 5 pixels above it.
    const int baseY = clientHeight - mouseY;
    // THETA is shown as 180 minus the polar angle.
    return {{mouseX, baseY + 25, FormatInCLocale("%.4f[cd/klm]", double(point.radius))},
            {mouseX, baseY + 5,
             FormatInCLocale("[PHI = %.1f\xB0][THETA = %.1f\xB0]", double(point.azimuth), 180.0 - point.polar)}};
}
