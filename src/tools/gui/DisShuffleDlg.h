#pragma once
// The randomize dialog: writes the rays of a ray file in random order, so that any range of them is a fair sample.
#include "ui/gui/ToolWindow.h"

class CDisShuffleDlg : public CPlaceholderDialog {
public:
    explicit CDisShuffleDlg(wxWindow* parent);
};
