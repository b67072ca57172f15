#pragma once
// The repair of a ray file whose header flux disagrees with its rays: a
// copy beside it whose rays add up to the header's flux or to their own
// sum, with a header that says so, opened at once.
#include <wx/dialog.h>

class IFile;
class IWindowHost;
class wxButton;
class wxGauge;
class wxRadioButton;

class CCorrectRayFileDlg : public wxDialog {
public:
    CCorrectRayFileDlg(wxWindow* parent, IFile& file, IWindowHost& host);

    // "Repair": writes and opens the copy; the dialog stays open when that
    // was refused.
    void OnOk(wxCommandEvent& event);
    // "Don't repair": nothing is written.
    void OnCancel(wxCommandEvent& event);

    IFile& File;
    wxRadioButton* HeaderChoice = nullptr;
    wxRadioButton* RaysChoice = nullptr;
    wxButton* RepairButton = nullptr;
    wxGauge* Gauge = nullptr;
    wxButton* CancelButton = nullptr;

private:
    IWindowHost& host_;
};
