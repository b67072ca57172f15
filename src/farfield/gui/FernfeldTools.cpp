#include "farfield/gui/FernfeldTools.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

CFernfeldToolsImp::CFernfeldToolsImp(wxWindow* parent) : CToolFrame(parent, _("Far-field tools"), wxSize(375, 642)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                _("Maximum, resolution, smoothing, rotation, mirroring and symmetry of the far field.")),
               1, wxALL | wxEXPAND, 10);
    SetSizer(sizer);
    Layout();
}

void CFernfeldToolsImp::ResetPickModes() {
    MirrorPickMode = false;
    SymmetryPickMode = false;
}

void CFernfeldToolsImp::UpdateInfo() { ++InfoUpdates; }
