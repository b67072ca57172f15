#pragma once
#include <wx/frame.h>

#include "view/DataSet.h"

class CViewFrame;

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

    // IDataSetShell
    void UpdateUI() override;
    void FocusMainWindow() override;
    bool RunFarFieldSaveDialog(DataSet& dataSet, bool markRequiredFields) override;
    bool IsTransformDialogShown() override;

    CViewFrame* View = nullptr;
};
