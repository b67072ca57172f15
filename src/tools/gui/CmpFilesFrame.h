#pragma once
// The compare-files dialog: the flux vectors of several ray files side by side, saved as a CSV table.
#include "ui/gui/ToolWindow.h"

class CCmpFilesFrame : public CPlaceholderDialog {
public:
    explicit CCmpFilesFrame(wxWindow* parent);
};
