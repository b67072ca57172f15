#include "rayfile/ChunkReader.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/LargeArrays.h"

namespace {
char* AllocateChunkBuffer(size_t bytes) {
    // A pass faults in a few fresh 8 MB buffers.
    char* buffer = new (std::nothrow) char[bytes];
    AdviseHugePages(buffer, bytes);
    return buffer;
}
}  // namespace

void RayChunkQueue::Push(RayChunk* chunk) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        chunks_.push_back(chunk);
    }
    ready_.notify_one();
}

RayChunk* RayChunkQueue::Pop() {
    RayChunk* chunk = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (chunks_.empty()) return nullptr;
        chunk = chunks_.front();
        chunks_.pop_front();
    }
    taken_.notify_all();
    return chunk;
}

RayChunk* RayChunkQueue::WaitPop(std::chrono::milliseconds timeout) {
    RayChunk* chunk = nullptr;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait_for(lock, timeout, [this] { return !chunks_.empty() || woken_; });
        if (chunks_.empty()) return nullptr;
        chunk = chunks_.front();
        chunks_.pop_front();
    }
    taken_.notify_all();
    return chunk;
}

bool RayChunkQueue::WaitForRoom(size_t depth, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return taken_.wait_for(lock, timeout, [&] { return chunks_.size() <= depth; });
}

bool RayChunkQueue::IsEmpty() {
    std::lock_guard<std::mutex> lock(mutex_);
    return chunks_.empty();
}

size_t RayChunkQueue::Size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return chunks_.size();
}

void RayChunkQueue::Wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    ready_.notify_all();
}

void RayChunkQueue::Recycle(std::unique_ptr<char[]> buffer, size_t bytes) {
    if (!buffer) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (recycledBytes_ != bytes) {
        recycled_.clear();
        recycledBytes_ = bytes;
    }
    if (recycled_.size() < MaxRecycled) recycled_.push_back(std::move(buffer));
}

std::unique_ptr<char[]> RayChunkQueue::TakeRecycled(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (recycled_.empty() || recycledBytes_ != bytes) return nullptr;
    std::unique_ptr<char[]> buffer = std::move(recycled_.back());
    recycled_.pop_back();
    return buffer;
}

CReadThread::CReadThread(IByteSource* file, RayChunkQueue* queue, int32_t chunkSize, std::atomic<bool>* done)
    : file_(file), queue_(queue), chunkSize_(chunkSize), done_(done) {
    allocator_ = AllocateChunkBuffer;
}

CReadThread::~CReadThread() {
    Cancel();
    Wait();
}

void CReadThread::Run() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Entry(); });
}

void CReadThread::Wait() {
    if (thread_.joinable()) thread_.join();
}

void CReadThread::Finish() {
    if (done_) done_->store(true, std::memory_order_release);
    if (queue_) queue_->Wake();
}

int CReadThread::Entry() {
    if (!file_ || !queue_ || !done_ || chunkSize_ <= 0) {
        Finish();
        return 0;
    }
    while (!cancelled_.load(std::memory_order_relaxed)) {
        // Slows a fast disk down while the consumer lags, without stalling
        // it. A plain sleep here would starve a consumer that empties the
        // queue faster than the sleep lasts: the pause ends when it takes a chunk.
        if (queue_->Size() > ThrottleQueueDepth) queue_->WaitForRoom(ThrottleQueueDepth, ThrottleSleep);

        std::unique_ptr<char[]> buffer = queue_->TakeRecycled(static_cast<size_t>(chunkSize_));
        if (!buffer) buffer.reset(allocator_(static_cast<size_t>(chunkSize_)));
        if (!buffer) {
            failed_.store(true, std::memory_order_release);
            ShowError("Not enoungth memory");
            break;
        }
        const int64_t got = file_->Read(buffer.get(), chunkSize_);
        if (got < 0) {
            failed_.store(true, std::memory_order_release);
            ShowError(ReadRaysFailedMessage(file_->Name()));
            break;
        }
        if (got == 0) break;
        auto* chunk = new RayChunk;
        chunk->data = std::move(buffer);
        chunk->bytes = static_cast<int32_t>(got);
        queue_->Push(chunk);
        if (got < chunkSize_) break;  // a short read is the end of the file
    }
    Finish();
    return 0;
}

namespace {
std::mutex sourceReadHookMutex;
SourceReadHook sourceReadHook;
}  // namespace

SourceReadHook SetSourceReadHook(SourceReadHook hook) {
    std::lock_guard<std::mutex> lock(sourceReadHookMutex);
    return std::exchange(sourceReadHook, std::move(hook));
}

void RunSourceReadHook() {
    SourceReadHook hook;
    {
        std::lock_guard<std::mutex> lock(sourceReadHookMutex);
        hook = sourceReadHook;
    }
    if (hook) hook();
}

std::string ReadRaysFailedMessage(const std::string& path) {
    return path.empty() ? std::string(ReadRaysFailedText) : std::string(ReadRaysFailedText) + " " + path;
}

StreamResult StreamChunks(IByteSource& file, int32_t chunkBytes, int64_t totalBytes, IProgress* progress,
                          const std::function<bool(const RayChunk&)>& onChunk) {
    RunSourceReadHook();
    RayChunkQueue queue;
    std::atomic<bool> done{false};
    CReadThread reader(&file, &queue, chunkBytes, &done);
    reader.Run();

    bool stopped = false;
    int64_t consumed = 0;
    while (!done.load(std::memory_order_acquire) || !queue.IsEmpty()) {
        RayChunk* chunk = queue.WaitPop(std::chrono::milliseconds(100));
        if (!chunk) {
            // A read that is slow to come keeps the event loop, and the
            // cancel, going all the same.
            if (!stopped && progress) {
                progress->Yield();
                if (progress->Cancelled()) {
                    stopped = true;
                    reader.Cancel();
                }
            }
            continue;
        }
        std::unique_ptr<RayChunk> owned(chunk);
        if (stopped) continue;  // drain what the reader pushed before it saw the cancel
        consumed += chunk->bytes;
        if (progress)
            progress->SetProgress(totalBytes > 0 ? std::min(1.0, double(consumed) / double(totalBytes)) : 1.0);
        if (!onChunk(*chunk)) {
            stopped = true;
            reader.Cancel();
        }
        queue.Recycle(std::move(owned->data), static_cast<size_t>(chunkBytes));
        if (progress) progress->Yield();
        if (!stopped && progress && progress->Cancelled()) {
            stopped = true;
            reader.Cancel();
        }
    }
    reader.Wait();
    while (RayChunk* rest = queue.Pop()) DeleteRayChunk(rest);
    if (stopped) return StreamResult::Stopped;
    if (reader.Failed()) return StreamResult::Failed;
    // The file ended before the bytes it held when the pass began: it was
    // cut meanwhile (another program, a drive gone), and what remains is
    // not the file. That is a failed read, told as one.
    if (consumed < totalBytes) {
        ShowError(ReadRaysFailedMessage(file.Name()));
        return StreamResult::Failed;
    }
    return StreamResult::Complete;
}

namespace {
// The classic linear congruential generator with 15-bit output; its state
// is atomic so that worker threads may draw too.
std::atomic<uint32_t> rand15State{1};
}  // namespace

int Rand15() {
    uint32_t state = rand15State.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = NextRand15State(state);
    } while (!rand15State.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFF);
}

void SeedRand15(uint32_t seed) { rand15State.store(seed, std::memory_order_relaxed); }

int RandomOffset(int start, int width) {
    if (width <= 1) return start;
    const int r1 = Rand15();
    const int r2 = Rand15();
    return start + (r1 + r2) % width;
}
