#pragma once
// The shapes the tool windows and dialogs of the main window share. Tool
// windows live as long as the main window: closing one only hides it, and
// the main window, told through `Closed`, recomputes its command states
// (a show-window tool is enabled again once its window is gone).
#include <wx/dialog.h>
#include <wx/minifram.h>

#include <functional>

class wxStaticText;

// A floating tool window.
class CToolFrame : public wxMiniFrame {
public:
    CToolFrame(wxWindow* parent, const wxString& title, const wxSize& size);
    // Runs after a close request hid the window.
    std::function<void()> Closed;

protected:
    virtual void OnCloseWindow(wxCloseEvent& event);
};

// A modeless dialog that stays beside the main window.
class CToolDialog : public wxDialog {
public:
    CToolDialog(wxWindow* parent, const wxString& title, const wxSize& size);
    std::function<void()> Closed;

protected:
    virtual void OnCloseWindow(wxCloseEvent& event);
};

// A modal dialog of the ray-file and far-field tools whose controls come
// with those tools: it opens with its title and size, says what it will do,
// and closes with its one button.
class CPlaceholderDialog : public wxDialog {
public:
    CPlaceholderDialog(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& purpose);

    wxStaticText* Purpose = nullptr;
};
