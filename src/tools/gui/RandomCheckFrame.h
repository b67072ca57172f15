#pragma once
// The random-check window: reads a run of consecutive rays of a ray file
// straight from the file and shows them in a small canvas that turns with
// the main view's camera. Rays of a randomized file spread like the whole
// source; those of an ordered one cluster.
#include "ui/gui/ToolWindow.h"

class CViewFrame;
class DataSet;
class FilterGLCanvas;
class wxButton;
class wxTextCtrl;

// Closed by hiding, like every tool window: the view and the main window
// keep pointers to it for as long as they live.
class CRandomCheckFrame : public CHidingToolWindow<wxMiniFrame> {
public:
    CRandomCheckFrame(wxWindow* parent, CViewFrame* view, const wxString& title, const wxSize& size);
    ~CRandomCheckFrame() override;

    // Keeps the data set and shows its ray count in the title; null changes
    // nothing.
    void SetRayFile(DataSet* dataSet);
    // Draws the rays last read (nothing before a read).
    void RenderCanvas();
    // Reads the rays the two fields name and shows them; a refused read
    // (the document says why) leaves the canvas empty.
    void OnRead(wxCommandEvent& event);

    wxTextCtrl* StartField = nullptr;
    wxTextCtrl* CountField = nullptr;
    wxButton* ReadButton = nullptr;
    FilterGLCanvas* Canvas = nullptr;
    DataSet* RayDataSet = nullptr;

protected:
    // Hides and lets the rays go: reopened, the canvas is empty until the
    // next read.
    void OnCloseWindow(wxCloseEvent& event) override;

private:
    CViewFrame* view_;
};
