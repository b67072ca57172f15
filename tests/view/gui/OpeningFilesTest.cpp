// Opening files as a user does: "Load file", the load queue with its
// progress window, the gallery, switching and closing, in the real main
// window under Xvfb.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

// Failed expectations of modal dialogs become test failures.
class GtestDialogHook;
// The hook class must be named before wx/testing.h is included so that wxTEST_DIALOG uses it; it
// is only declared here and defined once the wx testing base is visible.
#define wxTEST_DIALOG_HOOK_CLASS GtestDialogHook
#include <wx/testing.h>

// Routes every modal-dialog mismatch the wx testing hook finds to gtest, so it is recorded against
// the running test.
class GtestDialogHook : public wxTestingModalHook {
public:
    GtestDialogHook(const char* file, int line, const char* function) : wxTestingModalHook(file, line, function) {}

protected:
    // ADD_FAILURE is non-fatal: after an unexpected or unmet dialog the test keeps running, and
    // the message is passed to gtest as UTF-8.
    void ReportFailure(const wxString& failure) override { ADD_FAILURE() << failure.utf8_str(); }
};

#include "app/MainMenus.h"
#include "app/gui/App.h"
#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "ui/gui/ProgressDialogs.h"
#include "farfield/FarFieldLoader.h"
#include "farfield/IesReader.h"
#include "gui/GuiTest.h"
#include "support/MainViewFixture.h"
#include "core/JobRegistry.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayFileDocument.h"
#include "core/Settings.h"
#include "support/Fakes.h"
#include "support/RayFileWriter.h"
#include "tools/gui/CorrectRayFileDlg.h"
#include "view/FileLoading.h"
#include "view/gui/ViewFrame.h"
#include "view/gui/ViewLoading.h"

namespace {
// Answers the repair dialog and notes the progress window's state at that moment.
class ExpectRepairDialog final : public wxExpectModalBase<CCorrectRayFileDlg> {
public:
    // m_isOptional belongs to the wx expectation base; when true, a repair dialog that never
    // appears is not reported.
    explicit ExpectRepairDialog(bool optional = false) { m_isOptional = optional; }
    // Mutable because OnInvoked is const but must record what it saw each time the dialog is
    // invoked.
    mutable std::vector<std::string> repaired;
    // One value per shown progress window found at each repair; it stays empty if no progress
    // window was showing.
    mutable std::vector<int> gaugeAtRepair;
    // The label and range of the last shown progress window seen; progressRange stays 0 if none
    // was shown.
    mutable wxString progressLabel;
    mutable int progressRange = 0;

protected:
    // Called by the hook instead of showing the dialog; the returned wxID_OK becomes the dialog's
    // result, so the repair goes ahead without user input.
    int OnInvoked(CCorrectRayFileDlg* dialog) const override {
        repaired.push_back(dialog->File.path);
        // Every top-level window is scanned, so if two progress windows were shown at once, one
        // repair would push two gauge values.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* progress = dynamic_cast<CProgressDialog*>(window); progress && progress->IsShown()) {
                gaugeAtRepair.push_back(progress->Gauge->GetValue());
                progressLabel = progress->StaticText->GetLabel();
                progressRange = progress->Gauge->GetRange();
            }
        return wxID_OK;
    }
};

// Each test works in the real main view with its own temporary directory, and TearDown checks that
// nothing was left open.
class OpeningFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops SetUp at once if showing the main view failed.
        ASSERT_NO_FATAL_FAILURE(ShowMainView(view));
        dir = std::string(TestTempDir().fn_str());
    }
    void TearDown() override {
        // Gallery mode is turned off before everything is closed; then both the document registry
        // and the gallery's cards must be empty.
        view->GalleryMode = false;
        view->CloseAllDocuments();
        EXPECT_EQ(OpenDocuments->Count(), 0u) << "a test left a data set open";
        EXPECT_EQ(Cards(), 0u);
    }
    // Writes a ray file of the given type and count into the temporary directory. The tests pass a
    // headerFlux such as 12345.0 to write a header that disagrees with its rays.
    std::string RayFile(const std::string& name, RayFileType type, int rays = 300, double headerFlux = -1) {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(WriteTestRayFile(type, path, SpreadRays(rays, uint32_t(name.size())), headerFlux));
        return path;
    }
    // Queues the paths as "Load file" does and lets the idle handler load them.
    void LoadQueued(const std::vector<std::string>& paths) {
        BringToFront();
        view->QueueFiles(paths);
        // Both conditions are needed: the queue can already be empty while its last file is still
        // loading.
        ASSERT_TRUE(PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy(); }, 30000));
        // A few more turns of the loop let work posted by the last load run before the test looks
        // at the result.
        Pump(20);
    }
    // The idle handler rests while the program is in the background, and
    // other tests leave windows of their own in front.
    void BringToFront() {
        // Focus and activation together, because the idle handler that drains the queue does
        // nothing while the program is in the background.
        MainFrame->SetFocus();
        ActivateMainWindow();
    }
    size_t Cards() { return view->Overlays().gallery.CardCount(); }
    std::string Title() { return std::string(MainFrame->GetTitle().fn_str()); }
    // An empty string when no data set is current.
    std::string CurrentPath() { return view->CurrentDataSet ? view->CurrentDataSet->GetFilePath() : std::string(); }
    // A point of a card's quad, in mouse coordinates (y from the top), where
    // the card is now (scrolled, and slid while raised).
    wxPoint At(const QuadWidget& quad, int dx, int dy) {
        // Gallery quads count y from the bottom; x adds the card's slide offset and the scroll.
        // For example, with quad.y 100, offsetY 0, dy 10 and ClientHeight 600, the mouse y is 600
        // - 110 = 490.
        return {quad.x + int(quad.offsetX) + dx + int(view->Overlays().gallery.scroll),
                view->ClientHeight - (quad.y + int(quad.offsetY) + dy)};
    }
    wxPoint CardCentre(size_t index) {
        const QuadWidget& picture = view->Overlays().gallery.liveCards[index]->picture;
        // Aims a third of the way up the picture, in the gallery's bottom-up coordinates, rather
        // than at its middle.
        return At(picture, picture.w / 2, picture.h / 3);
    }
    wxPoint CloseBoxCentre(size_t index) {
        const QuadWidget& box = view->Overlays().gallery.liveCards[index]->closeBox;
        return At(box, box.w / 2, box.h / 2);
    }
    void Mouse(wxEventType type, wxPoint at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        // Only the press carries the left-button-down state; motion and release do not.
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        event.SetEventObject(view);
        // The event goes straight to the view's handler and is handled before this returns; no
        // system input is involved.
        view->GetEventHandler()->ProcessEvent(event);
    }
    void Click(wxPoint at) {
        // Motion comes first, so the gallery's hover state follows the pointer before the press,
        // as with a real mouse.
        Mouse(wxEVT_MOTION, at);
        Mouse(wxEVT_LEFT_DOWN, at);
        Mouse(wxEVT_LEFT_UP, at);
    }
    // F12 through the main window's accelerator, as a user presses it.
    void PressF12() {
        const wxAcceleratorTable* table = MainFrame->GetAcceleratorTable();
        ASSERT_TRUE(table && table->IsOk());
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_F12;
        // The id is looked up from the table rather than posted directly, so the test also checks
        // that F12 is bound to ID_GalleryKey.
        const int id = table->GetCommand(key);
        ASSERT_EQ(id, WxId(ID_GalleryKey));
        wxCommandEvent command(wxEVT_MENU, id);
        MainFrame->ProcessWindowEvent(command);
    }
    // Frames until the gallery has nothing left to animate.
    void SettleGallery() {
        // The result is ignored: if the animation is still running after the 5000 limit, the test
        // goes on.
        PumpUntil([&] { return !view->Overlays().gallery.IsAnimating(); }, 5000);
    }

    CViewFrame* view = nullptr;
    std::string dir;
};
}  // namespace

TEST_F(OpeningFilesTest, LoadFileCommandQueuesTheChosenFileAndShowsIt) {
    const std::string path = RayFile("chosen.dat", RayFileZemax);
    // Read before the load: the new data set must get exactly this id.
    const int32_t firstId = OpenDocuments->NextId;
    BringToFront();
    // The file dialog is answered with the path, as if the user had chosen it; any other dialog
    // fails the test.
    wxTEST_DIALOG(
        {
            wxCommandEvent command(wxEVT_MENU, WxId(ID_LoadFile));
            MainFrame->ProcessWindowEvent(command);
        },
        wxExpectModal<wxFileDialog>(wxString(path.c_str(), *wxConvFileName)));
    // Right after the command the file is only queued, not yet loaded.
    EXPECT_EQ(view->LoadQueue, (std::vector<std::string>{path}));
    ASSERT_TRUE(PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy(); }, 30000));
    ASSERT_TRUE(view->CurrentDataSet);
    EXPECT_EQ(view->CurrentDataSet->Id, firstId);
    EXPECT_EQ(OpenDocuments->Count(), 1u);
    EXPECT_EQ(Cards(), 1u);
    // The title ends with a space after the path.
    EXPECT_EQ(Title(), "KORVA LumaScope - ZEMAX FILE - " + path + " ");
    EXPECT_FALSE(view->LoadingOverlayShown);
    // The card takes its picture on the way into the gallery.
    PressF12();
    EXPECT_TRUE(view->GalleryMode);
    ASSERT_TRUE(view->Overlays().gallery.liveCards[0]->thumbnail);
    // Right after entering the gallery, the preview either already shows the new thumbnail or is
    // still fading.
    EXPECT_TRUE(view->Overlays().gallery.preview.ShowsInFront(view->Overlays().gallery.liveCards[0]->thumbnail) ||
                view->Overlays().gallery.preview.fading);
}

// Each format is written under an extension of another format or of none; the last case gives a
// Zemax file the .ies far-field extension, so type detection must go by content.
TEST_F(OpeningFilesTest, EverySixFormatsLoadsByContentWhateverItsExtension) {
    struct Case {
        const char* name;
        RayFileType type;
        const char* titleName;
    };
    const Case cases[] = {
        {"a.dis", RayFileAsap, "ASAP"},
        {"b.dat", RayFileZemax, "ZEMAX"},
        {"c_Speos.ray", RayFileSpeos, "SPEOS"},
        {"d.txt", RayFileLightTools, "LIGHT TOOLS"},
        {"e.ray", RayFileLucidShape, "LUCIDSHAPE"},
        {"f.src", RayFileTracePro, "TRACEPRO"},
        {"zemax-inside.ies", RayFileZemax, "ZEMAX"},  // content first: not a far field
    };
    std::vector<std::string> paths;
    for (const auto& c : cases) paths.push_back(RayFile(c.name, c.type));
    RecordingMessages messages;
    CollectingLog log;
    LoadQueued(paths);
    // gtest builds the streamed message only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.texts.empty()) << log.texts.front();
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(OpenDocuments->Count(), std::size(cases));
    EXPECT_EQ(Cards(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        DataSet* dataSet = OpenDocuments->FindByPath(paths[i]);
        ASSERT_TRUE(dataSet);
        ASSERT_TRUE(dataSet->RayFile);
        EXPECT_EQ(dataSet->GetRayFileType(), cases[i].type);
        EXPECT_EQ(dataSet->RayFile->rayCount, 300);
    }
    // Seven files are queued; the last one, a Zemax file, ends up current.
    EXPECT_EQ(CurrentPath(), paths.back()) << "the last file loaded is current";
    EXPECT_EQ(Title(), "KORVA LumaScope - ZEMAX FILE - " + paths.back() + " ");
}

TEST_F(OpeningFilesTest, SeveralFilesShowTheProgressWindowAndOfferRepairAfterAQueuedLoad) {
    const std::vector<std::string> paths = {RayFile("one.dat", RayFileZemax),
                                            RayFile("two.dat", RayFileZemax, 300, 12345.0),  // header disagrees
                                            RayFile("three.dat", RayFileZemax)};
    ExpectRepairDialog repair;
    // The repair dialog is expected once during the queued load and is answered OK.
    wxTEST_DIALOG(LoadQueued(paths), repair);
    EXPECT_EQ(repair.repaired, (std::vector<std::string>{paths[1]}));
    // The gauge reads 2 of a range of 3 when the second of three files asks for repair.
    EXPECT_EQ(repair.gaugeAtRepair, (std::vector<int>{2}));
    EXPECT_EQ(repair.progressLabel, "Loading files progress");
    EXPECT_EQ(repair.progressRange, 3);
    EXPECT_EQ(OpenDocuments->Count(), 3u);
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_FALSE(dynamic_cast<CProgressDialog*>(window) && window->IsShown()) << "the progress window is gone";

    // A direct load of such a file (not from the queue) offers nothing.
    const std::string direct = RayFile("direct.dat", RayFileZemax, 300, 99.0);
    {
        // A hook with no expectations: any modal dialog raised by the direct load is reported as a
        // failure.
        GtestDialogHook noDialog(__FILE__, __LINE__, "direct load");
        EXPECT_TRUE(view->LoadFile(direct, RenderedRayBudget.load()));
        noDialog.CheckUnmetExpectations();
    }
}

TEST_F(OpeningFilesTest, AnOpenPathIsSwitchedToNotReadAgain) {
    const std::string first = RayFile("first.dat", RayFileZemax);
    const std::string second = RayFile("second.src", RayFileTracePro);
    LoadQueued({first, second});
    ASSERT_EQ(CurrentPath(), second);
    // The document object is kept, to show later that the same one is reused rather than read
    // again.
    IFile* firstDocument = OpenDocuments->FindByPath(first)->RayFile.get();
    const int32_t nextId = OpenDocuments->NextId;
    // Changed on disk: a second read would notice.
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, first, SpreadRays(17)));
    LoadQueued({first});
    EXPECT_EQ(CurrentPath(), first);
    // NextId is unchanged, so no data set was created.
    EXPECT_EQ(OpenDocuments->NextId, nextId) << "no new data set";
    EXPECT_EQ(OpenDocuments->Count(), 2u);
    EXPECT_EQ(Cards(), 2u);
    EXPECT_EQ(view->CurrentDataSet->RayFile.get(), firstDocument);
    EXPECT_EQ(firstDocument->rayCount, 300);
    EXPECT_EQ(Title(), "KORVA LumaScope - ZEMAX FILE - " + first + " ");

    // Paths compare exactly; a path that is not open leaves the current one.
    view->SwitchToDocument(dir + "/FIRST.dat");
    EXPECT_EQ(CurrentPath(), first);
    view->SwitchToDocument(dir + "/never-opened.dat");
    EXPECT_EQ(CurrentPath(), first);
    view->SwitchToDocument(second);
    EXPECT_EQ(CurrentPath(), second);
}

// One message per refused file: its own where there is one (a bad header,
// a far-field refusal, a ray format we do not read), the generic one only for
// a file that says nothing of itself.
TEST_F(OpeningFilesTest, UnsupportedAndFarFieldFilesAreLoggedAndLeaveTheCurrentFile) {
    const std::string rays = RayFile("kept.dat", RayFileZemax);
    LoadQueued({rays});
    const std::string junk = dir + "/notes.xyz";
    WriteBytes(junk, "nothing a ray file starts with\n");
    // A type B floodlight is an IES file the import refuses.
    const std::string lamp = LS_SHARED_DATA_DIR "/ies/cu_flood_2.1.IES";
    const std::string binary = LS_SHARED_DATA_DIR "/rays/tm25_ThreeRays_PowerOnly.1.ray";
    const std::string zemaxText = LS_SHARED_DATA_DIR "/rays/tm25_ZemaxText.txt";
    const std::string spectral = LS_SHARED_DATA_DIR "/rays/ansys_test_08_sdf.sdf";
    RecordingMessages messages;
    CollectingLog log;
    LoadQueued({junk, lamp, binary, zemaxText, spectral});
    // Only the file that says nothing of itself reaches the log; the four others are told in
    // message boxes.
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "Failed to Load " + junk + ".\nFile type not supported or it contains invalid data.");
    // The IES refusal carries the lamp's path on a second line; the three ray formats give their
    // fixed texts.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{std::string(IesOnlyTypeCText) + "\n" + lamp,
                                                          LightToolsBinaryText, ZemaxTextFileText, ZemaxSpectralText}));
    EXPECT_EQ(CurrentPath(), rays);
    EXPECT_EQ(OpenDocuments->Count(), 1u);
    EXPECT_EQ(Cards(), 1u);
}

TEST_F(OpeningFilesTest, LoadingOverlayShowsItsBarWhileAFileLoads) {
    // 400000 rays, so the load lasts long enough to yield to the event loop.
    const std::string path = RayFile("big.dat", RayFileZemax, 400000);
    std::vector<int> barWidths;
    std::vector<float> progress;
    std::vector<std::string> texts;
    // Looks at the overlay whenever the load lets the event loop run.
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!view->LoadingOverlayShown) return;
        const LoadingOverlay& overlay = view->Overlays().loading;
        barWidths.push_back(overlay.BarFill().w);
        progress.push_back(overlay.progress);
        texts.push_back(overlay.text);
    });
    // A 1 ms timer fires only when the load lets the event loop run, so each sample shows the
    // overlay in the middle of the load.
    probe.Start(1);
    EXPECT_TRUE(view->LoadFile(path, RenderedRayBudget.load()));
    probe.Stop();
    EXPECT_FALSE(view->LoadingOverlayShown);
    ASSERT_FALSE(texts.empty()) << "the load yields to the event loop";
    const LoadingOverlay& overlay = view->Overlays().loading;
    EXPECT_EQ(overlay.width, view->ClientWidth);
    const int fullBar = overlay.BarFrame().w;
    // The full bar is 5% of the client width, truncated: 1000 pixels give 50.
    EXPECT_EQ(fullBar, int(float(view->ClientWidth) * 0.05f));
    for (size_t i = 0; i < barWidths.size(); ++i)
        EXPECT_EQ(barWidths[i], int(progress[i] * float(fullBar))) << "at progress " << progress[i];

    // The bar for a given progress, as long operations set it.
    view->SetLoadingOverlay(true, "Reading data from big.dat", true);
    view->SetLoadingProgress(0.5f);
    // For an odd bar the two roundings agree: int(0.5 * 51) and 51 / 2 are both 25.
    EXPECT_EQ(view->Overlays().loading.BarFill().w, fullBar / 2);
    view->SetLoadingProgress(1.5f);
    // A progress above 1, such as 1.5, is not clamped to 1 but reset to 0.
    EXPECT_EQ(view->Overlays().loading.progress, 0.0f);
    view->SetLoadingOverlay(false, "", false);
    EXPECT_FALSE(view->LoadingOverlayShown);
}

TEST_F(OpeningFilesTest, GalleryOpensWithF12AndAClickMakesACardCurrent) {
    const std::vector<std::string> paths = {RayFile("g1.dat", RayFileZemax), RayFile("g2.dis", RayFileAsap),
                                            RayFile("g3.src", RayFileTracePro)};
    LoadQueued(paths);
    ASSERT_EQ(Cards(), 3u);
    PressF12();
    EXPECT_TRUE(view->GalleryMode);
    // The click is only taken once the preview has zoomed in, so the animation must end first.
    SettleGallery();
    // The first card's picture: a click opens it once the preview has zoomed in.
    Click(CardCentre(0));
    ASSERT_TRUE(PumpUntil([&] { return !view->GalleryMode; }, 5000));
    EXPECT_EQ(CurrentPath(), paths[0]);
    EXPECT_EQ(Title(), "KORVA LumaScope - ZEMAX FILE - " + paths[0] + " ");
}

TEST_F(OpeningFilesTest, GalleryCloseBoxClosesTheCardAndItsDataSet) {
    const std::vector<std::string> paths = {RayFile("c1.dat", RayFileZemax), RayFile("c2.dat", RayFileZemax)};
    LoadQueued(paths);
    PressF12();
    SettleGallery();
    // The id is read before the click, because the card list changes as soon as the card is
    // closed.
    const int32_t firstId = view->Overlays().gallery.liveCards[0]->dataSetId;
    Click(CloseBoxCentre(0));
    EXPECT_EQ(Cards(), 1u);
    // The card goes at once, but its data set is released only after the fade, so the test waits
    // for it.
    ASSERT_TRUE(PumpUntil([&] { return OpenDocuments->Get(firstId) == nullptr; }, 5000))
        << "released once the card has faded";
    EXPECT_EQ(OpenDocuments->Count(), 1u);
    EXPECT_FALSE(view->GalleryMode) << "the view leaves the gallery when the closed card has gone";
    EXPECT_EQ(view->CurrentDataSet, nullptr);
}

TEST_F(OpeningFilesTest, CloseBoxAsksBeforeClosingUnsavedOrExportedFiles) {
    const std::vector<std::string> paths = {RayFile("u1.dat", RayFileZemax), RayFile("u2.dat", RayFileZemax)};
    LoadQueued(paths);
    PressF12();
    SettleGallery();
    DataSet* first = OpenDocuments->FindByPath(paths[0]);
    ASSERT_TRUE(first);

    // An export of it runs: the card stays and the user is told.
    JobRegistry::AddJob(first->Id, "export");
    wxTEST_DIALOG(Click(CloseBoxCentre(0)),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("Can not close file. File is in use."));
    // The job is removed so that the later clicks can close the file.
    JobRegistry::RemoveJob(first->Id);
    EXPECT_EQ(Cards(), 2u);

    // Unsaved changes: No keeps it, and it still opens with a click.
    first->RayFile->saved = false;
    wxTEST_DIALOG(Click(CloseBoxCentre(0)), wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_EQ(Cards(), 2u);
    EXPECT_TRUE(OpenDocuments->Get(first->Id));
    // Yes closes it.
    wxTEST_DIALOG(Click(CloseBoxCentre(0)), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_EQ(Cards(), 1u);
}

TEST_F(OpeningFilesTest, SaveIndicatorShowsWhileExportsRun) {
    LoadQueued({RayFile("saving.dat", RayFileZemax)});
    const SaveIndicator& indicator = view->Overlays().saveIndicator;
    auto iconPixels = [&] {
        const wxImage frame = view->RenderAndCapture();
        int differing = 0;
        // The quad counts y from the bottom and the captured image from the top, so rows are
        // flipped: with a height of 600, quad.y 10 and h 20, rows 570 to 589 are scanned.
        for (int y = frame.GetHeight() - indicator.quad.y - indicator.quad.h; y < frame.GetHeight() - indicator.quad.y;
             ++y)
            for (int x = indicator.quad.x; x < indicator.quad.x + indicator.quad.w; ++x)
                differing += std::abs(frame.GetRed(x, y) - 127) + std::abs(frame.GetBlue(x, y) - 127) > 40;
        return differing;
    };
    EXPECT_LT(iconPixels(), 50) << "no job: no indicator";
    JobRegistry::AddJob(901, "a");
    JobRegistry::AddJob(907, "b");
    // Two jobs at once, one with progress set, must light the indicator; with both removed it must
    // be gone.
    JobRegistry::SetProgress(907, 0.5f);
    EXPECT_GT(iconPixels(), 300);
    JobRegistry::RemoveJob(901);
    JobRegistry::RemoveJob(907);
    EXPECT_LT(iconPixels(), 50);
}

TEST_F(OpeningFilesTest, NothingClosesWhileADocumentLoads) {
    const std::string shown = RayFile("shown.dat", RayFileZemax);
    LoadQueued({shown});
    const std::string big = RayFile("loading.dat", RayFileZemax, 400000);
    const int32_t shownId = view->CurrentDataSet->Id;
    bool triedClose = false;
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Acts only once, the first time the loading overlay is seen.
        if (!view->LoadingOverlayShown || triedClose) return;
        triedClose = true;
        EXPECT_TRUE(view->IsDocumentBusy());
        view->ClickCloseButton();
        // Gallery mode is forced on only for the click at (0, 0), so the gallery handles it while
        // the load is running.
        view->GalleryMode = true;
        view->Overlays().gallery.HandleClick(0, 0);
        view->GalleryMode = false;
    });
    probe.Start(1);
    EXPECT_TRUE(view->LoadFile(big, RenderedRayBudget.load()));
    probe.Stop();
    EXPECT_TRUE(triedClose);
    EXPECT_TRUE(OpenDocuments->Get(shownId)) << "the close during the load was ignored";
    // Two cards: the file already shown and the one that just loaded.
    EXPECT_EQ(Cards(), 2u);
    EXPECT_FALSE(view->IsDocumentBusy());
}

TEST_F(OpeningFilesTest, ScreenshotOfARealFileAndOfTheGallery) {
    const std::string rays = LS_SHARED_DATA_DIR "/rays/";
    RecordingMessages messages;
    // The Speos file's header (1 W, 686 lm) disagrees with its 11 rays of 1 each.
    ExpectRepairDialog repair;
    // Only the Speos file is expected to ask for repair; the Light Tools file loads without a
    // dialog.
    wxTEST_DIALOG(LoadQueued({rays + "ansys_test_08_ray.ray", rays + "tm25_Cyl10k.1.ray"}), repair);
    EXPECT_EQ(repair.repaired, (std::vector<std::string>{rays + "ansys_test_08_ray.ray"}));
    ASSERT_EQ(Cards(), 2u);
    EXPECT_EQ(CurrentPath(), rays + "tm25_Cyl10k.1.ray");
    EXPECT_EQ(Title(), "KORVA LumaScope - LIGHT TOOLS FILE - " + rays + "tm25_Cyl10k.1.ray ");
    view->Render();
    SaveScreenScreenshot("opening-real-file");
    PressF12();
    SettleGallery();
    // Hover the second card so that it rises and shows in the preview.
    const wxPoint second = CardCentre(1);
    Mouse(wxEVT_MOTION, second);
    Pump(50);
    // Two motion events with turns of the loop between them, so the hovered card can start to rise
    // before the gallery settles.
    Mouse(wxEVT_MOTION, second);
    SettleGallery();
    view->Render();
    const wxImage gallery = view->RenderAndCapture();
    SaveScreenshot(gallery, "opening-gallery");
    SaveScreenScreenshot("opening-gallery-screen");
    EXPECT_TRUE(view->GalleryMode);
}
