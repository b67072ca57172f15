/*
 * Maps each tool command id to a function that opens its dialog or window on the main frame, and
 * publishes the mapping as one static table. Many functions first check what they need, such as a
 * current data set, a far field or not being in gallery mode, and return quietly otherwise. Modal
 * dialogs are built on the stack and run with ShowModal, while windows the frame keeps are reset,
 * placed and shown. Some commands also close the filter panel or adjust command states first.
 */
#include "app/gui/ToolCommands.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "app/MainMenus.h"
#include "app/gui/AboutDlg.h"
#include "app/gui/App.h"
#include "app/gui/MainFrameFarFieldHost.h"
#include "app/gui/MainFrame.h"
#include "app/gui/OpenedFilesDlg.h"
#include "app/gui/ScreenshotDialog.h"
#include "app/gui/ViewAccelerators.h"
#include "farfield/LdtFile.h"
#include "farfield/VrmlExport.h"
#include "farfield/gui/CompareLDT.h"
#include "farfield/gui/FernfeldTools.h"
#include "farfield/gui/LdtEditDlg.h"
#include "rayfile/RayFileDocument.h"
#include "tools/gui/CmpFilesFrame.h"
#include "tools/gui/DisShuffleDlg.h"
#include "tools/gui/FileConverter.h"
#include "tools/gui/FileHistoryLog.h"
#include "tools/gui/FileUndoListFrame.h"
#include "tools/gui/GeometryDlg.h"
#include "tools/gui/Histogram.h"
#include "tools/gui/RandomCheckFrame.h"
#include "tools/gui/RayFilterPanel.h"
#include "tools/gui/RaysetDlg.h"
#include "tools/gui/TransformDlg.h"
#include "tools/gui/UnitConverterDlg.h"
#include "ui/gui/FileChooser.h"
#include "view/DataSet.h"
#include "view/FileLoading.h"
#include "view/RenderLoop.h"
#include "view/gui/ViewFrame.h"

namespace {
const char* const LowMemoryForRandomizeText =
    "You are running out of memory. This may cause program instability. Please free some memory.";
const char* const RaytraceReloadQuestion =
    "To continue you must reload all your data. This will delete all applyed filters until now.\nDo you wish to "
    "continue?";
constexpr int64_t kRandomizeMemoryMegabytes = 250;

// ---- files and the program ------------------------------------------------------------

void OpenOpenedFilesList(CMainFrame& frame) {
    // The list opens only when there are at least two documents, since with one there is nothing
    // to switch to.
    if (!OpenDocuments || OpenDocuments->Count() < 2) return;
    CViewFrame* view = frame.View;
    // The callback captures the view pointer by value, so it acts on the view the frame had when
    // the dialog opened.
    COpenedFilesDlg dialog(&frame, *OpenDocuments, [view](const std::string& path) { view->SwitchToDocument(path); });
    dialog.ShowModal();
}

void OpenAbout(CMainFrame& frame) {
    CAboutDlg about(&frame, wxEmptyString, wxSize(370, 270));
    about.CentreOnParent();
    about.ShowModal();
}

void OpenScreenshots(CMainFrame& frame) {
    frame.HideToolWindows();
    // All commands stay disabled while the screenshot dialog is up; its close handler calls
    // UpdateUI to re-enable them.
    frame.DisableAllCommands();
    frame.View->ReturnToGallery();
    ScreenshotDialogShown = true;
    const int height = frame.ScreenshotDialog->GetSize().y;
    // Places the dialog at x 4, with its bottom 48 pixels above the screen height measured from
    // the frame's top. With the frame at y 0, a 1080 screen and a 350-high dialog, y is 682.
    frame.ScreenshotDialog->Move(4, frame.GetPosition().y + ScreenHeight - height - 48);
    frame.ScreenshotDialog->Show();
}

// ---- ray-file tools -------------------------------------------------------------------

void OpenRaySubsetExport(CMainFrame& frame) {
    if (!frame.GetCurrentDataSet()) return;
    CRaysetDlg dialog(&frame, frame);
    dialog.CentreOnParent();
    dialog.ShowModal();
}

void OpenShuffle(CMainFrame& frame) {
    if (!frame.GetCurrentDataSet()) return;
    const int64_t available = frame.MemoryProbe().AvailableBytes();
    // A negative reading means the available memory is unknown, and no warning appears. With 200
    // MB free, 209715200 / 1048576 is 200, which is below 250, so the warning shows; the shuffle
    // dialog opens either way.
    if (available >= 0 && available / 1048576 < kRandomizeMemoryMegabytes) {
        wxMessageDialog warning(&frame, _(LowMemoryForRandomizeText), _("Warning"),
                                wxOK | wxICON_EXCLAMATION | wxCENTRE);
        warning.ShowModal();
    }
    frame.ShuffleDialog->CentreOnParent();
    frame.ShuffleDialog->ShowModal();
}

void OpenUnitConverter(CMainFrame& frame) {
    CUnitConverterDlg dialog(&frame, _("Units converter"), wxSize(393, 293));
    dialog.ShowModal();
}

void OpenFileConverter(CMainFrame& frame) {
    const DataSet* dataSet = frame.GetCurrentDataSet();
    if (!dataSet) return;
    // The buttons are refreshed first so that the reused dialog reflects the current data set.
    frame.FileConverterDialog->UpdateButtons();
    frame.FileConverterDialog->CentreOnParent();
    frame.FileConverterDialog->ShowModal();
}

void OpenRaytrace(CMainFrame& frame) {
    wxMessageDialog question(&frame, _(RaytraceReloadQuestion), _("Warning"), wxOK | wxCANCEL | wxCENTRE);
    if (question.ShowModal() != wxID_OK) return;
    frame.FilterPanel->Close();
    DataSet* dataSet = frame.GetCurrentDataSet();
    // Reloading drops the filters applied so far, as the question warns.
    if (dataSet) dataSet->Reload();
    frame.UpdateUI();
    // While the shape is set up only the display tools stay usable.
    CommandStates states = frame.AppliedStates();
    // Starting from the frame's applied states and erasing these ids keeps every other command as
    // UpdateUI just set it.
    for (CommandId id : {ID_UndoList, ID_RandomCheck, ID_History, ID_RaytraceOnGeometry, ID_TransformRays,
                         ID_ShowHistogram, ID_ShowFilterTools, ID_Split})
        states.enabled.erase(id);
    states.filterButtonEnabled = false;
    frame.ApplyStates(states);
    frame.GeometryDialog->Show();
}

void OpenTransform(CMainFrame& frame) {
    frame.FilterPanel->Close();
    frame.TransformDialog->Reset();
    // Centres the dialog vertically on the screen, offset by the frame's top, at x 4. With the
    // frame at 0, a 1080 screen and a 400-high dialog, y is 340.
    frame.TransformDialog->Move(4, frame.GetPosition().y + (ScreenHeight / 2 - frame.TransformDialog->GetSize().y / 2));
    frame.TransformDialog->Show();
}

void OpenHistory(CMainFrame& frame) {
    frame.HistoryLog->CentreOnParent();
    frame.HistoryLog->Show();
}

void OpenUndoList(CMainFrame& frame) {
    const DataSet* dataSet = frame.GetCurrentDataSet();
    if (!dataSet) return;
    // The undo list window is created once, on first use, and kept by the frame; later calls only
    // refresh it for the current data set's id.
    if (!frame.UndoList) {
        frame.UndoList = new CFileUndoListFrame(&frame, dataSet->Id);
        InstallViewAccelerators(frame.UndoList);
        frame.UndoList->FilterViewOpened = [](wxWindow* view) { InstallViewAccelerators(view); };
        // Closed, it hands the keyboard back to the main window and its view.
        frame.UndoList->Closed = [&frame] {
            frame.FocusMainWindow();
            frame.View->SetFocus();
        };
        frame.UndoList->Move(0, frame.GetPosition().y + 68);
    } else {
        frame.UndoList->RefreshList(dataSet->Id);
    }
    frame.UndoList->Show();
}

void OpenRandomCheck(CMainFrame& frame) {
    DataSet* dataSet = frame.GetCurrentDataSet();
    if (!dataSet || !frame.RandomCheckFrame) return;
    frame.RandomCheckFrame->SetRayFile(dataSet);
    frame.RandomCheckFrame->Show();
    frame.RandomCheckFrame->RenderCanvas();
}

void OpenFileComparison(CMainFrame& frame) {
    CCmpFilesFrame dialog(&frame, _(OpenFileWildcard));
    dialog.CentreOnScreen();
    dialog.ShowModal();
}

void OpenFilterPanel(CMainFrame& frame) {
    // The filter and histogram tools do nothing in gallery mode.
    if (frame.View->GalleryMode) return;
    frame.FilterPanel->OpenFor(frame.GetCurrentDataSet());
    frame.UpdateUI();
    frame.View->Invalidate();
}

void OpenHistogram(CMainFrame& frame) {
    if (frame.View->GalleryMode) return;
    // Without a data set the histogram still shows, with whatever data it held before.
    if (const DataSet* dataSet = frame.GetCurrentDataSet())
        frame.Histogram->SetData(dataSet->GetCurrentHistogram(), dataSet->GetRayFileType());
    frame.Histogram->Show();
    frame.UpdateUI();
}

// ---- far-field tools ------------------------------------------------------------------

void OpenSecondFarField(CMainFrame& frame) {
    // The host lives on the stack only for the modal run, and the dialog takes it by reference.
    CMainFrameFarFieldHost host(frame);
    CCompareLDT dialog(&frame, host, _("Second far-field file"), wxSize(311, 95));
    dialog.CentreOnScreen();
    dialog.ShowModal();
}

void OpenEulumdatInfo(CMainFrame& frame) {
    CMainFrameFarFieldHost host(frame);
    if (!host.CurrentFarField()) return;
    CLdtEditDlg dialog(&frame, host, true);
    dialog.CentreOnParent();
    dialog.ShowModal();
}

void OpenVrmlExport(CMainFrame& frame) {
    const DataSet* dataSet = frame.GetCurrentDataSet();
    // dynamic_cast yields null for a far field that is not an LDTFile, and the command then does
    // nothing.
    const LDTFile* far = dataSet ? dynamic_cast<const LDTFile*>(dataSet->FarField.get()) : nullptr;
    if (!far) return;  // nothing to write: the command is for a far field
    wxFileDialog dialog(&frame, _("Save file"), wxEmptyString, wxEmptyString, _("VRML files|*.vrml"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK) return;
    ExportVrml(*far, std::string(ChosenPath(dialog).fn_str()));
}

void OpenFarFieldTools(CMainFrame& frame) {
    // The open flag is set first, so the UpdateUI that follows sees the tools window as open.
    frame.SetFarFieldToolsOpen(true);
    frame.FarFieldTools->UpdateInfo();
    frame.FarFieldTools->Show();
    frame.UpdateUI();
}
}  // namespace

const std::vector<ToolCommand>& ToolCommands() {
    // The table is built once, on the first call, and returned by reference; each row pairs a
    // command id with its opener.
    static const std::vector<ToolCommand> rows = {
        {ID_ListOpenedFiles, OpenOpenedFilesList},
        {ID_About, OpenAbout},
        {ID_TakeScreenshots, OpenScreenshots},
        {ID_ExportRaySubset, OpenRaySubsetExport},
        {ID_RandomizeFile, OpenShuffle},
        {ID_ConvertUnits, OpenUnitConverter},
        {ID_ConvertRayFile, OpenFileConverter},
        {ID_RaytraceOnGeometry, OpenRaytrace},
        {ID_TransformRays, OpenTransform},
        {ID_History, OpenHistory},
        {ID_UndoList, OpenUndoList},
        {ID_RandomCheck, OpenRandomCheck},
        {ID_CompareFiles, OpenFileComparison},
        {ID_ShowFilterTools, OpenFilterPanel},
        {ID_ShowHistogram, OpenHistogram},
        {ID_LoadSecondFarField, OpenSecondFarField},
        {ID_ViewEulumdatInfo, OpenEulumdatInfo},
        {ID_ExportVrml, OpenVrmlExport},
        {ID_ShowFarFieldTools, OpenFarFieldTools},
    };
    return rows;
}
