/*
 * Turns an errno value into the text shown under a failure message, and keeps the one hook that
 * may refuse new output files behind a mutex, so helper threads can ask it while another thread
 * sets it.
 */
#include "core/OutputFailure.h"

#include <cstring>
#include <mutex>
#include <utility>

std::string ReasonOf(int error) {
    if (error == 0) return "the file could not be written whole";
    // strerror may hand several threads one buffer; the writers fail on
    // helper threads too.
    char buffer[256];
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text;
}

std::string WithReason(const std::string& text, const std::string& reason) {
    return reason.empty() ? text : text + "\n" + reason;
}

namespace {
std::mutex newFileHookMutex;
NewFileHook newFileHook;
}  // namespace

NewFileHook SetNewFileHook(NewFileHook hook) {
    std::lock_guard<std::mutex> lock(newFileHookMutex);
    return std::exchange(newFileHook, std::move(hook));
}

int NewFileRefusal(const std::string& directory) {
    NewFileHook hook;
    {
        std::lock_guard<std::mutex> lock(newFileHookMutex);
        if (!newFileHook) return 0;
        // The hook is copied under the lock and called after the lock is released, so a hook that
        // itself calls SetNewFileHook does not block on the mutex.
        hook = newFileHook;
    }
    return hook(directory);
}
