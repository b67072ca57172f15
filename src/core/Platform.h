#pragma once
// The small platform layer: each need that Windows met with a system call
// sits behind an interface that tests replace.
#include <chrono>
#include <cstdint>
#include <string_view>

// Free physical memory for the low-memory warning.
class IMemoryProbe {
public:
    virtual ~IMemoryProbe() = default;
    // Bytes of physical memory available to new allocations, or -1.
    virtual int64_t AvailableBytes() = 0;
};

// Reads MemAvailable from /proc/meminfo (free memory plus reclaimable page
// cache); "MemFree" alone would warn on any machine with a full cache.
class CProcMemoryProbe final : public IMemoryProbe {
public:
    int64_t AvailableBytes() override;
};
// The figure from the text of /proc/meminfo: MemAvailable, or else
// MemFree + Buffers + Cached; -1 when neither is there.
int64_t ParseMemAvailable(std::string_view meminfo);

// Hands the pages of freed memory back to the system. The allocator keeps
// what a document's chunks and arrays freed for the next allocation, so that
// closing every document would leave the resident size where the loads put
// it; called once the documents are gone.
void ReturnFreedMemory();
// Lets freed memory go back to the system on its own: blocks over 128 KB
// are mapped apart and unmapped when freed, and a heap gives back the top
// once 8 MB of it are free. The allocator's own rule raises both limits with
// every large block freed, after which a worker thread's heap keeps up to
// 64 MB of freed memory that ReturnFreedMemory cannot reach. Called once at
// start-up.
void GiveFreedMemoryBack();
// The resident size of this process in bytes (/proc/self/statm), or -1.
int64_t ResidentBytes();

// The clock that times frames.
class IFrameClock {
public:
    virtual ~IFrameClock() = default;
    virtual int64_t Ticks() = 0;           // current time in ticks
    virtual int64_t TicksPerSecond() = 0;  // ticks in one second
};

class CSteadyFrameClock final : public IFrameClock {
public:
    int64_t Ticks() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t TicksPerSecond() override { return 1000000000; }
};
