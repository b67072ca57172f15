#pragma once
// The unit converter: rewrites ray files chosen in the dialog in another
// length unit. It needs no current data set.
#include "ui/gui/ToolWindow.h"

class CUnitConverterDlg : public CPlaceholderDialog {
public:
    CUnitConverterDlg(wxWindow* parent, const wxString& title, const wxSize& size);
};
