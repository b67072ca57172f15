#include "rayfile/gui/RaytraceInfoDlg.h"
#include "ui/gui/ProgressDialogs.h"
#include "ui/gui/ToolWindow.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cmath>

void MakeRedBold(wxStaticText* label) {
    label->Wrap(-1);
    wxFont font = wxNORMAL_FONT->Bold();
    label->SetFont(font);
    label->SetForegroundColour(wxColour(255, 0, 0));
}

namespace {
wxStaticText* AddRedLine(wxWindow* parent, wxSizer* sizer, const wxString& text) {
    auto* line = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    MakeRedBold(line);
    sizer->Add(line, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    return line;
}
}  // namespace

// ---- the notice ---------------------------------------------------------------

CRaytracingDlg::CRaytracingDlg(wxWindow* parent, const wxString& title, const wxSize& size, bool withGauge,
                               IProgress* inner)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, 0, "dialog"), inner_(inner) {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    FirstLine = AddRedLine(this, sizer, _("Tracing rays ..."));
    SecondLine = AddRedLine(this, sizer, _("Note : This may take some time."));
    if (withGauge) {
        Gauge = new wxGauge(this, wxID_ANY, 1000, wxDefaultPosition, wxSize(300, -1), wxGA_HORIZONTAL,
                            wxDefaultValidator, "gauge");
        sizer->Add(Gauge, 0, wxEXPAND | wxALL, 5);
        CancelButton = new wxButton(this, wxID_CANCEL, _("Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button");
        sizer->Add(CancelButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
        CancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            cancelled_ = true;
            CancelButton->Disable();
        });
    }
    SetSizer(sizer);
    Layout();
    GrowToFit(this);
}

void CRaytracingDlg::SetProgress(double fraction) {
    if (inner_) inner_->SetProgress(fraction);
    if (Gauge && std::isfinite(fraction)) Gauge->SetValue(int(std::clamp(fraction, 0.0, 1.0) * 1000));
}

// The notice shows the progress: the pass's own progress keeps its fraction,
// but its turns of the loop would redraw the view, which shows nothing new
// while the notice is up. The trace asks for a turn every millisecond while
// its threads work.
void CRaytracingDlg::Yield() { yield_.Yield(); }

// ---- the result ---------------------------------------------------------------

CRaytracingInfoDlg::CRaytracingInfoDlg(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxCAPTION, "dialog") {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    FirstLine = AddRedLine(this, sizer, _("MyLabel"));
    SecondLine = AddRedLine(this, sizer, _("MyLabel"));
    ThirdLine = AddRedLine(this, sizer, _("MyLabel"));
    OkButton = new wxButton(this, wxID_ANY, _("Ok"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    sizer->Add(OkButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(sizer);
    Layout();
    OkButton->Bind(wxEVT_BUTTON, &CRaytracingInfoDlg::OnOk, this);
}

CRaytracingInfoDlg::~CRaytracingInfoDlg() { OkButton->Unbind(wxEVT_BUTTON, &CRaytracingInfoDlg::OnOk, this); }

CRaytraceInfoDlg::CRaytraceInfoDlg(wxWindow* parent)
    : CRaytracingInfoDlg(parent, _("Raytracing result"), wxSize(311, 131)) {}

void CRaytraceInfoDlg::SetResult(const RaytraceResult& result) {
    // Not translated: the numbers are part of the sentences.
    const auto lines = RaytraceResultLines(result);
    FirstLine->SetLabel(wxString::FromUTF8(lines[0]));
    SecondLine->SetLabel(wxString::FromUTF8(lines[1]));
    ThirdLine->SetLabel(wxString::FromUTF8(lines[2]));
    GrowToFit(this);
    CentreOnParent();
}

void CRaytraceInfoDlg::OnOk(wxCommandEvent&) {
    // Not forced: a modal run ends with it (EndModal through the default
    // close handler).
    if (IsModal()) EndModal(wxID_OK);
    else Close(false);
}

// ---- the view -----------------------------------------------------------------

CRaytraceResultDialogView::CRaytraceResultDialogView(wxWindow* parent)
    : parent_(parent), previous_(SetRaytraceResultView(this)) {}

CRaytraceResultDialogView::~CRaytraceResultDialogView() {
    HideRaytraceNotice();
    SetRaytraceResultView(previous_);
}

void CRaytraceResultDialogView::ShowRaytraceResult(const RaytraceResult& result) {
    CRaytraceInfoDlg dialog(parent_);
    dialog.SetResult(result);
    dialog.ShowModal();
}

IProgress* CRaytraceResultDialogView::ShowRaytraceNotice(bool wholeFile, IProgress* inner) {
    HideRaytraceNotice();
    notice_ = new CRaytracingDlg(parent_, wxEmptyString, wxSize(337, 58), wholeFile, inner);
    notice_->CentreOnParent();
    notice_->Show();
    notice_->Update();
    // One turn of the loop so that the notice paints before the work starts;
    // the view behind it needs no fresh frame for that.
    YieldFromDialogOperation();
    return notice_;
}

void CRaytraceResultDialogView::HideRaytraceNotice() {
    if (!notice_) return;
    notice_->Hide();
    notice_->Destroy();
    notice_ = nullptr;
}
