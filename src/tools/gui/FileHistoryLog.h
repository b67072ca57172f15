#pragma once
// The "History" window: the filter history of the current ray file as the
// HTML report written beside it. Each section is titled by a link to a ray
// file; following one opens that file as a new document.
#include <wx/minifram.h>

#include <functional>
#include <string>

#include "ui/gui/ToolWindow.h"

class wxHtmlWindow;
class wxHtmlLinkEvent;

class CHistoryLog : public CHidingToolWindow<wxMiniFrame> {
public:
    CHistoryLog(wxWindow* parent, const wxString& title, const wxSize& size);

    wxHtmlWindow* Html = nullptr;

protected:
    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }

private:
    void OnCloseWindow(wxCloseEvent& event) override { OnClose(event); }
};

class CFileHistoryLog : public CHistoryLog {
public:
    explicit CFileHistoryLog(wxWindow* parent);

    // Shows `html`, replacing what was shown.
    void SetPage(const wxString& html);
    wxString GetPage() const { return Page; }
    // Opens the file a link names, or says "History file not found".
    void FollowLink(const wxString& href);

    // Opens a path as a new document (set by the main window).
    std::function<void(const std::string& path)> OpenFile;

protected:
    void OnClose(wxCloseEvent& event) override { CHidingToolWindow::OnCloseWindow(event); }

private:
    void OnLinkClicked(wxHtmlLinkEvent& event);
    wxString Page;
};
