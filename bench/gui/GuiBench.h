#pragma once
// What the benchmarks of the whole program share: the program started as a
// user starts it, with its settings and output in a folder of its own that
// goes at the end, the event loop turned by hand, and an orderly end.
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../BenchSupport.h"
#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "rayfile/RayDetection.h"
#include "view/gui/ViewFrame.h"

namespace bench {

// Runs the event loop for `milliseconds`: pending events, then idle.
inline void Pump(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    }
}

// The ray file of load_bench named by the first argument, by default
// /tmp/lumascope_load_bench.dat; empty, said on standard error, when it is
// no ray file.
inline std::string LoadBenchFile(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "/tmp/lumascope_load_bench.dat";
    if (DetectRayFileType(path) != RayFileUnknown) return path;
    std::fprintf(stderr, "%s is no ray file: run load_bench first\n", path.c_str());
    return "";
}

// Answers every modal dialog at once (a repair offer would wait for a user).
class DialogSkipper : public wxModalDialogHook {
public:
    int skipped = 0;

protected:
    int Enter(wxDialog*) override {
        ++skipped;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class GuiProgram {
public:
    explicit GuiProgram(const char* folderName) : folder_(folderName) {}
    ~GuiProgram() { Stop(); }
    GuiProgram(const GuiProgram&) = delete;
    GuiProgram& operator=(const GuiProgram&) = delete;

    // Starts the program on the display and lets its first frames come;
    // false, said on standard error, without a display or a folder.
    bool Start(int argc, char** argv) {
        if (!folder_.Ok()) return false;
        setenv("GDK_BACKEND", "x11", 1);
        wxApp::SetInstance(new App(folder_.Path()));
        if (!wxEntryStart(argc, argv)) {
            std::fprintf(stderr, "no display\n");
            return false;
        }
        started_ = true;
        // Events are pumped by hand, so a loop must be active.
        loop_ = std::make_unique<wxEventLoop>();
        activate_ = std::make_unique<wxEventLoopActivator>(loop_.get());
        if (!wxTheApp->CallOnInit()) return false;
        Pump(500);
        View()->Render();
        View()->LayoutOverlays();
        return true;
    }
    CViewFrame* View() const { return MainFrame->GetView(); }
    const TempFolder& Folder() const { return folder_; }

    // Closes every file and the program.
    void Stop() {
        if (!started_) return;
        started_ = false;
        if (MainFrame) {
            View()->CloseAllDocuments();
            MainFrame->Destroy();
            Pump(50);
        }
        wxTheApp->OnExit();
        wxEntryCleanup();
        activate_.reset();
        loop_.reset();
    }

private:
    class App : public CApp {
    public:
        explicit App(std::string folder) : folder_(std::move(folder)) {}
        bool OnInit() override {
            StartUp(folder_);
            return true;
        }

    private:
        std::string folder_;
    };

    TempFolder folder_;
    bool started_ = false;
    std::unique_ptr<wxEventLoop> loop_;
    std::unique_ptr<wxEventLoopActivator> activate_;
};

}  // namespace bench
