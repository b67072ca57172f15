#pragma once
// "Transform rays": moves, turns and mirrors the rays of the current ray
// file, previewed in the view and exported as a new file.
#include <array>

#include "ui/gui/ToolWindow.h"

class IWindowHost;

class wxTextCtrl;

class CTransformDlg : public CToolDialog {
public:
    CTransformDlg(wxWindow* parent, IWindowHost& host);

    // Every field back to "0.0", no mirror, an empty log.
    void Reset();

    // Translation x, y, z, then rotation about x, y, z (degrees).
    std::array<wxTextCtrl*, 6> Fields{};
    wxTextCtrl* Log = nullptr;

protected:
    // Closing drops the preview: the rays are shown untransformed again.
    void OnCloseWindow(wxCloseEvent& event) override;

private:
    IWindowHost& host_;
};
