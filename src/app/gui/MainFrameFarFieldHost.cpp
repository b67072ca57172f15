/*
 * Answers the far-field dialogs' questions from the main frame's current data set and forwards
 * their view requests to the view. When there is no current data set or no view, each query
 * returns null, false or an all-files filter, or does nothing.
 */
#include "app/gui/MainFrameFarFieldHost.h"

#include "app/gui/MainFrame.h"
#include "view/DataSet.h"
#include "view/gui/ViewFrame.h"

IFernInterface* CMainFrameFarFieldHost::CurrentFarField() {
    DataSet* dataSet = frame_.GetCurrentDataSet();
    return dataSet ? dataSet->FarField.get() : nullptr;
}

bool CMainFrameFarFieldHost::CurrentFarFieldFromRays() {
    const DataSet* dataSet = frame_.GetCurrentDataSet();
    return dataSet && dataSet->HasRaysAndFarField();
}

std::string CMainFrameFarFieldHost::CurrentSaveFilter() {
    const DataSet* dataSet = frame_.GetCurrentDataSet();
    return dataSet ? dataSet->GetFileDialogFilter() : std::string("All files|*.*");
}

void CMainFrameFarFieldHost::CloseCurrentDocument() {
    const DataSet* dataSet = frame_.GetCurrentDataSet();
    if (dataSet && frame_.View) frame_.View->CloseDocumentByPath(dataSet->GetFilePath());
}

std::unique_ptr<IFernInterface> CMainFrameFarFieldHost::OpenFarFieldFile(const std::string& path) {
    if (!frame_.View) return nullptr;
    // The view opens and parses the file; a missing view gives null, as a failed open may.
    std::unique_ptr<IFernInterface> far = frame_.View->OpenFarFieldFile(path);
    // The file's solid gets its buffer again once it is compared.
    frame_.View->MakeContextCurrent();
    return far;
}

void CMainFrameFarFieldHost::RedrawView() {
    if (!frame_.View) return;
    // Plane curves are rebuilt before the invalidate, so the repaint it triggers draws current
    // curves.
    if (DataSet* dataSet = frame_.GetCurrentDataSet()) dataSet->UpdatePlaneCurves();
    frame_.View->Invalidate();
}

wxWindow* CMainFrameFarFieldHost::DialogParent() { return &frame_; }
