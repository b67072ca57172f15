// The far-field dialogs driven through the main window's commands as a user
// meets them: "View eulumdat information", the export tool's header editor
// and its save, "Load second far-field file", and "Export VRML".
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/toolbar.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <dlfcn.h>

#include <functional>
#include <sstream>

#include "app/gui/App.h"
#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "core/Settings.h"
#include "farfield/ComparedFarField.h"
#include "farfield/LdtEdit.h"
#include "farfield/LdtFile.h"
#include "farfield/VrmlExport.h"
#include "farfield/gui/CompareLDT.h"
#include "farfield/gui/FarFieldDialogHost.h"
#include "farfield/gui/LdtEditDlg.h"
#include "gui/GuiTest.h"
#include "gui/MainWindowTest.h"
#include "gui/ModalTesting.h"
#include "support/Fakes.h"
#include "view/DataSet.h"
#include "view/FileLoading.h"
#include "view/gui/ViewFrame.h"
#include "support/MainViewFixture.h"

namespace {

const std::string kCu3 = std::string(LS_SHARED_DATA_DIR) + "/ies/cu_3.IES";                 // 24 C-planes
const std::string kSample10 = std::string(LS_SHARED_DATA_DIR) + "/ldt/pyldt_sample10.ldt";  // 24
const std::string kSample2 = std::string(LS_SHARED_DATA_DIR) + "/ldt/pyldt_sample2.ldt";    // 72
const std::string kSample4 = std::string(LS_SHARED_DATA_DIR) + "/ldt/pyldt_sample4.ldt";

// Runs `body` on a modal dialog of ours instead of its modal loop; the
// dialog's ShowModal returns what it returns.
template <class Dialog>
class WithDialog final : public wxExpectModalBase<Dialog, WithDialog<Dialog>> {
public:
    // The hook calls `body` in place of the dialog's modal loop, and the dialog's ShowModal
    // returns what `body` returns.
    explicit WithDialog(std::function<int(Dialog*)> body) : body_(std::move(body)) {}

protected:
    int OnInvoked(Dialog* dialog) const override { return body_(dialog); }

private:
    std::function<int(Dialog*)> body_;
};

// Answers a file dialog with `path`, after `check` has looked at it.
class AnswerFile final : public wxExpectModalBase<wxFileDialog, AnswerFile> {
public:
    AnswerFile(const std::string& path, std::function<void(wxFileDialog*)> check = {})
        : path_(path), check_(std::move(check)) {}

protected:
    // `check` runs before the path is set, so it sees the dialog exactly as the code under test
    // set it up (message, directory, filename, wildcard). Returning wxID_OK lets the caller go on
    // as if the user had confirmed.
    int OnInvoked(wxFileDialog* dialog) const override {
        if (check_) check_(dialog);
        dialog->SetPath(wxString(path_.c_str(), *wxConvFileName));
        return wxID_OK;
    }

private:
    std::string path_;
    std::function<void(wxFileDialog*)> check_;
};

// Answers a message box, keeping its text.
class KeepMessage final : public wxExpectModalBase<wxMessageDialog, KeepMessage> {
public:
    // `text` must outlive the expectation, because the message is written through it when the box
    // appears. The answer defaults to OK.
    KeepMessage(std::string* text, int answer = wxID_OK) : text_(text), answer_(answer) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        *text_ = std::string(dialog->GetMessage().utf8_str());
        return answer_;
    }

private:
    std::string* text_;
    int answer_;
};

// Whether the file dialog's current GTK filter lists a file of that name:
// what the user sees in the list, asked of GTK itself.
bool FilterLists(wxFileDialog* dialog, const char* name) {
    // Mirrors GTK's filter-info struct, which is filled and passed to GTK's own filter test.
    struct FilterInfo {
        int contains;
        const char* filename;
        const char* uri;
        const char* displayName;
        const char* mimeType;
    };
    using GetFilter = void* (*)(void*);
    using Filter = int (*)(void*, const FilterInfo*);
    // The GTK functions are looked up at run time from the loaded libraries, so the test needs no
    // GTK headers.
    auto getFilter = reinterpret_cast<GetFilter>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_filter"));
    auto filter = reinterpret_cast<Filter>(dlsym(RTLD_DEFAULT, "gtk_file_filter_filter"));
    // Without the GTK functions, the helper records a failure and returns false, so a caller's
    // EXPECT_TRUE fails as well.
    if (!getFilter || !filter) {
        ADD_FAILURE() << "GTK's file filter functions";
        return false;
    }
    // The wx dialog's native handle is the GTK chooser. No selected filter means nothing can be
    // listed, so the helper returns false.
    void* current = getFilter(dialog->GetHandle());
    if (!current) return false;
    const FilterInfo info{1 | 4, name, nullptr, name, nullptr};  // file name and display name
    return filter(current, &info) != 0;
}

// Splits on newlines and drops a trailing carriage return, so CRLF files compare line by line. A
// last line without a newline is still kept, and empty input gives no lines.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(bytes);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class FarFieldDialogsTest : public MainWindowTest {
protected:
    // Each test writes into its own temporary output directory, created with any missing parents.
    // The previous output directory is saved here and restored in TearDown, so the setting does
    // not outlive the test.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShowMainWindow(false));
        ActivateMainWindow();
        savedOutput = GetOutputDirectory();
        output = std::string(TestTempDir().fn_str()) + "/dialogs-out/";
        wxFileName::Mkdir(wxString(output.c_str(), *wxConvFileName), 0700, wxPATH_MKDIR_FULL);
        SetOutputDirectory(output);
    }
    void TearDown() override {
        CloseEverything();
        SetOutputDirectory(savedOutput);
    }
    LDTFile* Open(const std::string& path) {
        // The load uses the current ray budget. UpdateUI then lets the frame pick up the new data
        // set before Current reads it.
        EXPECT_TRUE(view->LoadFile(path, RenderedRayBudget.load())) << path;
        frame->UpdateUI();
        return Current();
    }
    LDTFile* Current() {
        DataSet* dataSet = frame->GetCurrentDataSet();
        // Returns null when no data set is open or when its far field is not an LDTFile.
        return dataSet ? dynamic_cast<LDTFile*>(dataSet->FarField.get()) : nullptr;
    }
    // Shows a dialog the hook stands in for, so that it can be seen.
    void Look(wxDialog* dialog, const wxString& name) {
        dialog->Show();
        PumpUntil([&] { return dialog->IsShownOnScreen(); }, 3000);
        Pump(300);
        SaveScreenScreenshot(name);
        dialog->Hide();
    }

    std::string savedOutput, output;
};

}  // namespace

TEST_F(FarFieldDialogsTest, ViewEulumdatInformationShowsTheHeaderReadOnly) {
    LDTFile* far = Open(kSample4);
    ASSERT_TRUE(far);
    // The header is taken from the document itself, so the dialog's fields can be checked against
    // it.
    const TLdtInfo& info = *far->GetInfo();
    bool seen = false;
    wxTEST_DIALOG(Command(ID_ViewEulumdatInfo), WithDialog<CLdtEditDlg>([&](CLdtEditDlg* dialog) {
                      seen = true;
                      EXPECT_TRUE(dialog->ReadOnly);
                      EXPECT_EQ(dialog->GetTitle(), "Eulumdat information");
                      EXPECT_EQ(dialog->Notebook->GetSelection(), 0) << "opens on Main info";
                      EXPECT_FALSE(dialog->SaveButton->IsShown());
                      EXPECT_FALSE(dialog->ApplyButton->IsShown());
                      EXPECT_FALSE(dialog->CompanyText->IsEnabled());
                      EXPECT_FALSE(dialog->LampCountText->IsEnabled());
                      EXPECT_FALSE(dialog->LorlToggle->IsEnabled());
                      EXPECT_TRUE(dialog->LampSetChoice->IsEnabled()) << "only the set choice reacts";
                      EXPECT_EQ(dialog->CompanyText->GetValue(), wxString(info.company.c_str(), wxConvISO8859_1));
                      // These are the downlight's grid values: 24 planes × 15° cover 360°, and 37
                      // angles × 5° span 0° to 180°.
                      EXPECT_EQ(dialog->CPlaneCountText->GetValue(), "24");
                      EXPECT_EQ(dialog->CStepText->GetValue(), "15.00");
                      EXPECT_EQ(dialog->GammaCountText->GetValue(), "37");
                      EXPECT_EQ(dialog->GammaStepText->GetValue(), "5.00");
                      EXPECT_EQ(dialog->SymmetryText->GetValue(), "No symmetry") << "read files are expanded";
                      EXPECT_EQ(dialog->LorlText->GetValue(), wxString::FromUTF8(LdtFixedText(info.LORL, 1)));
                      EXPECT_EQ(dialog->LampSetChoice->GetCount(), info.lampSets.size());
                      EXPECT_EQ(dialog->SetFluxText->GetValue(),
                                wxString::FromUTF8(LdtFixedText(info.lampSets[0].flux, 2)));
                      EXPECT_FALSE(dialog->OneLampFluxText->IsShown()) << "TTL rows only for TTL files";
                      Look(dialog, "farfield-editor-readonly");
                      return wxID_CANCEL;
                  }));
    // This makes sure the hook ran at all, since the checks inside would be skipped silently
    // otherwise.
    EXPECT_TRUE(seen);
    EXPECT_EQ(Current(), far) << "the far field stays open";
}

// A new user's road: "Load file" lists and opens cu_3.IES; "View eulumdat
// information"; "Export VRML"; "Load second far-field file" with another C
// count (refused), then with the same; the export tool with LORL changed to
// half, saved as EULUMDAT into the output directory under the proposed name,
// the document closed; the saved file opens again.
TEST_F(FarFieldDialogsTest, NewUsersRoadThroughAnIesFile) {
    // Loading runs through a queue. The pump waits up to 30 s for the queue to drain and a far
    // field to become current. The check confirms the dialog lists the upper-case .IES name.
    wxTEST_DIALOG(
        {
            Command(ID_LoadFileTool);
            PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy() && Current(); }, 30000);
        },
        AnswerFile(kCu3, [](wxFileDialog* files) { EXPECT_TRUE(FilterLists(files, "cu_3.IES")); }));
    LDTFile* far = Current();
    ASSERT_TRUE(far);
    wxTEST_DIALOG(Command(ID_ViewEulumdatInfo), WithDialog<CLdtEditDlg>([&](CLdtEditDlg* dialog) {
                      EXPECT_TRUE(dialog->ReadOnly);
                      EXPECT_EQ(dialog->CPlaneCountText->GetValue(), "24");
                      return wxID_CANCEL;
                  }));
    const std::string vrml = output + "cu_3.vrml";
    wxTEST_DIALOG(Command(ID_ExportVrml), AnswerFile(vrml));
    // rfind with position 0 tests only for the prefix, so the result is 0 exactly when the file
    // starts with the VRML header.
    EXPECT_EQ(ReadBytes(vrml).rfind("#VRML V2.0 utf8", 0), 0u);
    {
        CollectingLog log;
        // 72 C-planes over 24 are refused. The log collects the refusal, and the dialog is then
        // cancelled.
        wxTEST_DIALOG(Command(ID_LoadSecondFarField), WithDialog<CCompareLDT>([&](CCompareLDT* dialog) {
                          ClickButton(dialog->LoadButton);
                          return wxID_CANCEL;
                      }),
                      AnswerFile(kSample2));
        EXPECT_EQ(log.texts, std::vector<std::string>{PhiCountDiffersText});
    }
    // The second file has the same 24 planes, so this load is accepted.
    wxTEST_DIALOG(Command(ID_LoadSecondFarField), WithDialog<CCompareLDT>([&](CCompareLDT* dialog) {
                      ClickButton(dialog->LoadButton);
                      return wxID_OK;
                  }),
                  AnswerFile(kSample10));
    EXPECT_TRUE(far->compared);
    view->Render();

    // The old LORL and peak intensity are kept so the reopened file's scaling can be checked.
    // GetMaximum reports the peak's angles through `c` and `g`.
    const float oldLorl = far->GetInfo()->LORL;
    double c = 0, g = 0;
    const float oldMaximum = far->GetMaximum(c, g);
    // The same one-decimal text is typed into the dialog and used for the checks. For example, a
    // LORL of 83.0 gives "41.5".
    const std::string newLorl = LdtFixedText(oldLorl / 2, 1);
    const std::string saved = output + "cu_3_KORVA_LumaScope.ldt";
    wxTEST_DIALOG(Command(ID_Export), WithDialog<CLdtEditDlg>([&](CLdtEditDlg* dialog) {
                      EXPECT_FALSE(dialog->ReadOnly);
                      EXPECT_TRUE(dialog->RequiredFieldsMarked) << "an IES import lacks the dimensions";
                      // Only the first dimension field is flagged red. The field at index 5 is
                      // not.
                      EXPECT_EQ(dialog->DimensionTexts[0]->GetBackgroundColour(), *wxRED);
                      EXPECT_NE(dialog->DimensionTexts[5]->GetBackgroundColour(), *wxRED);
                      EXPECT_TRUE(dialog->SaveButton->IsShown());
                      EXPECT_TRUE(dialog->LorlToggle->IsEnabled());
                      EXPECT_FALSE(dialog->LorlText->IsEnabled());
                      EXPECT_TRUE(dialog->CompanyText->GetValue().EndsWith(wxString::FromUTF8("\xC2\xAE")))
                          << "the company line's registered sign";
                      dialog->LorlToggle->SetValue(true);
                      // SetValue does not emit an event, so the toggle event is sent by hand. That
                      // is what makes the dialog enable the LORL field.
                      wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, dialog->LorlToggle->GetId());
                      dialog->LorlToggle->GetEventHandler()->ProcessEvent(toggle);
                      EXPECT_TRUE(dialog->LorlText->IsEnabled());
                      // ChangeValue sets the text without a change event. The dialog reads these
                      // fields when Save is clicked.
                      dialog->LorlText->ChangeValue(wxString::FromUTF8(newLorl));
                      dialog->DimensionTexts[0]->ChangeValue("120");
                      dialog->LuminaireNameText->ChangeValue("Edited");
                      Look(dialog, "farfield-editor-export");
                      // Save opens the file dialog answered below, writes the file, and closes the
                      // document while the dialog is still running.
                      ClickButton(dialog->SaveButton);
                      EXPECT_TRUE(dialog->DocumentClosed);
                      return wxID_CANCEL;
                  }),
                  AnswerFile(saved, [&](wxFileDialog* files) {
                      EXPECT_EQ(files->GetMessage(), "Save file");
                      EXPECT_EQ(wxFileName::DirName(files->GetDirectory()).GetFullPath(),
                                wxFileName::DirName(wxString(output.c_str(), *wxConvFileName)).GetFullPath())
                          << "opens in the output directory";
                      EXPECT_EQ(files->GetFilename(), "cu_3_KORVA_LumaScope.ldt");
                      EXPECT_EQ(files->GetWildcard(), "IES/Import files|*.ldt");
                  }));
    EXPECT_EQ(Current(), nullptr) << "the saved file was closed";
    EXPECT_EQ(frame->GetCurrentDataSet(), nullptr);

    const std::string bytes = ReadBytes(saved);
    const std::vector<std::string> lines = Lines(bytes);
    ASSERT_GT(lines.size(), 30u);
    ASSERT_FALSE(lines[0].empty());
    // The company line ends in the registered sign, shown in the dialog as UTF-8 but saved as its
    // single Latin-1 byte.
    EXPECT_EQ(lines[0].back(), '\xAE') << "line 1 keeps its Latin-1 byte";
    // Index 8 holds the luminaire name and index 12 the first dimension, as typed in the dialog.
    EXPECT_EQ(lines[8], "Edited");
    EXPECT_EQ(lines[12], "120");

    // The saved file opens as a far field with the new LORL and the table
    // scaled with it.
    RecordingMessages messages;
    LDTFile* reopened = Open(saved);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(messages.Texts().empty()) << "no LORL the table contradicts: " << messages.Texts().front();
    EXPECT_NEAR(reopened->GetInfo()->LORL, std::stof(newLorl), 0.6);
    // The peak must scale with LORL. For example, an old peak of 1000 with LORL going from 83.0 to
    // 41.5 expects 500, within 10.
    EXPECT_NEAR(reopened->GetMaximum(c, g), oldMaximum * std::stof(newLorl) / oldLorl, oldMaximum * 0.01);
}

TEST_F(FarFieldDialogsTest, AFailedSaveKeepsTheDialogAndTheFile) {
    LDTFile* far = Open(kSample4);
    ASSERT_TRUE(far);
    const std::string target = output + "full-disk.ldt";
    std::string error;
    // Writes are capped at 64 bytes, so the save fails partway. The error box is answered by
    // KeepMessage, which keeps its text.
    WithFileSizeLimit(64, [&] {
        wxTEST_DIALOG(Command(ID_Export), WithDialog<CLdtEditDlg>([&](CLdtEditDlg* dialog) {
                          ClickButton(dialog->SaveButton);
                          EXPECT_FALSE(dialog->DocumentClosed);
                          EXPECT_EQ(Current(), far) << "the document stays open while the dialog runs";
                          return wxID_CANCEL;
                      }),
                      AnswerFile(target), KeepMessage(&error));
        return true;
    });
    EXPECT_NE(error.find("Can not write file"), std::string::npos) << error;
    EXPECT_EQ(Current(), far) << "the document stays open";
    // The failed write must leave no file behind at the target path.
    EXPECT_FALSE(wxFileExists(wxString(target.c_str(), *wxConvFileName))) << "no partial file";
}

TEST_F(FarFieldDialogsTest, ApplyOnAEulumdatFileChangesOnlyTheSetAndNoUndoesIt) {
    LDTFile* far = Open(kSample4);
    ASSERT_TRUE(far);
    const LampSet before = far->GetInfo()->lampSets[0];
    const float lorl = far->GetInfo()->LORL;
    const std::vector<float> table = far->GetInfo()->intensities;
    wxTEST_DIALOG(Command(ID_Export), WithDialog<CLdtEditDlg>([&](CLdtEditDlg* dialog) {
                      EXPECT_FALSE(dialog->RequiredFieldsMarked) << "a EULUMDAT file has its dimensions";
                      // A zero flux is rejected on Apply. A log text explains why, and the dialog
                      // stays unmodified.
                      dialog->SetFluxText->ChangeValue("0");
                      CollectingLog log;
                      ClickButton(dialog->ApplyButton);
                      EXPECT_FALSE(dialog->Modified);
                      EXPECT_EQ(log.texts, std::vector<std::string>{LdtFluxNullText});
                      // Doubling the flux and changing the lamp type are applied to the open
                      // document straight away.
                      dialog->SetFluxText->ChangeValue(wxString::FromUTF8(LdtFixedText(before.flux * 2, 2)));
                      dialog->LampTypeText->ChangeValue("Other lamp");
                      ClickButton(dialog->ApplyButton);
                      EXPECT_TRUE(dialog->Modified);
                      EXPECT_FLOAT_EQ(far->GetInfo()->lampSets[0].flux, before.flux * 2);
                      EXPECT_EQ(far->GetInfo()->lampSets[0].lampType, "Other lamp");
                      EXPECT_FLOAT_EQ(far->GetInfo()->LORL, lorl) << "a EULUMDAT file keeps its LORL";
                      EXPECT_EQ(far->GetInfo()->intensities, table) << "and its table";
                      std::string question;
                      // Closing the dialog with changes asks a question. The nested hook answers
                      // No, which discards the changes.
                      wxTEST_DIALOG(dialog->Close(), KeepMessage(&question, wxID_NO));
                      EXPECT_EQ(question, LdtUnsavedQuestion);
                      return wxID_CANCEL;
                  }));
    ASSERT_EQ(Current(), far);
    // After No, the lamp set is back to the values held before the dialog opened.
    EXPECT_FLOAT_EQ(far->GetInfo()->lampSets[0].flux, before.flux) << "closed without saving: the snapshot is back";
    EXPECT_EQ(far->GetInfo()->lampSets[0].lampType, before.lampType);
}

// "Load second far-field file": the dialog lists upper-case .IES files,
// refuses a file with another number of C-planes, and lays one with the
// same number over the current far field.
TEST_F(FarFieldDialogsTest, SecondFarFieldFileIsRefusedWithAnotherCountAndShownWithTheSame) {
    LDTFile* far = Open(kCu3);
    ASSERT_TRUE(far);
    ASSERT_EQ(far->GetCPlaneCount(), 24);
    CollectingLog log;
    wxTEST_DIALOG(Command(ID_LoadSecondFarField), WithDialog<CCompareLDT>([&](CCompareLDT* dialog) {
                      EXPECT_EQ(dialog->GetTitle(), "Second far-field file");
                      Look(dialog, "farfield-compare-dialog");
                      ClickButton(dialog->LoadButton);
                      return wxID_CANCEL;
                  }),
                  AnswerFile(kSample2, [](wxFileDialog* files) {
                      // The filter must list .IES, .ldt and .Ttl names in any case, and leave out
                      // .dat.
                      EXPECT_TRUE(FilterLists(files, "cu_1.IES")) << "upper-case extensions are listed";
                      EXPECT_TRUE(FilterLists(files, "a.ldt"));
                      EXPECT_TRUE(FilterLists(files, "b.Ttl"));
                      EXPECT_FALSE(FilterLists(files, "rays.dat"));
                  }));
    EXPECT_EQ(log.texts, std::vector<std::string>{PhiCountDiffersText});
    EXPECT_FALSE(far->compared) << "72 planes over 24: refused";

    wxTEST_DIALOG(Command(ID_LoadSecondFarField), WithDialog<CCompareLDT>([&](CCompareLDT* dialog) {
                      ClickButton(dialog->LoadButton);
                      return wxID_OK;
                  }),
                  AnswerFile(kSample10));
    ASSERT_TRUE(far->compared);
    // The accepted comparison is itself an LDTFile, marked as compared.
    auto* second = dynamic_cast<LDTFile*>(far->compared.get());
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isCompared);
    EXPECT_FALSE(second->planeChoices) << "no visible-planes window of its own";
    // Toggling the tool sends no command, so the menu event with its checked state is sent by
    // hand. This switches the view to the mesh that the screenshot shows.
    frame->GetToolBar()->ToggleTool(WxId(ID_View3DMesh), true);
    wxCommandEvent mesh(wxEVT_MENU, WxId(ID_View3DMesh));
    mesh.SetInt(1);
    frame->ProcessWindowEvent(mesh);
    SaveScreenshot(view->RenderAndCapture(), "farfield-compared-solids");

    // A second load replaces it; "Clear" takes it away.
    wxTEST_DIALOG(Command(ID_LoadSecondFarField), WithDialog<CCompareLDT>([&](CCompareLDT* dialog) {
                      ClickButton(dialog->LoadButton);
                      return wxID_OK;
                  }),
                  AnswerFile(kCu3));
    ASSERT_TRUE(far->compared);
    // Loading again replaces the comparison rather than adding a second one.
    EXPECT_EQ(far->compared->path, kCu3);
    // A file that cannot be read: the loader says why, the dialog closes
    // and the comparison stays.
    std::string refusal;
    wxTEST_DIALOG(Command(ID_LoadSecondFarField), WithDialog<CCompareLDT>([&](CCompareLDT* dialog) {
                      ClickButton(dialog->LoadButton);
                      return wxID_OK;
                  }),
                  AnswerFile(output + "missing.ldt"), KeepMessage(&refusal));
    // The refusal must name the missing file.
    EXPECT_NE(refusal.find("missing.ldt"), std::string::npos) << refusal;
    ASSERT_TRUE(far->compared);
    EXPECT_EQ(far->compared->path, kCu3);
    wxTEST_DIALOG(Command(ID_LoadSecondFarField), WithDialog<CCompareLDT>([&](CCompareLDT* dialog) {
                      // Clear needs no file dialog, so no file answer is queued for it.
                      ClickButton(dialog->ClearButton);
                      return wxID_OK;
                  }));
    EXPECT_FALSE(far->compared);
}

TEST_F(FarFieldDialogsTest, LoadWithoutAFarFieldDoesNothing) {
    ASSERT_EQ(frame->GetCurrentDataSet(), nullptr);
    CMainFrame& mainFrame = *frame;
    // A host with no current far field. Opening a file through it fails the test, so neither
    // button may reach a file load.
    struct NoFarField final : IFarFieldDialogHost {
        IFernInterface* CurrentFarField() override { return nullptr; }
        bool CurrentFarFieldFromRays() override { return false; }
        std::string CurrentSaveFilter() override { return {}; }
        void CloseCurrentDocument() override {}
        std::unique_ptr<IFernInterface> OpenFarFieldFile(const std::string&) override {
            ADD_FAILURE() << "nothing is opened";
            return nullptr;
        }
        void RedrawView() override {}
        wxWindow* DialogParent() override { return nullptr; }
    } host;
    // The dialog is built directly and not run modally, so the buttons' handlers are called on
    // their own.
    CCompareLDT dialog(&mainFrame, host, "Second far-field file", wxSize(311, 95));
    ClickButton(dialog.LoadButton);  // no file dialog expected: none may come
    // Clear with nothing to clear must pass quietly as well.
    ClickButton(dialog.ClearButton);
}

TEST_F(FarFieldDialogsTest, ExportVrmlWritesTheChosenFile) {
    LDTFile* far = Open(kCu3);
    ASSERT_TRUE(far);
    far->Zoom(1);  // the file's size unit follows the grid, not the zoom
    const std::string path = output + "solid.vrml";
    wxTEST_DIALOG(Command(ID_ExportVrml), AnswerFile(path, [](wxFileDialog* files) {
                      EXPECT_EQ(files->GetMessage(), "Save file");
                      EXPECT_EQ(files->GetWildcard(), "VRML files|*.vrml");
                      // The save dialog must ask before overwriting an existing file.
                      EXPECT_TRUE(files->HasFlag(wxFD_OVERWRITE_PROMPT));
                  }));
    const std::string written = ReadBytes(path);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.rfind("#VRML V2.0 utf8\n", 0), 0u);
    const std::string direct = output + "direct.vrml";
    // Exporting directly to a second path must give the same bytes as the command's output.
    ASSERT_TRUE(ExportVrml(*far, direct));
    EXPECT_EQ(written, ReadBytes(direct)) << "the command writes what the export writes";
    size_t vertexLines = 0;
    const std::vector<std::string> lines = Lines(written);
    size_t solidPoints = 0;  // the last point list is the solid's; the axis prisms come first
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("point [") != std::string::npos) solidPoints = i;
    // Counts the lines after the last "point [" up to the first line holding "]". With "point ["
    // at index 40 and "]" at index 45, that is the 4 lines from 41 to 44, one vertex each.
    for (size_t j = solidPoints + 1; j < lines.size() && lines[j].find(']') == std::string::npos; ++j) ++vertexLines;
    EXPECT_EQ(vertexLines, far->solid.vertices.size());
}

// A TTL import: the three lamp rows of TTL files, LORL not to be typed, and
// "Apply changes" scaling the table with the lamps' flux until the dialog is
// closed without saving.
TEST_F(FarFieldDialogsTest, TtlImportShowsItsLampRowsAndApplyScalesTheTable) {
    const std::string path = output + "Leuchte.TTL";
    // A hand-made TTL file: 2 lamps with a flux of 1000 and a luminaire flux of 800. It has 4
    // C-planes 90° apart and 3 angles 0°, 90° and 180°, each plane holding 318.31 at 0° and zero
    // elsewhere.
    WriteBytes(path,
               "[Allgemein]\r\nProtokollnummer=P-1\r\nDatum=40179,75\r\n[Lampe]\r\nAnzahl=2\r\nName=x\r\n"
               "Lampart=T16\r\nGesamtlichtstrom=1000\r\n[Leuchte]\r\nTyp=Downlight\r\nNummer=DL-7\r\n"
               "[Lvk]\r\nLichtstrom=800\r\nNc=4\r\nDc=90\r\nNg=3\r\nDg=90\r\n[Lvk/Data]\r\nG=0 90 180\r\n"
               "C0=318.31 0 0\r\nC90=318.31 0 0\r\nC180=318.31 0 0\r\nC270=318.31 0 0\r\n");
    LDTFile* far = Open(path);
    ASSERT_TRUE(far);
    const std::vector<float> table = far->GetInfo()->intensities;
    const float lorl = far->GetInfo()->LORL;
    wxTEST_DIALOG(Command(ID_Export), WithDialog<CLdtEditDlg>([&](CLdtEditDlg* dialog) {
                      EXPECT_TRUE(dialog->RequiredFieldsMarked);
                      EXPECT_FALSE(dialog->LorlToggle->IsEnabled()) << "a TTL file's LORL follows its lamps";
                      EXPECT_EQ(dialog->SetFluxLabel->GetLabel(),
                                "Total luminous flux of lamps (lumens) - measured value");
                      EXPECT_TRUE(dialog->OneLampFluxText->IsShown());
                      // 1000 lm shared by 2 lamps gives 500.00 per lamp. The luminaire flux is the
                      // 800.00 given in the file.
                      EXPECT_EQ(dialog->OneLampFluxText->GetValue(), "500.00");
                      EXPECT_EQ(dialog->CatalogFluxText->GetValue(), "1000.00");
                      EXPECT_FALSE(dialog->CatalogFluxText->IsEnabled());
                      EXPECT_EQ(dialog->LuminaireFluxText->GetValue(), "800.00");
                      dialog->Notebook->SetSelection(1);
                      Look(dialog, "farfield-editor-ttl-lamps");
                      // Doubling the measured flux from 1000 to 2000 halves LORL and every table
                      // value. For example, 318.31 becomes 159.155, while the catalogue flux stays
                      // at 1000.
                      dialog->SetFluxText->ChangeValue("2000");
                      ClickButton(dialog->ApplyButton);
                      EXPECT_TRUE(dialog->Modified);
                      EXPECT_FLOAT_EQ(far->GetInfo()->LORL, lorl / 2);
                      EXPECT_EQ(dialog->LorlText->GetValue(), wxString::FromUTF8(LdtFixedText(lorl / 2, 1)));
                      EXPECT_EQ(dialog->CatalogFluxText->GetValue(), "1000.00") << "2 lamps x 500 lm";
                      for (size_t i = 0; i < table.size(); ++i)
                          EXPECT_FLOAT_EQ(far->GetInfo()->intensities[i], table[i] / 2) << i;
                      std::string question;
                      // Answering No to the unsaved-changes question discards the applied scaling,
                      // which the checks below confirm.
                      wxTEST_DIALOG(dialog->Close(), KeepMessage(&question, wxID_NO));
                      return wxID_CANCEL;
                  }));
    ASSERT_EQ(Current(), far);
    EXPECT_EQ(far->GetInfo()->intensities, table) << "closed without saving: the table as it was";
    EXPECT_FLOAT_EQ(far->GetInfo()->LORL, lorl);
}
