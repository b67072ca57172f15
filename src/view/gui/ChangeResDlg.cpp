/*
 * Builds the change-resolution dialog and carries out its update. CChangeRes lays out the two step
 * fields and the button, and routes the click through the virtual OnUpdate; the base version only
 * skips the event. CChangeResDlg overrides it. The override checks the steps and closes the
 * dialog. It then hides the tool windows, disables commands and shows a loading overlay while the
 * current data set is resampled, then updates the interface and removes the overlay.
 */
#include "view/gui/ChangeResDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/UserInterface.h"
#include "farfield/FarFieldSteps.h"
#include "rayfile/gui/RaytraceInfoDlg.h"
#include "ui/gui/Validators.h"
#include "view/DataSet.h"
#include "view/FarFieldOfRays.h"
#include "view/WindowHost.h"
#include "view/gui/ViewFrame.h"

CChangeRes::CChangeRes(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                       const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->AddGrowableCol(1);
    PhiLabel = new wxStaticText(this, wxID_ANY, _("Phi step"));
    grid->Add(PhiLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    PhiText = new wxTextCtrl(this, wxID_ANY, "5.0");
    grid->Add(PhiText, 1, wxEXPAND | wxALL, 5);
    ThetaLabel = new wxStaticText(this, wxID_ANY, _("Theta step"));
    grid->Add(ThetaLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    ThetaText = new wxTextCtrl(this, wxID_ANY, "5.0");
    grid->Add(ThetaText, 1, wxEXPAND | wxALL, 5);
    column->Add(grid, 1, wxEXPAND, 0);
    UpdateButton = new wxButton(this, wxID_ANY, _("Update"));
    column->Add(UpdateButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(column);
    // GTK's text fields need more than the layout's size: grow to them.
    GrowToFit(this);
    Centre(wxBOTH);
    UpdateButton->Bind(wxEVT_BUTTON, &CChangeRes::OnUpdateClicked, this);
}

CChangeRes::~CChangeRes() { UpdateButton->Unbind(wxEVT_BUTTON, &CChangeRes::OnUpdateClicked, this); }

CChangeResDlg::CChangeResDlg(wxWindow* parent, CViewFrame* view)
    : CChangeRes(parent, wxID_ANY, _("Change resolution"), wxDefaultPosition, wxSize(182, 123)), view_(view) {
    PhiText->SetValidator(GetFloatValidator());
    ThetaText->SetValidator(GetFloatValidator());
}

void CChangeResDlg::OnUpdate(wxCommandEvent&) {
    double phi = 0, theta = 0;
    // Both fields are read as UTF-8 and parsed together; on failure the dialog stays open with the
    // user's text.
    if (!ReadFarFieldSteps(std::string(PhiText->GetValue().utf8_str()), std::string(ThetaText->GetValue().utf8_str()),
                           phi, theta)) {
        ShowError(FarFieldStepsInvalidText);
        return;
    }
    IWindowHost& host = WindowHost();
    host.FocusMainWindow();
    // Ends the modal loop once this handler returns; the main window's
    // other windows stay disabled until then.
    if (IsModal()) EndModal(wxID_OK);
    else Hide();
    // Hidden and disabled before the work, so nothing else can act on the data set while it is
    // resampled.
    host.HideToolWindows();
    host.DisableAllCommands();
    if (view_) {
        view_->SetLoadingOverlay(true, std::string(_("Resampling").utf8_str()), true);
        // Rendered at once so the overlay is on screen before the resampling occupies this thread.
        view_->Render();
    }
    // With no current data set, the overlay is still shown and removed and UpdateUI still runs.
    if (DataSet* dataSet = host.GetCurrentDataSet()) {
        if (view_) view_->MakeContextCurrent();  // the new solid's buffers
        ChangeFarFieldResolution(*dataSet, phi, theta);
    }
    host.UpdateUI();
    if (view_) {
        // The overlay is cleared before Invalidate, so the repaint shows the resampled far field
        // alone.
        view_->SetLoadingOverlay(false, "", false);
        view_->Invalidate();
    }
}
