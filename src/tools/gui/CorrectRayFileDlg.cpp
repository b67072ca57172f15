/*
 * Builds the repair dialog, whose two radio buttons show the header's flux and the rays' own sum,
 * and runs the repair when asked. OnOk picks the flux, disables both buttons, lets RepairRayFile
 * write the copy with the gauge as its progress, then re-enables them. On success it ends or hides
 * the dialog before the view loads the produced file. A refused repair leaves the dialog up for
 * another try or "Don't repair".
 */
#include "tools/gui/CorrectRayFileDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

#include "core/Settings.h"
#include "rayfile/RayFileDocument.h"
#include "tools/RepairRayFile.h"
#include "ui/gui/ProgressDialogs.h"
#include "view/WindowHost.h"
#include "view/gui/ViewFrame.h"

// The style is a caption alone, with no close box.
CCorrectRayFileDlg::CCorrectRayFileDlg(wxWindow* parent, IFile& file, IWindowHost& host)
    : wxDialog(parent, wxID_ANY, _(RepairTitle), wxDefaultPosition, wxSize(397, 185), wxCAPTION, "dialog"),
      File(file),
      host_(host) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* warning = new wxStaticText(this, wxID_ANY, _(RepairWarningText), wxDefaultPosition, wxDefaultSize, 0,
                                     "staticText");
    warning->Wrap(-1);
    // Bold, in the normal font's point size, and red below.
    warning->SetFont(wxFont(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD,
                            false, wxEmptyString));
    warning->SetForegroundColour(wxColour(255, 0, 0));
    sizer->Add(warning, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Repair the rayfile"), wxDefaultPosition,
                                                     wxDefaultSize, 0, "groupBox"),
                                     wxVERTICAL);
    // The box's controls are children of the static box itself, as wxStaticBoxSizer expects.
    wxWindow* inBox = box->GetStaticBox();
    // Each label carries the flux that choice would write, so the two totals can be compared
    // before choosing.
    HeaderChoice = new wxRadioButton(inBox, wxID_ANY,
                                     wxString::FromUTF8(RepairChoiceLabel(RepairHeaderChoiceText, file.TotalFlux())),
                                     wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "radioButton");
    box->Add(HeaderChoice, 0, wxALL, 5);
    RaysChoice = new wxRadioButton(inBox, wxID_ANY,
                                   wxString::FromUTF8(
                                       RepairChoiceLabel(RepairRaysChoiceText, file.HistogramFluxTotal())),
                                   wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "radioButton");
    box->Add(RaysChoice, 0, wxALL, 5);
    RepairButton = new wxButton(inBox, wxID_ANY, _("Repair"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                "button");
    box->Add(RepairButton, 0, wxEXPAND | wxALL, 5);
    Gauge = new wxGauge(inBox, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH,
                        wxDefaultValidator, "gauge");
    // Hidden until a repair starts, but laid out from the first: a control
    // shown in room the layout never gave it is first drawn at the toolkit's
    // default of one pixel.
    Gauge->Hide();
    box->Add(Gauge, 1, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 5);
    CancelButton = new wxButton(inBox, wxID_ANY, _("Don't repair"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    box->Add(CancelButton, 0, wxEXPAND | wxALL, 5);
    sizer->Add(box, 1, wxEXPAND, 5);
    // Never smaller than its texts: the fonts here are wider than the
    // dialog's size allows for.
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Layout();
    CentreOnParent(wxBOTH);

    RepairButton->Bind(wxEVT_BUTTON, &CCorrectRayFileDlg::OnOk, this);
    CancelButton->Bind(wxEVT_BUTTON, &CCorrectRayFileDlg::OnCancel, this);
}

void CCorrectRayFileDlg::OnOk(wxCommandEvent&) {
    // Shown and laid out before the write starts, so the gauge is visible from the first progress
    // update.
    Gauge->Show();
    Layout();
    // Neither choice taken: the rays' own sum, which keeps their fluxes.
    const double flux = HeaderChoice->GetValue() ? File.TotalFlux() : File.HistogramFluxTotal();
    // Both buttons stay disabled for the whole write and are enabled again whatever its outcome.
    RepairButton->Disable();
    CancelButton->Disable();
    // The progress wraps the gauge only for this call.
    CGaugeProgress progress(*Gauge);
    std::string produced;
    const bool ok = RepairRayFile(File.Path(), File.RayCount(), flux, &progress, produced);
    RepairButton->Enable();
    CancelButton->Enable();
    // On refusal RepairRayFile has already shown its one message, so the dialog only stays open.
    if (!ok) return;
    // Works whether the dialog was shown modal or modeless.
    if (IsModal()) EndModal(wxID_OK);
    else Hide();
    // The copy is loaded only after the dialog is closed; without a view the copy is written but
    // nothing is opened.
    if (host_.GetView()) host_.GetView()->LoadFile(produced, RenderedRayBudget.load());
}

// Close sends the dialog a close event.
void CCorrectRayFileDlg::OnCancel(wxCommandEvent&) { Close(); }
