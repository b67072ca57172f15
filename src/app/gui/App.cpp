/*
 * Runs the program's start-up and shutdown. OnInit refuses to start when another instance runs for
 * the same user, then shows the drawn splash for about a second and passes the executable's
 * directory to StartUp. StartUp registers the message sink and the window-title keeper, reads the
 * primary screen size into globals, loads the settings and shows the main window. OnExit releases
 * these in reverse order. The picture and the icon are drawn in memory at run time.
 */
#include "app/gui/App.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/icon.h>
#include <wx/splash.h>
#include <wx/utils.h>

#include "app/AppSettings.h"
#include "core/Platform.h"
#include "ui/gui/GuiMessages.h"
#include "ui/gui/WindowTitles.h"
#include "app/gui/MainFrame.h"
#include "core/Settings.h"

// Set by StartUp; the main window's destructor resets MainFrame to null. The screen size stays 0
// until StartUp, and the main window then falls back to 1024 x 768.
CMainFrame* MainFrame = nullptr;
int ScreenWidth = 0;
int ScreenHeight = 0;

// The splash picture (640 x 161), drawn rather than shipped.
wxBitmap MakeSplashBitmap() {
    // The gradient runs from dark blue on the left to lighter blue on the right. The DC must
    // release the bitmap before the bitmap is returned and used elsewhere.
    wxBitmap bitmap(640, 161, 24);
    wxMemoryDC dc(bitmap);
    dc.GradientFillLinear(wxRect(0, 0, 640, 161), wxColour(10, 20, 60), wxColour(40, 110, 200), wxEAST);
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(wxFont(wxFontInfo(30).Bold()));
    dc.DrawText("KORVA LumaScope", 30, 40);
    dc.SetFont(wxFont(wxFontInfo(12)));
    dc.DrawText("Ray files and far fields of light sources", 32, 100);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// A 32 x 32 icon: five yellow rays fan out from (6, 26) to top points at x = 10, 15, 20, 25 and
// 30.
wxIcon MakeProgramIcon() {
    wxBitmap bitmap(32, 32, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(10, 20, 60)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(255, 220, 80), 2));
    for (int i = 0; i < 5; ++i) dc.DrawLine(6, 26, 10 + i * 5, 6);
    dc.SelectObject(wxNullBitmap);
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}

// The user id in the name gives each user their own lock, so two users can each run one instance.
wxString InstanceLockName() { return wxString::Format("LumaScope-%s", wxGetUserId()); }

CApp::~CApp() = default;

bool CApp::OnInit() {
    // The program also refuses to start when the lock cannot be created. Returning false from
    // OnInit ends the application before the event loop starts.
    InstanceChecker = new wxSingleInstanceChecker;
    if (!InstanceChecker->Create(InstanceLockName()) || InstanceChecker->IsAnotherRunning()) {
        delete InstanceChecker;
        InstanceChecker = nullptr;
        return false;
    }

    {
        // The 2000 ms timeout is a fallback: the splash is destroyed after the one-second sleep.
        // wxYield lets it paint before the sleep blocks the thread.
        auto* splash = new wxSplashScreen(MakeSplashBitmap(), wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, 2000,
                                          nullptr, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxSIMPLE_BORDER | wxSTAY_ON_TOP);
        wxYield();
        wxMilliSleep(1000);
        splash->Destroy();
    }

    // The path is converted with the file-name encoding; it is empty when the process got no
    // arguments.
    const std::string programPath = argc > 0 ? std::string(argv[0].fn_str()) : std::string();
    StartUp(FindAppPath(programPath));
    return true;
}

void CApp::StartUp(const std::string& appDirectory) {
    GiveFreedMemoryBack();
    // The sink is registered before the main window exists, so messages during settings loading
    // and window construction already have a receiver.
    messages_ = std::make_unique<CGuiMessages>();
    SetUserMessages(messages_.get());
    titles_ = std::make_unique<CWindowTitleKeeper>();

    // Only display 0 counts; the main window sizes itself from these globals.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    ScreenWidth = screen.width;
    ScreenHeight = screen.height;

    AppDirectory = appDirectory;
    // The settings must be loaded before the frame is built: building the menus reads
    // RenderedRayBudget to check a video item.
    LoadSettings(AppDirectory);

    auto* frame = new CMainFrame(nullptr, _("KORVA LumaScope"));
    MainFrame = frame;
    frame->SetIcon(MakeProgramIcon());
    frame->Centre(wxBOTH);
    SetTopWindow(frame);
    frame->Show();
}

int CApp::OnExit() {
    // The sink is unregistered before it is destroyed, so a late message cannot reach a freed
    // object.
    SetUserMessages(nullptr);
    messages_.reset();
    titles_.reset();
    delete InstanceChecker;
    InstanceChecker = nullptr;
    return 0;
}
