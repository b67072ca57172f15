#pragma once
// The far-field window beside the 3D view: the far field of the current data
// set in a small canvas (the far field of a ray file's rays, or the other
// presentation of a far-field file), with the switch between a ray file's
// rays and its far field and "Change resolution".
#include "ui/gui/ToolWindow.h"

class CViewFrame;
class FilterGLCanvas;
class IFernInterface;
class wxButton;
struct FarField;

// Closed by hiding, like every tool window: the view and the main window
// keep pointers to it for as long as they live. It has no close box: the
// main window shows and hides it with the data set.
class CFernfeldVis : public CHidingToolWindow<wxMiniFrame> {
public:
    // `view` shares its GL context and camera with the canvas. The title is
    // always "Far-field".
    CFernfeldVis(wxWindow* parent, CViewFrame* view, const wxString& title, const wxSize& size);
    ~CFernfeldVis() override;

    // `farField`: a new far field gathered from the current data set's rays
    // (intensities, C-plane after C-plane), or null for no change. It
    // becomes the data set's far-field document and the canvas shows it.
    // False while a far-field edit runs: the grid must be handed again
    // once it is over.
    bool BuildFarField(const ::FarField* farField);
    // The far field the canvas shows (the current data set's); null shows none.
    void ShowFarField(IFernInterface* farField);
    IFernInterface* ShownFarField() const;
    void RenderCanvas();
    // Whether the window has anything to draw; it is shown only then.
    bool HasContent() const { return ShownFarField() != nullptr; }
    // "Switch to far-field" shows the switch alone, "Switch back to
    // near-field" the switch and "Change resolution", the empty text
    // neither; any other text changes nothing.
    void SetSwitchLabel(const wxString& label);

    void OnSwitchFarField(wxCommandEvent& event);
    void OnChangeResolution(wxCommandEvent& event);

    FilterGLCanvas* Canvas = nullptr;
    wxButton* SwitchButton = nullptr;
    wxButton* ChangeResolutionButton = nullptr;

private:
    CViewFrame* view_;
};
