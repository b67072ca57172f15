#pragma once
#include <wx/frame.h>

// The main window. For now a plain frame; menus, toolbar and the view come
// with their own work.
class CMainFrame : public wxFrame {
public:
    CMainFrame(wxWindow* parent, const wxString& title);
};
