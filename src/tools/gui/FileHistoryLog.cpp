#include "tools/gui/FileHistoryLog.h"

#include <wx/html/htmlwin.h>
#include <wx/sizer.h>

CFileHistoryLog::CFileHistoryLog(wxWindow* parent) : CToolFrame(parent, _("History"), wxSize(550, 400)) {
    Html = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO, "htmlWindow");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(Html, 1, wxEXPAND);
    SetSizer(sizer);
}

void CFileHistoryLog::SetPage(const wxString& html) {
    // The history is rebuilt after every update of the command states: a
    // page that did not change is not laid out again.
    if (html == Page) return;
    Page = html;
    Html->SetPage(html);
}
