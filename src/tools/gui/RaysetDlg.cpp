#include "tools/gui/RaysetDlg.h"

CRaysetDlg::CRaysetDlg(wxWindow* parent)
    : CPlaceholderDialog(parent, _("Export ray-subset"), wxSize(369, 331),
                         _("Exports a subset of the rays of the current ray file.")) {}
