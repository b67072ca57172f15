// The raytrace result dialog.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/timer.h>

#include <chrono>

#include "gui/GuiTest.h"
#include "rayfile/gui/RaytraceInfoDlg.h"
#include "support/Fakes.h"

namespace {
RaytraceResult SomeResult() {
    RaytraceResult result;
    result.seconds = 0.5;
    result.hitCount = 12;
    result.hitFlux = 3.25;
    result.dumpedCount = 7;
    result.dumpedFlux = 0.75;
    return result;
}

// Checks the lines of the modal result dialog, then answers OK.
class ExpectResultDialog final : public wxExpectModalBase<CRaytraceInfoDlg> {
public:
    mutable bool seen = false;

protected:
    int OnInvoked(CRaytraceInfoDlg* dialog) const override {
        seen = true;
        EXPECT_EQ(dialog->GetTitle(), "Raytracing result");
        EXPECT_EQ(dialog->SecondLine->GetLabel(), "Number of rays, that hit the geometry := 12 / 3.2 lm");
        return wxID_OK;
    }
};
}  // namespace

TEST(RaytraceInfoDlg, ShowsTheThreeLinesAndOkCloses) {
    ScopedGermanLocale german;
    auto* dialog = new CRaytraceInfoDlg(wxTheApp->GetTopWindow());
    EXPECT_EQ(dialog->GetTitle(), "Raytracing result");
    EXPECT_EQ(dialog->FirstLine->GetLabel(), "MyLabel");
    dialog->SetResult(SomeResult());
    EXPECT_EQ(dialog->FirstLine->GetLabel(), "All rays were traced for 0.500 sec");
    EXPECT_EQ(dialog->SecondLine->GetLabel(), "Number of rays, that hit the geometry := 12 / 3.2 lm");
    EXPECT_EQ(dialog->ThirdLine->GetLabel(), "Number of dumped rays := 7 / 0.8 lm");
    // The whole text fits once the dialog has fitted itself to it.
    EXPECT_GE(dialog->GetClientSize().x, dialog->SecondLine->GetBestSize().x);
    dialog->Show();
    Pump(50);
    // Shown, each line stands whole on one line of its own: GTK cut the
    // second after "12 /" once the bold font took effect.
    for (wxStaticText* line : {dialog->FirstLine, dialog->SecondLine, dialog->ThirdLine}) {
        SCOPED_TRACE(line->GetLabel().utf8_str());
        EXPECT_GE(line->GetSize().x, line->GetTextExtent(line->GetLabel()).x);
        EXPECT_GE(dialog->GetClientSize().x, line->GetBestSize().x);
    }
    wxButton* ok = dialog->OkButton;
    EXPECT_EQ(ok->GetLabel(), "Ok");
    // A caption and nothing else: no close box, no system menu.
    EXPECT_EQ(dialog->GetWindowStyleFlag() & (wxCLOSE_BOX | wxSYSTEM_MENU), 0);
    wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(dialog->IsShown());
    dialog->Destroy();
    Pump(20);
}

TEST(RaytraceInfoDlg, InstalledViewShowsResultsModally) {
    RecordingMessages messages;
    {
        CRaytraceResultDialogView view(wxTheApp->GetTopWindow());
        ExpectResultDialog expect;
        wxTEST_DIALOG(ShowRaytraceResult(SomeResult()), expect);
        EXPECT_TRUE(expect.seen);
    }
    EXPECT_TRUE(messages.Texts().empty()) << "the dialog, not the message sink, showed it";
    // Without a view (the main window installs one for its life) the engine
    // falls back to the message sink.
    IRaytraceResultView* mainWindowView = SetRaytraceResultView(nullptr);
    ShowRaytraceResult(SomeResult());
    SetRaytraceResultView(mainWindowView);
    EXPECT_EQ(messages.Texts().size(), 1u);
}

// Run modally as a trace runs it, with the counts of a large file: each line
// stands whole on screen (the second was cut after its first number).
TEST(RaytraceInfoDlg, ShownModallyEveryLineStandsWhole) {
    RaytraceResult result;
    result.seconds = 12.345;
    result.hitCount = 11023456;
    result.hitFlux = 123456.78;
    result.dumpedCount = 9876543;
    result.dumpedFlux = 98765.43;
    auto* dialog = new CRaytraceInfoDlg(wxTheApp->GetTopWindow());
    dialog->SetResult(result);
    bool whole = false;
    wxString widths;
    const auto start = std::chrono::steady_clock::now();
    wxTimer watcher;
    watcher.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!dialog->IsModal()) return;
        whole = dialog->IsShownOnScreen();
        widths.clear();
        for (wxStaticText* line : {dialog->FirstLine, dialog->SecondLine, dialog->ThirdLine}) {
            const int text = line->GetTextExtent(line->GetLabel()).x;
            const wxRect rect = line->GetRect();
            widths += wxString::Format("%d/%d ", rect.width, text);
            whole = whole && rect.width >= text && rect.x >= 0 && rect.GetRight() < dialog->GetClientSize().x;
        }
        if (whole) SaveScreenScreenshot("raytrace_result_modal");
        if (whole || std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) dialog->EndModal(wxID_OK);
    });
    watcher.Start(20);
    dialog->ShowModal();
    watcher.Stop();
    EXPECT_TRUE(whole) << "label/text widths: " << widths;
    EXPECT_EQ(dialog->SecondLine->GetLabel(), "Number of rays, that hit the geometry := 11023456 / 123456.8 lm");
    dialog->Destroy();
    Pump(20);
}
