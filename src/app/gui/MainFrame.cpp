#include "app/gui/MainFrame.h"

#include "app/gui/App.h"

CMainFrame::CMainFrame(wxWindow* parent, const wxString& title)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition,
              wxSize(ScreenWidth > 0 ? ScreenWidth : 1024, ScreenHeight > 0 ? int(ScreenHeight * 0.975) : 768)) {}
