#pragma once
// The randomize dialog: writes the rays of the current ray file in random
// order beside it, so that any range of them is a fair sample, and can open
// the copy at once. The shuffle runs on the GUI thread and yields, so the
// dialog shows its phase and progress; its buttons and close box rest
// meanwhile.
#include <wx/dialog.h>

#include "rayfile/RayShuffle.h"

class IWindowHost;
class wxButton;
class wxGauge;
class wxStaticText;

class CDisShuffleDlg : public wxDialog {
public:
    CDisShuffleDlg(wxWindow* parent, IWindowHost& host);

    // Shows the engine's phase and progress.
    void Update() override;

    void OnRandomize(wxCommandEvent& event);
    void OnRandomizeAndReload(wxCommandEvent& event);

    wxStaticText* PhaseLabel = nullptr;
    wxGauge* Gauge = nullptr;
    wxButton* RandomizeButton = nullptr;
    wxButton* ReloadButton = nullptr;
    RayShuffler Shuffler;

private:
    void Run(bool reload);

    IWindowHost& host_;
};
