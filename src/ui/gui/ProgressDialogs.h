#pragma once
// Two bare progress windows for long operations on the GUI thread. Callers
// create one on the stack, fill its texts and gauge themselves, show it
// modelessly, let events run between their steps and destroy it when done:
// the dialogs never update, hide or close on their own. They have no title
// bar, so the user cannot close them half-way.
#include <wx/dialog.h>

#include <chrono>

#include "core/UserInterface.h"

class wxGauge;
class wxStaticText;

class CProgressDialog : public wxDialog {
public:
    CProgressDialog(wxWindow* parent, const wxString& title = wxEmptyString, const wxSize& size = wxSize(365, 84));

    wxStaticText* StaticText = nullptr;  // the label, e.g. "Loading files progress"
    wxGauge* Gauge = nullptr;            // range 100 until the caller sets its own
};

class CTxtProgressDialog : public wxDialog {
public:
    CTxtProgressDialog(wxWindow* parent, const wxString& title = wxEmptyString, const wxSize& size = wxSize(365, 84));

    wxStaticText* FirstLine = nullptr;
    wxStaticText* SecondLine = nullptr;
};

// One turn of the event loop from inside an operation the user follows in a
// dialog (its gauge, its notice). While it turns, the main view draws no
// fresh frame for each event handled: it shows nothing new meanwhile, and a
// frame of many rays on a software renderer costs more than a chunk of the
// work. Exposed parts are still painted.
void YieldFromDialogOperation();
// True inside YieldFromDialogOperation.
bool InsideDialogOperationYield();

// The yields of an operation that asks for far more turns of the loop than a
// user can tell apart (one per chunk, one per millisecond while threads
// work): a turn of YieldFromDialogOperation at most every 20 ms, so that a
// turn with nothing to do costs the operation no time, and the rest only a
// look at the clock.
class CPacedDialogYield {
public:
    void Yield();

private:
    std::chrono::steady_clock::time_point last_{};
};

// A pass's progress on a gauge of a dialog, and a turn of the event loop at
// each of its yields.
class CGaugeProgress final : public IProgress {
public:
    explicit CGaugeProgress(wxGauge& gauge) : gauge_(gauge) {}
    void SetProgress(double fraction) override;
    void Yield() override;

private:
    wxGauge& gauge_;
};
