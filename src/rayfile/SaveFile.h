#pragma once
// Writers of the six ray-file formats. A writer lives for one operation:
// header, records (from several threads if need be), then the final count
// and flux and the header once more, which overwrites it in place.
//
// Opened for writing, a writer always empties an existing file: readers
// count records from the file length, so a stale tail would become rays.
// Every write reports failure (a short write, a full disk) and a failure
// stays reported: Close() and Failed() tell whether the file is whole.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/OrderedBlocks.h"
#include "core/OutputFile.h"
#include "rayfile/Ray.h"
#include "rayfile/RayFormat.h"

class CSaveFile {
public:
    static constexpr int32_t TextMode = 1;

    virtual ~CSaveFile();
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    // Text writers format the 28-byte records of the chunk as lines (a
    // remainder is ignored); record writers write nothing here, their chunks
    // go out as raw bytes through WriteRayChunk. Takes the lock.
    virtual bool WriteChunk(const RayChunk& chunk);
    // Reads the header from the start of the file into `header` (bytes the
    // file does not have leave it as it was); returns the bytes read. The
    // text writer skips to the data instead and returns 0.
    virtual int ReadHeader() = 0;
    // Writes `header` at the start of the file; returns the bytes written,
    // which is less than the header's size when the write failed.
    virtual int WriteHeader() = 0;
    // Sets the final count and flux: into `header` for record writers (to
    // be written by WriteHeader), over the flux field for the text writer.
    // False when a write failed.
    virtual bool SetCountAndFlux(int64_t count, double flux) = 0;
    // Ends the file with `layout`'s header, a header of this writer's format
    // (TranslateHeader, PatchedHeader): record writers write it over their
    // own, the text writer writes its end marker and its flux. False when a
    // write failed.
    virtual bool WriteFinalHeader(const RayFileLayout& layout) = 0;
    // Writes rays in this format's records (Speos records get 555 nm; text
    // becomes lines) at the current position, whole under the lock.
    virtual bool WriteRays(const Ray* rays, size_t count);

    bool IsOpen() const { return file.IsOpen(); }
    // True once any write failed.
    bool Failed() const { return file.Failed(); }
    // Why the file failed to open or to take a write (COutputFile::Reason).
    std::string Reason() const { return file.Reason(); }
    // Flushes and closes; false when the file never opened or any write failed.
    bool Close();

    // Bit 0: a text writer, whose chunks go through WriteChunk.
    int32_t mode = 0;

protected:
    // write: create, or empty an existing file; otherwise open for reading.
    // A failed open is not reported here: IsOpen() is false and every
    // operation fails.
    CSaveFile(const std::string& path, bool write);
    // Writes bytes under the lock.
    bool WriteLocked(const void* data, int64_t bytes);
    // The writer's helpers that make blocks of `blockBytes` for the file.
    CBlockWriter& Blocks(size_t blockBytes);

    COutputFile file;
    std::mutex lock;

private:
    std::unique_ptr<CBlockWriter> blocks_;

    friend bool WriteRayChunk(const RayChunk& chunk, CSaveFile& writer);
};

// The one entry for chunk writes, safe from several threads: a record
// writer writes the chunk's bytes whole under its lock (chunks of different
// threads never interleave); a text writer formats it through WriteChunk.
bool WriteRayChunk(const RayChunk& chunk, CSaveFile& writer);

// A writer of fixed records after a binary header.
template <class Header>
class CRecordSaveFile : public CSaveFile {
public:
    Header header;

    int ReadHeader() override;
    int WriteHeader() override;
    bool WriteFinalHeader(const RayFileLayout& layout) override;

protected:
    using CSaveFile::CSaveFile;
};

// Zemax: `magic` preset to ZemaxMagic.
class CDatSaveFile : public CRecordSaveFile<DatHeader> {
public:
    CDatSaveFile(const std::string& path, bool write);
    // rayCount = count (saturated); sourceFlux = flux = flux as float.
    bool SetCountAndFlux(int64_t count, double flux) override;
};

// TracePro: the Zemax writer with `magic` TraceProMagic.
class CSrcSaveFile final : public CDatSaveFile {
public:
    CSrcSaveFile(const std::string& path, bool write);
};

// ASAP: `formatMarker` preset to 7.
class CDisSaveFile final : public CRecordSaveFile<DisHeader> {
public:
    CDisSaveFile(const std::string& path, bool write);
    // flux; rayCount = count as float; negRayCount = -count (exact).
    bool SetCountAndFlux(int64_t count, double flux) override;
};

// LucidShape: `marker` preset to -1.0.
class CLRaySaveFile final : public CRecordSaveFile<LucidShapeHeader> {
public:
    CLRaySaveFile(const std::string& path, bool write);
    bool SetCountAndFlux(int64_t count, double flux) override;
};

// Speos: the five markers preset to 2.0. Chunks hold 32-byte records.
class CRaySaveFile final : public CRecordSaveFile<SpeosHeader> {
public:
    CRaySaveFile(const std::string& path, bool write);
    // flux as float; radiantFlux = that float / 683. The count is the file's
    // length and is not stored.
    bool SetCountAndFlux(int64_t count, double flux) override;
    bool WriteRays(const Ray* rays, size_t count) override;
};

// LightTools text.
class CTxtSaveFile final : public CSaveFile {
public:
    CTxtSaveFile(const std::string& path, bool write);

    bool WriteChunk(const RayChunk& chunk) override;
    int ReadHeader() override;
    // Lines 1 to 7 with `targetPath` as the data name and ten blanks for the
    // flux; records `fluxOffset`.
    int WriteHeader() override;
    // Writes the flux text over the blanks; the count is not stored.
    bool SetCountAndFlux(int64_t count, double flux) override;
    bool WriteFinalHeader(const RayFileLayout& layout) override;
    bool WriteRays(const Ray* rays, size_t count) override;
    // "LT_ENDOFDATA\r\n" at the current position; returns the bytes written.
    int WriteEndMarker();

    std::string targetPath;
    int64_t fluxOffset = 0;
};

// The LightTools pieces for exports that write through a plain file; the
// text writer above is built on them.
// Header lines 1 to 7 at the current position, ten blanks for the flux;
// `fluxOffset` gets the flux field's offset in the file. Returns the bytes
// written, or -1 when the write failed.
int64_t WriteLightToolsHeader(COutputFile& file, const std::string& dataName, int64_t& fluxOffset);
// The lines are formatted on the helpers of `blocks` (made with
// LightToolsBlockBytes), or of a writer of their own when it is null.
bool WriteLightToolsRays(COutputFile& file, const Ray* rays, size_t count, CBlockWriter* blocks = nullptr);
extern const size_t LightToolsBlockBytes;
inline bool WriteLightToolsRay(COutputFile& file, const Ray& ray) { return WriteLightToolsRays(file, &ray, 1); }
bool WriteLightToolsEnd(COutputFile& file);
// Writes the flux text at `fluxOffset` (the position stays after it).
bool PatchLightToolsFlux(COutputFile& file, int64_t fluxOffset, double flux);
