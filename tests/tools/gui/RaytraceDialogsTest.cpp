// The ray-file converter, the raytrace geometry dialog, its shape dialogs and
// the notice and result of a trace, driven through their real handlers on
// the real files of the shared data, as a new user would.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>

#include "gui/ModalTesting.h"

#include <filesystem>
#include <functional>

#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "core/InputFile.h"
#include "core/Settings.h"
#include "gui/GuiTest.h"
#include "rayfile/ConversionFixtures.h"
#include "support/RayFileWriter.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/gui/RaytraceInfoDlg.h"
#include "tools/gui/FileConverter.h"
#include "tools/gui/GeometryDlg.h"
#include "tools/gui/ShapeDlgs.h"
#include "view/gui/ViewFrame.h"
#include "support/MainViewFixture.h"

namespace {
namespace fs = std::filesystem;
const std::string kCylinder = std::string(LS_SHARED_DATA_DIR) + "/rays/tm25_Cyl10k.1.ray";
const std::string kZemax = std::string(LS_SHARED_DATA_DIR) + "/rays/ansys_test_08_dat.DAT";

// A clock a second further at each click, so that outputs never share a name.
class SteppingPlatform final : public IConverterPlatform {
public:
    // Each call returns the same fixed moment except for tm_sec, which takes the current value of
    // seconds and then grows by one, so every stamp the converter asks for differs from the last.
    // A test that must predict an output name sets seconds first: seconds = 30 makes the next
    // stamp end in "30 Sec".
    std::tm LocalTime() override {
        std::tm t{};
        t.tm_year = 110;
        t.tm_mon = 8;
        t.tm_mday = 25;
        t.tm_hour = 9;
        t.tm_min = 5;
        t.tm_sec = seconds++;
        return t;
    }
    // The converter asks for free space while a conversion runs, so this is the hook through which
    // a test can look at the progress window. A free of zero or more is reported as it stands; any
    // negative value falls through to the real disk of the given directory.
    int64_t FreeBytes(const std::string& directory) override {
        if (whileConverting) whileConverting();
        return free >= 0 ? free : FreeDiskBytes(directory);
    }
    // The next tm_sec to hand out; it starts at 0, so the first stamp of a test ends in "00 Sec".
    int seconds = 0;
    int64_t free = -1;                      // -1: the real disk
    std::function<void()> whileConverting;  // runs while the progress window is up
};

// Runs `onShown` on a modal dialog of ours instead of its loop, then ends it.
template <class Dialog>
class ExpectDialog final : public wxExpectModalBase<Dialog, ExpectDialog<Dialog>> {
public:
    // The answer is the id the intercepted ShowModal appears to return, wxID_OK unless given. An
    // empty onShown is allowed; the dialog is then only ended.
    explicit ExpectDialog(std::function<void(Dialog*)> onShown, int answer = wxID_OK)
        : onShown_(std::move(onShown)), answer_(answer) {}

protected:
    // Runs in place of the dialog's modal loop. The callback can read and change the live dialog
    // first, and the returned id then reaches the caller as if the user had closed it.
    int OnInvoked(Dialog* dialog) const override {
        if (onShown_) onShown_(dialog);
        return answer_;
    }

private:
    std::function<void(Dialog*)> onShown_;
    int answer_;
};

// Intercepts one message box and passes its text to check_. check_ is called without a test for
// emptiness, so it must be set. The answer lets a test pick a button other than OK, such as
// wxID_NO.
class ExpectMessage final : public wxExpectModalBase<wxMessageDialog> {
public:
    explicit ExpectMessage(std::function<void(const wxString&)> check, int answer = wxID_OK)
        : check_(std::move(check)), answer_(answer) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        check_(dialog->GetMessage());
        return answer_;
    }

private:
    std::function<void(const wxString&)> check_;
    int answer_;
};

// Plays the user who types a path into a save dialog and presses OK, so an export can go on
// without any real file dialog.
class ExpectSavePath final : public wxExpectModalBase<wxFileDialog> {
public:
    explicit ExpectSavePath(const wxString& path) : path_(path) {}

protected:
    // The path is set both through the concrete dialog and through wxFileDialogBase, so that both
    // levels of the class hold it, whichever one the code under test then reads.
    int OnInvoked(wxFileDialog* dialog) const override {
        dialog->SetPath(path_);
        dialog->wxFileDialogBase::SetPath(path_);
        return wxID_OK;
    }

private:
    wxString path_;
};

// Shows a dialog the modal hook would skip, long enough for a screenshot.
void Shoot(wxWindow* window, const wxString& name) {
    window->Show();
    window->Raise();
    Pump(150);
    const wxString path = SaveScreenScreenshot(name);
    EXPECT_FALSE(path.empty()) << name;
}

// A line of a shown dialog stands whole on screen: as wide as its text in
// its own font and inside the dialog's client area.
void ExpectWholeOnScreen(wxDialog* dialog, wxStaticText* line) {
    dialog->Show();
    dialog->Raise();
    // Each failure below then names the label text it concerns.
    SCOPED_TRACE(line->GetLabel().utf8_string());
    const auto whole = [&] {
        const int text = line->GetTextExtent(line->GetLabel()).x;
        const wxRect rect = line->GetRect();
        // GetRight is x + width - 1, so being below the client width means the last pixel column
        // of the label lies inside the dialog.
        return line->IsShownOnScreen() && rect.width >= text && rect.x >= 0 &&
               rect.GetRight() < dialog->GetClientSize().x;
    };
    EXPECT_TRUE(PumpUntil(whole)) << "label " << line->GetSize().x << " px, text "
                                  << line->GetTextExtent(line->GetLabel()).x << " px, dialog "
                                  << dialog->GetClientSize().x << " px";
}

// Sends wxEVT_BUTTON straight to the button's own handler, the same route a real click takes. The
// ASSERT only returns from Click; a disabled button is reported, but the calling test carries on.
void Click(wxButton* button) {
    ASSERT_TRUE(button->IsEnabled()) << button->GetLabel();
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // ProcessEvent is synchronous. It returns only after the handler, and any modal dialog the
    // handler opened, have finished.
    button->GetEventHandler()->ProcessEvent(click);
}

// Clicks the "Cancel" of the progress window of a long operation as soon as
// one is up: a timer, so that it fires at a turn of the event loop that the
// operation's own yields give.
class CancelClicker final : public wxTimer {
public:
    // A repeating 2 ms timer that keeps firing until it finds a Cancel button. It only ticks while
    // the operation lets the event loop run.
    CancelClicker() { Start(2); }
    // Looks through every top-level window for a shown one with an enabled child of id
    // wxID_CANCEL. It clicks the first one found, records the click and stops, so at most one
    // click is ever sent. If no such window is up yet, the next tick tries again.
    void Notify() override {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* cancel = dynamic_cast<wxButton*>(top->FindWindow(wxID_CANCEL));
                cancel && top->IsShown() && cancel->IsEnabled()) {
                wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                click.SetEventObject(cancel);
                cancel->GetEventHandler()->ProcessEvent(click);
                clicked = true;
                Stop();
                return;
            }
    }
    // Tests read this after the operation, to tell a cancelled run from one that simply finished
    // before any Cancel was up.
    bool clicked = false;
};

// The type is detected from the file's contents, so reading back an output does not rely on the
// name the converter gave it.
std::vector<Ray> AllRays(const std::string& path) {
    const RayFileType type = DetectRayFileType(path);
    return ReadRays(type, path);
}

// Ray counts must match first. After that, each field must be exactly equal, or, when text is set,
// equal within a relative tolerance. For example, x = 100 allows a difference of 2e-6 * 101, which
// is about 0.0002.
bool SameRays(const std::vector<Ray>& a, const std::vector<Ray>& b, bool text) {
    if (a.size() != b.size()) return false;
    auto near = [&](float x, float y) { return text ? std::fabs(x - y) <= 2e-6f * (1 + std::fabs(x)) : x == y; };
    for (size_t i = 0; i < a.size(); ++i)
        if (!near(a[i].x, b[i].x) || !near(a[i].y, b[i].y) || !near(a[i].z, b[i].z) || !near(a[i].l, b[i].l) ||
            !near(a[i].m, b[i].m) || !near(a[i].n, b[i].n) || !near(a[i].flux, b[i].flux))
            return false;
    return true;
}

// Each test writes into its own directory, named after the test, under the temporary directory.
// The output directory that was set before is put back afterwards.
class RaytraceDialogsTest : public ::testing::Test {
protected:
    // The output directory is switched before any conversion can run. The stepping platform is
    // given to the converter so that its clock and free space are under the test's control.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShowMainView(view, false));
        frame = MainFrame;
        savedOutput = GetOutputDirectory();
        // out ends in '/', so the tests append file names directly.
        out = std::string(TestTempDir().fn_str()) + "/out-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::create_directories(out);
        SetOutputDirectory(out);
        converter = frame->FileConverterDialog;
        converter->SetPlatform(&platform);
        geometry = frame->GeometryDialog;
    }
    // The platform is a member of this fixture, while the converter belongs to the frame and
    // outlives the test. The converter is therefore detached first, so it never calls a destroyed
    // platform.
    void TearDown() override {
        converter->SetPlatform(nullptr);
        converter->Hide();
        frame->HideToolWindows();
        if (geometry->IsShown()) geometry->Close();
        // Documents are closed and the queued events pumped before the output directory is
        // restored, so that deferred work still sees this test's directory.
        view->CloseAllDocuments();
        Pump(20);
        SetOutputDirectory(savedOutput);
        frame->UpdateUI();
    }
    // The file is loaded with the current rendered-ray budget. The ASSERT only leaves Load, so a
    // failed load is reported but the calling test continues.
    void Load(const std::string& path) {
        ASSERT_TRUE(view->LoadFile(path, RenderedRayBudget.load())) << path;
        Pump(20);
    }
    DataSet* Current() { return view->CurrentDataSet; }

    CMainFrame* frame = nullptr;
    CViewFrame* view = nullptr;
    FileConverter* converter = nullptr;
    CGeometryDlg* geometry = nullptr;
    SteppingPlatform platform;
    std::string out, savedOutput;
};
}  // namespace

TEST_F(RaytraceDialogsTest, ConverterEveryButtonAndAllOnTheRealFiles) {
    // Runs once per source type. For each button, it checks the enabled state and label expected
    // for that type, clicks each enabled button, and keeps every target path. Each output must
    // then read back as the source's rays and load with the same ray count.
    for (const std::string& source : {kZemax, kCylinder}) {
        SCOPED_TRACE(source);
        Load(source);
        const RayFileType type = DetectRayFileType(source);
        const std::vector<Ray> rays = AllRays(source);
        ASSERT_FALSE(rays.empty());
        // Called after each load, so that the buttons follow the type of the newly loaded file.
        converter->UpdateButtons();
        EXPECT_EQ(converter->InformationText->GetLabel(), "All files will be saved in the output directory.");
        std::vector<std::string> outputs;
        for (int button = 0; button < kConverterButtons; ++button) {
            const auto states = ConverterButtonStates(type);
            EXPECT_EQ(converter->Buttons[size_t(button)]->IsEnabled(), states[size_t(button)]) << button;
            EXPECT_EQ(converter->Buttons[size_t(button)]->GetLabel(), ConverterButtonLabel(button));
            if (!states[size_t(button)]) continue;
            converter->UpdateButtons();
            converter->CentreOnParent();
            // The screenshot is taken only once, on the Zemax pass, before the LightTools
            // conversion.
            if (source == kZemax && button == ConvertToLightTools) {
                converter->Show();
                Shoot(converter, "converter_zemax");
            }
            Click(converter->Buttons[size_t(button)]);
            EXPECT_FALSE(converter->IsShown()) << "the dialog closes after a conversion";
            const TConversionRun& run = converter->LastRun();
            ASSERT_TRUE(run.attempted);
            // Every planned target was written; none failed or was skipped.
            EXPECT_EQ(run.Written(), int(run.plan.targets.size()));
            for (const auto& target : run.plan.targets) outputs.push_back(target.path);
        }
        EXPECT_EQ(outputs.size(), 10u);  // five single targets, five of "All"
        for (const std::string& output : outputs) {
            SCOPED_TRACE(output);
            const RayFileType outType = DetectRayFileType(output);
            ASSERT_NE(outType, RayFileUnknown);
            // The looser comparison is used whenever LightTools text is on either side, because
            // the values then pass through a decimal text form.
            const bool text = outType == RayFileLightTools || type == RayFileLightTools;
            EXPECT_TRUE(SameRays(AllRays(output), rays, text));
            Load(output);
            // Loading each output through the view checks that it is readable as a document, not
            // only through ReadRays.
            EXPECT_EQ(Current()->GetFileRayCount(), int64_t(rays.size()));
        }
        // Closed between sources, so that the second pass starts with only its own documents open.
        view->CloseAllDocuments();
        Pump(20);
    }
}

// Checks the first showing of the progress window, with stored frame extents forgotten, as in a
// new process.
TEST_F(RaytraceDialogsTest, ConverterProgressWindowShowsAtItsOwnSizeInAFreshProcess) {
    Load(kCylinder);
    converter->UpdateButtons();
    ForgetFrameExtentsOfBareWindows();
    wxTopLevelWindow* progress = nullptr;
    wxButton* cancel = nullptr;
    // Called from FreeBytes during the conversion. On its first call it finds the progress window
    // as a shown top-level child of the converter; later calls return at once. The ASSERTs inside
    // only leave this lambda.
    platform.whileConverting = [&] {
        if (progress) return;
        for (wxWindow* window : wxTopLevelWindows)
            if (window != converter && window->IsShown() && window->GetParent() == converter)
                progress = dynamic_cast<wxTopLevelWindow*>(window);
        ASSERT_NE(progress, nullptr) << "no progress window during the conversion";
        WaitUntilFramed(progress);
        cancel = dynamic_cast<wxButton*>(progress->FindWindow(wxID_CANCEL));
        ASSERT_NE(cancel, nullptr);
        EXPECT_GE(cancel->GetSize().y, cancel->GetBestSize().y) << "the Cancel button is squeezed";
        EXPECT_GE(progress->GetClientSize().x, 365);
        SaveScreenScreenshot("converter-progress-first-show");
    };
    Click(converter->Buttons[ConvertToZemax]);
    // Cleared so that later free-space queries no longer touch the progress window.
    platform.whileConverting = nullptr;
    EXPECT_NE(progress, nullptr);
    EXPECT_TRUE(converter->LastRun().attempted);
}

TEST_F(RaytraceDialogsTest, ConverterAllWithAFailingTargetAndCancel) {
    Load(kZemax);
    // The ASAP output of "All" at second 0 is taken by a directory.
    const std::string stamp = "2010-09-25[9.05 Uhr 00 Sec]";
    // Creating a directory at that path keeps the converter from writing the ASAP file there,
    // while the other four targets of "All" still succeed.
    fs::create_directories(out + "Converted " + stamp + "/ansys_test_08_dat-=-" + stamp + ".dis");
    bool told = false;
    converter->UpdateButtons();
    // The failure summary comes up as a message box, which is intercepted here and checked for the
    // count and the failed target.
    wxTEST_DIALOG(Click(converter->Buttons[ConvertToAll]), ExpectMessage([&](const wxString& text) {
                      told = true;
                      EXPECT_TRUE(text.Contains("4 of 5 files were written.")) << text;
                      EXPECT_TRUE(text.Contains("ASAP: failed")) << text;
                  }));
    EXPECT_TRUE(told);
    EXPECT_EQ(converter->LastRun().Written(), 4);

    // Cancel: nothing of the target stays, the dialog stays usable.
    view->CloseAllDocuments();
    const std::string big = out + "big.dat";
    // 300000 rays make the conversion long enough for the timer to fire during the converter's own
    // yields.
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, big, SpreadRays(300000)));
    Load(big);
    converter->UpdateButtons();
    {
        // Scoped, so the timer is destroyed before the following checks.
        CancelClicker cancel;
        Click(converter->Buttons[ConvertToLightTools]);
        EXPECT_TRUE(cancel.clicked);
    }
    ASSERT_EQ(converter->LastRun().plan.targets.size(), 1u);
    // The only target is marked Cancelled, and its partial file has been removed.
    EXPECT_EQ(converter->LastRun().plan.targets[0].outcome, TConversionTarget::Outcome::Cancelled);
    EXPECT_FALSE(FileExists(converter->LastRun().plan.targets[0].path));
    // After the cancel, every button is enabled except the one for the source's own type.
    for (wxButton* button : converter->Buttons)
        EXPECT_EQ(button->IsEnabled(), button != converter->Buttons[ConvertToZemax]);
}

TEST_F(RaytraceDialogsTest, ConverterRefusesWithoutRoomAndTheSourceAsTarget) {
    Load(kZemax);
    // With free space at 100, the ASAP conversion must refuse up front. The dialog stays open, and
    // the output directory stays empty.
    platform.free = 100;  // less than any output
    converter->UpdateButtons();
    converter->Show();
    wxTEST_DIALOG(Click(converter->Buttons[ConvertToAsap]), ExpectMessage([](const wxString& text) {
                      EXPECT_EQ(text, "There is not enought free disk space to write the file.");
                  }));
    EXPECT_TRUE(converter->IsShown()) << "the dialog stays open";
    EXPECT_TRUE(fs::is_empty(out));
    converter->Hide();
    view->CloseAllDocuments();

    // LightTools text named like a conversion of this very second.
    platform.free = -1;
    // With seconds at 30, the next stamp matches the one in the source's name, so the target the
    // converter builds for this source can coincide with the source itself.
    platform.seconds = 30;
    const std::string stamp = "2010-09-25[9.05 Uhr 30 Sec]";
    const std::string source = out + "lamp-=-" + stamp + ".ray";
    fs::copy_file(kCylinder, source);
    const std::string before = ReadBytes(source);
    Load(source);
    converter->UpdateButtons();
    // The refusal names the source path, and the source's bytes are unchanged afterwards.
    wxTEST_DIALOG(Click(converter->Buttons[ConvertToSpeos]), ExpectMessage([&](const wxString& text) {
                      EXPECT_TRUE(text.Contains(wxString::FromUTF8(source))) << text;
                  }));
    EXPECT_EQ(ReadBytes(source), before);
}

TEST_F(RaytraceDialogsTest, PlaneOnTheZemaxFileHitsEveryRayAtZ10) {
    Load(kZemax);
    geometry->Show();
    geometry->Activate();
    // Update has nothing to apply before a shape exists.
    EXPECT_FALSE(geometry->UpdateButton->IsEnabled());
    // A plane has its scale fields disabled and its rotate fields enabled.
    geometry->Plane();
    ASSERT_TRUE(geometry->CurrentShape());
    EXPECT_EQ(KindOfShape(geometry->CurrentShape().get()), ShapeKind::Plane);
    EXPECT_TRUE(geometry->ShowGeometryToggle->GetValue());
    EXPECT_FALSE(geometry->ScaleFields[0]->IsEnabled());
    EXPECT_TRUE(geometry->RotateFields[0]->IsEnabled());
    geometry->RotateFields[0]->ChangeValue("90");
    geometry->TranslateFields[2]->ChangeValue("10");
    // The fields hold a step that is applied on Update and then reset. After the plane is moved,
    // rotate reads 0.000 and scale reads 1.000 again.
    geometry->UpdateTransform();
    EXPECT_EQ(geometry->RotateFields[0]->GetValue(), "0.000");
    EXPECT_EQ(geometry->ScaleFields[0]->GetValue(), "1.000");
    EXPECT_EQ(geometry->ExtentLabels[0]->GetLabel(), "X := ");
    view->Render();
    Shoot(geometry, "geometry_plane");

    bool resultShown = false;
    // The result dialog is intercepted. It must report all 11 rays as hits and none dumped, have
    // the main frame as its parent, and show each of its lines in full.
    wxTEST_DIALOG(geometry->TraceRays(), ExpectDialog<CRaytraceInfoDlg>([&](CRaytraceInfoDlg* dialog) {
                      resultShown = true;
                      EXPECT_EQ(dialog->SecondLine->GetLabel(),
                                "Number of rays, that hit the geometry := 11 / 11.0 lm");
                      EXPECT_EQ(dialog->ThirdLine->GetLabel(), "Number of dumped rays := 0 / 0.0 lm");
                      EXPECT_EQ(dialog->GetParent(), frame);
                      // Each line whole, as the user reads it (the second was
                      // cut after "11 /").
                      for (wxStaticText* line : {dialog->FirstLine, dialog->SecondLine, dialog->ThirdLine})
                          ExpectWholeOnScreen(dialog, line);
                      Shoot(dialog, "raytrace_result");
                      dialog->Hide();
                  }));
    EXPECT_TRUE(resultShown);
    EXPECT_EQ(geometry->DumpedLabel->GetLabel(), "Dumped rays on last trace : 0 / 0.00 (lm)");
    // After the trace, the displayed rays are the hit points, so every one of the 11 lies at z =
    // 10.
    const IFile& file = *Current()->RayFile;
    ASSERT_EQ(file.shownRayCount, 11);
    for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(file.displayRays[size_t(i)].z, 10.0f) << i;
    EXPECT_TRUE(geometry->Traced());
    EXPECT_TRUE(geometry->SphereButton->IsEnabled()) << "controls back after the trace";
}

TEST_F(RaytraceDialogsTest, MeshOnTheLightToolsFileTracedAndExported) {
    Load(kCylinder);
    geometry->Show();
    geometry->Activate();
    // Two triangles across part of the beam, above it.
    const std::string obj = out + "square.obj";
    // Four vertices, all at z = 25, joined into two triangles. The mesh is therefore flat, and its
    // Z extent reads 25 to 25.
    WriteBytes(obj, "v 0 0 25\nv 10 0 25\nv 10 10 25\nv 0 10 25\nf 1 2 3\nf 1 3 4\n");
    geometry->PickObjFile(wxString::FromUTF8(obj));
    ASSERT_EQ(KindOfShape(geometry->CurrentShape().get()), ShapeKind::Mesh);
    EXPECT_EQ(geometry->ExtentLabels[2]->GetLabel(), "Z := 25.0000   -   25.0000");
    EXPECT_TRUE(geometry->RotateFields[1]->IsEnabled());
    view->Render();
    Shoot(geometry, "geometry_mesh");

    // A file the reader refuses leaves the mesh.
    WriteBytes(out + "bad.obj", "v 0 0\nf 1 2 3\n");
    const auto mesh = geometry->CurrentShape();
    wxTEST_DIALOG(geometry->PickObjFile(wxString::FromUTF8(out + "bad.obj")),
                  ExpectMessage([](const wxString& text) { EXPECT_FALSE(text.empty()); }));
    EXPECT_EQ(geometry->CurrentShape(), mesh);

    const std::string hitPath = out + "hits.ray";
    RaytraceResult shown;
    // The save dialog takes hitPath, and then the result dialog is intercepted. While the result
    // is up, the notice of the whole-file trace must still exist and have a Cancel button.
    wxTEST_DIALOG(geometry->TraceAndExport(), ExpectSavePath(wxString::FromUTF8(hitPath)),
                  ExpectDialog<CRaytraceInfoDlg>([&](CRaytraceInfoDlg* dialog) {
                      // The notice stays up behind the result of a whole-file trace.
                      ASSERT_TRUE(frame->RaytraceView->Notice());
                      EXPECT_TRUE(frame->RaytraceView->Notice()->CancelButton);
                      Shoot(frame->RaytraceView->Notice(), "raytrace_notice");
                      const wxString second = dialog->SecondLine->GetLabel();
                      const wxString third = dialog->ThirdLine->GetLabel();
                      long hit = 0, dumped = 0;
                      // Takes the count out of a line such as "... := 11 / 11.0 lm".
                      // AfterFirst('=') gives " 11 / 11.0 lm", AfterFirst(' ') gives "11 / 11.0
                      // lm", and BeforeFirst(' ') leaves "11".
                      second.AfterFirst('=').AfterFirst(' ').BeforeFirst(' ').ToLong(&hit);
                      third.AfterFirst('=').AfterFirst(' ').BeforeFirst(' ').ToLong(&dumped);
                      shown.hitCount = hit;
                      shown.dumpedCount = dumped;
                  }));
    // The notice is gone once the trace and export have finished.
    EXPECT_FALSE(frame->RaytraceView->Notice());
    // The dumped rays go beside the hit file, named after its stem with "[DUMP].txt" appended.
    const std::string dumpPath = out + "hits[DUMP].txt";
    const std::vector<Ray> hits = ReadRays(RayFileLightTools, hitPath);
    const std::vector<Ray> dumps = ReadRays(RayFileLightTools, dumpPath);
    EXPECT_GT(hits.size(), 0u);
    EXPECT_GT(dumps.size(), 0u);
    // Each of the 10000 source rays ends up in exactly one of the two files, and the counts match
    // those the result dialog showed.
    EXPECT_EQ(hits.size() + dumps.size(), 10000u);
    EXPECT_EQ(int64_t(hits.size()), shown.hitCount);
    EXPECT_EQ(int64_t(dumps.size()), shown.dumpedCount);
    for (const Ray& ray : hits) EXPECT_NEAR(ray.z, 25.0f, 1e-3f);

    // Again onto the same files: asked first; "No" writes nothing.
    const std::string hitBytes = ReadBytes(hitPath);
    // Exporting again to the same path first asks a question that mentions the dump file.
    // Answering wxID_NO leaves the earlier hit file byte for byte.
    wxTEST_DIALOG(geometry->TraceAndExport(), ExpectSavePath(wxString::FromUTF8(hitPath)),
                  ExpectMessage([&](const wxString& text) { EXPECT_TRUE(text.Contains("[DUMP]")) << text; }, wxID_NO));
    EXPECT_EQ(ReadBytes(hitPath), hitBytes);

    // The source as output: refused, nothing written.
    {
        CollectingLog log;
        // Only the save dialog is intercepted, because choosing the source is refused through the
        // log, with exactly this one message, and no dialog opens.
        wxTEST_DIALOG(geometry->TraceAndExport(), ExpectSavePath(wxString::FromUTF8(kCylinder)));
        EXPECT_EQ(log.texts, std::vector<std::string>{"Type another file, not the source."});
    }

    // Cancel of a whole-file trace: neither file.
    const std::string cancelled = out + "cancelled.ray";
    {
        CancelClicker cancel;
        // The cancel comes during the whole-file trace, and afterwards neither the hit file nor
        // the dump file exists.
        wxTEST_DIALOG(geometry->TraceAndExport(), ExpectSavePath(wxString::FromUTF8(cancelled)));
        EXPECT_TRUE(cancel.clicked);
    }
    EXPECT_FALSE(FileExists(cancelled));
    EXPECT_FALSE(FileExists(out + "cancelled[DUMP].txt"));
}

TEST_F(RaytraceDialogsTest, ShapeDialogsInstallSphereBoxAndCylinder) {
    Load(kZemax);
    geometry->Show();
    geometry->Activate();
    // The dialog starts at radius 1.0 and describes a diameter of 2.0. The description follows
    // each change: radius 2 gives 4.0, and 1234.5 gives 2469.0. The radius is set back to 2 before
    // Ok.
    wxTEST_DIALOG(geometry->Sphere(), ExpectDialog<CSphereDlgImp>([](CSphereDlgImp* dialog) {
                      EXPECT_EQ(dialog->RadiusField->GetValue(), "1.0");
                      // Described from the start, not only after typing.
                      EXPECT_EQ(dialog->Description->GetLabel(), "Sphere with diameter := 2.0");
                      ExpectWholeOnScreen(dialog, dialog->Description);
                      dialog->CenterFields[2]->SetValue("5");
                      dialog->RadiusField->SetValue("2");
                      EXPECT_EQ(dialog->Description->GetLabel(), "Sphere with diameter := 4.0");
                      dialog->RadiusField->SetValue("1234.5");
                      EXPECT_EQ(dialog->Description->GetLabel(), "Sphere with diameter := 2469.0");
                      ExpectWholeOnScreen(dialog, dialog->Description);
                      Shoot(dialog, "sphere_dialog");
                      dialog->RadiusField->SetValue("2");
                      dialog->Ok();
                  }));
    auto sphere = std::dynamic_pointer_cast<CSphere>(geometry->CurrentShape());
    ASSERT_TRUE(sphere);
    EXPECT_DOUBLE_EQ(sphere->radius, 2);
    // The center z of 5 with radius 2 gives a Z extent of 3 to 7. Rotation is disabled for a
    // sphere.
    EXPECT_EQ(geometry->ExtentLabels[2]->GetLabel(), "Z := 3.0000   -   7.0000");
    EXPECT_FALSE(geometry->RotateFields[0]->IsEnabled());
    EXPECT_EQ(geometry->ScalingMode->GetSelection(), 0);

    // "Update" twice with scale 2: by 4 in all.
    for (int i = 0; i < 2; ++i) {
        geometry->ScaleFields[0]->ChangeValue("2");
        geometry->UpdateTransform();
    }
    // Each Update multiplies by the scale step, so two steps of 2 take the radius from 2 to 8.
    EXPECT_DOUBLE_EQ(sphere->radius, 8);

    // The sphere dialog shows the sphere it would replace.
    wxTEST_DIALOG(geometry->Sphere(), ExpectDialog<CSphereDlgImp>([](CSphereDlgImp* dialog) {
                      EXPECT_EQ(dialog->CenterFields[2]->GetValue(), "5.00");
                      EXPECT_EQ(dialog->RadiusField->GetValue(), "8.0");
                  }));

    // The box fields hold half sides. The defaults of 1.00 describe sides of 2.0, and entering 2
    // and 3 describes 4.0 and 6.0.
    wxTEST_DIALOG(geometry->Box(), ExpectDialog<CBoxDlgImp>([](CBoxDlgImp* dialog) {
                      EXPECT_EQ(dialog->ExtentFields[0]->GetValue(), "1.00") << "defaults over a sphere";
                      EXPECT_EQ(dialog->Description->GetLabel(), "Box with sides x := 2.0 y := 2.0 z := 2.0");
                      dialog->ExtentFields[1]->SetValue("2");
                      dialog->ExtentFields[2]->SetValue("3");
                      EXPECT_EQ(dialog->Description->GetLabel(), "Box with sides x := 2.0 y := 4.0 z := 6.0");
                      ExpectWholeOnScreen(dialog, dialog->Description);
                      Shoot(dialog, "box_dialog");
                      dialog->Ok();
                  }));
    EXPECT_EQ(KindOfShape(geometry->CurrentShape().get()), ShapeKind::Box);
    EXPECT_TRUE(geometry->RotateFields[0]->IsEnabled());
    // The box replaced the sphere, so the geometry dialog no longer holds a reference to it.
    EXPECT_EQ(sphere.use_count(), 1) << "the replaced sphere is held by nobody but this test";

    // The height field is also a half value: 2 is described as height 4.0. The extents that follow
    // put the cylinder on z from -2 to 2 with radius 0.5.
    wxTEST_DIALOG(geometry->Cylinder(), ExpectDialog<CCylinderDlgImp>([](CCylinderDlgImp* dialog) {
                      EXPECT_EQ(dialog->Description->GetLabel(), "Cylinder with height := 2.0 and radius := 1.0");
                      dialog->HalfHeightField->SetValue("2");
                      dialog->RadiusField->SetValue("0.5");
                      EXPECT_EQ(dialog->Description->GetLabel(), "Cylinder with height := 4.0 and radius := 0.5");
                      ExpectWholeOnScreen(dialog, dialog->Description);
                      Shoot(dialog, "cylinder_dialog");
                      dialog->Ok();
                  }));
    auto cylinder = std::dynamic_pointer_cast<CCylinder>(geometry->CurrentShape());
    ASSERT_TRUE(cylinder);
    EXPECT_EQ(geometry->ExtentLabels[0]->GetLabel(), "X := -0.5000   -   0.5000");
    EXPECT_EQ(geometry->ExtentLabels[2]->GetLabel(), "Z := -2.0000   -   2.0000");

    // A value beyond the float range: logged, nothing changes.
    geometry->ScaleFields[0]->ChangeValue(wxString(std::string(40, '9')));
    {
        CollectingLog log;
        geometry->UpdateTransform();
        EXPECT_EQ(log.texts.size(), 1u);
    }
    EXPECT_DOUBLE_EQ(cylinder->radius, 0.5);
}

TEST_F(RaytraceDialogsTest, AClosedDocumentLeavesTheDialogOnNoShape) {
    Load(kZemax);
    geometry->Show();
    geometry->Plane();
    // A weak_ptr, so that the test itself does not keep the plane alive.
    std::weak_ptr<CGeometry> plane = geometry->CurrentShape();
    ASSERT_FALSE(plane.expired());
    view->CloseAllDocuments();
    Pump(20);
    // Closing the document destroys its shape.
    EXPECT_TRUE(plane.expired()) << "the shape went with its document";
    // Activate, Update and Trace are run with no shape left, and the dialog must still hold none
    // afterwards.
    geometry->Activate();
    geometry->UpdateTransform();
    geometry->TraceRays();
    EXPECT_FALSE(geometry->CurrentShape());
    geometry->Close();
    EXPECT_FALSE(geometry->IsShown());
}
