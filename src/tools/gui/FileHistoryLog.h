#pragma once
// The "History" window: the filter history of the current ray file as HTML.
#include "ui/gui/ToolWindow.h"

class wxHtmlWindow;

class CFileHistoryLog : public CToolFrame {
public:
    explicit CFileHistoryLog(wxWindow* parent);

    // Shows `html`, replacing what was shown.
    void SetPage(const wxString& html);
    wxString GetPage() const { return Page; }

    wxHtmlWindow* Html = nullptr;

private:
    wxString Page;
};
