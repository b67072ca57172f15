#include "view/FileLoading.h"

#include <thread>

#include "core/PathParts.h"
#include "farfield/FarFieldLoader.h"
#include "rayfile/RayDetection.h"
#include "view/ScreenOverlays.h"

const char* const LoadFailedText = "Failed to Load %s.\nFile type not supported or it contains invalid data.";
const char* const LoadingFilesProgressText = "Loading files progress";

std::string MainWindowTitle(const std::string& currentPath, bool hasCurrent) {
    std::string title = "KORVA LumaScope";
    if (!hasCurrent) return title;
    // A file is a ray file by its content wherever it is named, else the
    // far-field file its extension says, as the loader tells them apart.
    std::string format = FormatTypeName(currentPath);
    if (format.empty()) format = FarFieldFormatName(UpperExtension(currentPath));
    return title + " - " + format + " FILE - " + currentPath + " ";
}

FileKind ClassifyFile(const std::string& path) {
    FileKind result;
    result.rayType = DetectRayFileType(path);
    if (result.rayType != RayFileUnknown) {
        result.kind = FileKind::RayFile;
        return result;
    }
    result.extension = UpperExtension(path);
    if (IsFarFieldExtension(result.extension)) result.kind = FileKind::FarFieldFile;
    else result.refusal = UnreadableRayFileText(path);
    return result;
}

// ---- the load queue ----------------------------------------------------------------

namespace {
bool queueBusy = false;

class BusyScope {
public:
    BusyScope() { queueBusy = true; }
    ~BusyScope() { queueBusy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};
}  // namespace

bool LoadQueueBusy() { return queueBusy; }

namespace {
// Counts the messages shown on this thread while it is installed and passes
// every message on: a load that explained its refusal needs no second box.
class CountingMessages final : public IMessageSink {
public:
    CountingMessages() : previous_(SetUserMessages(this)), thread_(std::this_thread::get_id()) {}
    ~CountingMessages() override { SetUserMessages(previous_); }
    CountingMessages(const CountingMessages&) = delete;
    CountingMessages& operator=(const CountingMessages&) = delete;

    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
        if (std::this_thread::get_id() == thread_) ++shown;
        Next().ShowMessage(text, caption, icon);
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        return Next().AskYesNo(text, caption);
    }
    int shown = 0;

private:
    IMessageSink& Next() { return previous_ ? *previous_ : DefaultUserMessages(); }
    IMessageSink* previous_;
    std::thread::id thread_;
};
}  // namespace

void ProcessLoadQueue(std::vector<std::string>& queue, ILoadQueueHost& host) {
    if (queueBusy || queue.empty()) return;
    BusyScope busy;
    std::vector<std::string> paths;
    paths.swap(queue);
    host.BeginQueue(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        // The program closes: the files left are not loaded, the one cut
        // short is no failure to report.
        if (AllPassesStopped()) break;
        host.QueueStep(i + 1);
        bool loaded = false, explained = false;
        {
            CountingMessages messages;
            loaded = host.LoadFile(paths[i]);
            explained = messages.shown > 0;
        }
        if (AllPassesStopped()) break;
        if (loaded) host.AfterQueuedLoad();
        else if (!explained) host.LoadFailed(paths[i]);
    }
    host.EndQueue();
}

// ---- the overlay during a pass -------------------------------------------------

CLoadingOverlayDriver::CLoadingOverlayDriver(LoadingOverlay& overlay, bool& shown, IFrameClock& clock,
                                             std::function<void()> redraw, std::function<void()> yield,
                                             double redrawSeconds)
    : overlay_(overlay),
      shown_(shown),
      clock_(clock),
      redraw_(std::move(redraw)),
      yield_(std::move(yield)),
      redrawTicks_(int64_t(redrawSeconds * double(clock.TicksPerSecond()))) {}

void CLoadingOverlayDriver::Set(bool on, const std::string& text, bool withBar) {
    shown_ = on;
    overlay_.Set(on, text, withBar);
}

void CLoadingOverlayDriver::ShowLoadingOverlay(const std::string& text, bool withBar) {
    Set(true, text, withBar);
    // The first step shows at once; steps that follow within the interval
    // wait for the next frame like the bar does.
    RedrawWhenDue();
}

void CLoadingOverlayDriver::HideLoadingOverlay() { Set(false, "", false); }

void CLoadingOverlayDriver::SetProgress(double fraction) { overlay_.SetProgress(float(fraction)); }

void CLoadingOverlayDriver::Yield() {
    RedrawWhenDue();
    if (yield_) yield_();
}

void CLoadingOverlayDriver::RedrawWhenDue() {
    // Frames cost far more than the pass's steps between them.
    if (!redrawn_ || clock_.Ticks() - lastRedraw_ >= redrawTicks_) Redraw();
}

void CLoadingOverlayDriver::Redraw() {
    lastRedraw_ = clock_.Ticks();
    redrawn_ = true;
    if (redraw_) redraw_();
}
