#include "ui/gui/ProgressDialogs.h"

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

#include "ui/gui/ToolWindow.h"

namespace {
// Style 0: no caption, no border and no close box.
constexpr long kBareDialogStyle = 0;

// The labels span the dialog (expand) and centre their text themselves: a
// sizer's centring flag means nothing next to wxEXPAND.
wxStaticText* AddCentredLabel(wxWindow* parent, wxSizer* sizer, int proportion) {
    auto* label = new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "staticText");
    label->Wrap(-1);
    sizer->Add(label, proportion, wxEXPAND | wxALL, 5);
    return label;
}

// The window manager's first word on the frame of a window without a caption
// is the frame of a titled one (openbox: a 20-pixel title and a 5-pixel
// handle), corrected once the window is mapped. A first show held back for
// that word would shrink the window by the title and handle it never gets,
// squeezing the controls below their own size; the window knows its size,
// so it is shown at once.
void FinishBareDialog(wxDialog* dialog, wxSizer* sizer) {
    ShowWithoutWaitingForFrameExtents(dialog);
    dialog->SetSizer(sizer);
    dialog->Layout();
    dialog->Centre(wxBOTH);
}
}  // namespace

CProgressDialog::CProgressDialog(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, kBareDialogStyle, "dialog") {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    StaticText = AddCentredLabel(this, sizer, 0);
    Gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH,
                        wxDefaultValidator, "gauge");
    sizer->Add(Gauge, 0, wxEXPAND | wxALL, 5);
    FinishBareDialog(this, sizer);
}

CTxtProgressDialog::CTxtProgressDialog(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, kBareDialogStyle, "dialog") {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    FirstLine = AddCentredLabel(this, sizer, 1);
    SecondLine = AddCentredLabel(this, sizer, 1);
    FinishBareDialog(this, sizer);
}

void CGaugeProgress::SetProgress(double fraction) {
    if (std::isfinite(fraction)) gauge_.SetValue(std::clamp(int(fraction * gauge_.GetRange()), 0, gauge_.GetRange()));
}

void CGaugeProgress::Yield() { YieldFromDialogOperation(); }

namespace {
int dialogYieldDepth = 0;  // GUI thread only
}  // namespace

void YieldFromDialogOperation() {
    if (!wxTheApp) return;
    ++dialogYieldDepth;
    {
        PassYieldScope pass;
        wxTheApp->Yield(true);
    }
    --dialogYieldDepth;
}

bool InsideDialogOperationYield() { return dialogYieldDepth > 0; }

void CPacedDialogYield::Yield() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(20)) return;
    last_ = now;
    YieldFromDialogOperation();
}
