#include "app/gui/MainFrame.h"

#include <wx/accel.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "app/gui/App.h"
#include "app/MainMenus.h"
#include "app/gui/CommandIds.h"
#include "view/FileLoading.h"
#include "view/gui/ViewFrame.h"

CMainFrame::CMainFrame(wxWindow* parent, const wxString& title)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition,
              wxSize(ScreenWidth > 0 ? ScreenWidth : 1024, ScreenHeight > 0 ? int(ScreenHeight * 0.975) : 768)) {
    View = new CViewFrame(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(View, 1, wxEXPAND);
    SetSizer(sizer);
    SetDataSetShell(this);

    // Only "Load file" and the gallery key for now; the other commands come
    // with the full menus.
    auto* fileMenu = new wxMenu;
    loadFileItem_ = fileMenu->Append(WxId(ID_LoadFile), _("Load file"), _("Load file"));
    auto* menuBar = new wxMenuBar;
    menuBar->Append(fileMenu, _("File"));
    SetMenuBar(menuBar);
    Bind(wxEVT_MENU, &CMainFrame::OnLoadFile, this, WxId(ID_LoadFile));
    Bind(wxEVT_MENU, &CMainFrame::OnToggleGallery, this, WxId(ID_GalleryKey));
    wxAcceleratorEntry keys[] = {{wxACCEL_NORMAL, WXK_F12, WxId(ID_GalleryKey)}};
    SetAcceleratorTable(wxAcceleratorTable(1, keys));
}

CMainFrame::~CMainFrame() {
    if (&DataSetShell() == this) SetDataSetShell(nullptr);
}

DataSet* CMainFrame::GetCurrentDataSet() const { return View ? View->CurrentDataSet : nullptr; }

void CMainFrame::UpdateUI() {
    // While the gallery is shown even "Load file" waits; F12 leaves it.
    if (loadFileItem_) loadFileItem_->Enable(!(View && View->GalleryMode));
}

void CMainFrame::DisableAllCommands() {
    if (loadFileItem_) loadFileItem_->Enable(false);
}

void CMainFrame::UpdateTitle() {
    const DataSet* current = GetCurrentDataSet();
    const std::string title = MainWindowTitle(current ? current->GetFilePath() : std::string(), current != nullptr);
    SetTitle(wxString(title.c_str(), *wxConvFileName));
}

void CMainFrame::OnLoadFile(wxCommandEvent&) {
    wxFileDialog dialog(this, wxGetTranslation(OpenFileMessage), wxEmptyString, wxEmptyString,
                        wxGetTranslation(OpenFileWildcard), wxFD_OPEN | wxFD_MULTIPLE, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK || !View) return;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    // GTK lists the chosen files only for a dialog it showed itself; a path
    // set on the dialog (as tests do) is kept by the base class.
    if (chosen.empty()) dialog.wxFileDialogBase::GetPaths(chosen);
    std::vector<std::string> paths;
    for (const wxString& path : chosen)
        if (!path.empty()) paths.emplace_back(path.fn_str());
    View->QueueFiles(paths);
}

void CMainFrame::OnToggleGallery(wxCommandEvent&) {
    SetFocus();
    if (!View) return;
    View->SetFocus();
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_F12;
    key.SetEventObject(View);
    View->GetEventHandler()->ProcessEvent(key);
}

void CMainFrame::FocusMainWindow() { SetFocus(); }

bool CMainFrame::RunFarFieldSaveDialog(DataSet&, bool) { return false; }

bool CMainFrame::IsTransformDialogShown() { return false; }
