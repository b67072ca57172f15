#pragma once
// The one pass over the rays of a ray file of any of the six formats. Every
// statistics, display, filter, export and raytrace pass goes through it, so
// that all of them see the same rays.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rayfile/ChunkReader.h"
#include "rayfile/RayFormat.h"

// What a pass learnt of the lines of a LightTools data section that are
// not rays (ParseLightToolsRay): how many, and the first one's line number
// in the file, from 1 (0: none). Binary records are all rays to the stream.
struct TStreamReport {
    int64_t badLines = 0;
    int64_t firstBadLine = 0;
};

// Gets the rays in file order: `firstIndex` is the index of rays[0] in the
// file. Returns false to stop the pass.
using RayBatchConsumer = std::function<bool(const Ray* rays, size_t count, int64_t firstIndex)>;

// Streams the rays of a file whose layout ReadRayFileLayout filled, on a
// reader thread through StreamChunks: binary records are decoded (Speos
// records lose their wavelength), LightTools lines are parsed with lines cut
// at chunk ends joined. Progress gets the fraction of the data read and one
// Yield per chunk. Starts at ray `firstRay` (0: the first).
// Returns Complete when the data was read to its end (or to the LightTools
// end marker), Stopped when the consumer stopped it, Failed when the file
// could not be opened ("Can not open file ") or a read failed (reported by
// the reader); a file that holds less than the layout found (cut since, or
// while it is read) is such a failed read.
// With `report` (only for a pass from the first ray), the lines that are no
// rays are counted into it.
StreamResult StreamRayFile(const RayFileLayout& layout, const std::string& path, IProgress* progress,
                           const RayBatchConsumer& onRays, int64_t firstRay = 0, TStreamReport* report = nullptr);

// Where a record reader finds the bytes of a file: at any offset, from any
// thread at once.
class IRecordSource {
public:
    virtual ~IRecordSource() = default;
    // Reads up to `want` bytes at `offset`: the count read (short only at the
    // end of the file), or -1 when the read failed.
    virtual int64_t ReadFrom(int64_t offset, char* buffer, int64_t want) const = 0;
    // The file's path, for the messages about it; "" for data of no file.
    virtual std::string Name() const { return {}; }
};

// Reads the records of a binary ray file at any place, on any number of
// threads at once, decoded into rays: for a pass whose threads each read the
// rays they measure into a small buffer of their own, which stays in their
// cache, instead of taking them from a reader thread's large chunks.
class CRecordReader {
public:
    // The source must outlive the reader. `progress` (may be null) is the
    // pass's, for YieldWhileWaiting.
    CRecordReader(const RayFileLayout& layout, const IRecordSource& source, IProgress* progress = nullptr);

    // Bytes of a buffer for `count` rays of any binary format (records may
    // be wider than a ray).
    static constexpr size_t BufferBytes(size_t count) { return count * std::max(sizeof(Ray), sizeof(SpeosRay)); }
    // Reads the rays first ... first + count - 1 (file indices) into `buffer`
    // of BufferBytes(count) bytes, aligned for a Ray, and returns it as rays;
    // null when the read failed or the file ended before them (it shrank):
    // Failed() tells so from then on. Null without reading once Stopped().
    const Ray* Read(int64_t first, size_t count, char* buffer) const;
    bool Failed() const { return failed_.load(std::memory_order_relaxed); }

    // For the calling thread while it waits for the threads that read: a
    // read may stall for as long as its drive does (a network drive), and
    // the window must stay live meanwhile. Gives the progress the share of
    // the rays read so far and lets it yield; once the progress is
    // cancelled, no read starts any more (Stopped) and the threads soon
    // come back.
    void YieldWhileWaiting() const;
    bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }

private:
    const IRecordSource& source_;
    int64_t dataOffset_;
    int32_t recordBytes_;
    IProgress* progress_;
    int64_t rayCount_;
    mutable std::atomic<int64_t> raysRead_{0};
    mutable std::atomic<bool> failed_{false};
    mutable std::atomic<bool> stopped_{false};
};

// Gets the next `count` rays of the file, from file index `first`, to read
// through `reader` (on any thread) before it returns. Returns false to stop.
using RecordBatchConsumer = std::function<bool(const CRecordReader& reader, int64_t first, size_t count)>;

// Rays per batch of StreamRecordBatches: 128 slices of a sliced pass, so that
// every batch is cut into whole slices. The window stays live and the
// progress moves within a batch (YieldWhileWaiting), so a batch may be
// large: each one costs a waking of the helpers and of the calling thread.
constexpr size_t RecordsPerBatch = size_t(1) << 20;

// A pass over the records of a binary ray file (not LightTools text) from its
// first ray, in batches of `batchRays` rays that the consumer reads itself.
// Progress gets the fraction of the rays passed and one Yield per batch,
// and more while a batch waits for its reads (YieldWhileWaiting). Returns
// Complete when every ray was passed, Stopped when the consumer stopped or
// the progress was cancelled, Failed when the file could not be opened
// ("Can not open file ") or a read failed ("Error rays from").
StreamResult StreamRecordBatches(const RayFileLayout& layout, const std::string& path, IProgress* progress,
                                 const RecordBatchConsumer& onBatch, size_t batchRays = RecordsPerBatch);
// The same over the bytes of a file that `source` reads (tests: a drive
// that stalls).
StreamResult StreamRecordBatches(const RayFileLayout& layout, const IRecordSource& source, IProgress* progress,
                                 const RecordBatchConsumer& onBatch, size_t batchRays = RecordsPerBatch);

class CLightToolsDecoder;

// Turns the bytes of a file's data section, in pieces cut anywhere, into
// batches of rays for a consumer: the decoding half of a pass, without the
// reading. Binary records cut between pieces are joined; Speos records lose
// their wavelength; LightTools lines are parsed as CLightToolsDecoder does.
class CRayDecoder {
public:
    // `firstIndex`: the file index of the first ray the data holds.
    CRayDecoder(const RayFileLayout& layout, RayBatchConsumer onRays, int64_t firstIndex = 0);
    ~CRayDecoder();
    CRayDecoder(const CRayDecoder&) = delete;
    CRayDecoder& operator=(const CRayDecoder&) = delete;

    // Decodes the next piece. False when no more data is wanted: the
    // LightTools end marker, the layout's ray count reached, or the consumer
    // stopped.
    bool Feed(const char* data, size_t bytes);
    // The data ended (`reading` tells how): decodes a whole last LightTools
    // line and gives the result of the pass. A partial record is ignored.
    StreamResult Finish(StreamResult reading);
    // The lines that were no rays; line numbers counted from the first line
    // fed, which is line `firstLine` of the file.
    void Report(int64_t firstLine, TStreamReport& report) const;

private:
    bool EmitRecords(const char* data, size_t count);

    RayFileType type_;
    int32_t recordBytes_;
    int64_t rayLimit_;
    RayBatchConsumer onRays_;
    int64_t next_;
    std::unique_ptr<CLightToolsDecoder> text_;
    std::string partial_;
    std::vector<Ray> batch_;
    bool consumerStopped_ = false;
};

// The chunk size of a pass over `totalBytes` bytes: `chunkBytes`, or less for
// a small file (whole records of `recordBytes`, enough to read it at once),
// so that a pass over a small file does not allocate a full chunk.
int32_t StreamChunkBytes(int32_t chunkBytes, int32_t recordBytes, int64_t totalBytes);

// The same over a source that already stands at the first byte to decode
// (record `firstIndex`, or the start of a LightTools line), holding
// `totalBytes` more bytes. For tests and fuzzing; no message on failure.
StreamResult StreamRaySource(const RayFileLayout& layout, IByteSource& source, int64_t totalBytes, IProgress* progress,
                             const RayBatchConsumer& onRays, int64_t firstIndex = 0, TStreamReport* report = nullptr);
