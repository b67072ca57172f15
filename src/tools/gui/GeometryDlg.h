#pragma once
// "Raytrace geometry": the shape the current rays are traced against, and
// the trace and trace-and-export buttons.
#include "ui/gui/ToolWindow.h"

class CGeometryDlg : public CToolDialog {
public:
    explicit CGeometryDlg(wxWindow* parent);
};
