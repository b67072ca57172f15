// Closing the main window while a long pass runs below it on the stack: the
// pass stops, the window closes once the pass has unwound, and nothing the
// pass works on is freed under it.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/timer.h>

#include <filesystem>
#include <functional>

#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "core/UserInterface.h"
#include "gui/GuiTest.h"
#include "support/MainViewFixture.h"
#include "support/RayFileWriter.h"
#include "view/DataSet.h"
#include "view/FileLoading.h"
#include "view/gui/ViewFrame.h"

namespace {
// Does what a user's click does once the condition holds, from a timer: the
// timer fires in whatever turn of the event loop runs then, a pass's yield
// included.
class ActWhen final : public wxTimer {
public:
    ActWhen(std::function<bool()> when, std::function<void()> act) : when_(std::move(when)), act_(std::move(act)) {
        Start(2);
    }
    void Notify() override {
        if (done || !when_()) return;
        done = true;
        insidePass = InsidePassYield();
        act_();
    }
    bool done = false;
    bool insidePass = false;

private:
    std::function<bool()> when_;
    std::function<void()> act_;
};

// A new main window in place of the one that closed, for the tests that follow.
void ReplaceClosedMainWindow() {
    auto* fresh = new CMainFrame(nullptr, _("KORVA LumaScope"));
    MainFrame = fresh;
    wxTheApp->SetTopWindow(fresh);
    fresh->Show();
    CViewFrame* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowMainView(view, false));
}
}  // namespace

TEST(QuitDuringPass, ClosingTheMainWindowWhileAFileLoadsStopsTheLoadThenCloses) {
    CViewFrame* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowMainView(view, false));
    // Large enough for many chunks in each of the load's two passes.
    const std::string path = std::string(TestTempDir().fn_str()) + "/quit-during-load.dat";
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, path, SpreadRays(1500000)));

    // The close box, pressed while "LOADING" shows.
    CMainFrame* frame = MainFrame;
    ActWhen closer([&] { return LoadQueueBusy() && view->LoadingOverlayShown; }, [frame] { frame->Close(); });
    ActivateMainWindow();
    view->QueueFiles({path});
    ASSERT_TRUE(PumpUntil([] { return MainFrame == nullptr; }, 60000)) << "the main window closes";
    closer.Stop();
    EXPECT_TRUE(closer.done);
    EXPECT_TRUE(closer.insidePass) << "closed from inside the load, as the user's close box does";
    EXPECT_FALSE(LoadQueueBusy());
    EXPECT_EQ(OpenDocuments, nullptr) << "the documents went with the view";
    EXPECT_FALSE(AllPassesStopped()) << "passes run again for a new main window";
    std::filesystem::remove(path);
    ReplaceClosedMainWindow();
}
