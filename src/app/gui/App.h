#pragma once
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/snglinst.h>

#include <memory>

class CMainFrame;
#include "core/UserInterface.h"
#include "ui/gui/WindowTitles.h"

// Process-wide pointers set at start-up.
extern CMainFrame* MainFrame;
extern int ScreenWidth;
extern int ScreenHeight;

class CApp : public wxApp {
public:
    ~CApp() override;
    bool OnInit() override;
    int OnExit() override;

    // The single-instance checker; owned, released in OnExit.
    wxSingleInstanceChecker* InstanceChecker = nullptr;

protected:
    // Start-up after the instance check and the splash: screen size, the
    // application directory, the settings and the main window. Tests reuse it
    // with their own application directory.
    void StartUp(const std::string& appDirectory);

private:
    std::unique_ptr<IMessageSink> messages_;
    std::unique_ptr<CWindowTitleKeeper> titles_;
};

// The lock name of the single-instance checker for the current user.
wxString InstanceLockName();
// The program's picture (640 x 161): the splash screen and the about box.
wxBitmap MakeSplashBitmap();
