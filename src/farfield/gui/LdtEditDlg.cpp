#include "farfield/gui/LdtEditDlg.h"

CLdtEditDlg::CLdtEditDlg(wxWindow* parent, bool readOnly)
    : CPlaceholderDialog(parent, _("Eulumdat information"), wxSize(525, 600),
                         _("The EULUMDAT header of the far field.")),
      ReadOnly(readOnly) {}
