/*
 * Describes each long-lived tool window of the main window as a row of optional steps: make builds
 * the window and stores it in its CMainFrame member, place moves it, hide, forget and render act
 * on it later. ToolWindows() hands the rows out in a fixed order. The steps share state only
 * through those CMainFrame members. Several place and hide steps use the member without a null
 * check, so they rely on make having run first. The UndoList, RandomCheck and GeometryDialog rows
 * differ in how they hide.
 */
#include "app/gui/ToolWindows.h"

#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ScreenshotDialog.h"
#include "farfield/gui/FernfeldTools.h"
#include "tools/gui/DisShuffleDlg.h"
#include "tools/gui/FileConverter.h"
#include "tools/gui/FileHistoryLog.h"
#include "tools/gui/FileUndoListFrame.h"
#include "tools/gui/GeometryDlg.h"
#include "tools/gui/Histogram.h"
#include "tools/gui/RandomCheckFrame.h"
#include "tools/gui/RayFilterPanel.h"
#include "tools/gui/TransformDlg.h"
#include "view/DataSet.h"
#include "view/gui/ViewFrame.h"

namespace {
// make stores the window in frame.Histogram before returning it, which is the member place and
// hide then use unchecked; place puts it at the screen's left edge, 84 pixels below the main
// window's top.
const ToolWindowRow kHistogram{
    .make = [](CMainFrame& frame) -> wxTopLevelWindow* {
        frame.Histogram = new CHistogram(&frame, _("Histogram"));
        // A show-window tool comes back when its window goes.
        frame.Histogram->Closed = [&frame] { frame.UpdateUI(); };
        return frame.Histogram;
    },
    .viewKeys = true,
    .place = [](CMainFrame& frame) { frame.Histogram->Move(0, frame.GetPosition().y + 84); },
    .hide = [](CMainFrame& frame) { frame.Histogram->Hide(); },
};

const ToolWindowRow kFilterPanel{
    .make = [](CMainFrame& frame) -> wxTopLevelWindow* {
        frame.FilterPanel = new CRayFilter(&frame, frame);
        frame.FilterPanel->Closed = [&frame] { frame.UpdateUI(); };
        return frame.FilterPanel;
    },
    .viewKeys = true,
    .place =
        [](CMainFrame& frame) {
            // The panel's own height sets its offset: with the main window's top at y 100 and a
            // panel 300 tall, it lands at (0, 390).
            frame.FilterPanel->Move(0, frame.GetPosition().y + frame.FilterPanel->GetSize().y - 10);
        },
    .hide = [](CMainFrame& frame) { frame.FilterPanel->Hide(); },
};

// The random check reads the file its command was given, whatever the view
// shows next; it forgets it only when that data set goes.
const ToolWindowRow kRandomCheck{
    .make = [](CMainFrame& frame) -> wxTopLevelWindow* {
        frame.RandomCheckFrame = new CRandomCheckFrame(&frame, frame.View, wxEmptyString,
                                                       wxSize(kSecondaryWindowWidth, kSecondaryWindowHeight));
        frame.RandomCheckFrame->SetBackgroundColour(frame.GetBackgroundColour());
        return frame.RandomCheckFrame;
    },
    .place =
        [](CMainFrame& frame) {
            // Centres the window vertically on half the screen height, offset by the main window's
            // top. For example, ScreenHeight 1000, height 400 and a top at 50 give y = 50 + 500 −
            // 200 = 350, with x at 5.
            frame.RandomCheckFrame->Move(5, frame.GetPosition().y + ScreenHeight / 2 - kSecondaryWindowHeight / 2);
        },
    // The view's calls may come while the window is not made yet.
    .hide =
        [](CMainFrame& frame) {
            if (frame.RandomCheckFrame) frame.RandomCheckFrame->Hide();
        },
    .rayWindow = true,
    .forget =
        [](CMainFrame& frame, int32_t id) {
            // The window would keep pointing at the freed data set.
            CRandomCheckFrame* window = frame.RandomCheckFrame;
            // Only a window holding the closing data set is hidden and cleared; one holding
            // another data set, or none, is left as it is.
            if (window && window->RayDataSet && window->RayDataSet->Id == id) {
                window->Hide();
                window->RayDataSet = nullptr;
            }
        },
    .render =
        [](CMainFrame& frame) {
            // Draws only a window that exists and is shown, so a hidden one costs no rendering per
            // view frame.
            if (frame.RandomCheckFrame && frame.RandomCheckFrame->IsShown()) frame.RandomCheckFrame->RenderCanvas();
        },
};

// Has no place, forget or render step: it is only made, given the view keys and hidden with the
// tool windows.
const ToolWindowRow kHistoryLog{
    .make = [](CMainFrame& frame) -> wxTopLevelWindow* { return frame.HistoryLog = new CFileHistoryLog(&frame); },
    .viewKeys = true,
    .hide = [](CMainFrame& frame) { frame.HistoryLog->Hide(); },
};

const ToolWindowRow kTransform{
    .make = [](CMainFrame& frame) -> wxTopLevelWindow* {
        return frame.TransformDialog = new CTransformDlg(&frame, frame);
    },
    .viewKeys = true,
    .hide = [](CMainFrame& frame) { frame.TransformDialog->Hide(); },
};

const ToolWindowRow kFarFieldTools{
    .make = [](CMainFrame& frame) -> wxTopLevelWindow* {
        frame.FarFieldTools = new CFernfeldToolsImp(&frame, frame.FarFieldToolsHost());
        // The open flag is cleared before UpdateUI so that the refreshed UI already sees the tools
        // as closed.
        frame.FarFieldTools->Closed = [&frame] {
            frame.SetFarFieldToolsOpen(false);
            frame.UpdateUI();
        };
        return frame.FarFieldTools;
    },
    .viewKeys = true,
    .hide =
        [](CMainFrame& frame) {
            // Its pick modes wait for a click on the solid: none comes while it is hidden.
            frame.FarFieldTools->ResetPickModes();
            frame.FarFieldTools->Hide();
            // Hiding clears the flag just as the Closed callback does, so hiding by the main
            // window and closing by the user leave the same state.
            frame.SetFarFieldToolsOpen(false);
        },
};

// Has no make: its command creates the window on first use, so hide must allow a null member and
// closes the window rather than hiding it.
const ToolWindowRow kUndoList{
    .hide =
        [](CMainFrame& frame) {
            if (frame.UndoList) frame.UndoList->Close();
        },
};

const ToolWindowRow kGeometry{
    .make = [](CMainFrame& frame) -> wxTopLevelWindow* {
        return frame.GeometryDialog = new CGeometryDlg(&frame, frame);
    },
    .viewKeys = true,
    .place =
        [](CMainFrame& frame) {
            // Moving to (0, 0) first means that centring on the vertical axis alone leaves x at 0.
            frame.GeometryDialog->Move(0, 0);
            frame.GeometryDialog->CentreOnScreen(wxVERTICAL);
        },
    .hide =
        [](CMainFrame& frame) {
            // Closes only a shown dialog, so hiding the tool windows never sends a close to one
            // already hidden.
            if (frame.GeometryDialog->IsShown()) frame.GeometryDialog->Close();
        },
};

// Has no hide step, so the screenshot dialog stays as it is when the tool windows are hidden.
const ToolWindowRow kScreenshots{
    .make = [](CMainFrame& frame) -> wxTopLevelWindow* {
        return frame.ScreenshotDialog = new CScreenshotDialog(&frame);
    },
    .viewKeys = true,
};

const ToolWindowRow kShuffle{
    .make = [](CMainFrame& frame) -> wxTopLevelWindow* {
        return frame.ShuffleDialog = new CDisShuffleDlg(&frame, frame);
    },
};

const ToolWindowRow kFileConverter{
    .make = [](CMainFrame& frame) -> wxTopLevelWindow* {
        return frame.FileConverterDialog = new FileConverter(&frame, frame);
    },
};
}  // namespace

const std::vector<ToolWindowRow>& ToolWindows() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid; the order is the one in which the tool windows are hidden.
    static const std::vector<ToolWindowRow> rows = {
        kHistogram, kFilterPanel, kRandomCheck, kHistoryLog, kTransform,     kFarFieldTools,
        kUndoList,  kGeometry,    kScreenshots, kShuffle,    kFileConverter,
    };
    return rows;
}
