#include "tools/gui/GeometryDlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

CGeometryDlg::CGeometryDlg(wxWindow* parent) : CToolDialog(parent, _("Raytrace geometry"), wxSize(345, 510)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                _("Traces the current rays against a sphere, box, cylinder, plane or OBJ mesh.")),
               1, wxALL | wxEXPAND, 10);
    SetSizer(sizer);
    Layout();
}
