#pragma once
// Binary file access with 64-bit offsets, behind a small interface so that
// tests can inject read failures into a streaming pass.
#include <cstdint>
#include <string>

class IByteSource {
public:
    virtual ~IByteSource() = default;
    // Reads up to `want` bytes into buffer. Returns the count read (0 at the
    // end of the data) or -1 when the read failed.
    virtual int64_t Read(char* buffer, int64_t want) = 0;
    // The file's path, for the messages about it; "" for data of no file.
    virtual std::string Name() const { return {}; }
};

// Reads up to `want` bytes at `offset` of the open descriptor `fd` without
// moving its position, so that several threads may read one file at once.
// Returns the count read (short only at the end of the file) or -1 when a
// read failed.
int64_t ReadFullyAt(int fd, int64_t offset, char* buffer, int64_t want);

class CInputFile final : public IByteSource {
public:
    CInputFile() = default;
    explicit CInputFile(const std::string& path) { Open(path); }
    ~CInputFile() override;
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // Length of the file in bytes, or -1 when it cannot be told.
    int64_t Length() const;
    bool Seek(int64_t offset);
    int64_t Tell() const;
    // Keeps reading until `want` bytes arrived, the end, or an error.
    int64_t Read(char* buffer, int64_t want) override;
    // Reads exactly `bytes` at `offset`; false on a short read or an error.
    bool ReadAt(int64_t offset, void* buffer, int64_t bytes);
    // Reads up to `want` bytes at `offset` without moving the position, so
    // that several threads may read the file at once. Returns the count read
    // (short only at the end of the file) or -1 when a read failed.
    int64_t ReadFrom(int64_t offset, char* buffer, int64_t want) const;
    std::string Name() const override { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// Size of a file in bytes, or -1 when it does not exist or cannot be read.
int64_t FileLength(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
