#pragma once
// The far-field tools window: maxima, resolution, smoothing, rotation,
// mirroring and symmetry of the current far field.
#include "ui/gui/ToolWindow.h"

class CFernfeldToolsImp : public CToolFrame {
public:
    explicit CFernfeldToolsImp(wxWindow* parent);

    // Leaves the mirror and symmetry pick modes.
    void ResetPickModes();
    // Refreshes the maxima and resolution texts from the current far field.
    void UpdateInfo();

    bool MirrorPickMode = false;
    bool SymmetryPickMode = false;
    int InfoUpdates = 0;
};
