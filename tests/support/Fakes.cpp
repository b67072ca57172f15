/*
 * Test doubles and helpers that temporarily replace process-wide state and put it back when they
 * go out of scope. RecordingMessages installs itself as the user message sink and records messages
 * and yes/no questions under a mutex, and ScopedGermanLocale and ReadOnlyFolder likewise restore
 * what they changed in their destructors. Because each saves the previous state when constructed,
 * nested instances must be destroyed in reverse order. TempDir gives each test a private folder,
 * and WithFileSizeLimit runs a body under a lowered file-size limit with SIGXFSZ ignored.
 */
#include "support/Fakes.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/OutputFailure.h"

// Saves the sink it replaces, so the destructor can put it back.
RecordingMessages::RecordingMessages() { previous_ = SetUserMessages(this); }
RecordingMessages::~RecordingMessages() { SetUserMessages(previous_); }

void RecordingMessages::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
    // Locked because exports running on a background thread report through this sink.
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back({text, caption, icon});
}

bool RecordingMessages::AskYesNo(const std::string& text, const std::string&) {
    std::lock_guard<std::mutex> lock(mutex_);
    questions_.push_back(text);
    // Every question gets the same preset answer.
    return answer_;
}

// Returns a copy, so callers can read it without holding the lock.
std::vector<RecordedMessage> RecordingMessages::Messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

std::vector<std::string> RecordingMessages::Texts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& m : messages_) texts.push_back(m.text);
    return texts;
}

std::vector<std::string> RecordingMessages::Questions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return questions_;
}

TempDir::TempDir() {
    // mkdtemp replaces the XXXXXX in place, which is why the string's writable buffer is passed.
    std::string pattern = (std::filesystem::temp_directory_path() / "lumascope-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ec);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

#include <clocale>
#include <gtest/gtest.h>

ScopedGermanLocale::ScopedGermanLocale() {
    // Copies the current locale's name before changing it, since later setlocale calls may
    // overwrite the returned buffer.
    const char* current = std::setlocale(LC_ALL, nullptr);
    previous_ = current ? current : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) ADD_FAILURE() << "locale de_DE.UTF-8 is not installed";
}

ScopedGermanLocale::~ScopedGermanLocale() { std::setlocale(LC_ALL, previous_.c_str()); }

namespace {
std::string SameDirectory(const std::string& directory) {
    std::error_code error;
    // Canonical forms make "dir" and "dir/" compare equal; an empty path means the current folder,
    // and on error the path is compared as given.
    const std::filesystem::path found = std::filesystem::weakly_canonical(directory.empty() ? "." : directory, error);
    return error ? directory : found.string();
}
}  // namespace

ReadOnlyFolder::ReadOnlyFolder(std::string directory) : directory_(std::move(directory)) {
    ::chmod(directory_.c_str(), 0555);
    // Root ignores permission bits, so for root a hook refuses new files in the folder instead.
    if (::geteuid() != 0) return;
    const std::string refused = SameDirectory(directory_);
    // Takes out the current hook so it can be chained behind the new one.
    previous_ = SetNewFileHook(nullptr);
    SetNewFileHook([refused, previous = previous_](const std::string& where) {
        // EACCES is reported as "Permission denied".
        if (SameDirectory(where) == refused) return EACCES;
        return previous ? previous(where) : 0;
    });
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // The hook was installed only for root, so it is put back only then.
    if (::geteuid() == 0) SetNewFileHook(previous_);
    ::chmod(directory_.c_str(), 0755);
}

bool WithFileSizeLimit(long bytes, const std::function<bool()>& body) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = rlim_t(bytes);
    // Reported as a test failure, but the body still runs.
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) ADD_FAILURE() << "cannot limit the file size";
    const bool result = body();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);
    return result;
}
