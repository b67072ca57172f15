#pragma once
// How the engine reaches the user without knowing about windows. The GUI
// installs implementations built on wx; tests install recording fakes.
#include <string>

enum class MessageIcon { Error, Warning, Information, Question };

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    // Shows a modal message with an OK button. Safe from any thread: the GUI
    // implementation posts calls from worker threads to the GUI thread.
    virtual void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
    // Asks a yes/no question and returns true for yes. GUI thread only.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
};

// Long passes on the GUI thread (loading, filtering, converting, tracing,
// randomizing) yield to the event loop between their chunks, and whatever
// the user does then runs on top of the pass. Closing the program there must
// not free the windows, documents and files the pass still works on: the
// toolkit's yields for a pass go through a `PassYieldScope`; a close that
// finds itself inside one calls `StopAllPasses` (every progress then
// reports Cancelled, so each pass ends as a cancelled one and leaves no
// output) and closes once the stack is back at the event loop.
class PassYieldScope {
public:
    PassYieldScope();
    ~PassYieldScope();
    PassYieldScope(const PassYieldScope&) = delete;
    PassYieldScope& operator=(const PassYieldScope&) = delete;
};
// A pass lies below on the GUI thread's stack, yielding.
bool InsidePassYield();
// From now on every pass stops at its next look at its progress. For the
// end of the program; `ResumePasses` undoes it (a new main window).
void StopAllPasses();
bool AllPassesStopped();
void ResumePasses();

// Progress of one long operation on the GUI thread.
class IProgress {
public:
    virtual ~IProgress() = default;
    // fraction of the work done, in [0, 1]
    virtual void SetProgress(double fraction) = 0;
    // Lets the event loop run (redraw, input) between chunks of work.
    virtual void Yield() = 0;
    // True once the user asked to stop, or the program ends. Passes that can
    // stop look at it after each Yield and end as if they failed, leaving no
    // output behind. An override adds its own reasons to this one.
    virtual bool Cancelled() const { return AllPassesStopped(); }
};

// The view's loading overlay: a text over the view and, optionally, a bar
// that follows the progress of the pass.
class ILoadingOverlay {
public:
    virtual ~ILoadingOverlay() = default;
    virtual void ShowLoadingOverlay(const std::string& text, bool withBar) = 0;
    virtual void HideLoadingOverlay() = 0;
};

// Hides the overlay however the pass that showed it ends. A null overlay
// makes both calls do nothing.
class LoadingOverlayScope {
public:
    explicit LoadingOverlayScope(ILoadingOverlay* overlay) : overlay_(overlay) {}
    ~LoadingOverlayScope() { Hide(); }
    LoadingOverlayScope(const LoadingOverlayScope&) = delete;
    LoadingOverlayScope& operator=(const LoadingOverlayScope&) = delete;
    void Show(const std::string& text, bool withBar) {
        if (!overlay_) return;
        overlay_->ShowLoadingOverlay(text, withBar);
        shown_ = true;
    }
    void Hide() {
        if (overlay_ && shown_) overlay_->HideLoadingOverlay();
        shown_ = false;
    }

private:
    ILoadingOverlay* overlay_;
    bool shown_ = false;
};

// The process-wide message sink. Before any is installed, messages go to
// standard error and questions are answered "no".
IMessageSink& UserMessages();
// Installs a sink (null restores the default); returns the previous one.
IMessageSink* SetUserMessages(IMessageSink* sink);
// The sink in use while none is installed (standard error).
IMessageSink& DefaultUserMessages();

// Shorthand for the common error box.
inline void ShowError(const std::string& text, const std::string& caption = "Error") {
    UserMessages().ShowMessage(text, caption, MessageIcon::Error);
}
