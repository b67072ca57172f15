#pragma once
// What a far-field edit needs of the program around it, and the rule that
// only one edit runs at a time.
//
// Edits (undo, redo, revert, rotation, resampling, resolution change,
// mirror, symmetry, smoothing, "Find", the far-field dialogs) run on the GUI
// thread and yield to the event loop on their way, so a click, a key or a
// timer may arrive in the middle of one. Anything that would change a far
// field, free it or read it for another window must then wait or be dropped:
//
//   FarFieldEditGuard edit;      // at the top of every edit entry
//   if (!edit) return;           // another edit runs: drop this request
//   ... work, yielding only through FarFieldEditYield() ...
//   edit.Release();              // before the caller's UpdateUI, which
//                                // keeps commands suspended while it is held
//
// A guard taken while no edit runs, or inside a running edit's own call
// chain (a handler that holds a guard calls Rotate, which takes one too), is
// granted. A guard requested from an event delivered by FarFieldEditYield is
// refused, whoever asks. Windows and the view ask FarFieldEditRunning() to
// hold back what must wait (commands, the gallery, loads, closing) and
// RunAfterFarFieldEdit() for what must happen once the edit is over (quit).
//
// Everything here runs on the GUI thread.
#include <functional>
#include <string>

// The program around a far-field edit: the view's loading overlay, its
// redraw, the event loop, the far-field tools window's read-outs and the
// clock that paces the yields. The GUI installs one; the default does
// nothing and reads the steady clock.
class IFarFieldEditHost {
public:
    virtual ~IFarFieldEditHost() = default;
    // Shows the view's loading overlay with `text` (an empty text hides it)
    // and, with `showBar`, a progress bar at 0.
    virtual void SetOverlay(const std::string& /*text*/, bool /*showBar*/) {}
    virtual void SetOverlayProgress(double /*fraction*/) {}
    // Draws the view now.
    virtual void Render() {}
    // Lets the event loop handle what is pending.
    virtual void Yield() {}
    // The far-field tools window reads the current far field again.
    virtual void UpdateToolsInfo() {}
    // Seconds on a monotonic clock.
    virtual double Now();
};

// The installed host (a do-nothing one until the GUI installs its own).
IFarFieldEditHost& FarFieldEditHost();
// Installs a host (null: the do-nothing one); returns the previous, null
// when none was installed.
IFarFieldEditHost* SetFarFieldEditHost(IFarFieldEditHost* host);

// A far-field edit holds the busy flag.
bool FarFieldEditRunning();

// Holds the busy flag for its scope (see above). Not copyable.
class FarFieldEditGuard {
public:
    FarFieldEditGuard();
    ~FarFieldEditGuard() { Release(); }
    FarFieldEditGuard(const FarFieldEditGuard&) = delete;
    FarFieldEditGuard& operator=(const FarFieldEditGuard&) = delete;

    // False when refused: the request must be dropped.
    explicit operator bool() const { return held_; }
    // Gives the flag back early; the actions waiting for the end of the edit
    // run when the last guard goes. Harmless when not held.
    void Release();

private:
    bool held_ = false;
};

// Hands the event loop to the user while an edit runs: guards asked for
// meanwhile are refused. Outside an edit it simply yields.
void FarFieldEditYield();

// Runs `action` now when no edit runs, otherwise once the edit is over. An
// action queued twice runs twice; a quit should queue itself once.
void RunAfterFarFieldEdit(std::function<void()> action);

// Spaces the redraws and yields of a long edit by the host's clock, so that
// they cost nothing beside the work however fine the loop is.
class EditPacer {
public:
    static constexpr double kInterval = 0.05;  // seconds between two yields
    explicit EditPacer(IFarFieldEditHost& host);
    // True, at most once per interval, when the caller should show its
    // progress and yield; the interval starts anew then.
    bool Due();
    // Due(): progress, redraw and yield through the host. True when it did.
    bool Step(double fraction);

private:
    IFarFieldEditHost& host_;
    double last_;
};
