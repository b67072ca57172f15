#include "tools/gui/GeometryDlg.h"

CGeometryDlg::CGeometryDlg(wxWindow* parent) : CToolDialog(parent, _("Raytrace geometry"), wxSize(345, 510)) {
    AddPurposeText(this, _("Traces the current rays against a sphere, box, cylinder, plane or OBJ mesh."));
    Layout();
}
