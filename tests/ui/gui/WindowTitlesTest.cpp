// Dialog and tool-window titles as the window manager shows them: a window
// drawn narrower than its title in the window manager's font lost the middle
// of its title ("Secon...eld file"). Every window with a caption is widened
// as it is sized.
#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/settings.h>

#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "gui/GuiTest.h"
#include "ui/gui/WindowTitles.h"

namespace {
// The title's extent in the bold GUI font, the widest a window manager
// writes it here.
int TitleExtent(wxWindow* window, const wxString& title) {
    wxClientDC dc(window);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    return dc.GetTextExtent(title).x;
}
}  // namespace

TEST(WindowTitles, DialogsShowTheirWholeTitle) {
    struct Case {
        const char* name;
        const char* title;
        wxSize size;
        long style;
    };
    const Case cases[] = {
        {"second far-field file", "Second far-field file", wxSize(311, 95), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX},
        {"change resolution", "Change resolution", wxSize(182, 123), wxDEFAULT_DIALOG_STYLE},
        {"a ray tool's long title", "Export ray-subset of the current ray file", wxSize(200, 120),
         wxDEFAULT_DIALOG_STYLE},
        {"a resizable one with all boxes", "Screenshots of many files", wxSize(150, 100),
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = new wxDialog(MainFrame, wxID_ANY, c.title, wxDefaultPosition, c.size, c.style);
        window->Show();
        // Until the window manager reports the frame, GTK sizes the window
        // with makeshift values.
        ASSERT_TRUE(PumpUntil([&] {
            return window->IsShownOnScreen() && window->GetSize() != window->GetClientSize() &&
                   window->GetClientSize().y > 1 && window->GetSize().x >= TitleFittingWidth(*window);
        }));
        const int title = TitleExtent(window, c.title);
        // The frame the window manager put round it: its borders, and a
        // title bar whose buttons are about as wide as it is tall.
        const wxSize outer = window->GetSize(), client = window->GetClientSize();
        const int borders = outer.x - client.x, titleBar = outer.y - client.y;
        // Openbox gives every window its icon and three boxes.
        EXPECT_GE(outer.x, title + borders + 4 * titleBar) << "the title, the window icon and the boxes";
        EXPECT_GE(outer.x, c.size.x) << "never narrower than drawn";
        EXPECT_GT(client.y, c.size.y / 2) << "the height stays as drawn";
        wxString shot = wxString("window-title-") + c.name;
        shot.Replace(" ", "-");
        shot.Replace("'", "");
        SaveScreenScreenshot(shot);
        window->Destroy();
        Pump(20);
    }
}
