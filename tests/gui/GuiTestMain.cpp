// The GUI test binary's entry: a real wx application whose start-up points
// its directories at a temporary tree, then gtest runs inside it.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/app.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/filename.h>
#include <wx/glcanvas.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <dlfcn.h>
#include <map>
#include <vector>

#include "app/gui/App.h"
#include "gui/GuiTest.h"
#include "core/Settings.h"
#include "ui/gui/ToolWindow.h"

namespace {
wxString tempRoot;

class TestApp : public CApp {
public:
    bool OnInit() override {
        tempRoot = wxFileName::CreateTempFileName("lumascope-gui");
        wxRemoveFile(tempRoot);
        wxFileName::Mkdir(tempRoot, 0700, wxPATH_MKDIR_FULL);
        RenderedRayBudget = 10000;  // small files load quickly
        StartUp(std::string(tempRoot.fn_str()));
        return true;
    }
};

void AssertToGtest(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "wx assert in " << func.utf8_str() << ": " << cond.utf8_str() << " " << msg.utf8_str();
}

// GTK and GLib report what went wrong inside them (a control squeezed below
// its own size, a call on a destroyed widget) only on standard error, where
// no test looks. Every warning and critical fails the test that runs when it
// is logged, and is still printed. No GLib headers here: the few names of its
// stable logging interface are declared by hand and looked up in the program.
struct GLogFieldAbi {
    const char* key;
    const void* value;
    ptrdiff_t length;
};
using GLogWriterAbi = int (*)(int level, const GLogFieldAbi* fields, size_t count, void* data);
using SetGLogWriterAbi = void (*)(GLogWriterAbi writer, void* data, void (*destroy)(void*));
constexpr int kGLogWarningOrWorse = (1 << 2) | (1 << 3) | (1 << 4);  // error, critical, warning

GLogWriterAbi defaultGLogWriter = nullptr;

std::string GLogFieldText(const GLogFieldAbi* fields, size_t count, const char* key) {
    for (size_t i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, key) != 0 || !fields[i].value) continue;
        const auto* text = static_cast<const char*>(fields[i].value);
        return fields[i].length < 0 ? std::string(text) : std::string(text, size_t(fields[i].length));
    }
    return {};
}

// GTK's file chooser loads its folder asynchronously. Tests answer our file
// dialogs without showing them, so a chooser is made and destroyed within
// milliseconds, and under load its folder's "finished loading" callback may
// run after that, on the chooser's destroyed list (stack: a main-loop source
// in GtkFileChooserWidget, from any later yield). A shown chooser lives far
// longer than its load. Those six criticals are printed but fail nothing.
bool LateCallbackOfADestroyedFileChooser(const std::string& message) {
    for (const char* call :
         {"gtk_tree_view_get_selection", "gtk_tree_view_get_model", "gtk_tree_selection_unselect_all",
          "gtk_tree_selection_get_mode", "gtk_tree_selection_get_selected"})
        for (const char* check : {"assertion 'GTK_IS_TREE_VIEW (tree_view)' failed",
                                  "assertion 'GTK_IS_TREE_SELECTION (selection)' failed"})
            if (message == std::string(call) + ": " + check) return true;
    return false;
}

int FailOnGLogWarnings(int level, const GLogFieldAbi* fields, size_t count, void* data) {
    if ((level & kGLogWarningOrWorse) && !LateCallbackOfADestroyedFileChooser(GLogFieldText(fields, count, "MESSAGE")))
        ADD_FAILURE() << "GTK/GLib logged: " << GLogFieldText(fields, count, "GLIB_DOMAIN") << ": "
                      << GLogFieldText(fields, count, "MESSAGE");
    return defaultGLogWriter ? defaultGLogWriter(level, fields, count, data) : 0;
}

void FailTestsOnGLogWarnings() {
    const auto setWriter = reinterpret_cast<SetGLogWriterAbi>(dlsym(RTLD_DEFAULT, "g_log_set_writer_func"));
    defaultGLogWriter = reinterpret_cast<GLogWriterAbi>(dlsym(RTLD_DEFAULT, "g_log_writer_default"));
    if (!setWriter || !defaultGLogWriter) {
        fprintf(stderr, "GLib's log writer cannot be replaced: GTK warnings will not fail tests\n");
        return;
    }
    setWriter(FailOnGLogWarnings, nullptr, nullptr);
}
}  // namespace

void Pump(int ms) {
    wxStopWatch sw;
    while (sw.Time() < ms) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
}

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    wxStopWatch sw;
    while (!pred()) {
        if (sw.Time() > timeoutMs) return pred();
        Pump(10);
    }
    return true;
}

void ClickButton(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

wxImage ReadCanvasPixels(wxGLCanvas* canvas) {
    const wxSize size = canvas->GetClientSize();
    std::vector<unsigned char> rgb(size_t(size.x) * size.y * 3);
    // Tight RGB rows: the default alignment of 4 would overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    wxImage image(size.x, size.y);
    unsigned char* out = image.GetData();
    const size_t row = size_t(size.x) * 3;
    for (int y = 0; y < size.y; ++y)  // GL rows come bottom-up
        std::copy_n(rgb.data() + size_t(size.y - 1 - y) * row, row, out + size_t(y) * row);
    return image;
}

namespace {
// GTK maps a widget the moment it is shown ("map") and learns of the
// server's map from the server's event ("map-event"), which may come long
// after under load. The toolkit keeps no flag for the second, so the test
// kit watches every widget's signals: a window counts as mapped by the server
// once a map event came after its latest map or unmap. No GTK headers here:
// the few functions of GObject's stable interface are looked up by name.
std::map<void*, bool> serverMapped;  // GTK widget -> its map event came; GUI thread only
bool watchingServerMaps = false;     // set up before the first window

using SignalHookAbi = int (*)(void* hint, unsigned count, const void* values, void* data);

template <class Function>
Function Lookup(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

int NoteMapState(void*, unsigned count, const void* values, void* data) {
    static const auto objectOf = Lookup<void* (*)(const void*)>("g_value_get_object");
    if (count > 0 && objectOf) serverMapped[objectOf(values)] = data != nullptr;
    return 1;  // stay installed
}

bool WatchServerMaps() {
    const auto widgetType = Lookup<size_t (*)()>("gtk_widget_get_type");
    const auto lookupSignal = Lookup<unsigned (*)(const char*, size_t)>("g_signal_lookup");
    const auto addHook = Lookup<unsigned long (*)(unsigned, unsigned, SignalHookAbi, void*, void (*)(void*))>(
        "g_signal_add_emission_hook");
    if (!widgetType || !lookupSignal || !addHook) return false;
    static int mappedTag = 0;
    const struct {
        const char* signal;
        void* mapped;
    } hooks[] = {{"map", nullptr}, {"unmap", nullptr}, {"map-event", &mappedTag}, {"unmap-event", nullptr}};
    for (const auto& hook : hooks) {
        const unsigned id = lookupSignal(hook.signal, widgetType());
        if (id == 0) return false;
        addHook(id, 0, NoteMapState, hook.mapped, nullptr);
    }
    return true;
}
}  // namespace

bool MappedByServer(wxTopLevelWindow* window) {
    if (!watchingServerMaps) return window->IsShownOnScreen();
    const auto state = serverMapped.find(window->GetHandle());
    return window->IsShownOnScreen() && state != serverMapped.end() && state->second;
}

void ForgetFrameExtentsOfBareWindows() {
    // A bare window told of a frame of zero size stores that as what is known.
    wxDialog probe(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(40, 40), 0);
    ShowWithoutWaitingForFrameExtents(&probe);
    probe.GTKUpdateDecorSize(wxTopLevelWindow::DecorSize());
}

void WaitUntilFramed(wxTopLevelWindow* window) {
    EXPECT_TRUE(PumpUntil([&] { return MappedByServer(window); })) << "the window was not mapped";
    PumpUntil([&] { return window->GetSize() != window->GetClientSize(); }, 2000);
}

wxString SaveScreenshot(const wxImage& image, const wxString& name) {
    wxFileName::Mkdir(LS_SCREENSHOT_DIR, 0755, wxPATH_MKDIR_FULL);
    const wxString path = wxString(LS_SCREENSHOT_DIR) + "/" + name + ".png";
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

wxString SaveScreenScreenshot(const wxString& name) {
    wxFileName::Mkdir(LS_SCREENSHOT_DIR, 0755, wxPATH_MKDIR_FULL);
    const wxString path = wxString(LS_SCREENSHOT_DIR) + "/" + name + ".png";
    wxArrayString out, err;
    const wxString command = "import -window root " + path;
    if (wxExecute(command, out, err, wxEXEC_SYNC) != 0) return "";
    return path;
}

wxString TestTempDir() {
    static int counter = 0;
    const wxString dir = wxString::Format("%s/t%d", tempRoot, ++counter);
    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    return dir;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Before anything logs: GLib takes a writer only once, and only first.
    FailTestsOnGLogWarnings();
    setenv("GDK_BACKEND", "x11", 1);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "wx could not start (no display?)\n");
        return 1;
    }
    wxInitAllImageHandlers();
    watchingServerMaps = WatchServerMaps();
    if (!watchingServerMaps)
        fprintf(stderr, "GTK's map events cannot be watched: tests wait for the toolkit's map only\n");
    wxSetAssertHandler(AssertToGtest);
    // Tests pump events themselves, so an event loop must be active.
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    if (!wxTheApp->CallOnInit()) return 1;
    Pump(200);
    const int result = RUN_ALL_TESTS();
    if (wxTheApp->GetTopWindow()) wxTheApp->GetTopWindow()->Destroy();
    Pump(50);
    wxTheApp->OnExit();
    wxEntryCleanup();
    if (!tempRoot.empty()) wxFileName::Rmdir(tempRoot, wxPATH_RMDIR_RECURSIVE);
    return result;
}
