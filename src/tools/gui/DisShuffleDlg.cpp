#include "tools/gui/DisShuffleDlg.h"

CDisShuffleDlg::CDisShuffleDlg(wxWindow* parent)
    : CPlaceholderDialog(parent, _("Randomize ray file"), wxSize(392, 135),
                         _("Randomizes the order of the rays in a ray file.")) {}
