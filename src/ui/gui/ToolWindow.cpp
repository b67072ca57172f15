#include "ui/gui/ToolWindow.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

namespace {
// The flag is a protected member of the toolkit's top-level window; a member
// pointer taken through a derived class reaches it on any top-level window.
struct DeferredShowFlag : wxTopLevelWindow {
    static auto Member() { return &DeferredShowFlag::m_deferShow; }
};
}  // namespace

void ShowWithoutWaitingForFrameExtents(wxTopLevelWindow* window) {
#ifdef __WXGTK__
    if (window && !window->IsShown()) window->*DeferredShowFlag::Member() = false;
#else
    (void)window;
#endif
}

namespace {
// GTK measures a label in the font it has before its window is first shown:
// a label made bold then is measured narrower than it draws, and the line is
// cut. The toolkit's own measure of the text in the label's font is right.
void WidenLabelsToTheirText(wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel()) continue;
        if (auto* label = dynamic_cast<wxStaticText*>(child)) {
            wxClientDC dc(label);
            dc.SetFont(label->GetFont());
            const wxSize text = dc.GetMultiLineTextExtent(label->GetLabel());
            label->SetMinSize(wxSize(std::max(label->GetBestSize().x, text.x + 2), -1));
        }
        WidenLabelsToTheirText(child);
    }
}
}  // namespace

void GrowToFit(wxWindow* window) {
    wxSizer* sizer = window->GetSizer();
    if (!sizer) return;
    WidenLabelsToTheirText(window);
    // A window sized here knows its size before its first show.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window)) ShowWithoutWaitingForFrameExtents(top);
    window->Layout();
    const wxSize need = window->ClientToWindowSize(sizer->CalcMin());
    const wxSize now = window->GetSize();
    window->SetSize(wxSize(std::max(now.x, need.x), std::max(now.y, need.y)));
    window->Layout();
}

wxStaticText* AddPurposeText(wxWindow* window, const wxString& purpose) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(window, wxID_ANY, purpose);
    sizer->Add(text, 1, wxALL | wxEXPAND, 10);
    window->SetSizer(sizer);
    return text;
}

CPlaceholderDialog::CPlaceholderDialog(wxWindow* parent, const wxString& title, const wxSize& size,
                                       const wxString& purpose)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    Purpose = AddPurposeText(this, purpose);
    GetSizer()->Add(new wxButton(this, wxID_CANCEL, _("Close")), 0, wxALL | wxALIGN_RIGHT, 5);
    Layout();
}
