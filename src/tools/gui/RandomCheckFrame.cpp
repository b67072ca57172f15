#include "tools/gui/RandomCheckFrame.h"

#include "rayfile/RayFileDocument.h"
#include "view/DataSet.h"

CRandomCheckFrame::CRandomCheckFrame(wxWindow* parent, const wxString& title, const wxSize& size)
    : CHidingToolWindow(parent, title, size, wxCAPTION | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT, "frame") {}

void CRandomCheckFrame::SetRayFile(DataSet* dataSet) {
    if (!dataSet) return;
    RayDataSet = dataSet;
    const int rays = dataSet->RayFile ? dataSet->RayFile->rayCount : 0;
    SetTitle(_("Rays in file = ") + wxString::Format("%d", rays));
}

void CRandomCheckFrame::RenderCanvas() {}
