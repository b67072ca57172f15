#pragma once
// Helpers for tests that drive real windows under Xvfb.
#include <wx/image.h>
#include <wx/log.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

class wxButton;
class wxGLCanvas;
class wxTopLevelWindow;

// Runs the event loop for about `ms` milliseconds.
void Pump(int ms);
// Runs the event loop until pred() holds or `timeoutMs` passes; returns pred().
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 5000);
// A click on the button as its handlers see it (sent to the button itself).
void ClickButton(wxButton* button);
// The X server has mapped the window and GTK has handled the server's map
// event since the window was last shown. GTK reports a window mapped when it
// asks for the map, and wx marks it shown again when the server's map
// arrives: a test that hides or closes a window it has just shown waits for
// this first, or the late map undoes the close.
bool MappedByServer(wxTopLevelWindow* window);
// wx remembers, per kind of frame, the frame extents the window manager last
// reported, and holds back a window's first show while it knows none. Tests
// far into the suite would see every bare window (no caption) as a second
// show in a long-running process; after this call the next one shows as the
// first of a fresh process does.
void ForgetFrameExtentsOfBareWindows();
// Waits until the server has mapped the window and the window manager's frame
// around it is known (its size then exceeds its client size).
void WaitUntilFramed(wxTopLevelWindow* window);
// Reads the canvas's back buffer (before any swap) into an image, top row first.
wxImage ReadCanvasPixels(wxGLCanvas* canvas);
// Saves an image where a person can look at it; returns the path.
wxString SaveScreenshot(const wxImage& image, const wxString& name);
// Saves the whole X screen (through imagemagick's import); returns the path or "".
wxString SaveScreenScreenshot(const wxString& name);
// A fresh temporary directory that lives until the test binary ends.
wxString TestTempDir();

// Collects what is logged (instead of the log window) for its lifetime.
class CollectingLog final : public wxLog {
public:
    CollectingLog() : previous_(wxLog::SetActiveTarget(this)) {}
    ~CollectingLog() override { wxLog::SetActiveTarget(previous_); }
    std::vector<std::string> texts;

protected:
    void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
        texts.emplace_back(text.utf8_str());
    }

private:
    wxLog* previous_;
};
