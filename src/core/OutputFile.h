#pragma once
// A file that ray data is written to: buffered, 64-bit offsets, and a
// failure that once happened (a short write, a full disk) stays reported, so
// that a writer can never end in success after it lost data.
#include <cstdint>
#include <string>
#include <vector>

#include "core/InputFile.h"

class COutputFile final : public IByteSource {
public:
    COutputFile() = default;
    // Closes without reporting; call Close() to learn whether all went well.
    ~COutputFile() override;
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // write: created when missing (permission bits 0666 less the umask) and
    // emptied when it exists, so no stale tail can follow our records;
    // readable too. Otherwise opened for reading only.
    bool Open(const std::string& path, bool write);
    bool IsOpen() const { return fd_ >= 0; }

    // Appends at the current position through the buffer. False when the
    // file is not open or any write so far failed.
    bool Write(const void* data, int64_t bytes);
    // Writes the buffer out. False when any write so far failed.
    bool Flush();
    // Flushes, then moves to `offset`.
    bool Seek(int64_t offset);
    // The position the next Write goes to, or -1.
    int64_t Tell() const;
    // Flushes, then reads up to `want` bytes at the current position
    // (0 at the end, -1 on failure).
    int64_t Read(char* buffer, int64_t want) override;
    int64_t Length() const;

    // Flushes and closes. False when the file never opened or any write failed.
    bool Close();
    bool Failed() const { return failed_; }
    // Why the first failure happened (a failed open included), in the
    // system's words (ReasonOf); asked after a failure.
    std::string Reason() const;

    static constexpr size_t BufferBytes = 1 << 20;

private:
    bool WriteAll(const char* data, int64_t bytes);

    // Marks the file failed; the first failure's errno is the one kept.
    void Fail(int error);

    int fd_ = -1;
    bool failed_ = false;
    bool openFailed_ = false;
    int error_ = 0;
    std::vector<char> buffer_;
};
