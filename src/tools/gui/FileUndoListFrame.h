#pragma once
// The "Undo List": the filter steps of one ray file. Activating a step opens
// a filter view of the rays it keeps.
#include <cstdint>

#include "ui/gui/ToolWindow.h"

class wxTreeCtrl;
class wxTreeEvent;

class CFileUndoListFrame : public CToolFrame {
public:
    CFileUndoListFrame(wxWindow* parent, int32_t dataSetId);

    // Rebuilds the list from the data set's history.
    void RefreshList(int32_t dataSetId);
    // Opens the filter view of step `step` (1-based).
    void OpenFilterView(int step);

    int32_t DataSetId = -1;
    wxTreeCtrl* Tree = nullptr;

protected:
    void OnCloseWindow(wxCloseEvent& event) override;

private:
    void OnActivated(wxTreeEvent& event);
};
