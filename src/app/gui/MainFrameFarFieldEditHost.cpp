/*
 * Adapts the main frame to the far-field edit host interface. Overlay text and progress go to the
 * view's loading overlay, redraw requests go to the view, and refresh requests go to the far-field
 * tools window. Each call does nothing when the view or the tools window does not exist, and the
 * adapter holds only a reference to the frame.
 */
#include "app/gui/MainFrameFarFieldEditHost.h"

#include <wx/app.h>

#include "app/gui/MainFrame.h"
#include "core/UserInterface.h"
#include "farfield/gui/FernfeldTools.h"
#include "view/gui/ViewFrame.h"

namespace {
class CMainFrameFarFieldEditHost final : public IFarFieldEditHost {
public:
    explicit CMainFrameFarFieldEditHost(CMainFrame& mainFrame) : mainFrame_(mainFrame) {}

    void SetOverlay(const std::string& text, bool showBar) override {
        // An empty text hides the overlay; any other text shows it with that text.
        if (mainFrame_.View) mainFrame_.View->SetLoadingOverlay(!text.empty(), text, showBar);
    }
    void SetOverlayProgress(double fraction) override {
        if (mainFrame_.View) mainFrame_.View->SetLoadingProgress(float(fraction));
    }
    void Render() override {
        if (mainFrame_.View) mainFrame_.View->Render();
    }
    void Yield() override {
        PassYieldScope pass;
        // Passing true makes a nested yield return quietly instead of reporting an error.
        if (wxTheApp) wxTheApp->Yield(true);
    }
    void UpdateToolsInfo() override {
        if (mainFrame_.FarFieldTools) mainFrame_.FarFieldTools->UpdateInfo();
    }

private:
    CMainFrame& mainFrame_;
};
}  // namespace

std::unique_ptr<IFarFieldEditHost> MakeFarFieldEditHost(CMainFrame& mainFrame) {
    return std::make_unique<CMainFrameFarFieldEditHost>(mainFrame);
}
