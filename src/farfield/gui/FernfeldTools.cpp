#include "farfield/gui/FernfeldTools.h"

CFernfeldToolsImp::CFernfeldToolsImp(wxWindow* parent) : CToolFrame(parent, _("Far-field tools"), wxSize(375, 642)) {
    AddPurposeText(this, _("Maximum, resolution, smoothing, rotation, mirroring and symmetry of the far field."));
    Layout();
}

void CFernfeldToolsImp::ResetPickModes() {
    MirrorPickMode = false;
    SymmetryPickMode = false;
}

void CFernfeldToolsImp::UpdateInfo() { ++InfoUpdates; }
