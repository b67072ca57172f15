#include "ui/gui/WindowTitles.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

namespace {
// Space the window manager keeps round the title text.
constexpr int kTitlePadding = 16;
}  // namespace

int TitleFittingWidth(const wxTopLevelWindow& window) {
    if (!window.HasFlag(wxCAPTION)) return 0;
    const wxString title = window.GetTitle();
    wxClientDC dc(const_cast<wxTopLevelWindow*>(&window));
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    const wxSize text = title.empty() ? dc.GetTextExtent("M") : dc.GetTextExtent(title);
    const int button = text.y + 8;
    // The window icon, minimise, maximise and close: a window manager shows
    // the buttons of its own layout whatever a dialog's style asks (openbox
    // gives a dialog all four).
    constexpr int kButtons = 4;
    const int borders = std::max(0, window.GetSize().x - window.GetClientSize().x);
    return (title.empty() ? 0 : text.x) + kTitlePadding + kButtons * button + borders;
}

CWindowTitleKeeper::CWindowTitleKeeper() { wxEvtHandler::AddFilter(this); }

CWindowTitleKeeper::~CWindowTitleKeeper() { wxEvtHandler::RemoveFilter(this); }

int CWindowTitleKeeper::FilterEvent(wxEvent& event) {
    if (event.GetEventType() != wxEVT_SIZE) return Event_Skip;
    // Dialogs: the tool frames draw their own captions, and a frame that
    // shows a long state in its title (a filter view) keeps its width.
    auto* window = wxDynamicCast(event.GetEventObject(), wxDialog);
    if (!window || window->IsBeingDeleted()) return Event_Skip;
    // While GTK shows a window for the first time its size passes through
    // makeshift values (a client area of one pixel) until the window
    // manager reports the frame: only a size of its own is widened.
    const wxSize size = window->GetSize();
    if (window->GetClientSize().y <= 1) return Event_Skip;
    const int need = TitleFittingWidth(*window);
    if (need <= size.x) return Event_Skip;
    const wxSize minimum = window->GetMinSize();
    window->SetMinSize(wxSize(need, minimum.y));
    window->SetSize(need, size.y);
    return Event_Skip;
}
