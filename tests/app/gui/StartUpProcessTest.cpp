// Runs the real program: one instance per user, the Output directory, the
// main window's title.
#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "gui/GuiTest.h"
#include "support/Fakes.h"

namespace {
// Copies the program into a directory of its own, as an installed copy.
wxString InstallCopy(const wxString& dir) {
    const wxString target = dir + "/LumaScope";
    EXPECT_TRUE(wxCopyFile(LS_APP_BINARY, target));
    wxFileName(target).SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_WRITE | wxPOSIX_USER_EXECUTE);
    return target;
}

// Windows of one process with this title (the test binary shows one too).
// xdotool walks every window on the server and gives up on the first one
// that is destroyed under it (an X error, and no window listed), which any
// program on the server may do at any moment: such a search is made again.
int CountWindowsOf(pid_t pid, const wxString& title) {
    wxString error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wxArrayString out, err;
        wxExecute(wxString::Format("xdotool search --all --onlyvisible --pid %d --name \"^%s$\"", int(pid), title), out,
                  err, wxEXEC_SYNC | wxEXEC_NODISABLE);
        error = wxJoin(err, '\n');
        if (!error.Contains("X Error")) return int(out.size());
    }
    ADD_FAILURE() << "xdotool never finished its search: " << error;
    return -1;
}

// The server's top-level windows named after the program, with their state,
// for a failure message: which window the count missed, and why.
std::string ProgramWindowsOnServer() {
    wxArrayString out, err;
    wxExecute("xwininfo -root -tree", out, err, wxEXEC_SYNC | wxEXEC_NODISABLE);
    std::string listed;
    for (const wxString& line : out)
        if (line.Contains("LumaScope")) listed += std::string(line.utf8_str()) + "\n";
    return listed.empty() ? "no window named LumaScope on the server\n" : listed;
}

pid_t Start(const std::string& program, const std::string& home, const std::string& errorLog = std::string()) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        if (!errorLog.empty() && !freopen(errorLog.c_str(), "w", stderr)) _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int WaitExit(pid_t pid, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        wxMilliSleep(20);
    }
    return -2;  // still running
}
}  // namespace

TEST(StartUp, OneInstancePerUserCreatesOutputAndTakesConfig) {
    const wxString dir = TestTempDir();
    const wxString home = TestTempDir();
    const wxString program = InstallCopy(dir);
    // The second line names another directory; Output beside the program is
    // still created.
    WriteBytes(std::string((dir + "/Config.ini").fn_str()), "[Anzahl_rendered_rays] = 1234\r\n/tmp/elsewhere/\r\n");

    const pid_t first = Start(std::string(program.fn_str()), std::string(home.fn_str()));
    ASSERT_GT(first, 0);
    const bool shown = PumpUntil([&] { return CountWindowsOf(first, "KORVA LumaScope") > 0; }, 20000);
    EXPECT_TRUE(shown) << "the first instance shows its main window\n" << ProgramWindowsOnServer();
    EXPECT_TRUE(wxDirExists(dir + "/Output"));

    // A second instance of the same user ends at once and shows nothing.
    const pid_t second = Start(std::string(program.fn_str()), std::string(home.fn_str()));
    EXPECT_EQ(WaitExit(second, 10000), 255);
    EXPECT_EQ(CountWindowsOf(second, "KORVA LumaScope"), 0);
    EXPECT_EQ(CountWindowsOf(first, "KORVA LumaScope"), 1) << "the first instance is left untouched\n"
                                                           << ProgramWindowsOnServer();

    // Another user (another home, another lock) may run one of their own.
    const wxString otherHome = TestTempDir();
    const pid_t other = Start(std::string(program.fn_str()), std::string(otherHome.fn_str()));
    EXPECT_EQ(WaitExit(other, 1500), -2) << "an instance with another lock keeps running";
    kill(other, SIGTERM);
    WaitExit(other, 5000);

    kill(first, SIGTERM);
    EXPECT_NE(WaitExit(first, 5000), -2);
    EXPECT_FALSE(wxFileExists(dir + "/Config.ini.new"));
    EXPECT_EQ(ReadBytes(std::string((dir + "/Config.ini").fn_str())),
              "[Anzahl_rendered_rays] = 1234\r\n/tmp/elsewhere/\r\n")
        << "start-up reads Config.ini and never rewrites it";
}

// GTK's complaints about windows sized below their content, and in the
// sanitizer build any report of the sanitizers: none at start-up.
TEST(StartUp, PrintsNoGtkComplaints) {
    const wxString dir = TestTempDir();
    const wxString home = TestTempDir();
    const wxString program = InstallCopy(dir);
    const std::string errorLog = std::string((dir + "/stderr.txt").fn_str());

    const pid_t pid = Start(std::string(program.fn_str()), std::string(home.fn_str()), errorLog);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(PumpUntil([&] { return CountWindowsOf(pid, "KORVA LumaScope") > 0; }, 20000));
    Pump(1000);  // the first frames and allocations after the window shows
    kill(pid, SIGTERM);
    WaitExit(pid, 5000);

    const std::string printed = ReadBytes(errorLog);
    for (const char* complaint : {"Gtk-CRITICAL", "Gtk-WARNING", "pixman", "runtime error:", "AddressSanitizer"})
        EXPECT_EQ(printed.find(complaint), std::string::npos) << printed;
}
