/*
 * Presents the main frame and its view to the far-field tools window. It answers queries on the
 * current data set, handles command enabling, and drives the view's overlay, camera and busy
 * state. Methods that need the view do nothing, or answer false, when there is none.
 */
#include "app/gui/MainFrameFarFieldToolsHost.h"

#include "app/gui/MainFrame.h"
#include "view/Camera.h"
#include "view/DataSet.h"
#include "view/gui/ViewFrame.h"

bool CMainFrameFarFieldToolsHost::HasCurrentDataSet() const { return frame_.GetCurrentDataSet() != nullptr; }

bool CMainFrameFarFieldToolsHost::CurrentShowsFarField() const {
    const DataSet* dataSet = frame_.GetCurrentDataSet();
    return dataSet && dataSet->Kind == KindFarField;
}

IFernInterface* CMainFrameFarFieldToolsHost::CurrentFarField() const {
    DataSet* dataSet = frame_.GetCurrentDataSet();
    return dataSet ? dataSet->FarField.get() : nullptr;
}

void CMainFrameFarFieldToolsHost::FocusMainWindow() { frame_.FocusMainWindow(); }
void CMainFrameFarFieldToolsHost::DisableAllCommands() { frame_.DisableAllCommands(); }
void CMainFrameFarFieldToolsHost::UpdateCommands() { frame_.UpdateUI(); }

void CMainFrameFarFieldToolsHost::ShowOverlay(const std::string& text, bool progressBar) {
    CViewFrame* view = frame_.GetView();
    if (!view) return;
    view->SetLoadingOverlay(!text.empty(), text, progressBar);
    // Rendering here paints the overlay at once instead of waiting for a paint event.
    view->Render();
    // The edit that follows rebuilds the solid's buffer in the view's context.
    view->MakeContextCurrent();
}

void CMainFrameFarFieldToolsHost::SetCameraRotation(double x, double y, double z, double w) {
    ::SetCameraRotation(x, y, z, w);
    if (CViewFrame* view = frame_.GetView()) {
        view->Invalidate();
        view->RefreshSecondaryViews();
    }
}

bool CMainFrameFarFieldToolsHost::IsDocumentBusy() const {
    const CViewFrame* view = frame_.GetView();
    return view && view->IsDocumentBusy();
}
