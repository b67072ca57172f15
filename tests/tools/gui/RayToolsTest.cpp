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
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "gui/ModalTesting.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/gui/App.h"
#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "gui/GuiTest.h"
#include "gui/MainWindowTest.h"
#include "rayfile/ConversionFixtures.h"
#include "rayfile/RayFileDocument.h"
#include "support/Fakes.h"
#include "tools/RandomizeFile.h"
#include "tools/gui/CorrectRayFileDlg.h"
#include "tools/gui/DisShuffleDlg.h"
#include "tools/gui/RandomCheckFrame.h"
#include "tools/gui/RaysetDlg.h"
#include "tools/gui/TransformDlg.h"
#include "tools/RaySubset.h"
#include "tools/TransformRays.h"
#include "farfield/FarFieldTools.h"
#include "core/JobRegistry.h"
#include "view/gui/FilterViews.h"
#include "tools/gui/UnitConverterDlg.h"
#include "tools/RepairRayFile.h"
#include "rayfile/SubsetExport.h"
#include "view/DataSet.h"
#include "view/FileLoading.h"
#include "view/gui/ViewFrame.h"
#include "support/MainViewFixture.h"

namespace fs = std::filesystem;

namespace {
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

// Types `text` into a field key by key in place of what it held, as the
// user does: the field holds the keyboard, and each key makes one change.
void TypeInto(wxTextCtrl* field, const std::string& text) {
    field->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == field; })) << "the field takes the keyboard";
    if (!field->IsEmpty()) field->Remove(0, field->GetLastPosition());
    for (char c : text) {
        field->SetInsertionPointEnd();
        field->WriteText(wxString(c));
    }
}

// Moves the keyboard on, as a click elsewhere or the Tab key does.
void MoveFocusTo(wxWindow* next) {
    next->SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == next; }));
}

std::vector<wxString> GridColumn(wxGrid* grid) {
    return {grid->GetColLabelValue(0), grid->GetCellValue(0, 0), grid->GetCellValue(1, 0), grid->GetCellValue(2, 0)};
}

class RayToolsTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShowMainWindow(false));
        dir = std::string(TestTempDir().fn_str()) + "/raytools-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
    }
    void TearDown() override { CloseEverything(); }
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
        frame->SetFocus();
        ActivateMainWindow();
        view->QueueFiles({path});
        ASSERT_TRUE(PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy(); }, 30000));
        Pump(20);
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

    std::string dir;
};
}  // namespace

TEST_F(RayToolsTest, RandomizeZemaxFileWritesAShuffledCopy) {
    const std::string source = Copy("ansys_test_08_dat.DAT");
    Load(source);
    {
        // The main window keeps one dialog, which keeps the done title of a
        // run for the next opening (an earlier test or repeat may have run
        // it): the title before any run is a fresh dialog's.
        CDisShuffleDlg fresh(frame, *frame);
        EXPECT_EQ(fresh.GetTitle(), "Randomize ray file");
    }
    wxTEST_DIALOG(Command(ID_RandomizeFile), DriveDialog<CDisShuffleDlg>([&](CDisShuffleDlg& dialog) {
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
    wxTEST_DIALOG(
        Command(ID_ConvertUnits), DriveDialog<CUnitConverterDlg>([&](CUnitConverterDlg& dialog) {
            EXPECT_EQ(dialog.GetTitle(), "Units converter");
            Pick(dialog.SourcePicker, speos);
            EXPECT_EQ(GridColumn(dialog.Grid), (std::vector<wxString>{"Info", "11", "6.86e+02 lm", "1.00e+00 w"}));
            Pick(dialog.OutputPicker, dir + "/new.txt");
            Click(dialog.WattToLumenButton);
            EXPECT_EQ(GridColumn(dialog.Grid), (std::vector<wxString>{"New info", "11", "7.51e+03 lm", "1.10e+01 w"}));
            Photograph(dialog, "unit_converter_new_info");
            Pick(dialog.SourcePicker, zemax);
            EXPECT_EQ(GridColumn(dialog.Grid), (std::vector<wxString>{"Info", "11", "1.00e+00 lm", "No information"}));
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
    wxTEST_DIALOG(
        Command(ID_ConvertUnits), DriveDialog<CUnitConverterDlg>([&](CUnitConverterDlg& dialog) {
            Pick(dialog.SourcePicker, speos);
            Click(dialog.LumenToWattButton);  // no output chosen
            Pick(dialog.OutputPicker, dir + "/ansys_test_08_ray.dat");
            Pick(dialog.SourcePicker, text);
            EXPECT_EQ(dialog.Grid->GetCellValue(1, 0), "6.86e+02 lm") << "unchanged";
            Pick(dialog.SourcePicker, speos);
            Pick(dialog.OutputPicker, dir + "/sum.ray");
            Click(dialog.RecalculateButton);
            EXPECT_EQ(GridColumn(dialog.Grid), (std::vector<wxString>{"New info", "11", "1.10e+01 lm", "1.61e-02 w"}));
            return wxID_CANCEL;
        }),
        ExpectMessageBox("Message", "Select valid source and destination files."),
        ExpectMessageBox("Message", "Destination file must be different than source file."),
        ExpectMessageBox("Message", "Select a valid ray file."), DriveDialog<CUnitDlgImp>([&](CUnitDlgImp& question) {
            EXPECT_EQ(question.GetTitle(), "Select unit of measurement in source file");
            EXPECT_EQ(question.UnitBox->GetSelection(), 0);
            question.UnitBox->SetSelection(1);
            Click(question.OkButton);
            return wxID_OK;
        }));
    EXPECT_EQ(Files(), (std::vector<std::string>{"ansys_test_08_ray.ray", "sum.ray", "tm25_Cyl10k.1.ray"}));
}

// A path typed key by key into the source field: no word while it is half
// typed, the file's figures once the user moves on, and the conversion
// works on it; a typed path of no ray file is said so once, on leaving.
TEST_F(RayToolsTest, UnitConverterSourceCanBeTyped) {
    const std::string speos = Copy("ansys_test_08_ray.ray");
    const std::string text = Copy("tm25_Cyl10k.1.ray");
    wxTEST_DIALOG(Command(ID_ConvertUnits), DriveDialog<CUnitConverterDlg>([&](CUnitConverterDlg& dialog) {
                      dialog.Show();
                      dialog.Raise();
                      wxTextCtrl* source = dialog.SourcePicker->GetTextCtrl();
                      wxTextCtrl* output = dialog.OutputPicker->GetTextCtrl();
                      TypeInto(source, speos);
                      EXPECT_EQ(source->GetValue().utf8_string(), speos);
                      EXPECT_EQ(dialog.Grid->GetCellValue(0, 0), "") << "nothing read while typing";
                      MoveFocusTo(output);
                      const std::vector<wxString> figures{"Info", "11", "6.86e+02 lm", "1.00e+00 w"};
                      EXPECT_TRUE(PumpUntil([&] { return GridColumn(dialog.Grid) == figures; }))
                          << dialog.Grid->GetCellValue(1, 0);
                      TypeInto(output, dir + "/typed.txt");
                      MoveFocusTo(dialog.WattToLumenButton);
                      Click(dialog.WattToLumenButton);
                      EXPECT_EQ(dialog.Grid->GetColLabelValue(0), "New info");

                      TypeInto(source, text);
                      EXPECT_EQ(source->GetValue().utf8_string(), text);
                      MoveFocusTo(output);
                      EXPECT_EQ(dialog.Grid->GetColLabelValue(0), "New info") << "unchanged";
                      Photograph(dialog, "unit_converter_typed_source");
                      dialog.Hide();
                      return wxID_CANCEL;
                  }),
                  ExpectMessageBox("Message", "Select a valid ray file."));
    EXPECT_EQ(ReadRays(RayFileSpeos, dir + "/typed.ray").size(), 11u);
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

// ---- transform rays ---------------------------------------------------------------

namespace {
std::vector<std::string> LogLines(wxListBox* log) {
    std::vector<std::string> lines;
    for (unsigned i = 0; i < log->GetCount(); ++i) lines.push_back(log->GetString(i).utf8_string());
    return lines;
}

// Waits for the export the dialog started and for its output to open (a
// copy whose header disagrees with its rays is offered the repair: no).
std::string WaitForExportedFile(CViewFrame* view, size_t open) {
    wxTEST_DIALOG(PumpUntil([&] { return OpenDocuments->Count() == open + 1 && !JobRegistry::AnyJobRunning(); }, 60000),
                  DriveDialog<CCorrectRayFileDlg>([](CCorrectRayFileDlg&) { return wxID_CANCEL; }).Optional());
    Pump(50);
    return view->CurrentDataSet ? view->CurrentDataSet->GetFilePath() : std::string();
}
}  // namespace

TEST_F(RayToolsTest, TransformPreviewsTwiceThenExportsTheXZSymmetry) {
    const std::string source = Copy("ansys_test_08_dat.DAT");
    Load(source);
    const std::vector<Ray> rays = ReadRays(RayFileZemax, source);
    ASSERT_EQ(rays.size(), 11u);
    Command(ID_TransformRays);
    CTransformDlg& dialog = *frame->TransformDialog;
    ASSERT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.GetTitle(), "Transform rays");
    EXPECT_EQ(LogLines(dialog.Log), std::vector<std::string>{TransformLogHeader});
    for (int preview = 0; preview < 2; ++preview) {
        dialog.Fields[0]->SetValue("10");
        Click(dialog.PreviewButton);
        for (wxTextCtrl* field : dialog.Fields) EXPECT_EQ(field->GetValue(), "0.0");
    }
    EXPECT_EQ(LogLines(dialog.Log), (std::vector<std::string>{
                                        "Transformation Log. ([ Tx, Ty, Tz ]  [ Rx , Ry, Rz ])",
                                        "([ 10.00, 0.00, 0.00 ]  [ 0.0, 0.0, 0.0 ])",
                                        "([ 10.00, 0.00, 0.00 ]  [ 0.0, 0.0, 0.0 ])",
                                        "Final = ([ 20.00, 0.00, 0.00 ]  [ 0.0, 0.0, 0.0 ])",
                                    }));
    EXPECT_EQ(view->CurrentDataSet->RayFile->modelMatrix(0, 3), 20);
    // One mirror at a time.
    dialog.MirrorYZ->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, dialog.MirrorXY->GetId());
    tick.SetEventObject(dialog.MirrorXY);
    dialog.MirrorXY->SetValue(true);
    dialog.MirrorXY->GetEventHandler()->ProcessEvent(tick);
    EXPECT_FALSE(dialog.MirrorYZ->GetValue());
    dialog.MirrorXY->SetValue(false);
    dialog.Raise();
    Pump(150);
    SaveScreenScreenshot("transform_previewed");

    const size_t open = OpenDocuments->Count();
    Click(dialog.SymmetryXZButton);
    EXPECT_FALSE(dialog.IsShown());
    const std::string output = WaitForExportedFile(view, open);
    ASSERT_NE(output, source);
    const std::vector<Ray> written = ReadRays(RayFileZemax, output);
    ASSERT_EQ(written.size(), 22u);
    EXPECT_NEAR(FluxSum(written), FluxSum(rays), 1e-5);
    for (size_t i = 0; i < rays.size(); ++i) {
        EXPECT_FLOAT_EQ(written[i].x, rays[i].x + 20);
        EXPECT_FLOAT_EQ(written[i + 11].y, -rays[i].y);
        EXPECT_FLOAT_EQ(written[i + 11].flux, rays[i].flux / 2);
    }
    fs::remove(output);
}

TEST_F(RayToolsTest, TransformOfASpeosFileKeepsTheWavelengthOfEveryCopy) {
    const std::string source = Copy("ansys_test_08_ray.ray");
    Load(source);
    Command(ID_TransformRays);
    CTransformDlg& dialog = *frame->TransformDialog;
    dialog.Fields[5]->SetValue("90");
    const size_t open = OpenDocuments->Count();
    Click(dialog.SymmetryXYButton);
    const std::string output = WaitForExportedFile(view, open);
    ASSERT_NE(output, source);
    EXPECT_EQ(SpeosWavelengths(output), std::vector<float>(22, 550.0f));
    fs::remove(output);
}

// While an export of the file runs no other starts: the dialog says so
// and stays; closed, it drops the preview.
TEST_F(RayToolsTest, TransformRefusedWhileAnExportOfTheFileRuns) {
    Load(Copy("ansys_test_08_dat.DAT"));
    Command(ID_TransformRays);
    CTransformDlg& dialog = *frame->TransformDialog;
    // Closed before the server maps it, a window would be marked shown again.
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen(); }));
    IFile& file = *view->CurrentDataSet->RayFile;
    ASSERT_TRUE(JobRegistry::TryAddJob(view->CurrentDataSet->Id, "export"));
    wxTEST_DIALOG(Click(dialog.TransformButton), ExpectMessageBox("Information", TransformBusyText));
    JobRegistry::RemoveJob(view->CurrentDataSet->Id);
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(OpenDocuments->Count(), 1u);
    dialog.Fields[1]->SetValue("abc");
    dialog.Fields[2]->SetValue("1,5");
    Click(dialog.PreviewButton);
    EXPECT_EQ(LogLines(dialog.Log).back(), "Final = ([ 0.00, 0.00, 1.00 ]  [ 0.0, 0.0, 0.0 ])");
    EXPECT_EQ(file.modelMatrix(2, 3), 1);
    dialog.Close();
    Pump(20);
    EXPECT_EQ(file.modelMatrix(2, 3), 0);
    Command(ID_TransformRays);
    EXPECT_EQ(LogLines(dialog.Log), std::vector<std::string>{TransformLogHeader});
}

// An angle beyond a full turn (1e39 typed about Y) turned the rays by an
// angle of its rounding, and a distance beyond a record's float (1e43, or
// 3e38 after a step of 2e38) left them where they were without a word: each
// is refused with a message, the rays, log and fields as they were, no
// export started.
TEST_F(RayToolsTest, TransformRefusesAStepNoRecordCanHold) {
    Load(Copy("ansys_test_08_dat.DAT"));
    Command(ID_TransformRays);
    CTransformDlg& dialog = *frame->TransformDialog;
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen(); }));
    IFile& file = *view->CurrentDataSet->RayFile;
    dialog.Fields[1]->SetValue("2e38");
    Click(dialog.PreviewButton);
    const std::vector<std::string> log = LogLines(dialog.Log);
    ASSERT_EQ(log.back(), "Final = ([ 0.00, " + FormatInCLocale("%.2f", 2e38) + ", 0.00 ]  [ 0.0, 0.0, 0.0 ])");
    const Matrix4d before = file.ModelMatrix();
    struct Case {
        size_t field;
        const char* text;
        const char* refusal;
    };
    for (const Case& c : {Case{4, "1e39", RotationAnglesInvalidText}, Case{0, "1e43", TransformRangeInvalidText},
                          Case{2, "-1e400", TransformRangeInvalidText}, Case{1, "3e38", TransformRangeInvalidText}}) {
        SCOPED_TRACE(c.text);
        for (wxTextCtrl* field : dialog.Fields) field->SetValue("0.0");
        dialog.Fields[c.field]->SetValue(c.text);
        dialog.Fields[c.field == 0 ? 5 : 0]->SetValue("5");
        wxTEST_DIALOG(Click(dialog.PreviewButton), ExpectMessageBox("Error", c.refusal));
        EXPECT_EQ(LogLines(dialog.Log), log);
        EXPECT_EQ(dialog.Fields[c.field]->GetValue(), c.text);
        const size_t open = OpenDocuments->Count();
        wxTEST_DIALOG(Click(dialog.TransformButton), ExpectMessageBox("Error", c.refusal));
        EXPECT_TRUE(dialog.IsShown());
        EXPECT_FALSE(view->CurrentDataSet->IsExporting());
        Pump(50);
        EXPECT_EQ(OpenDocuments->Count(), open);
        for (size_t i = 0; i < 16; ++i) EXPECT_EQ(file.ModelMatrix().m[i], before.m[i]) << i;
    }
    // A full turn is an angle like any other.
    for (wxTextCtrl* field : dialog.Fields) field->SetValue("0.0");
    dialog.Fields[4]->SetValue("360");
    Click(dialog.PreviewButton);
    EXPECT_EQ(LogLines(dialog.Log).back(),
              "Final = ([ 0.00, " + FormatInCLocale("%.2f", 2e38) + ", 0.00 ]  [ 0.0, 360.0, 0.0 ])");
}

// ---- ray-subset export ------------------------------------------------------------

TEST_F(RayToolsTest, SubsetOfTheCylinderWithItsFluxAndReload) {
    const std::string source = Copy("tm25_Cyl10k.1.ray");
    Load(source);
    const std::string output = dir + "/subset.txt";
    wxTEST_DIALOG(Command(ID_ExportRaySubset), DriveDialog<CRaysetDlg>([&](CRaysetDlg& dialog) {
                      EXPECT_EQ(dialog.GetTitle(), "Export ray-subset");
                      EXPECT_EQ(dialog.Warning->GetLabel(), RaysetWarningText);
                      EXPECT_EQ(dialog.RayCountValue->GetLabel(), "10000");
                      EXPECT_EQ(dialog.TargetCount->GetValue(), "10000");
                      EXPECT_EQ(dialog.TargetFlux->GetValue(), dialog.FluxValue->GetLabel());
                      EXPECT_FALSE(dialog.Gauge->IsShown());
                      // LightTools text named .ray: the name the picker shows is text.
                      Pick(dialog.OutputPicker, dir + "/subset.ray");
                      EXPECT_EQ(dialog.OutputPicker->GetPath(), output);
                      dialog.TargetCount->SetValue("1000");
                      dialog.TargetFlux->SetValue("500");
                      Photograph(dialog, "subset_export");
                      Click(dialog.ExportAndReloadButton);
                      EXPECT_EQ(dialog.GetTitle(), RaysetDoneTitle);
                      EXPECT_TRUE(dialog.ExportButton->IsEnabled());
                      return wxID_OK;
                  }));
    EXPECT_EQ(Files(), (std::vector<std::string>{"subset.txt", "tm25_Cyl10k.1.ray"}));
    const std::vector<Ray> rays = ReadRays(RayFileLightTools, output);
    ASSERT_EQ(rays.size(), 1000u);
    EXPECT_NEAR(FluxSum(rays), 500, 1e-2);
    const std::vector<Ray> all = ReadRays(RayFileLightTools, source);
    EXPECT_EQ(rays.front().x, all.front().x);
    EXPECT_EQ(rays.back().z, all[999].z);
    ASSERT_TRUE(PumpUntil([&] { return OpenDocuments->Count() == 2u; }));
    EXPECT_EQ(view->CurrentDataSet->GetFilePath(), output);
}

// The flux of the file stands in the target field in full ("1.000000e+04",
// not "1.000000e+"): a value cut at the field's edge reads as another number.
TEST_F(RayToolsTest, SubsetFieldsShowTheirWholeNumbers) {
    Load(Copy("tm25_Cyl10k.1.ray"));
    wxTEST_DIALOG(Command(ID_ExportRaySubset), DriveDialog<CRaysetDlg>([&](CRaysetDlg& dialog) {
                      dialog.Show();
                      EXPECT_TRUE(PumpUntil([&] { return MappedByServer(&dialog); }));
                      Pump(50);
                      for (wxTextCtrl* field : {dialog.TargetFlux, dialog.TargetCount}) {
                          const wxString text = field->GetValue();
                          SCOPED_TRACE(text.utf8_string());
                          EXPECT_FALSE(text.empty());
                          const int needed = field->GetSizeFromTextSize(field->GetTextExtent(text).x).x;
                          EXPECT_GE(field->GetSize().x, needed);
                      }
                      SaveScreenScreenshot("subset_whole_numbers");
                      return wxID_CANCEL;
                  }));
}

// An output name typed key by key with the format's extension is written
// as typed; one typed without it gets it when the user moves on.
TEST_F(RayToolsTest, SubsetOutputNameTypedWithItsExtensionIsKept) {
    const std::string source = Copy("tm25_Cyl10k.1.ray");
    Load(source);
    wxTEST_DIALOG(Command(ID_ExportRaySubset), DriveDialog<CRaysetDlg>([&](CRaysetDlg& dialog) {
                      dialog.Show();
                      dialog.Raise();
                      wxTextCtrl* name = dialog.OutputPicker->GetTextCtrl();
                      TypeInto(name, dir + "/plain");
                      MoveFocusTo(dialog.TargetCount);
                      EXPECT_TRUE(PumpUntil([&] { return dialog.OutputPicker->GetPath() == dir + "/plain.txt"; }))
                          << dialog.OutputPicker->GetPath();
                      TypeInto(name, dir + "/ncsub.txt");
                      EXPECT_EQ(name->GetValue().utf8_string(), dir + "/ncsub.txt");
                      MoveFocusTo(dialog.TargetCount);
                      EXPECT_EQ(dialog.OutputPicker->GetPath().utf8_string(), dir + "/ncsub.txt");
                      dialog.TargetCount->SetValue("100");
                      Click(dialog.ExportButton);
                      return wxID_OK;
                  }));
    EXPECT_EQ(Files(), (std::vector<std::string>{"ncsub.txt", "tm25_Cyl10k.1.ray"}));
    EXPECT_EQ(ReadRays(RayFileLightTools, dir + "/ncsub.txt").size(), 100u);
}

// A Speos file (its header's lumen total 0) gives a Speos subset with its
// wavelength; a refused check keeps the dialog, a second export refuses the
// name now taken.
TEST_F(RayToolsTest, SubsetOfASpeosFileKeepsItsWavelength) {
    const std::string source = Copy("ansys_test_08_sdf_reference.ray");
    Load(source);
    const std::string output = dir + "/part_Speos.ray";
    wxTEST_DIALOG(Command(ID_ExportRaySubset), DriveDialog<CRaysetDlg>([&](CRaysetDlg& dialog) {
                      dialog.Show();
                      EXPECT_EQ(dialog.FluxValue->GetLabel(), "0.000000e+00");
                      EXPECT_EQ(dialog.RayCountValue->GetLabel(), "11");
                      Pick(dialog.OutputPicker, dir + "/part");
                      EXPECT_EQ(dialog.OutputPicker->GetPath(), dir + "/part.ray");
                      dialog.TargetCount->SetValue("5");
                      Click(dialog.ExportButton);  // target flux 0
                      EXPECT_TRUE(dialog.IsShown());
                      dialog.TargetFlux->SetValue("2,5");
                      Click(dialog.ExportButton);
                      EXPECT_FALSE(dialog.IsShown());
                      return wxID_OK;
                  }),
                  ExpectMessageBox("Error", InvalidTargetFluxText));
    EXPECT_EQ(Files(), (std::vector<std::string>{"ansys_test_08_sdf_reference.ray", "part_Speos.ray"}));
    EXPECT_EQ(SpeosWavelengths(output), std::vector<float>(5, 1000.0f));
    EXPECT_NEAR(FluxSum(ReadRays(RayFileSpeos, output)), 2, 1e-5);
    EXPECT_EQ(OpenDocuments->Count(), 1u);
    wxTEST_DIALOG(Command(ID_ExportRaySubset), DriveDialog<CRaysetDlg>([&](CRaysetDlg& dialog) {
                      Pick(dialog.OutputPicker, dir + "/part.ray");
                      dialog.TargetFlux->SetValue("1");
                      Click(dialog.ExportAndReloadButton);
                      return wxID_CANCEL;
                  }),
                  ExpectMessageBox("Error", OutputFileExistsText));
    Pump(50);
    EXPECT_EQ(OpenDocuments->Count(), 1u);
}

// A far field has no rays to export; while an export runs nothing else
// can be started.
TEST_F(RayToolsTest, SubsetRefusesAFarFieldAndRestsWhileBusy) {
    Load(std::string(LS_SHARED_DATA_DIR) + "/ldt/pyldt_sample1.ldt");
    ASSERT_FALSE(view->CurrentDataSet->RayFile);
    wxTEST_DIALOG(Command(ID_ExportRaySubset), DriveDialog<CRaysetDlg>([&](CRaysetDlg& dialog) {
                      EXPECT_EQ(dialog.RayCountValue->GetLabel(), "0");
                      Pick(dialog.OutputPicker, dir + "/none");
                      EXPECT_EQ(dialog.OutputPicker->GetPath(), dir + "/none") << "no format to name it by";
                      dialog.TargetCount->SetValue("1");
                      dialog.TargetFlux->SetValue("1");
                      Click(dialog.ExportAndReloadButton);
                      dialog.SetBusy(true);
                      EXPECT_FALSE(dialog.ExportButton->IsEnabled());
                      EXPECT_FALSE(dialog.ExportAndReloadButton->IsEnabled());
                      EXPECT_FALSE(dialog.OutputPicker->IsEnabled());
                      EXPECT_TRUE(dialog.Gauge->IsShown());
                      dialog.SetBusy(false);
                      EXPECT_TRUE(dialog.ExportButton->IsEnabled());
                      EXPECT_FALSE(dialog.Gauge->IsShown());
                      return wxID_CANCEL;
                  }),
                  ExpectMessageBox("Error", NoRayFileToExportText));
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(OpenDocuments->Count(), 1u);
}

// ---- random check -----------------------------------------------------------------

namespace {
// Pixels of the canvas that are not its background. The canvas swaps its
// buffers; Mesa's software swap copies, so the back buffer still holds
// the frame drawn last.
int DrawnPixels(FilterGLCanvas* canvas) {
    canvas->SetCurrent(*MainFrame->GetView()->Context());
    const wxImage image = ReadCanvasPixels(canvas);
    const unsigned char* rgb = image.GetData();
    int drawn = 0;
    for (size_t i = 0; i < size_t(image.GetWidth()) * image.GetHeight() * 3; i += 3)
        if (std::abs(rgb[i] - 77) > 2 || std::abs(rgb[i + 1] - 102) > 2 || std::abs(rgb[i + 2] - 153) > 2) ++drawn;
    return drawn;
}
}  // namespace

TEST_F(RayToolsTest, RandomCheckDrawsTheCylinderAndRefusesABadStart) {
    // The program's own budget: half of it, 125,000 rays, may be read.
    const int budget = RenderedRayBudget.exchange(250000);
    struct Restore {
        int budget;
        ~Restore() { RenderedRayBudget = budget; }
    } restore{budget};
    Load(Copy("tm25_Cyl10k.1.ray"));
    Command(ID_RandomCheck);
    CRandomCheckFrame& check = *frame->RandomCheckFrame;
    ASSERT_TRUE(PumpUntil([&] { return check.Canvas->IsShownOnScreen() && check.Canvas->GetClientSize().y > 50; }));
    EXPECT_EQ(check.StartField->GetValue(), "0");
    EXPECT_EQ(check.CountField->GetValue(), "10000");
    Click(check.ReadButton);
    ASSERT_TRUE(check.Canvas->VertexData);
    EXPECT_EQ(check.Canvas->VertexData->PrimitiveCount(), 10000u);
    Pump(100);
    check.RenderCanvas();
    EXPECT_GT(DrawnPixels(check.Canvas), 500);
    SaveScreenScreenshot("random_check_cylinder");

    check.StartField->SetValue("20000");
    wxTEST_DIALOG(Click(check.ReadButton), ExpectMessageBox("Error", "Bad start ray number."));
    EXPECT_FALSE(check.Canvas->VertexData);
    Pump(100);
    check.RenderCanvas();
    EXPECT_EQ(DrawnPixels(check.Canvas), 0);
    SaveScreenScreenshot("random_check_bad_start");

    // Closed and opened again: empty until the next read, the fields kept.
    check.StartField->SetValue("9990");
    Click(check.ReadButton);
    EXPECT_EQ(check.Canvas->VertexData->PrimitiveCount(), 10u);
    check.Close();
    Pump(20);
    EXPECT_FALSE(check.Canvas->VertexData);
    Command(ID_RandomCheck);
    EXPECT_EQ(check.StartField->GetValue(), "9990");
    // The window lives on: the next test meets its defaults again.
    check.StartField->SetValue("0");
}
