/*
 * Sets up the far-field window as a captioned, closable frame that floats on its parent; building
 * only records that a grid exists, and rendering draws nothing yet.
 */
#include "farfield/gui/FernfeldVis.h"

CFernfeldVis::CFernfeldVis(wxWindow* parent, const wxString& title, const wxSize& size)
    : CHidingToolWindow(parent, title, size, wxCAPTION | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT, "frame") {}

void CFernfeldVis::BuildFarField(const ::FarField* farField) {
    if (farField) HasGrid = true;
}

void CFernfeldVis::RenderCanvas() {}
