// The small dialogs of the shell: the progress windows, the about box and
// the list of opened files.
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "app/gui/AboutDlg.h"
#include "app/gui/OpenedFilesDlg.h"
#include "ui/gui/ProgressDialogs.h"
#include "farfield/FernInterface.h"
#include "gui/GuiTest.h"
#include "view/DataSet.h"

namespace {
wxWindow* MainWindow() { return wxTheApp->GetTopWindow(); }

// Wraps an empty far field named by path in a data set, adds it to the registry, gives the data
// set the id the registry chose, acquires it once and returns that id.
int32_t AddFarField(DocumentRegistry& registry, const std::string& path) {
    auto farField = std::make_unique<IFernInterface>();
    farField->path = path;
    auto* dataSet = new DataSet(std::move(farField));
    const int32_t id = registry.Add(dataSet);
    dataSet->SetId(id);
    registry.Acquire(id);
    return id;
}
}  // namespace

TEST(ProgressDialogs, HaveNoTitleBarAndNamedControls) {
    {
        CProgressDialog dialog(MainWindow());
        // Masking with the four frame bits gives zero only when none is set: no title bar, close
        // box, window menu or resizable border.
        EXPECT_EQ(dialog.GetWindowStyleFlag() & (wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER), 0);
        EXPECT_FALSE(dialog.IsShown()) << "callers show it themselves";
        EXPECT_EQ(dialog.GetName(), "dialog");
        ASSERT_NE(dialog.StaticText, nullptr);
        ASSERT_NE(dialog.Gauge, nullptr);
        EXPECT_EQ(dialog.StaticText->GetName(), "staticText");
        EXPECT_EQ(dialog.Gauge->GetName(), "gauge");
        EXPECT_EQ(dialog.Gauge->GetRange(), 100);
        EXPECT_TRUE(dialog.StaticText->GetLabel().empty());
        // As the load queue uses it: label, own range, modeless.
        dialog.StaticText->SetLabel("Loading files progress");
        dialog.Gauge->SetRange(3);
        dialog.Gauge->SetValue(2);
        dialog.Show();
        // Pumping lets the show be handled before the shown state and the gauge are read.
        Pump(50);
        EXPECT_TRUE(dialog.IsShown());
        // With the range at 3, the value 2 lies inside it, so the gauge keeps it.
        EXPECT_EQ(dialog.Gauge->GetValue(), 2);
    }
    CTxtProgressDialog text(MainWindow());
    EXPECT_EQ(text.GetWindowStyleFlag() & (wxCAPTION | wxCLOSE_BOX), 0);
    ASSERT_NE(text.FirstLine, nullptr);
    ASSERT_NE(text.SecondLine, nullptr);
    EXPECT_EQ(text.FirstLine->GetName(), "staticText");
    // Both lines carry one name, so a lookup by name cannot tell them apart.
    EXPECT_EQ(text.SecondLine->GetName(), "staticText");
}

TEST(AboutDialog, NamesTheProgramAndLinksToOurSite) {
    CAboutDlg about(MainWindow(), wxEmptyString, wxSize(370, 270));
    // The title puts the registered sign before the program's name.
    EXPECT_EQ(about.GetTitle(), wxString(L"\u00AE KORVA LumaScope"));
    ASSERT_NE(about.WebLink, nullptr);
    EXPECT_EQ(about.WebLink->GetLabel(), "KORVA Website");
    EXPECT_EQ(about.WebLink->GetURL(), "https://www.example.com/lumascope");
    EXPECT_EQ(about.WebLink->GetName(), "hyperlink");
    ASSERT_NE(about.Picture, nullptr);
    EXPECT_EQ(about.Picture->GetName(), "staticBitmap");
    // Fitted to the 640 pixels wide picture, not left at the starting size.
    EXPECT_GE(about.GetClientSize().x, 640);
}

TEST(OpenedFilesDialog, ListsEveryRegisteredPathSortedAndSwitchesOnDoubleClick) {
    DocumentRegistry registry;
    // Added as zeta, alpha, Mid: the case-blind sort expected gives alpha, Mid, zeta, while a
    // byte-wise sort would put Mid first, as capitals sort before small letters.
    AddFarField(registry, "/data/zeta.ldt");
    AddFarField(registry, "/data/alpha.ldt");
    AddFarField(registry, "/data/Mid.ldt");
    std::vector<std::string> switched;
    COpenedFilesDlg dialog(MainWindow(), registry, [&](const std::string& path) { switched.push_back(path); });
    EXPECT_EQ(dialog.GetTitle(), "Opened files");
    ASSERT_EQ(dialog.FileList->GetCount(), 3u);
    EXPECT_EQ(dialog.FileList->GetName(), "listBox");
    std::vector<wxString> shown;
    for (unsigned i = 0; i < dialog.FileList->GetCount(); ++i) shown.push_back(dialog.FileList->GetString(i));
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(),
                               [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; }))
        << shown[0] << " " << shown[1] << " " << shown[2];
    // zeta was added first, so finding it first would mean the list kept registration order.
    EXPECT_NE(shown[0], "/data/zeta.ldt") << "load order is not kept";

    const int zeta = dialog.FileList->FindString("/data/zeta.ldt");
    ASSERT_NE(zeta, wxNOT_FOUND);
    dialog.FileList->SetSelection(zeta);
    // The double click is built by hand and sent to the list box's own handler; SetInt carries the
    // clicked row, as a real click would.
    wxCommandEvent click(wxEVT_LISTBOX_DCLICK, dialog.FileList->GetId());
    click.SetEventObject(dialog.FileList);
    click.SetInt(zeta);
    dialog.FileList->GetEventHandler()->ProcessEvent(click);
    // The callback gets the row's path, once, not its index.
    EXPECT_EQ(switched, (std::vector<std::string>{"/data/zeta.ldt"}));
}
