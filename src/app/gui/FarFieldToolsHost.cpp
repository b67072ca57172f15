/*
 * Lets the far-field tools window use the main window without knowing its type. Every call goes
 * through the frame reference to the frame's current data set, its view or its command handling.
 * Each view-dependent call does nothing, or answers false, when the frame has no view.
 */
#include "app/gui/FarFieldToolsHost.h"

#include "app/gui/MainFrame.h"
#include "view/Camera.h"
#include "view/DataSet.h"
#include "view/gui/ViewFrame.h"

bool CFarFieldToolsHost::HasCurrentDataSet() const { return frame_.GetCurrentDataSet() != nullptr; }

bool CFarFieldToolsHost::CurrentShowsFarField() const {
    const DataSet* dataSet = frame_.GetCurrentDataSet();
    return dataSet && dataSet->Kind == KindFarField;
}

// The data set's kind is not checked: a data set that shows rays can still return its far field.
// The result is null with no data set or no far field.
IFernInterface* CFarFieldToolsHost::CurrentFarField() const {
    DataSet* dataSet = frame_.GetCurrentDataSet();
    return dataSet ? dataSet->FarField.get() : nullptr;
}

void CFarFieldToolsHost::FocusMainWindow() { frame_.FocusMainWindow(); }
void CFarFieldToolsHost::DisableAllCommands() { frame_.DisableAllCommands(); }
void CFarFieldToolsHost::UpdateCommands() { frame_.UpdateUI(); }

// An empty text hides the overlay. The view is drawn right away and its context is made current
// for the work that follows.
void CFarFieldToolsHost::ShowOverlay(const std::string& text, bool progressBar) {
    CViewFrame* view = frame_.GetView();
    if (!view) return;
    view->SetLoadingOverlay(!text.empty(), text, progressBar);
    view->Render();
    // The edit that follows rebuilds the solid's buffer in the view's context.
    view->MakeContextCurrent();
}

// Sets the shared camera, then redraws the main view and its secondary views so they stay in
// agreement.
void CFarFieldToolsHost::SetCameraRotation(double x, double y, double z, double w) {
    ::SetCameraRotation(x, y, z, w);
    if (CViewFrame* view = frame_.GetView()) {
        view->Invalidate();
        view->RefreshSecondaryViews();
    }
}

bool CFarFieldToolsHost::IsDocumentBusy() const {
    const CViewFrame* view = frame_.GetView();
    return view && view->IsDocumentBusy();
}
