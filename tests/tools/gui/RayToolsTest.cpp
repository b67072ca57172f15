// The ray-file tool windows as a new user drives them: each from its menu
// command on copies of real files in a temporary directory, the outputs
// opened again and checked, a screenshot of each window after its run.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/filepicker.h>
#include <wx/grid.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include "gui/ModalTesting.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/gui/App.h"
#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "core/Settings.h"
#include "gui/GuiTest.h"
#include "rayfile/ConversionFixtures.h"
#include "rayfile/RayFileDocument.h"
#include "support/Fakes.h"
#include "tools/RandomizeFile.h"
#include "tools/gui/CorrectRayFileDlg.h"
#include "tools/gui/DisShuffleDlg.h"
#include "tools/gui/RandomCheckFrame.h"
#include "tools/gui/UnitConverterDlg.h"
#include "tools/RepairRayFile.h"
#include "rayfile/SubsetExport.h"
#include "view/DataSet.h"
#include "view/FileLoading.h"
#include "view/gui/ViewFrame.h"

namespace fs = std::filesystem;

namespace {
// Runs `act` on one of our modal dialogs while the test hook holds it: the
// dialog is shown (not modally) so that it can be drawn and photographed.
template <class Dialog>
class DriveDialog final : public wxExpectModalBase<Dialog, DriveDialog<Dialog>> {
public:
    explicit DriveDialog(std::function<int(Dialog&)> act) : act_(std::move(act)) {}

protected:
    int OnInvoked(Dialog* dialog) const override { return act_(*dialog); }

private:
    std::function<int(Dialog&)> act_;
};

void Click(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Picks a file in a picker as the user would: the path, then its event.
void Pick(wxFilePickerCtrl* picker, const std::string& path) {
    picker->SetPath(wxString::FromUTF8(path));
    wxFileDirPickerEvent changed(wxEVT_FILEPICKER_CHANGED, picker, picker->GetId(), picker->GetPath());
    picker->GetEventHandler()->ProcessEvent(changed);
}

std::vector<wxString> GridColumn(wxGrid* grid) {
    return {grid->GetColLabelValue(0), grid->GetCellValue(0, 0), grid->GetCellValue(1, 0), grid->GetCellValue(2, 0)};
}

class RayToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MainFrame);
        frame = MainFrame;
        view = frame->GetView();
        ASSERT_TRUE(PumpUntil([&] { return view->IsShownOnScreen() && view->GetClientSize().x > 100; }));
        dir = std::string(TestTempDir().fn_str()) + "/raytools-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
    }
    void TearDown() override {
        frame->HideToolWindows();
        view->CloseAllDocuments();
        Pump(20);
        frame->UpdateUI();
    }
    std::string Copy(const std::string& name) {
        const std::string target = dir + "/" + name;
        fs::copy_file(std::string(LS_SHARED_DATA_DIR) + "/rays/" + name, target, fs::copy_options::overwrite_existing);
        return target;
    }
    void Load(const std::string& path) {
        ASSERT_TRUE(view->LoadFile(path, RenderedRayBudget.load())) << path;
        Pump(20);
    }
    // Loads as the user's open command does: through the queue, which offers
    // the repair of a file whose header and rays disagree.
    void LoadQueued(const std::string& path) {
        frame->Raise();
        frame->SetFocus();
        if (!PumpUntil([] { return wxTheApp->IsActive(); }, 1000)) wxTheApp->SetActive(true, frame);
        view->QueueFiles({path});
        ASSERT_TRUE(PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy(); }, 30000));
        Pump(20);
    }
    void Command(CommandId id) {
        wxCommandEvent command(wxEVT_MENU, WxId(id));
        frame->ProcessWindowEvent(command);
    }
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Shows a dialog that the hook holds, draws it and saves the screen.
    void Photograph(wxWindow& window, const wxString& name) {
        window.Show();
        window.Raise();
        Pump(150);
        SaveScreenScreenshot(name);
    }

    CMainFrame* frame = nullptr;
    CViewFrame* view = nullptr;
    std::string dir;
};
}  // namespace

TEST_F(RayToolsTest, RandomizeZemaxFileWritesAShuffledCopy) {
    const std::string source = Copy("ansys_test_08_dat.DAT");
    Load(source);
    wxTEST_DIALOG(Command(ID_RandomizeFile), DriveDialog<CDisShuffleDlg>([&](CDisShuffleDlg& dialog) {
                      EXPECT_EQ(dialog.GetTitle(), "Randomize ray file");
                      EXPECT_EQ(dialog.PhaseLabel->GetLabel(), "Progress");
                      Click(dialog.RandomizeButton);
                      // After the run: the done title, the gauge at 0.
                      EXPECT_EQ(dialog.GetTitle(), "Shuffle ray files");
                      EXPECT_EQ(dialog.Gauge->GetValue(), 0);
                      EXPECT_EQ(dialog.PhaseLabel->GetLabel(), "Progress");
                      EXPECT_TRUE(dialog.RandomizeButton->IsEnabled());
                      Photograph(dialog, "randomize_done");
                      dialog.Hide();
                      return wxID_OK;
                  }),
                  ExpectMessageBox("LumaScope", "File shuffled"));
    const std::string output = dir + "/ansys_test_08_dat[RANDOM].DAT";
    const std::string in = ReadBytes(source), out = ReadBytes(output);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(out.substr(0, 208), in.substr(0, 208));
    EXPECT_NE(out, in);
    EXPECT_EQ(OpenDocuments->Count(), 1u);
}

TEST_F(RayToolsTest, RandomizeAndReloadOpensTheTextCopyOfALightToolsFile) {
    const std::string source = Copy("tm25_Cyl10k.1.ray");
    Load(source);
    wxTEST_DIALOG(Command(ID_RandomizeFile), DriveDialog<CDisShuffleDlg>([&](CDisShuffleDlg& dialog) {
                      Click(dialog.ReloadButton);
                      return wxID_OK;
                  }));
    const std::string output = dir + "/tm25_Cyl10k.1[RANDOM].txt";
    EXPECT_EQ(Files(), (std::vector<std::string>{"tm25_Cyl10k.1.ray", "tm25_Cyl10k.1[RANDOM].txt"}));
    ASSERT_TRUE(PumpUntil([&] { return OpenDocuments->Count() == 2u; }));
    ASSERT_TRUE(view->CurrentDataSet);
    EXPECT_EQ(view->CurrentDataSet->GetFilePath(), output);
    EXPECT_EQ(ReadRays(RayFileLightTools, output).size(), 10000u);
}

// A file removed before the run: one message naming it, nothing written,
// nothing opened.
TEST_F(RayToolsTest, RandomizeOfARemovedFileSaysSoAndOpensNothing) {
    const std::string source = Copy("ansys_test_08_dat.DAT");
    Load(source);
    fs::remove(source);
    wxTEST_DIALOG(Command(ID_RandomizeFile), DriveDialog<CDisShuffleDlg>([&](CDisShuffleDlg& dialog) {
                      Click(dialog.ReloadButton);
                      return wxID_CANCEL;
                  }),
                  ExpectMessageBox("Error", wxString::FromUTF8(CanNotReadFileText + source)));
    EXPECT_TRUE(Files().empty());
    Pump(50);
    EXPECT_EQ(OpenDocuments->Count(), 1u);
}

// Loading a file whose header disagrees with its rays offers the repair;
// the header's flux gives a copy whose rays add up to it, opened without
// the offer.
TEST_F(RayToolsTest, RepairWithTheHeaderFluxWritesAndOpensTheCopy) {
    const std::string source = Copy("ansys_test_08_dat.DAT");
    wxTEST_DIALOG(LoadQueued(source), DriveDialog<CCorrectRayFileDlg>([&](CCorrectRayFileDlg& dialog) {
                      EXPECT_EQ(dialog.GetTitle(), "Repair rayfile data");
                      EXPECT_EQ(dialog.HeaderChoice->GetLabel(),
                                "Repair the file using header information (1.00e+00 lm)");
                      EXPECT_EQ(dialog.RaysChoice->GetLabel(), "Repair the file using ray information (1.10e+01 lm)");
                      EXPECT_FALSE(dialog.Gauge->IsShown());
                      dialog.HeaderChoice->SetValue(true);
                      Photograph(dialog, "repair_offer");
                      Click(dialog.RepairButton);
                      return wxID_OK;
                  }));
    const std::string output = dir + "/ansys_test_08_dat[1.00e+00][11].dat";
    ASSERT_TRUE(PumpUntil([&] { return OpenDocuments->Count() == 2u; }));
    EXPECT_EQ(view->CurrentDataSet->GetFilePath(), output);
    EXPECT_NEAR(FluxSum(ReadRays(RayFileZemax, output)), 1.0, 1e-6);
    // Opened as the user would open it, the copy is not offered a repair.
    view->CloseAllDocuments();
    Pump(20);
    bool offered = false;
    wxTEST_DIALOG(LoadQueued(output), DriveDialog<CCorrectRayFileDlg>([&](CCorrectRayFileDlg&) {
                                          offered = true;
                                          return wxID_CANCEL;
                                      }).Optional());
    EXPECT_FALSE(offered);
    EXPECT_EQ(OpenDocuments->Count(), 1u);
}

// Rays summing to 0 can not be scaled: one message, the dialog stays, and
// nothing is written or opened; "Don't repair" then ends it.
TEST_F(RayToolsTest, RefusedRepairKeepsTheDialogOpen) {
    std::vector<Ray> rays = NumberedRays(5);
    for (Ray& ray : rays) ray.flux = 0;
    const std::string source = dir + "/dark.dat";
    WriteSourceFile(RayFileZemax, source, rays);
    wxTEST_DIALOG(LoadQueued(source), DriveDialog<CCorrectRayFileDlg>([&](CCorrectRayFileDlg& dialog) {
                      dialog.RaysChoice->SetValue(true);
                      Click(dialog.RepairButton);
                      EXPECT_TRUE(dialog.CancelButton->IsEnabled());
                      Click(dialog.CancelButton);
                      return wxID_CANCEL;
                  }),
                  ExpectMessageBox("Error", InvalidTargetFluxText));
    EXPECT_EQ(Files(), std::vector<std::string>{"dark.dat"});
    Pump(50);
    EXPECT_EQ(OpenDocuments->Count(), 1u);
}

TEST_F(RayToolsTest, UnitConverterTurnsWattIntoLumen) {
    const std::string speos = Copy("ansys_test_08_ray.ray");
    const std::string zemax = Copy("ansys_test_08_dat.DAT");
    wxTEST_DIALOG(Command(ID_ConvertUnits), DriveDialog<CUnitConverterDlg>([&](CUnitConverterDlg& dialog) {
                      EXPECT_EQ(dialog.GetTitle(), "Units converter");
                      Pick(dialog.SourcePicker, speos);
                      EXPECT_EQ(GridColumn(dialog.Grid),
                                (std::vector<wxString>{"Info", "11", "6.86e+02 lm", "1.00e+00 w"}));
                      Pick(dialog.OutputPicker, dir + "/new.txt");
                      Click(dialog.WattToLumenButton);
                      EXPECT_EQ(GridColumn(dialog.Grid),
                                (std::vector<wxString>{"New info", "11", "7.51e+03 lm", "1.10e+01 w"}));
                      Photograph(dialog, "unit_converter_new_info");
                      Pick(dialog.SourcePicker, zemax);
                      EXPECT_EQ(GridColumn(dialog.Grid),
                                (std::vector<wxString>{"Info", "11", "1.00e+00 lm", "No information"}));
                      dialog.Hide();
                      return wxID_CANCEL;
                  }));
    const std::vector<Ray> rays = ReadRays(RayFileSpeos, dir + "/new.ray");
    ASSERT_EQ(rays.size(), 11u);
    for (const Ray& ray : rays) EXPECT_EQ(ray.flux, 683.0f);
    EXPECT_EQ(SpeosWavelengths(dir + "/new.ray"), std::vector<float>(11, 550.0f));
}

TEST_F(RayToolsTest, UnitConverterRefusesAndAsksForTheUnit) {
    const std::string speos = Copy("ansys_test_08_ray.ray");
    const std::string text = Copy("tm25_Cyl10k.1.ray");
    wxTEST_DIALOG(Command(ID_ConvertUnits), DriveDialog<CUnitConverterDlg>([&](CUnitConverterDlg& dialog) {
                      Pick(dialog.SourcePicker, speos);
                      Click(dialog.LumenToWattButton);  // no output chosen
                      Pick(dialog.OutputPicker, dir + "/ansys_test_08_ray.dat");
                      Pick(dialog.SourcePicker, text);
                      EXPECT_EQ(dialog.Grid->GetCellValue(1, 0), "6.86e+02 lm") << "unchanged";
                      Pick(dialog.SourcePicker, speos);
                      Pick(dialog.OutputPicker, dir + "/sum.ray");
                      Click(dialog.RecalculateButton);
                      EXPECT_EQ(GridColumn(dialog.Grid),
                                (std::vector<wxString>{"New info", "11", "1.10e+01 lm", "1.61e-02 w"}));
                      return wxID_CANCEL;
                  }),
                  ExpectMessageBox("Message", "Select valid source and destination files."),
                  ExpectMessageBox("Message", "Destination file must be different than source file."),
                  ExpectMessageBox("Message", "Select a valid ray file."),
                  DriveDialog<CUnitDlgImp>([&](CUnitDlgImp& question) {
                      EXPECT_EQ(question.GetTitle(), "Select unit of measurement in source file");
                      EXPECT_EQ(question.UnitBox->GetSelection(), 0);
                      question.UnitBox->SetSelection(1);
                      Click(question.OkButton);
                      return wxID_OK;
                  }));
    EXPECT_EQ(Files(), (std::vector<std::string>{"ansys_test_08_ray.ray", "sum.ray", "tm25_Cyl10k.1.ray"}));
}

// The random check keeps the data set its command gave it while the view
// shows another file; its close box only hides it.
TEST_F(RayToolsTest, RandomCheckKeepsItsDataSetAndHidesOnClose) {
    const std::string cylinder = Copy("tm25_Cyl10k.1.ray");
    const std::string zemax = Copy("ansys_test_08_dat.DAT");
    Load(cylinder);
    Command(ID_RandomCheck);
    CRandomCheckFrame* check = frame->RandomCheckFrame;
    ASSERT_TRUE(check && check->IsShown());
    DataSet* given = check->RayDataSet;
    ASSERT_TRUE(given);
    EXPECT_EQ(given->GetFilePath(), cylinder);
    EXPECT_EQ(check->GetTitle(), "Rays in file = 10000");
    Load(zemax);
    EXPECT_EQ(check->RayDataSet, given);
    EXPECT_EQ(check->GetTitle(), "Rays in file = 10000");
    check->Close();
    Pump(20);
    EXPECT_EQ(frame->RandomCheckFrame, check);
    EXPECT_FALSE(check->IsShown());
}
