/*
 * A close request hides the tool frame or tool dialog instead of destroying it, then calls the
 * optional Closed callback. The placeholder dialog is a purpose text above one Close button.
 */
#include "tools/gui/ToolWindow.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CToolFrame::CToolFrame(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxMiniFrame(parent, wxID_ANY, title, wxDefaultPosition, size,
                  wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT, "frame") {
    Bind(wxEVT_CLOSE_WINDOW, &CToolFrame::OnCloseWindow, this);
}

// The event is neither skipped nor vetoed, so the default destroying close never runs. Closed is
// called after Hide, so it already sees the window hidden.
void CToolFrame::OnCloseWindow(wxCloseEvent&) {
    Hide();
    if (Closed) Closed();
}

CToolDialog::CToolDialog(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    Bind(wxEVT_CLOSE_WINDOW, &CToolDialog::OnCloseWindow, this);
}

void CToolDialog::OnCloseWindow(wxCloseEvent&) {
    Hide();
    if (Closed) Closed();
}

CPlaceholderDialog::CPlaceholderDialog(wxWindow* parent, const wxString& title, const wxSize& size,
                                       const wxString& purpose)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    Purpose = new wxStaticText(this, wxID_ANY, purpose);
    sizer->Add(Purpose, 1, wxALL | wxEXPAND, 10);
    // wxID_CANCEL lets the default dialog handling end the modal loop when the button is clicked,
    // without a bound handler.
    sizer->Add(new wxButton(this, wxID_CANCEL, _("Close")), 0, wxALL | wxALIGN_RIGHT, 5);
    SetSizer(sizer);
    Layout();
}
