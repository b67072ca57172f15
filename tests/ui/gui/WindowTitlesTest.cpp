// Dialog and tool-window titles as the window manager shows them: a window
// drawn narrower than its title in the window manager's font lost the middle
// of its title ("Secon...eld file"). Every window with a caption is widened
// as it is sized.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/settings.h>

#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "gui/GuiTest.h"
#include "ui/gui/GuiMessages.h"
#include "ui/gui/WindowTitles.h"

namespace {
// The title's extent in the bold GUI font, the widest a window manager
// writes it here.
int TitleExtent(wxWindow* window, const wxString& title) {
    wxClientDC dc(window);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    return dc.GetTextExtent(title).x;
}
// A message box is GTK's own dialog, shown and answered inside the
// toolkit's call: the test watches it from a GLib timer that runs in the
// dialog's loop, through GTK's stable interface looked up by name.
template <class Function>
Function Gtk(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

struct GtkList {
    void* data;
    GtkList* next;
    GtkList* prev;
};
struct GdkRect {
    int x, y, width, height;
};

// What the timer saw of the message box once the window manager framed it.
struct SeenMessageBox {
    bool found = false, framed = false;
    int outerWidth = 0, clientWidth = 0, titleBar = 0;
    int polls = 0, steadyPolls = 0;
    std::string screenshot;  // saved as the box is answered
};

int WatchMessageBox(void* data) {
    auto& seen = *static_cast<SeenMessageBox*>(data);
    static const auto toplevels = Gtk<GtkList* (*)()>("gtk_window_list_toplevels");
    static const auto freeList = Gtk<void (*)(GtkList*)>("g_list_free");
    static const auto messageDialogType = Gtk<size_t (*)()>("gtk_message_dialog_get_type");
    static const auto isA = Gtk<int (*)(void*, size_t)>("g_type_check_instance_is_a");
    static const auto mapped = Gtk<int (*)(void*)>("gtk_widget_get_mapped");
    static const auto gdkWindowOf = Gtk<void* (*)(void*)>("gtk_widget_get_window");
    static const auto frameOf = Gtk<void (*)(void*, GdkRect*)>("gdk_window_get_frame_extents");
    static const auto widthOf = Gtk<int (*)(void*)>("gdk_window_get_width");
    static const auto heightOf = Gtk<int (*)(void*)>("gdk_window_get_height");
    static const auto allocatedWidthOf = Gtk<int (*)(void*)>("gtk_widget_get_allocated_width");
    static const auto respond = Gtk<void (*)(void*, int)>("gtk_dialog_response");
    constexpr int kGtkResponseOk = -5;
    ++seen.polls;
    void* box = nullptr;
    GtkList* windows = toplevels();
    for (GtkList* item = windows; item; item = item->next)
        if (isA(item->data, messageDialogType()) && mapped(item->data)) box = item->data;
    freeList(windows);
    if (!box) return seen.polls < 1000;  // keep watching until it shows
    seen.found = true;
    void* window = gdkWindowOf(box);
    if (!window) return 1;
    GdkRect frame{};
    frameOf(window, &frame);
    const SeenMessageBox before = seen;
    seen.outerWidth = frame.width;
    seen.clientWidth = widthOf(window);
    seen.titleBar = frame.height - heightOf(window);
    // Framed and settled: the window manager put its frame round the window
    // and GTK has laid the box out at the window's size, the same for a few
    // polls (a widened box is resized once more after it maps).
    const bool framed = frame.width > seen.clientWidth && seen.titleBar > 0 &&
                        allocatedWidthOf(box) == seen.clientWidth && seen.outerWidth == before.outerWidth &&
                        seen.clientWidth == before.clientWidth;
    seen.steadyPolls = framed ? seen.steadyPolls + 1 : 0;
    seen.framed = seen.steadyPolls >= 3;
    // The frame comes with the window manager's answer; under load it may
    // take a while, and the box is answered whatever it shows then.
    if (!seen.framed && seen.polls < 250) return 1;
    SaveScreenScreenshot(wxString::FromUTF8(seen.screenshot));
    respond(box, kGtkResponseOk);
    return 0;
}
}  // namespace

// The toolkit's message boxes are as wide as their text: a short message
// under the program's name showed "Lu...e" in its title bar.
TEST(WindowTitles, MessageBoxesShowTheirWholeTitle) {
    const auto addTimeout = Gtk<unsigned (*)(unsigned, int (*)(void*), void*)>("g_timeout_add");
    ASSERT_TRUE(addTimeout);
    const struct {
        const char* name;
        const char* caption;
        const char* text;
    } cases[] = {
        {"a-shuffled-file", "LumaScope", "File shuffled"},
        {"a-short-error", "Lumascope Error", "Done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeenMessageBox seen;
        seen.screenshot = std::string("message-box-") + c.name;
        addTimeout(20, WatchMessageBox, &seen);
        CGuiMessages().ShowMessage(c.text, c.caption, MessageIcon::Information);
        ASSERT_TRUE(seen.found) << "no message box showed";
        ASSERT_TRUE(seen.framed) << "the window manager framed no message box";
        const int borders = seen.outerWidth - seen.clientWidth;
        EXPECT_GE(seen.outerWidth, TitleExtent(MainFrame, c.caption) + borders + 4 * seen.titleBar)
            << "the title, the window icon and the boxes";
        Pump(20);
    }
}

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
