#pragma once
// "Second far-field file": loads or clears a far field to compare the
// current one with.
#include "ui/gui/ToolWindow.h"

class CCompareLDT : public CPlaceholderDialog {
public:
    CCompareLDT(wxWindow* parent, const wxString& title, const wxSize& size);
};
