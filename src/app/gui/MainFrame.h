#pragma once
#include <wx/frame.h>

#include "view/DataSet.h"

class CViewFrame;
class wxMenuItem;

// The main window: the 3D view fills it. Menus, toolbar, status bar and the
// tool windows come with their own work; until then the command states have
// nothing to update.
class CMainFrame : public wxFrame, public IDataSetShell {
public:
    CMainFrame(wxWindow* parent, const wxString& title);
    ~CMainFrame() override;

    // The one way to reach the current data set; null in the gallery.
    DataSet* GetCurrentDataSet() const;
    CViewFrame* GetView() const { return View; }

    // "KORVA LumaScope", with the current data set's format and path.
    void UpdateTitle();
    // Every command off while a long operation runs; UpdateUI turns on what
    // the state allows.
    void DisableAllCommands();

    // IDataSetShell
    void UpdateUI() override;
    void FocusMainWindow() override;
    bool RunFarFieldSaveDialog(DataSet& dataSet, bool markRequiredFields) override;
    bool IsTransformDialogShown() override;

    CViewFrame* View = nullptr;

private:
    // "Load file": the chosen paths go to the view's load queue.
    void OnLoadFile(wxCommandEvent& event);
    // F12: the gallery key, handed to the view as the key itself.
    void OnToggleGallery(wxCommandEvent& event);

    wxMenuItem* loadFileItem_ = nullptr;
};
