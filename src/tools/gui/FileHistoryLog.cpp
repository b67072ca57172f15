#include "tools/gui/FileHistoryLog.h"

#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

CHistoryLog::CHistoryLog(wxWindow* parent, const wxString& title, const wxSize& size)
    : CHidingToolWindow(parent, title, size,
                        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT |
                            wxTAB_TRAVERSAL,
                        "frame") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    Html = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxHW_SCROLLBAR_AUTO | wxHW_NO_SELECTION | wxSUNKEN_BORDER, "htmlWindow");
    sizer->Add(Html, 1, wxEXPAND, 5);
    SetSizer(sizer);
    Layout();
}

CFileHistoryLog::CFileHistoryLog(wxWindow* parent) : CHistoryLog(parent, _("History"), wxSize(550, 400)) {
    Html->Bind(wxEVT_HTML_LINK_CLICKED, &CFileHistoryLog::OnLinkClicked, this);
}

void CFileHistoryLog::SetPage(const wxString& html) {
    // The history is rebuilt after every update of the command states: a
    // page that did not change is not laid out again.
    if (html == Page) return;
    Page = html;
    Html->SetPage(html);
}

void CFileHistoryLog::FollowLink(const wxString& href) {
    // The target is a plain path (blanks and brackets included), never a URL
    // to decode; a directory is no ray file.
    if (wxFileName::FileExists(href)) {
        if (OpenFile) OpenFile(href.utf8_string());
        return;
    }
    wxMessageBox(_("History file not found"), _("Error"), wxOK | wxICON_ERROR, nullptr);
}

void CFileHistoryLog::OnLinkClicked(wxHtmlLinkEvent& event) {
    // Consumed: the HTML window does not follow the link itself.
    FollowLink(event.GetLinkInfo().GetHref());
}
