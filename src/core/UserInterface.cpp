/*
 * Routes user messages to an installed sink, or to stderr by default. It also keeps two pass
 * flags: a nesting counter used on the GUI thread and an atomic stop flag that worker threads
 * read.
 */
#include "core/UserInterface.h"

#include <atomic>
#include <cstdio>

namespace {
class StderrMessages final : public IMessageSink {
public:
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        // With no one to answer, every question is taken as no.
        std::fprintf(stderr, "%s: %s (answered no)\n", caption.c_str(), text.c_str());
        return false;
    }
};

StderrMessages defaultSink;
std::atomic<IMessageSink*> installedSink{nullptr};
}  // namespace

IMessageSink& UserMessages() {
    IMessageSink* sink = installedSink.load(std::memory_order_acquire);
    // The acquire load pairs with the exchange in SetUserMessages, so a newly installed sink is
    // seen fully built; a null pointer falls back to stderr.
    return sink ? *sink : defaultSink;
}

IMessageSink& DefaultUserMessages() { return defaultSink; }

IMessageSink* SetUserMessages(IMessageSink* sink) { return installedSink.exchange(sink, std::memory_order_acq_rel); }

namespace {
int passYieldDepth = 0;                  // GUI thread only
std::atomic<bool> passesStopped{false};  // read by passes' worker threads too
}  // namespace

// Scopes nest, so InsidePassYield stays true until the outermost scope ends.
PassYieldScope::PassYieldScope() { ++passYieldDepth; }
PassYieldScope::~PassYieldScope() { --passYieldDepth; }
bool InsidePassYield() { return passYieldDepth > 0; }

// The flag stays set until ResumePasses, so every pass that checks it sees the stop.
void StopAllPasses() { passesStopped.store(true, std::memory_order_release); }
bool AllPassesStopped() { return passesStopped.load(std::memory_order_acquire); }
void ResumePasses() { passesStopped.store(false, std::memory_order_release); }
