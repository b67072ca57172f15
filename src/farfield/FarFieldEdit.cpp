#include "farfield/FarFieldEdit.h"

#include <chrono>
#include <utility>
#include <vector>

double IFarFieldEditHost::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {
IFarFieldEditHost gNoHost;
IFarFieldEditHost* gHost = nullptr;
// Guards held, and how deep the running edit has handed the event loop out.
int gHeld = 0;
int gYielding = 0;
std::vector<std::function<void()>> gAfterEdit;

void RunWaitingActions() {
    // An action may start another edit or queue more: take the list first.
    while (gHeld == 0 && !gAfterEdit.empty()) {
        std::function<void()> action = std::move(gAfterEdit.front());
        gAfterEdit.erase(gAfterEdit.begin());
        action();
    }
}
}  // namespace

IFarFieldEditHost& FarFieldEditHost() { return gHost ? *gHost : gNoHost; }

IFarFieldEditHost* SetFarFieldEditHost(IFarFieldEditHost* host) {
    IFarFieldEditHost* previous = gHost;
    gHost = host;
    return previous;
}

bool FarFieldEditRunning() { return gHeld > 0; }

FarFieldEditGuard::FarFieldEditGuard() {
    // Inside a yield of a running edit every request comes from the event
    // loop, not from the edit itself.
    if (gHeld > 0 && gYielding > 0) return;
    held_ = true;
    ++gHeld;
}

void FarFieldEditGuard::Release() {
    if (!held_) return;
    held_ = false;
    --gHeld;
    if (gHeld == 0) RunWaitingActions();
}

void FarFieldEditYield() {
    ++gYielding;
    struct Back {
        ~Back() { --gYielding; }
    } back;
    FarFieldEditHost().Yield();
}

void RunAfterFarFieldEdit(std::function<void()> action) {
    if (!action) return;
    gAfterEdit.push_back(std::move(action));
    RunWaitingActions();
}

EditPacer::EditPacer(IFarFieldEditHost& host) : host_(host), last_(host.Now()) {}

bool EditPacer::Due() {
    const double now = host_.Now();
    if (now - last_ < kInterval) return false;
    last_ = now;
    return true;
}

bool EditPacer::Step(double fraction) {
    if (!Due()) return false;
    host_.SetOverlayProgress(fraction);
    host_.Render();
    FarFieldEditYield();
    // The redraw and the events took time of their own: the next interval
    // starts after them.
    last_ = host_.Now();
    return true;
}
