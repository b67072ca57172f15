#pragma once
// What the fuzz targets share: a file in memory with a path, so that the
// readers open it as they open any file, and a sink that swallows messages.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/UserInterface.h"

class QuietMessages final : public IMessageSink {
public:
    void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
};

// An anonymous in-memory file reachable through /proc/self/fd.
class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("fuzz", 0)), path_("/proc/self/fd/" + std::to_string(fd_)) {
        if (fd_ < 0) std::abort();
    }
    const std::string& Set(const uint8_t* data, size_t size) {
        if (ftruncate(fd_, 0) != 0 || pwrite(fd_, data, size, 0) != ssize_t(size)) std::abort();
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

// Silences the readers' messages and puts the bytes into the one in-memory
// file of the process; returns its path.
inline const std::string& PrepareFile(const uint8_t* data, size_t size) {
    static QuietMessages quiet;
    static MemoryFile file;
    SetUserMessages(&quiet);
    return file.Set(data, size);
}

// A hash of the input, to pick rare extra work without favouring inputs
// that start with a certain byte.
inline uint32_t InputHash(const uint8_t* data, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// Stops the fuzzer on a broken invariant (a crash the fuzzer can minimise).
inline void Require(bool condition) {
    if (!condition) std::abort();
}
