// The compare-files window as a new user drives it, from its menu item:
// files added through the open dialog, one removed,
// the comparison of real files, a cell's vectors, the export re-read.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include "gui/ModalTesting.h"

#include <filesystem>
#include <functional>

#include "app/gui/App.h"
#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "core/TextFormat.h"
#include "gui/GuiTest.h"
#include "rayfile/ConversionFixtures.h"
#include "rayfile/RayFileDocument.h"
#include "tools/gui/CmpFilesFrame.h"

namespace fs = std::filesystem;

namespace {
// Answers a file dialog with a path, as a user picking it would.
class ChooseFile final : public wxExpectModalBase<wxFileDialog> {
public:
    // The path is kept for the dialog. `save` says whether a save dialog, rather than an open
    // dialog, is expected.
    ChooseFile(const std::string& path, bool save) : path_(wxString::FromUTF8(path)), save_(save) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        // Checks that the code under test opened the kind of dialog this answer was queued for.
        EXPECT_EQ(dialog->HasFlag(wxFD_SAVE), save_);
        if (save_) {
            EXPECT_EQ(dialog->GetWildcard(), "CSV files (*.csv)|*.csv");
        }
        // Sets the path through the virtual SetPath and again through the base class's own. The
        // second call stores it in the base's member even where a derived implementation keeps its
        // own copy.
        dialog->SetPath(path_);
        dialog->wxFileDialogBase::SetPath(path_);
        // Returning OK makes the window under test go on as if the user had confirmed the choice.
        return wxID_OK;
    }

private:
    wxString path_;
    bool save_;
};

// Sends the button's command event straight to its handler, so the handler runs before this
// returns, with no focus or real mouse needed.
void Click(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// `at` is in the window's client coordinates.
void MouseDown(wxWindow* window, wxEventType type, const wxPoint& at) {
    wxMouseEvent down(type);
    down.SetPosition(at);
    down.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(down);
}

// A point over item `index` of a list that is shown.
wxPoint PointOverItem(wxListBox* list, int index) {
    // Scans the list top to bottom at x = 10 and returns the first row of pixels that HitTest maps
    // to the item. If the list is hidden or not laid out, no row matches and the test fails with
    // (-1, -1).
    for (int y = 0; y < list->GetClientSize().y; ++y)
        if (list->HitTest(wxPoint(10, y)) == index) return wxPoint(10, y);
    ADD_FAILURE() << "no point over item " << index;
    return wxPoint(-1, -1);
}

std::vector<wxString> ListItems(wxListBox* list) {
    std::vector<wxString> items;
    for (unsigned i = 0; i < list->GetCount(); ++i) items.push_back(list->GetString(i));
    return items;
}

// Only direct children are searched. The first vector window found is returned, or null if there
// is none.
CVectorInfoDlg* FindVectorWindow(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren())
        if (auto* info = dynamic_cast<CVectorInfoDlg*>(child)) return info;
    return nullptr;
}

class CompareFilesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Aborts the test when the app has no main frame, so nothing below dereferences a null
        // frame.
        ASSERT_TRUE(MainFrame);
        frame = MainFrame;
        // Each test gets its own directory, named after it, so files from one test never meet
        // those of another.
        dir = std::string(TestTempDir().fn_str()) + "/compare-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
    }
    std::string Copy(const std::string& name) {
        const std::string target = dir + "/" + name;
        // Overwriting lets a rerun succeed over files left by an earlier run.
        fs::copy_file(std::string(LS_SHARED_DATA_DIR) + "/rays/" + name, target, fs::copy_options::overwrite_existing);
        return target;
    }
    // Through the menu item a user clicks: it must be there, after the
    // other ray-file tools, and usable without any file loaded.
    void OpenCompareFiles() {
        frame->UpdateUI();
        wxMenuBar* bar = frame->GetMenuBar();
        const int id = bar->FindMenuItem("Ray file tools", "Compare files");
        ASSERT_EQ(id, WxId(ID_CompareFiles));
        wxMenu* menu = bar->GetMenu(bar->FindMenu("Ray file tools"));
        // The compare item must be the menu's last entry.
        EXPECT_EQ(menu->FindItemByPosition(menu->GetMenuItemCount() - 1)->GetId(), id);
        EXPECT_TRUE(bar->IsEnabled(id));
        wxCommandEvent command(wxEVT_MENU, id);
        // Sends the menu command to the frame as a click would. The window it opens is caught by
        // wxTEST_DIALOG.
        frame->ProcessWindowEvent(command);
    }

    CMainFrame* frame = nullptr;
    std::string dir;
};
}  // namespace

TEST_F(CompareFilesWindowTest, RealFilesComparedShownAndExported) {
    const std::string zemax = Copy("ansys_test_08_dat.DAT");
    const std::string speos = Copy("ansys_test_08_ray.ray");
    // The Zemax file turned 90 degrees about X: +z becomes -y.
    std::vector<Ray> rays = ReadRays(RayFileZemax, zemax);
    // Swaps m and n with a sign: a ray along +z, (m, n) = (0, 1), becomes (-1, 0), which points
    // along -y.
    for (Ray& ray : rays) {
        const float m = ray.m;
        ray.m = -ray.n;
        ray.n = m;
    }
    const std::string turned = dir + "/turned.dat";
    WriteSourceFile(RayFileZemax, turned, rays);
    const std::string notes = dir + "/notes.txt";
    // A file with text but no rays, to stand as a file that cannot be read as a ray file.
    WriteBytes(notes, "no rays here\n");
    const std::string csv = dir + "/table.csv";

    std::string exported;
    // Runs the menu command and answers each modal window in order. The compare window is driven
    // by the lambda. The four open dialogs answer the four left clicks, and the two save dialogs
    // answer the two exports that reach a dialog. The message box answers the failed write.
    wxTEST_DIALOG(
        OpenCompareFiles(), DriveDialog<CCmpFilesFrame>([&](CCmpFilesFrame& dialog) {
            EXPECT_EQ(dialog.GetTitle(), "Compare files  - Left click to add files / Right click to remove files");
            EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
            // Shown inside the drive so the list gets a size that hit tests and clicks can use.
            dialog.Show();
            EXPECT_TRUE(PumpUntil([&] { return dialog.List->IsShownOnScreen(); }));
            EXPECT_FALSE(dialog.Grid->IsShown());
            // Export before any comparison does nothing (no save dialog).
            Click(dialog.ExportButton);
            // Each left click opens one open dialog, answered by the next ChooseFile. Items are
            // numbered "n - path" in the order they were added.
            for (int i = 0; i < 4; ++i) MouseDown(dialog.List, wxEVT_LEFT_DOWN, wxPoint(10, 10));
            EXPECT_EQ(ListItems(dialog.List),
                      (std::vector<wxString>{"1 - " + zemax, "2 - " + speos, "3 - " + turned, "4 - " + notes}));
            EXPECT_EQ(dialog.Count(), 4);

            // Compare fills a square grid with one row and one column per listed file.
            Click(dialog.CompareButton);
            wxGrid* grid = dialog.Grid;
            EXPECT_TRUE(grid->IsShown());
            EXPECT_TRUE(dialog.List->IsEnabled());
            EXPECT_FALSE(grid->IsEditable());
            EXPECT_EQ(grid->GetNumberRows(), 4);
            EXPECT_EQ(grid->GetNumberCols(), 4);
            for (int c = 0; c < 4; ++c) EXPECT_EQ(grid->GetColLabelValue(c), wxString::Format("%d", c + 1));
            // Files 1 and 2 point the same way and score "100 %" on green. The file turned 90
            // degrees scores "10 %" against both, in either order, and its cells are red.
            EXPECT_EQ(grid->GetCellValue(0, 1), "100 %");
            EXPECT_EQ(grid->GetCellBackgroundColour(0, 1), wxColour(0, 255, 0));
            EXPECT_EQ(grid->GetCellValue(0, 2), "10 %");
            EXPECT_EQ(grid->GetCellValue(2, 1), "10 %");
            EXPECT_EQ(grid->GetCellBackgroundColour(2, 0), wxColour(255, 0, 0));
            // A file that is no ray file points nowhere.
            EXPECT_EQ(grid->GetCellValue(3, 0), "0 %");
            EXPECT_EQ(grid->GetCellBackgroundColour(0, 3), wxColour(255, 0, 0));
            // The diagonal, a file against itself, stays empty with the default colour.
            EXPECT_EQ(grid->GetCellValue(1, 1), "");
            EXPECT_EQ(grid->GetCellBackgroundColour(1, 1), grid->GetDefaultCellBackgroundColour());

            // A cell shows the vectors of its row's and its column's file.
            wxGridEvent cellClick(grid->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, grid, 2, 0);
            // A click on row 2, column 0 opens the vector window for file 3 (the row) and file 1
            // (the column). Their vectors are printed to four decimals.
            grid->GetEventHandler()->ProcessEvent(cellClick);
            CVectorInfoDlg* info = FindVectorWindow(&dialog);
            EXPECT_TRUE(info && info->IsShown());
            if (info) {
                EXPECT_EQ(info->GetTitle(), "Vector information");
                EXPECT_EQ(info->FirstText->GetLabel(), "File (3) vector = x[0.0000]   y[-1.0000]   z[0.0000]");
                EXPECT_EQ(info->SecondText->GetLabel(), "File (1) vector = x[0.0000]   y[0.0000]   z[1.0000]");
                // Moved below the compare window so the screenshot shows both windows.
                info->Move(dialog.GetScreenPosition().x, dialog.GetScreenRect().GetBottom() + 10);
            }
            dialog.Raise();
            Pump(200);
            SaveScreenScreenshot("compare_files");

            // The second file goes, the others are numbered again; the table
            // and what the export writes stay those of the comparison.
            Pump(50);
            // A right click removes the item under the pointer, and the rest are renumbered from
            // 1. The grid keeps its four rows because only Compare rebuilds it.
            MouseDown(dialog.List, wxEVT_RIGHT_DOWN, PointOverItem(dialog.List, 1));
            EXPECT_EQ(ListItems(dialog.List), (std::vector<wxString>{"1 - " + zemax, "2 - " + turned, "3 - " + notes}));
            EXPECT_EQ(dialog.Count(), 3);
            EXPECT_EQ(grid->GetNumberRows(), 4);
            // This export is answered by the first save dialog. It writes the four-file comparison
            // even though three files are listed now.
            Click(dialog.ExportButton);
            exported = ReadBytes(csv);
            // A comparison of an empty list empties the table.
            for (int i = 0; i < 3; ++i) MouseDown(dialog.List, wxEVT_RIGHT_DOWN, PointOverItem(dialog.List, 0));
            EXPECT_EQ(dialog.List->GetCount(), 0u);
            // Comparing an empty list shrinks the grid to 0 x 0.
            Click(dialog.CompareButton);
            EXPECT_EQ(grid->GetNumberRows(), 0);
            EXPECT_EQ(grid->GetNumberCols(), 0);
            // A file that can not be written is said so.
            Click(dialog.ExportButton);
            // Hiding the window and returning cancel ends the driven window, so wxTEST_DIALOG can
            // check that every queued answer was used.
            dialog.Hide();
            return wxID_CANCEL;
        }),
        ChooseFile(zemax, false), ChooseFile(speos, false), ChooseFile(turned, false), ChooseFile(notes, false),
        ChooseFile(csv, true), ChooseFile(dir + "/missing/table.csv", true),
        ExpectMessageBox("Error", wxString::FromUTF8("Can not write file " + dir +
                                                     "/missing/table.csv\nNo such file or directory")));

    // Each exported line ends in CR LF.
    const auto line = [](const std::string& name, const char* numbers) { return name + numbers + "\r\n"; };
    // The export is a header, one row per file (flux, vector and intensity), a blank line, then
    // the compare table. The table keeps an empty diagonal and a trailing semicolon on each row.
    // The text-only file exports zero flux and a zero vector.
    const std::string golden = "File;Luminous Flux;Vector X;Vector Y;Vector Z;Vector Intensity\r\n" +
                               line("1 - " + zemax, "; 11.0; 0.000; 0.000; 1.000; 11.00") +
                               line("2 - " + speos, "; 11.0; 0.000; 0.000; 1.000; 11.00") +
                               line("3 - " + turned, "; 11.0; 0.000; -1.000; 0.000; 11.00") +
                               line("4 - " + notes, "; 0.0; 0.000; 0.000; 0.000; 0.00") +
                               "\r\n"
                               "Compare table;1;2;3;4;\r\n"
                               "1;;100 %;10 %;0 %;\r\n"
                               "2;100 %;;10 %;0 %;\r\n"
                               "3;10 %;10 %;;0 %;\r\n"
                               "4;0 %;0 %;0 %;;\r\n";
    EXPECT_EQ(exported, golden);
    // The empty comparison replaced the one exported; the failed write left nothing.
    EXPECT_FALSE(fs::exists(dir + "/missing"));
}
