#include "core/OrderedBlocks.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/OutputFile.h"
#include "core/WorkerPool.h"

std::unique_ptr<CWorkerPool> StartHelperPool(int most) {
    try {
        if (const int helpers = std::min(CWorkerPool::DefaultHelpers(), most); helpers > 0)
            return std::make_unique<CWorkerPool>(helpers);
    } catch (const std::system_error&) {
        // No threads to be had: the caller's thread does all the work.
    }
    return nullptr;
}

bool RunInOrder(CWorkerPool* pool, size_t count, size_t window, const std::function<void(size_t)>& make,
                const std::function<bool(size_t)>& use) {
    if (!pool || pool->Helpers() == 0 || count <= 1) {
        for (size_t i = 0; i < count; ++i) {
            make(i);
            if (!use(i)) return false;
        }
        return true;
    }
    window = std::max<size_t>(window, 1);
    std::mutex mutex;
    // Two conditions, each signalled only when someone waits on it: the
    // caller waits for the block it uses next, helpers wait for room.
    std::condition_variable madeOne, roomForOne;
    std::vector<char> made(count, 0);
    size_t used = 0;
    size_t awaited = count;  // the block the caller waits for; count: none
    int waitingForRoom = 0;
    bool stopped = false;
    // Blocks are handed out in order, so the block the caller waits for was
    // taken before any block that waits for room: no helper waits for a
    // block that no one makes.
    auto makeOne = [&](size_t i) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++waitingForRoom;
            roomForOne.wait(lock, [&] { return stopped || i < used + window; });
            --waitingForRoom;
            if (stopped) return;
        }
        make(i);
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            made[i] = 1;
            wake = awaited == i;
        }
        if (wake) madeOne.notify_one();
    };
    bool whole = true;
    pool->RunBeside(count, makeOne, [&] {
        for (size_t i = 0; i < count; ++i) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                awaited = i;
                madeOne.wait(lock, [&] { return made[i] != 0; });
                awaited = count;
            }
            const bool more = use(i);
            bool wake = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (more) used = i + 1;
                else stopped = true;
                wake = waitingForRoom > 0;
            }
            if (wake) roomForOne.notify_all();
            if (!more) {
                whole = false;
                return;
            }
        }
    });
    return whole;
}

CBlockWriter::CBlockWriter(size_t blockBytes) : blockBytes_(blockBytes) {}

CBlockWriter::~CBlockWriter() = default;

bool CBlockWriter::Write(COutputFile& file, size_t blocks, const Maker& make) {
    return Write(blocks, make, [&](const char* bytes, size_t size) { return file.Write(bytes, int64_t(size)); });
}

bool CBlockWriter::Write(size_t blocks, const Maker& make, const std::function<bool(const char*, size_t)>& put) {
    if (blocks > 1 && !poolTried_) {
        poolTried_ = true;
        pool_ = StartHelperPool();
    }
    // A block for every helper and one made ahead keep them all busy while
    // the caller writes.
    const size_t window = pool_ ? size_t(pool_->Helpers()) + 2 : 1;
    while (buffers_.size() < std::min(window, blocks)) {
        buffers_.emplace_back(new char[blockBytes_]);
        bytes_.push_back(0);
    }
    const size_t slots = buffers_.size();
    return RunInOrder(
        pool_.get(), blocks, slots, [&](size_t i) { bytes_[i % slots] = make(i, buffers_[i % slots].get()); },
        [&](size_t i) { return put(buffers_[i % slots].get(), bytes_[i % slots]); });
}
