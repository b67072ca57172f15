#include "core/FileCommit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace {
std::atomic<uint64_t> uniqueCounter{0};

// A name part that differs between calls and processes.
std::string RandomPart() {
    uint64_t x = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    x ^= uint64_t(::getpid()) << 32;
    x += 0x9E3779B97F4A7C15ull * (uniqueCounter.fetch_add(1, std::memory_order_relaxed) + 1);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string part;
    for (int i = 0; i < 8; ++i) {
        part += digits[x % 36];
        x /= 36;
    }
    return part;
}

void RemoveQuietly(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}
}  // namespace

bool CreateUniqueFile(const std::string& directory, const std::string& stem, const std::string& suffix,
                      std::string& path) {
    const std::string prefix = (directory.empty() ? std::string(".") : directory) + "/" + stem;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string candidate = prefix + RandomPart() + suffix;
        int fd;
        do {
            fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            ::close(fd);
            path = candidate;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

CFileCommit::CFileCommit(std::string path) : path_(std::move(path)) {}

CFileCommit::~CFileCommit() { Discard(); }

bool CFileCommit::Create() {
    Discard();
    committed_ = false;
    const std::string name = FileNameOf(path_);
    // Hidden, so that a file manager or a directory scan does not offer it.
    return CreateUniqueFile(DirectoryOf(path_), "." + name + ".", ".part", temp_);
}

bool CFileCommit::Commit() {
    if (temp_.empty() || committed_) return false;
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
        Discard();
        return false;
    }
    temp_.clear();
    committed_ = true;
    return true;
}

void CFileCommit::Discard() {
    RemoveQuietly(temp_);
    temp_.clear();
}
