#pragma once
// The ray-subset export dialog: writes a range or a random share of the current ray file's rays.
#include "ui/gui/ToolWindow.h"

class CRaysetDlg : public CPlaceholderDialog {
public:
    explicit CRaysetDlg(wxWindow* parent);
};
