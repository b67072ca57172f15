#pragma once
// "Change resolution": new angular steps for the far field on show. The far
// field of a ray file is gathered from its rays again at those steps; a far
// field without rays resamples its solid.
#include <wx/dialog.h>

class CViewFrame;
class wxButton;
class wxStaticText;
class wxTextCtrl;

// The layout: two steps and "Update", whose click goes to OnUpdate.
class CChangeRes : public wxDialog {
public:
    CChangeRes(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = _("Change resolution"),
               const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(182, 123),
               long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    ~CChangeRes() override;

    wxStaticText* PhiLabel = nullptr;
    wxTextCtrl* PhiText = nullptr;
    wxStaticText* ThetaLabel = nullptr;
    wxTextCtrl* ThetaText = nullptr;
    wxButton* UpdateButton = nullptr;

protected:
    virtual void OnUpdate(wxCommandEvent& event) { event.Skip(); }

private:
    void OnUpdateClicked(wxCommandEvent& event) { OnUpdate(event); }
};

// The behaviour, over the current data set of the view.
class CChangeResDlg : public CChangeRes {
public:
    // Parent: the main window. `view` shows the progress.
    CChangeResDlg(wxWindow* parent, CViewFrame* view);

    // Invalid steps: the error, and the dialog stays. Valid: the dialog
    // closes and the far field takes the new steps (or stays as it was when
    // the rays cannot be read again).
    void OnUpdate(wxCommandEvent& event) override;

private:
    CViewFrame* view_;
};
