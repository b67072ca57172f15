/*
 * Checks the parser of memory-status text against a table of inputs, and that the live probe
 * reports some memory.
 */
#include <gtest/gtest.h>

#include "core/Platform.h"

TEST(MemAvailable, Table) {
    struct Case {
        const char* name;
        const char* text;
        int64_t bytes;
    };
    // Values are given in kB and returned in bytes. Without MemAvailable the older-kernel case
    // sums 10 + 5 + 60 = 75 kB and leaves SwapCached out. Text with none of the fields gives -1.
    const Case cases[] = {
        {"MemAvailable wins", "MemTotal: 100 kB\nMemFree: 10 kB\nMemAvailable:   80 kB\nCached: 60 kB\n", 80 * 1024},
        {"older kernels: free + buffers + cached", "MemFree: 10 kB\nBuffers: 5 kB\nCached: 60 kB\nSwapCached: 7 kB\n",
         75 * 1024},
        {"SwapCached is not Cached", "MemFree: 10 kB\nSwapCached: 7 kB\n", 10 * 1024},
        {"nothing usable", "MemTotal: 100 kB\n", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseMemAvailable(c.text), c.bytes);
    }
}

TEST(MemAvailable, RealProbeSeesMemory) {
    CProcMemoryProbe probe;
    // The result depends on the machine running the test, so only a positive value is checked.
    EXPECT_GT(probe.AvailableBytes(), 0);
}
