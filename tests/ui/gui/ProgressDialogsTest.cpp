// The bare progress windows as a fresh process first shows them: the window
// manager first reports the frame of a titled window for them, and a window
// shown only after that report lost the title's height to its controls.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "gui/GuiTest.h"
#include "ui/gui/ProgressDialogs.h"

TEST(ProgressDialogs, ShownFirstTheyKeepTheSizeTheirControlsNeed) {
    struct Case {
        const char* name;
        bool twoLines;
    };
    for (const Case& c : {Case{"gauge and Cancel", false}, Case{"two lines", true}}) {
        SCOPED_TRACE(c.name);
        ForgetFrameExtentsOfBareWindows();
        wxDialog* dialog = nullptr;
        wxButton* cancel = nullptr;
        if (c.twoLines) {
            auto* lines = new CTxtProgressDialog(MainFrame);
            lines->FirstLine->SetLabel("Reading");
            lines->SecondLine->SetLabel("file.ray");
            dialog = lines;
        } else {
            auto* progress = new CProgressDialog(MainFrame);
            progress->StaticText->SetLabel("Converting : file.ray");
            cancel = new wxButton(progress, wxID_CANCEL, "Cancel");
            progress->GetSizer()->Add(cancel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
            progress->Fit();
            dialog = progress;
        }
        const wxSize client = dialog->GetClientSize();
        dialog->Show();
        dialog->Update();
        WaitUntilFramed(dialog);
        EXPECT_EQ(dialog->GetClientSize(), client);
        if (cancel) {
            EXPECT_GE(cancel->GetSize().y, cancel->GetBestSize().y);
            SaveScreenScreenshot("progress-dialog-first-show");
        }
        dialog->Destroy();
        Pump(20);
    }
}
