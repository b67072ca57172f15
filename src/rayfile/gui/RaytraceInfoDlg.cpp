#include "rayfile/gui/RaytraceInfoDlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CRaytracingInfoDlg::CRaytracingInfoDlg(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (wxStaticText** line : {&FirstLine, &SecondLine, &ThirdLine}) {
        *line = new wxStaticText(this, wxID_ANY, _("MyLabel"), wxDefaultPosition, wxDefaultSize, 0, "staticText");
        sizer->Add(*line, 0, wxALL, 5);
    }
    auto* ok = new wxButton(this, wxID_OK, _("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    sizer->Add(ok, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(sizer);
    Layout();
    ok->Bind(wxEVT_BUTTON, &CRaytracingInfoDlg::OnOk, this);
}

CRaytraceInfoDlg::CRaytraceInfoDlg(wxWindow* parent)
    : CRaytracingInfoDlg(parent, _("Raytracing result"), wxSize(311, 131)) {}

void CRaytraceInfoDlg::SetResult(const RaytraceResult& result) {
    // Not translated: the numbers are part of the sentences.
    const auto lines = RaytraceResultLines(result);
    FirstLine->SetLabel(wxString::FromUTF8(lines[0]));
    SecondLine->SetLabel(wxString::FromUTF8(lines[1]));
    ThirdLine->SetLabel(wxString::FromUTF8(lines[2]));
    Fit();
    Centre();
}

void CRaytraceInfoDlg::OnOk(wxCommandEvent&) {
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

CRaytraceResultDialogView::CRaytraceResultDialogView(wxWindow* parent)
    : parent_(parent), previous_(SetRaytraceResultView(this)) {}

CRaytraceResultDialogView::~CRaytraceResultDialogView() { SetRaytraceResultView(previous_); }

void CRaytraceResultDialogView::ShowRaytraceResult(const RaytraceResult& result) {
    CRaytraceInfoDlg dialog(parent_);
    dialog.SetResult(result);
    dialog.ShowModal();
}
