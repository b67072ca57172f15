#pragma once
// The main window as the far-field dialogs see it: the current data set's
// far field and the view.
#include "farfield/gui/FarFieldDialogHost.h"

class CMainFrame;

class CMainFrameFarFieldHost final : public IFarFieldDialogHost {
public:
    explicit CMainFrameFarFieldHost(CMainFrame& frame) : frame_(frame) {}

    IFernInterface* CurrentFarField() override;
    bool CurrentFarFieldFromRays() override;
    std::string CurrentSaveFilter() override;
    void CloseCurrentDocument() override;
    std::unique_ptr<IFernInterface> OpenFarFieldFile(const std::string& path) override;
    void RedrawView() override;
    wxWindow* DialogParent() override;

private:
    CMainFrame& frame_;
};
