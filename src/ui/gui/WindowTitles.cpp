#include "ui/gui/WindowTitles.h"

#include <algorithm>

#include <dlfcn.h>

#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

namespace {
// Space the window manager keeps round the title text.
constexpr int kTitlePadding = 16;

// GTK's message dialogs, through the few functions of GObject's and GTK's
// stable interface that widen them, looked up by name: the program is
// built against wx alone, and GTK is there whenever wx's GTK port is.
template <class Function>
Function GtkFunction(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

int WidenMessageBox(void*, unsigned count, const void* values, void*) {
    static const auto objectOf = GtkFunction<void* (*)(const void*)>("g_value_get_object");
    static const auto messageDialogType = GtkFunction<size_t (*)()>("gtk_message_dialog_get_type");
    static const auto isA = GtkFunction<int (*)(void*, size_t)>("g_type_check_instance_is_a");
    static const auto titleOf = GtkFunction<const char* (*)(void*)>("gtk_window_get_title");
    static const auto sizeRequestOf = GtkFunction<void (*)(void*, int*, int*)>("gtk_widget_get_size_request");
    static const auto requestSize = GtkFunction<void (*)(void*, int, int)>("gtk_widget_set_size_request");
    if (count == 0 || !objectOf || !messageDialogType || !isA || !titleOf || !sizeRequestOf || !requestSize) return 1;
    void* widget = objectOf(values);
    if (!widget || !isA(widget, messageDialogType())) return 1;
    const char* title = titleOf(widget);
    if (!title || !*title) return 1;
    const int need = TitleFittingClientWidth(wxString::FromUTF8(title));
    int width = -1, height = -1;
    sizeRequestOf(widget, &width, &height);
    if (width < need) requestSize(widget, need, height);
    return 1;  // stay installed
}
}  // namespace

int TitleFittingClientWidth(const wxString& title) {
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    const wxSize text = title.empty() ? dc.GetTextExtent("M") : dc.GetTextExtent(title);
    const int button = text.y + 8;
    // The window icon, minimise, maximise and close: a window manager shows
    // the buttons of its own layout whatever a dialog's style asks (openbox
    // gives a dialog all four).
    constexpr int kButtons = 4;
    return (title.empty() ? 0 : text.x) + kTitlePadding + kButtons * button;
}

int TitleFittingWidth(const wxTopLevelWindow& window) {
    if (!window.HasFlag(wxCAPTION)) return 0;
    const int borders = std::max(0, window.GetSize().x - window.GetClientSize().x);
    return TitleFittingClientWidth(window.GetTitle()) + borders;
}

CWindowTitleKeeper::CWindowTitleKeeper() {
    wxEvtHandler::AddFilter(this);
    // GTK tells of no message box of its own: each is widened as GTK
    // realizes it, on its way to the screen.
    const auto widgetType = GtkFunction<size_t (*)()>("gtk_widget_get_type");
    const auto lookupSignal = GtkFunction<unsigned (*)(const char*, size_t)>("g_signal_lookup");
    const auto addHook = GtkFunction<unsigned long (*)(unsigned, unsigned, int (*)(void*, unsigned, const void*, void*),
                                                       void*, void (*)(void*))>("g_signal_add_emission_hook");
    if (!widgetType || !lookupSignal || !addHook) return;
    realizeSignal_ = lookupSignal("realize", widgetType());
    if (realizeSignal_ != 0) messageBoxHook_ = addHook(realizeSignal_, 0, WidenMessageBox, nullptr, nullptr);
}

CWindowTitleKeeper::~CWindowTitleKeeper() {
    wxEvtHandler::RemoveFilter(this);
    const auto removeHook = GtkFunction<void (*)(unsigned, unsigned long)>("g_signal_remove_emission_hook");
    if (messageBoxHook_ != 0 && removeHook) removeHook(realizeSignal_, messageBoxHook_);
}

int CWindowTitleKeeper::FilterEvent(wxEvent& event) {
    if (event.GetEventType() != wxEVT_SIZE) return Event_Skip;
    // Dialogs: the tool frames draw their own captions, and a frame that
    // shows a long state in its title (a filter view) keeps its width. Every
    // window's size passes here: dynamic_cast, as wxDynamicCast casts to the
    // dialog before it looks at the type.
    auto* window = dynamic_cast<wxDialog*>(event.GetEventObject());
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
