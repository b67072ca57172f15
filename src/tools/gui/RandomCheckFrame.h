#pragma once
// The random-check window: reads a range of rays of the current ray file
// straight from the file and shows them in a small canvas. For now the
// window and its title; the range fields and the canvas come with the tool
// windows.
#include "ui/gui/ToolWindow.h"

class DataSet;

// Closed by hiding, like every tool window: the view and the main window
// keep pointers to it for as long as they live.
class CRandomCheckFrame : public CHidingToolWindow<wxMiniFrame> {
public:
    CRandomCheckFrame(wxWindow* parent, const wxString& title, const wxSize& size);

    // Keeps the data set and shows its ray count in the title; null changes
    // nothing.
    void SetRayFile(DataSet* dataSet);
    void RenderCanvas();

    DataSet* RayDataSet = nullptr;
};
