#pragma once
// Window titles shown whole. The window manager writes a title in its own
// font between the frame's buttons and cuts what does not fit ("Secon...eld
// file"): a dialog drawn for a narrower font would lose its
// title. Each one is widened as it is sized, once for every program, so no
// window has to remember it.
#include <wx/eventfilter.h>

class wxTopLevelWindow;

// The outer width at which `window`'s title fits beside the frame's buttons:
// the title in the bold GUI font (window managers write titles in bold, at
// most that size), a button's width for each of the window icon and the
// minimise, maximise and close boxes, and the frame's borders. 0 for a
// window without a caption.
int TitleFittingWidth(const wxTopLevelWindow& window);

// The width inside the frame at which `title` fits beside the frame's
// buttons (TitleFittingWidth less the frame's borders).
int TitleFittingClientWidth(const wxString& title);

// While it lives, every dialog with a caption is kept at least
// TitleFittingWidth wide whenever it is sized, as it shows and after (a
// wider one keeps its width). The toolkit's message boxes are GTK's own
// dialogs, which no wx event reaches: each is given a width of at least
// TitleFittingClientWidth of its caption as GTK realizes it, before it maps.
// Made and destroyed on the GUI thread while the application object lives;
// the application holds one from before its first window shows.
class CWindowTitleKeeper final : public wxEventFilter {
public:
    CWindowTitleKeeper();
    ~CWindowTitleKeeper() override;
    CWindowTitleKeeper(const CWindowTitleKeeper&) = delete;
    CWindowTitleKeeper& operator=(const CWindowTitleKeeper&) = delete;

    int FilterEvent(wxEvent& event) override;

private:
    unsigned realizeSignal_ = 0;        // GTK's "realize" signal id, 0 without GTK
    unsigned long messageBoxHook_ = 0;  // its emission hook that widens message boxes
};
