#include "tools/gui/UnitConverterDlg.h"

CUnitConverterDlg::CUnitConverterDlg(wxWindow* parent, const wxString& title, const wxSize& size)
    : CPlaceholderDialog(parent, title, size, _("Converts the length unit of ray files.")) {}
