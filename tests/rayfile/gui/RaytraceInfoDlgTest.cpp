// The raytrace result dialog.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/testing.h>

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
