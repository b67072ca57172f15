#include "farfield/gui/CompareLDT.h"

CCompareLDT::CCompareLDT(wxWindow* parent, const wxString& title, const wxSize& size)
    : CPlaceholderDialog(parent, title, size, _("Loads a second far-field file to compare with.")) {}
