#pragma once
// Work cut into blocks that helper threads make and the calling thread uses
// in their order: text formatted or records widened on the helpers while
// the caller writes the blocks before them, so the file gets the bytes one
// thread would have written and the writing never waits for the making of
// more than one block.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class COutputFile;
class CWorkerPool;

// A pool of CWorkerPool::DefaultHelpers() helpers but no more than `most`,
// or none when no thread can be had (the caller then does all the work).
std::unique_ptr<CWorkerPool> StartHelperPool(int most = 1 << 30);

// Calls make(i) for every i in [0, count) on the helpers of `pool` and
// use(i) on the calling thread in order of i, each as soon as make(i) has
// finished. At most `window` blocks are made ahead of the one being used:
// make(i) starts only once use(i - window) has returned, so the caller may
// keep `window` buffers and hand block i buffer i % window. use returning
// false stops the run: blocks not yet begun are never made, and RunInOrder
// returns false once the blocks under way are done. Without a pool or
// helpers every block is made and used in turn on the calling thread.
bool RunInOrder(CWorkerPool* pool, size_t count, size_t window, const std::function<void(size_t)>& make,
                const std::function<bool(size_t)>& use);

// Writes a file's bytes made block by block on helper threads of its own,
// in block order, through RunInOrder. One writer lives for one file; its
// helpers start with the first write of several blocks and end with it.
class CBlockWriter {
public:
    // `blockBytes`: the most bytes one block may take.
    explicit CBlockWriter(size_t blockBytes);
    ~CBlockWriter();
    CBlockWriter(const CBlockWriter&) = delete;
    CBlockWriter& operator=(const CBlockWriter&) = delete;

    using Maker = std::function<size_t(size_t block, char* buffer)>;
    // Writes `blocks` blocks at the file's position: make(i, buffer) fills
    // `buffer` (blockBytes) with block i and returns its bytes. False when a
    // write failed (the blocks after it are not made).
    bool Write(COutputFile& file, size_t blocks, const Maker& make);
    // The same with each block handed to `put` instead, in order; false
    // once put returned false.
    bool Write(size_t blocks, const Maker& make, const std::function<bool(const char* bytes, size_t size)>& put);

private:
    size_t blockBytes_;
    std::unique_ptr<CWorkerPool> pool_;
    bool poolTried_ = false;
    std::vector<std::unique_ptr<char[]>> buffers_;
    std::vector<size_t> bytes_;
};
