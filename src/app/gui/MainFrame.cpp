#include "app/gui/MainFrame.h"

#include <wx/sizer.h>

#include "app/gui/App.h"
#include "view/gui/ViewFrame.h"

CMainFrame::CMainFrame(wxWindow* parent, const wxString& title)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition,
              wxSize(ScreenWidth > 0 ? ScreenWidth : 1024, ScreenHeight > 0 ? int(ScreenHeight * 0.975) : 768)) {
    View = new CViewFrame(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(View, 1, wxEXPAND);
    SetSizer(sizer);
    SetDataSetShell(this);
}

CMainFrame::~CMainFrame() {
    if (&DataSetShell() == this) SetDataSetShell(nullptr);
}

DataSet* CMainFrame::GetCurrentDataSet() const { return View ? View->CurrentDataSet : nullptr; }

void CMainFrame::UpdateUI() {}

void CMainFrame::FocusMainWindow() { SetFocus(); }

bool CMainFrame::RunFarFieldSaveDialog(DataSet&, bool) { return false; }

bool CMainFrame::IsTransformDialogShown() { return false; }
