// "Convert ray file" as the main window runs it: a real modal loop (no test
// hook), a click inside it that converts, and the loop ended by the
// converter itself.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/timer.h>

#include <filesystem>

#include "app/gui/App.h"
#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "core/Settings.h"
#include "gui/GuiTest.h"
#include "rayfile/ConversionFixtures.h"
#include "rayfile/RayDetection.h"
#include "tools/RayConverter.h"
#include "tools/gui/FileConverter.h"
#include "view/gui/ViewFrame.h"

namespace fs = std::filesystem;

namespace {
// Ends a modal loop that the test failed to end, so that a fault fails the
// test instead of hanging the suite.
class ModalWatchdog final : public wxTimer {
public:
    // Starts a single 60-second countdown. The timer stops when the watchdog is destroyed at the
    // end of its block.
    explicit ModalWatchdog(wxDialog* dialog) : dialog_(dialog) { StartOnce(60000); }
    void Notify() override {
        ADD_FAILURE() << "the modal run did not end";
        // Ends the loop only if it is still running, so a late firing does nothing to a closed
        // dialog.
        if (dialog_->IsModal()) dialog_->EndModal(wxID_CANCEL);
    }

private:
    wxDialog* dialog_;
};

// Runs the handler before returning, so a click made from inside the modal loop takes effect
// there.
void Click(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}
}  // namespace

TEST(ConverterModalRun, ConvertRayFileRunsTheConverterUntilItsClickEndsIt) {
    ASSERT_TRUE(MainFrame);
    CMainFrame* frame = MainFrame;
    CViewFrame* view = frame->GetView();
    FileConverter* converter = frame->FileConverterDialog;
    // Kept so the output directory can be restored after the test.
    const std::string saved = GetOutputDirectory();
    const std::string out = std::string(TestTempDir().fn_str()) + "/converter-modal/";
    fs::create_directories(out);
    // Conversions write here, so the test can list exactly what the converter produced.
    SetOutputDirectory(out);
    const std::string source = std::string(LS_SHARED_DATA_DIR) + "/rays/tm25_Cyl10k.1.ray";

    // Without a current data set the command shows nothing.
    view->CloseAllDocuments();
    Pump(20);
    bool ranInside = false;
    // The queued call runs from the next event loop. If the command had entered the converter's
    // modal loop, the call would run inside it, record that and end it. With no data set, the
    // command returns at once and the call runs during the later Pump instead.
    wxTheApp->CallAfter([&] {
        ranInside = converter->IsModal();
        if (ranInside) converter->EndModal(wxID_CANCEL);
    });
    wxCommandEvent command(wxEVT_MENU, WxId(ID_ConvertRayFile));
    frame->ProcessWindowEvent(command);
    EXPECT_FALSE(converter->IsShown());
    Pump(20);
    EXPECT_FALSE(ranInside);

    ASSERT_TRUE(view->LoadFile(source, 1000));
    Pump(20);
    bool wasModal = false, shownForProgress = false, zemaxEnabled = false, lightToolsEnabled = true;
    // Runs inside the converter's modal loop. It records the dialog's state, then clicks the Zemax
    // button, which must both convert and end the loop by itself.
    wxTheApp->CallAfter([&] {
        wasModal = converter->IsModal();
        shownForProgress = frame->GetShownFileConverter() == converter;
        zemaxEnabled = converter->Buttons[ConvertToZemax]->IsEnabled();
        lightToolsEnabled = converter->Buttons[ConvertToLightTools]->IsEnabled();
        Click(converter->Buttons[ConvertToZemax]);
    });
    {
        // The watchdog covers only the blocking command below; its destructor stops the timer once
        // the command returns.
        ModalWatchdog watchdog(converter);
        wxCommandEvent again(wxEVT_MENU, WxId(ID_ConvertRayFile));
        // Blocks until the converter's modal loop ends.
        frame->ProcessWindowEvent(again);
    }
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(shownForProgress);
    EXPECT_TRUE(zemaxEnabled);
    EXPECT_FALSE(lightToolsEnabled) << "the source's own format";
    EXPECT_FALSE(converter->IsShown());
    // After the run, the frame no longer reports a converter as shown.
    EXPECT_EQ(frame->GetShownFileConverter(), nullptr);

    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(out)) written.push_back(entry.path().string());
    ASSERT_EQ(written.size(), 1u);
    // rfind at position 0 tests for a prefix: the written name must start with the source's stem
    // followed by "-=-".
    EXPECT_EQ(written[0].rfind(out + "tm25_Cyl10k.1-=-", 0), 0u) << written[0];
    EXPECT_EQ(DetectRayFileType(written[0]), RayFileZemax);
    // All 10000 rays of the source are written.
    EXPECT_EQ(ReadRays(RayFileZemax, written[0]).size(), 10000u);

    view->CloseAllDocuments();
    Pump(20);
    // Restores the user's output directory and the menus so later tests start as before.
    SetOutputDirectory(saved);
    frame->UpdateUI();
}
