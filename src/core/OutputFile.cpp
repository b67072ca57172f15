/*
 * Wraps a POSIX file descriptor with a one-megabyte write buffer and a failure flag that stays
 * set. Write gathers small writes in the buffer, and WriteAll pushes bytes out, retrying
 * interrupted and partial writes, while Fail records the first errno. Seek, Read and Close flush
 * first, so the descriptor's position matches what was written; Tell and Length add the bytes
 * still buffered. Open resets the failure state, so a reused object starts with no failure.
 */
#include "core/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/OutputFailure.h"

COutputFile::~COutputFile() { Close(); }

void COutputFile::Fail(int error) {
    // A failed open keeps the open's errno, and once a failure is recorded later errors do not
    // replace error_; failed_ is set either way.
    if (!failed_ && !openFailed_) error_ = error;
    failed_ = true;
}

std::string COutputFile::Reason() const { return ReasonOf(error_); }

bool COutputFile::Open(const std::string& path, bool write) {
    Close();
    failed_ = openFailed_ = false;
    error_ = 0;
    // An empty file is not truncated: ext4 takes a truncation to zero for a
    // file being replaced in place and writes all of it out when it is
    // closed, which made closing a fresh temporary file of 280 MB take a
    // tenth of a second.
    const int flags = write ? (O_RDWR | O_CREAT | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC);
    do {
        fd_ = ::open(path.c_str(), flags, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ >= 0 && write) {
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || (st.st_size > 0 && ::ftruncate(fd_, 0) != 0)) {
            // errno is saved before close, which may change it, and restored so the failure below
            // records the fstat or ftruncate error.
            const int error = errno;
            ::close(fd_);
            fd_ = -1;
            errno = error;
        }
    }
    if (fd_ < 0) {
        error_ = errno;
        openFailed_ = true;
    }
    return fd_ >= 0;
}

bool COutputFile::WriteAll(const char* data, int64_t bytes) {
    while (bytes > 0) {
        const ssize_t n = ::write(fd_, data, size_t(bytes));
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 made no progress; it is taken as a failure with error 0, which
        // Reason reports as a file not written whole.
        if (n <= 0) {
            Fail(n < 0 ? errno : 0);
            return false;
        }
        data += n;
        bytes -= n;
    }
    return true;
}

bool COutputFile::Write(const void* data, int64_t bytes) {
    if (fd_ < 0) Fail(EBADF);
    if (failed_ || bytes < 0) return false;
    const char* p = static_cast<const char*>(data);
    // With 900 KB buffered, a 200 KB write passes BufferBytes, so the buffer is flushed first and
    // the 200 KB is then buffered. A write of BufferBytes or more goes straight to WriteAll after
    // the buffer is empty, so byte order is kept.
    if (buffer_.size() + size_t(bytes) > BufferBytes && !Flush()) return false;
    if (size_t(bytes) >= BufferBytes) return WriteAll(p, bytes);
    if (buffer_.capacity() < BufferBytes) buffer_.reserve(BufferBytes);
    buffer_.insert(buffer_.end(), p, p + bytes);
    return true;
}

bool COutputFile::Flush() {
    if (fd_ < 0) return false;
    // After a failure the buffered bytes are dropped, not written.
    if (!buffer_.empty() && !failed_) WriteAll(buffer_.data(), int64_t(buffer_.size()));
    buffer_.clear();
    return !failed_;
}

bool COutputFile::Seek(int64_t offset) {
    Flush();
    return fd_ >= 0 && offset >= 0 && ::lseek(fd_, off_t(offset), SEEK_SET) == off_t(offset);
}

int64_t COutputFile::Tell() const {
    if (fd_ < 0) return -1;
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    // lseek gives the descriptor's position; the buffered bytes not yet written lie after it.
    return at < 0 ? -1 : int64_t(at) + int64_t(buffer_.size());
}

int64_t COutputFile::Read(char* buffer, int64_t want) {
    Flush();
    if (fd_ < 0 || want < 0) return -1;
    int64_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd_, buffer + got, size_t(want - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += n;
    }
    return got;
}

int64_t COutputFile::Length() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    // Buffered bytes past the end are not yet in st_size, so the larger of the two is taken.
    return int64_t(st.st_size) > Tell() ? int64_t(st.st_size) : Tell();
}

bool COutputFile::Close() {
    if (fd_ < 0) return false;
    Flush();
    if (::close(fd_) != 0) Fail(errno);  // NFS and friends report lost writes here
    fd_ = -1;
    return !failed_;
}
