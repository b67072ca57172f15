/*
 * Builds the far-field tool window and handles its two buttons. The constructor puts the
 * FilterGLCanvas above a row holding the switch and change-resolution buttons, both hidden until
 * SetSwitchLabel shows them. The window's far-field calls forward to the canvas. The switch
 * handler toggles the current data set between near and far field, asking first when unsaved
 * far-field changes would be lost. The resolution handler opens CChangeResDlg modally. Both
 * handlers return at once while a far-field edit runs.
 */
#include "view/gui/FernfeldVis.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "farfield/FarFieldEdit.h"
#include "farfield/FernInterface.h"
#include "view/DataSet.h"
#include "view/WindowHost.h"
#include "view/gui/ChangeResDlg.h"
#include "view/gui/FilterViews.h"
#include "view/gui/ViewFrame.h"

CFernfeldVis::CFernfeldVis(wxWindow* parent, CViewFrame* view, const wxString&, const wxSize& size)
    : CHidingToolWindow(parent, _("Far-field"), size, wxCAPTION | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT, "frame"),
      view_(view) {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* column = new wxBoxSizer(wxVERTICAL);
    Canvas = new FilterGLCanvas(this, view, "FilterGLCanvas");
    column->Add(Canvas, 1, wxEXPAND | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    SwitchButton = new wxButton(this, wxID_ANY, _("Change to far-field"));
    row->Add(SwitchButton, 1, wxEXPAND | wxALL, 5);
    ChangeResolutionButton = new wxButton(this, wxID_ANY, _("Change resolution"));
    row->Add(ChangeResolutionButton, 1, wxEXPAND | wxALL, 5);
    column->Add(row, 0, wxEXPAND, 0);
    SwitchButton->Hide();
    ChangeResolutionButton->Hide();
    SetSizer(column);
    Layout();
    SwitchButton->Bind(wxEVT_BUTTON, &CFernfeldVis::OnSwitchFarField, this);
    ChangeResolutionButton->Bind(wxEVT_BUTTON, &CFernfeldVis::OnChangeResolution, this);
}

CFernfeldVis::~CFernfeldVis() {
    SwitchButton->Unbind(wxEVT_BUTTON, &CFernfeldVis::OnSwitchFarField, this);
    ChangeResolutionButton->Unbind(wxEVT_BUTTON, &CFernfeldVis::OnChangeResolution, this);
}

bool CFernfeldVis::BuildFarField(const ::FarField* farField) {
    // A null grid means no change and counts as success; otherwise the canvas's result is passed
    // on.
    if (!farField) return true;
    return Canvas->BuildFarField(*farField);
}

// Only sets the canvas's pointer; no redraw is requested here.
void CFernfeldVis::ShowFarField(IFernInterface* farField) { Canvas->FarField = farField; }

IFernInterface* CFernfeldVis::ShownFarField() const { return Canvas->ShownFarField(); }

void CFernfeldVis::RenderCanvas() { Canvas->Render(); }

void CFernfeldVis::SetSwitchLabel(const wxString& label) {
    // Labels are compared with the translated texts, so callers must pass the same _() strings. An
    // unknown label returns before Layout and leaves both buttons as they were.
    if (label.empty()) {
        SwitchButton->Hide();
        ChangeResolutionButton->Hide();
    } else if (label == _("Switch to far-field")) {
        SwitchButton->SetLabel(label);
        SwitchButton->Show();
        ChangeResolutionButton->Hide();
    } else if (label == _("Switch back to near-field")) {
        SwitchButton->SetLabel(label);
        SwitchButton->Show();
        ChangeResolutionButton->Show();
    } else {
        return;
    }
    // Showing or hiding a button changes the row's sizing, so the layout is redone.
    Layout();
}

void CFernfeldVis::OnSwitchFarField(wxCommandEvent&) {
    // A click that arrives while a far-field edit yields waits for none.
    if (FarFieldEditRunning()) return;
    IWindowHost& host = WindowHost();
    DataSet* dataSet = host.GetCurrentDataSet();
    // Only data sets with a ray file have both presentations to switch between.
    if (!dataSet || !dataSet->RayFile) return;
    // Leaving an unsaved far field drops its changes, so the user confirms first; any answer but
    // Yes, closing the box included, leaves everything as it is.
    if (dataSet->Kind == KindFarField && !dataSet->IsSaved()) {
        wxMessageDialog question(this, _("You are about to lose all the modifications on the file. Continue anyway?"),
                                 _("Question"), wxYES_NO | wxICON_QUESTION);
        if (question.ShowModal() != wxID_YES) return;
    }
    host.FocusMainWindow();
    host.HideToolWindows();
    dataSet->ToggleNearFarField();
    // The plane curves follow the newly shown presentation before the view repaints.
    dataSet->UpdatePlaneCurves();
    if (view_) view_->Invalidate();
}

void CFernfeldVis::OnChangeResolution(wxCommandEvent&) {
    if (FarFieldEditRunning()) return;
    // ShowModal blocks until OnUpdate ends the modal loop or the user closes the dialog; the stack
    // dialog is destroyed on return.
    CChangeResDlg dialog(WindowHost().DialogParent(), view_);
    dialog.ShowModal();
}
