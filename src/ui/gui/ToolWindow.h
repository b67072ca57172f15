#pragma once
// The shapes the tool windows and dialogs of the main window share. Tool
// windows live as long as the main window: closing one only hides it, and
// the main window, told through `Closed`, recomputes its command states
// (a show-window tool is enabled again once its window is gone).
#include <wx/dialog.h>
#include <wx/minifram.h>

#include <functional>

class wxStaticText;
class wxTopLevelWindow;

// wxGTK holds back a top-level window's first show until the window manager
// reports the frame's extents, then shows it once at a size that leaves its
// controls a few pixels: GTK prints criticals and warnings about negative
// allocations (and pixman about an invalid rectangle). Our windows know their
// size before they are shown, so they are shown at once.
void ShowWithoutWaitingForFrameExtents(wxTopLevelWindow* window);

// Grows a window laid out by its sizer to at least what its controls need
// (GTK's controls are wider than the sizes the layouts were made for).
void GrowToFit(wxWindow* window);

template <class Window>
class CHidingToolWindow : public Window {
public:
    CHidingToolWindow(wxWindow* parent, const wxString& title, const wxSize& size, long style, const char* name)
        : Window(parent, wxID_ANY, title, wxDefaultPosition, size, style, name) {
        this->Bind(wxEVT_CLOSE_WINDOW, &CHidingToolWindow::OnCloseWindow, this);
        ShowWithoutWaitingForFrameExtents(this);
    }
    // Runs after a close request hid the window.
    std::function<void()> Closed;

protected:
    virtual void OnCloseWindow(wxCloseEvent&) {
        this->Hide();
        if (Closed) Closed();
    }
};

// A floating tool window.
class CToolFrame : public CHidingToolWindow<wxMiniFrame> {
public:
    CToolFrame(wxWindow* parent, const wxString& title, const wxSize& size)
        : CHidingToolWindow(parent, title, size, wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT,
                            "frame") {}
};

// A modeless dialog that stays beside the main window.
class CToolDialog : public CHidingToolWindow<wxDialog> {
public:
    CToolDialog(wxWindow* parent, const wxString& title, const wxSize& size)
        : CHidingToolWindow(parent, title, size, wxDEFAULT_DIALOG_STYLE, "dialog") {}
};

// Fills a window whose controls come later with a line on what it is for.
wxStaticText* AddPurposeText(wxWindow* window, const wxString& purpose);

// A modal dialog of the ray-file and far-field tools whose controls come
// with those tools: it opens with its title and size, says what it will do,
// and closes with its one button.
class CPlaceholderDialog : public wxDialog {
public:
    CPlaceholderDialog(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& purpose);

    wxStaticText* Purpose = nullptr;
};
