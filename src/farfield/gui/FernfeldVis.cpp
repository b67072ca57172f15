#include "farfield/gui/FernfeldVis.h"

CFernfeldVis::CFernfeldVis(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxMiniFrame(parent, wxID_ANY, title, wxDefaultPosition, size, wxCAPTION | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT) {}

void CFernfeldVis::BuildFarField(const ::FarField* farField) {
    if (farField) HasGrid = true;
}

void CFernfeldVis::RenderCanvas() {}
