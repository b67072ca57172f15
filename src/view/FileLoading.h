#pragma once
// The rules of opening files into the view, without windows: what kind of
// file a path holds, the load queue, and the loading overlay driven by a
// document's passes. The canvas (view/gui/ViewFrame.h) supplies the windows.
// Everything here runs on the GUI thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/PathParts.h"  // UpperExtension
#include "core/Platform.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFormat.h"
#include "core/UserInterface.h"

struct LoadingOverlay;

extern const char* const LoadFailedText;            // "Failed to Load %s.\n..." with the path
extern const char* const LoadingFilesProgressText;  // the label of the queue's progress window

// The main window's title: "KORVA LumaScope", and while a data set is
// current " - <format name> FILE - <path> " after it (a ray format as content
// detection names it, else "EULUMDAT", "IES" or "TTL" by the extension; the
// title ends with a blank).
std::string MainWindowTitle(const std::string& currentPath, bool hasCurrent);

// What a path holds: a ray file by its content (whatever its extension), else
// a far-field file by its extension, else nothing we open.
struct FileKind {
    enum Kind { Unsupported, RayFile, FarFieldFile } kind = Unsupported;
    RayFileType rayType = RayFileUnknown;
    std::string extension;  // upper-cased, for far-field files
    // Unsupported: what the file is when its content tells (a ray format we
    // do not read, UnreadableRayFileText), else "".
    std::string refusal;
};
FileKind ClassifyFile(const std::string& path);

// What working through the load queue needs of the view.
class ILoadQueueHost {
public:
    virtual ~ILoadQueueHost() = default;
    // Before the first of `count` paths; the progress window shows only for more than one.
    virtual void BeginQueue(size_t count) = 0;
    // Path number `number` (from 1) is about to load.
    virtual void QueueStep(size_t number) = 0;
    // False when the path did not load; the reason may have been shown
    // through the message sink.
    virtual bool LoadFile(const std::string& path) = 0;
    // Reports a path that did not load when LoadFile showed no message of
    // its own, so that every refused file gets one message (the queue goes on).
    virtual void LoadFailed(const std::string& path) = 0;
    // After each successful load: offers the repair of a file whose header
    // flux disagrees with its rays.
    virtual void AfterQueuedLoad() = 0;
    // Titles and command states; the progress window goes.
    virtual void EndQueue() = 0;
};

// Loads the paths waiting in `queue`, in order. The paths are taken out of
// `queue` first: files queued while these load (a load yields to the event
// loop) wait there for the next call, and nothing shifts under the loop.
// A call made while another runs (from an idle step inside a load) returns
// at once.
void ProcessLoadQueue(std::vector<std::string>& queue, ILoadQueueHost& host);
// A queue is being worked through right now.
bool LoadQueueBusy();

// Shows a document's passes in the view: the overlay's text and bar follow
// the pass, the view redraws at most every `redrawSeconds` of the clock (a
// frame of the software renderer costs as much as a tenth of a large file's
// load), and every yield of the pass lets the event loop run.
class CLoadingOverlayDriver final : public ILoadingOverlay, public IProgress {
public:
    CLoadingOverlayDriver(LoadingOverlay& overlay, bool& shown, IFrameClock& clock, std::function<void()> redraw,
                          std::function<void()> yield, double redrawSeconds = 0.1);

    void ShowLoadingOverlay(const std::string& text, bool withBar) override;
    void HideLoadingOverlay() override;
    void SetProgress(double fraction) override;
    void Yield() override;

    // The overlay state of long operations outside documents.
    void Set(bool on, const std::string& text, bool withBar);

private:
    void RedrawWhenDue();
    void Redraw();

    LoadingOverlay& overlay_;
    bool& shown_;
    IFrameClock& clock_;
    std::function<void()> redraw_;
    std::function<void()> yield_;
    int64_t redrawTicks_ = 0;
    int64_t lastRedraw_ = 0;
    bool redrawn_ = false;
};
