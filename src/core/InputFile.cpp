/*
 * Implements CInputFile over a POSIX descriptor opened read-only, plus stat-based checks on paths.
 * Open accepts only regular files and retries an open interrupted by a signal. Every read goes
 * through ReadFully, which loops until the wanted count, the end of the file or a hard error. Read
 * and ReadAt use and move the descriptor's position, while ReadFrom and ReadFullyAt read with
 * pread at explicit offsets and leave the position alone.
 */
#include "core/InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CInputFile::~CInputFile() { Close(); }

bool CInputFile::Open(const std::string& path) {
    // Closing first means a failed Open leaves the object closed, never still holding the previous
    // file.
    Close();
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return false;
    struct stat st {};
    // A directory or device opens fine with O_RDONLY, so anything that is not a regular file is
    // refused and its descriptor closed again.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    path_ = path;
    return true;
}

void CInputFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting to -1 lets Close run twice, as the destructor does after an explicit Close,
    // without closing the descriptor a second time.
    fd_ = -1;
}

int64_t CInputFile::Length() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool CInputFile::Seek(int64_t offset) {
    // lseek returns the new offset, so the comparison turns its -1 on failure into false.
    return fd_ >= 0 && offset >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == offset;
}

int64_t CInputFile::Tell() const {
    if (fd_ < 0) return -1;
    return static_cast<int64_t>(::lseek(fd_, 0, SEEK_CUR));
}

namespace {
// Calls `once(to, bytes, got)` for the bytes still wanted until `want` bytes
// arrived, the end, or an error (-1); an interrupted call is made again.
template <class ReadOnce>
int64_t ReadFully(char* buffer, int64_t want, ReadOnce once) {
    int64_t got = 0;
    while (got < want) {
        // got is passed so that a pread caller can advance its offset; Read's lambda ignores it.
        const ssize_t n = once(buffer + got, static_cast<size_t>(want - got), got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // Zero means the end of the file: the short count so far is returned.
        if (n == 0) break;
        got += n;
    }
    return got;
}
}  // namespace

int64_t CInputFile::Read(char* buffer, int64_t want) {
    if (fd_ < 0 || want < 0) return -1;
    return ReadFully(buffer, want, [&](char* to, size_t bytes, int64_t) { return ::read(fd_, to, bytes); });
}

bool CInputFile::ReadAt(int64_t offset, void* buffer, int64_t bytes) {
    // A read that stops at the end of the file before `bytes` arrived also gives false.
    return Seek(offset) && Read(static_cast<char*>(buffer), bytes) == bytes;
}

int64_t ReadFullyAt(int fd, int64_t offset, char* buffer, int64_t want) {
    if (fd < 0 || want < 0 || offset < 0) return -1;
    return ReadFully(buffer, want, [&](char* to, size_t bytes, int64_t got) {
        // Example: want 100 at offset 4096; the first pread returns 60, so the next call reads the
        // remaining 40 at offset 4156.
        return ::pread(fd, to, bytes, static_cast<off_t>(offset + got));
    });
}

int64_t CInputFile::ReadFrom(int64_t offset, char* buffer, int64_t want) const {
    return ReadFullyAt(fd_, offset, buffer, want);
}

int64_t FileLength(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
