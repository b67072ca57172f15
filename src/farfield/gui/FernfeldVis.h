#pragma once
// The far-field window beside the 3D view: the far field of the current
// data set in a small canvas, with the switch between rays and far field.
// For now a bare window that keeps what the view hands it; the canvas and
// the switch come with the far-field drawing.
#include "ui/gui/ToolWindow.h"

class IFernInterface;
struct FarField;

// Closed by hiding, like every tool window: the view and the main window
// keep pointers to it for as long as they live.
class CFernfeldVis : public CHidingToolWindow<wxMiniFrame> {
public:
    CFernfeldVis(wxWindow* parent, const wxString& title, const wxSize& size);

    // The intensities computed from rays (C-plane after C-plane), or null
    // for no change.
    void BuildFarField(const ::FarField* farField);
    // The far field the canvas shows; null shows none.
    void ShowFarField(IFernInterface* farField) { ShownFarField = farField; }
    void RenderCanvas();
    // Whether the window has anything to draw; it is shown only then. The
    // canvas comes with the far-field drawing: until then, nothing.
    bool HasContent() const { return false; }
    // The label of the switch between rays and far field ("Switch to
    // far-field", "Switch back to near-field"); empty hides the switch.
    void SetSwitchLabel(const wxString& label) { SwitchLabel = label; }

    IFernInterface* ShownFarField = nullptr;
    bool HasGrid = false;
    wxString SwitchLabel;
};
