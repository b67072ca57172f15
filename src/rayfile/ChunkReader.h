#pragma once
// Streaming a file in large chunks: a reader thread fills a locked FIFO while
// the consuming loop processes one chunk at a time and yields between chunks.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/InputFile.h"
#include "rayfile/Ray.h"
#include "core/UserInterface.h"

// Chunk sizes shared by every streaming loop; full chunks hold whole records.
constexpr int32_t RecordChunkBytes = 8388576;  // 299,592 Ray records
constexpr int32_t SpeosChunkBytes = 9586944;   // 299,592 SpeosRay records
constexpr int32_t TextChunkBytes = 8388608;    // LightTools text, lines split freely
constexpr int32_t RecordsPerChunk = 299592;

// Told when reading the rays of a file fails (or the file ends before them),
// followed by the file's path where it is known.
inline constexpr const char* ReadRaysFailedText = "Error rays from";
std::string ReadRaysFailedMessage(const std::string& path);

// FIFO of chunks between the reader and the consumer. It does not own the
// chunks it holds: the consumer drains it before destroying it.
class RayChunkQueue {
public:
    RayChunkQueue() = default;
    ~RayChunkQueue() = default;
    RayChunkQueue(const RayChunkQueue&) = delete;
    RayChunkQueue& operator=(const RayChunkQueue&) = delete;

    void Push(RayChunk* chunk);
    // The front chunk, or null when none waits.
    RayChunk* Pop();
    // Like Pop, but waits up to `timeout` for a chunk (or a Wake) first.
    RayChunk* WaitPop(std::chrono::milliseconds timeout);
    bool IsEmpty();
    size_t Size();
    // Wakes a consumer blocked in WaitPop (the reader calls it when it ends).
    void Wake();
    // Waits up to `timeout` until at most `depth` chunks wait; true when
    // they do. Every chunk taken wakes the waiter, so a reader that pauses
    // for a lagging consumer goes on as soon as the consumer catches up.
    bool WaitForRoom(size_t depth, std::chrono::milliseconds timeout);

    // A consumed chunk's buffer handed back for the reader's next read, so a
    // pass touches a few warm buffers instead of faulting in a fresh 8 MB one
    // per chunk. Buffers of another size are dropped; a few are kept at most.
    void Recycle(std::unique_ptr<char[]> buffer, size_t bytes);
    // A recycled buffer of `bytes`, or null when none is kept.
    std::unique_ptr<char[]> TakeRecycled(size_t bytes);

    static constexpr size_t MaxRecycled = 4;

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable taken_;
    std::deque<RayChunk*> chunks_;
    bool woken_ = false;
    std::vector<std::unique_ptr<char[]>> recycled_;
    size_t recycledBytes_ = 0;
};

// Reads a file in chunks into a queue on a thread of its own. The file must
// already stand at the first byte to stream. The done flag is set only after
// the last chunk was pushed, so "done and queue empty" means all consumed.
class CReadThread {
public:
    using Allocator = std::function<char*(size_t)>;

    CReadThread(IByteSource* file, RayChunkQueue* queue, int32_t chunkSize, std::atomic<bool>* done);
    // Cancels and waits: the thread never outlives the queue and file it uses.
    ~CReadThread();
    CReadThread(const CReadThread&) = delete;
    CReadThread& operator=(const CReadThread&) = delete;

    void Run();
    // Asks the reader to stop before its next read.
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    // Waits until the thread has finished (no-op when it never ran).
    void Wait();
    // True when the reader stopped on an allocation or read failure.
    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    // The thread's body; public so that tests can run it inline.
    int Entry();

    // Tests replace the chunk allocation to inject failures; null means failed.
    void SetAllocator(Allocator allocator) { allocator_ = std::move(allocator); }

    // One chunk waits ready while the consumer works on another: reading
    // further ahead gains nothing once the consumer lags, and every chunk in
    // flight is a fresh 8 MB buffer that the system must clear for each pass.
    static constexpr size_t ThrottleQueueDepth = 0;
    static constexpr std::chrono::milliseconds ThrottleSleep{50};

private:
    void Finish();

    IByteSource* file_;
    RayChunkQueue* queue_;
    int32_t chunkSize_;
    std::atomic<bool>* done_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> failed_{false};
    Allocator allocator_;
    std::thread thread_;
};

enum class StreamResult {
    Complete,  // every chunk of the file was handed to the callback
    Stopped,   // the callback asked to stop; the reader was cancelled
    Failed,    // the reader hit a read or allocation failure (already reported)
};

// One pass over the rest of `file` (already positioned after its header):
// a reader thread, the queue, and `onChunk` called for each chunk in order on
// the calling thread. After each chunk the progress gets the fraction of
// `totalBytes` consumed and one Yield; while a chunk is slow to come (a
// tenth of a second) it gets a Yield too, and a cancel then stops the pass.
// `onChunk` returns false to stop early. A file that ends before
// `totalBytes` (it shrank while it was read) fails the pass as a failed
// read does, with the same message.
// Returns only after the reader thread has ended.
StreamResult StreamChunks(IByteSource& file, int32_t chunkBytes, int64_t totalBytes, IProgress* progress,
                          const std::function<bool(const RayChunk&)>& onChunk);

// Runs as every pass over a file's records begins to read them, after the
// pass has read the header and measured the file: where tests cut the file,
// as another program may at that moment. Null: nothing runs. Returns the
// previous hook.
using SourceReadHook = std::function<void()>;
SourceReadHook SetSourceReadHook(SourceReadHook hook);
void RunSourceReadHook();

// StreamChunks for fixed-size records: `onRecords` gets the whole records
// of each chunk (a trailing partial record is ignored).
template <typename Record>
StreamResult StreamRecords(IByteSource& file, int32_t chunkBytes, int64_t totalBytes, IProgress* progress,
                           const std::function<bool(const Record* records, size_t count)>& onRecords) {
    return StreamChunks(file, chunkBytes, totalBytes, progress, [&](const RayChunk& chunk) {
        const size_t count = static_cast<size_t>(chunk.bytes) / sizeof(Record);
        return onRecords(reinterpret_cast<const Record*>(chunk.data.get()), count);
    });
}

// The process-wide 15-bit generator (0..32767) used for display thinning and
// shuffling. Our own, so that results do not depend on the C library's rand.
int Rand15();
// One step of its state; the value drawn is bits 16..30 of the new state.
constexpr uint32_t NextRand15State(uint32_t state) { return state * 214013u + 2531011u; }
void SeedRand15(uint32_t seed);

// The same generator with a state of its own, for a pass that must not
// share its sequence with the display (and that tests replay by its seed).
class Rand15Generator {
public:
    explicit Rand15Generator(uint32_t seed = 1) : state_(seed) {}
    int Next() {
        state_ = NextRand15State(state_);
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_;
};

// A random position in [start, start + width): the sum of two 15-bit draws
// taken modulo width, so widths up to 65,535 are reachable.
int RandomOffset(int start, int width);
