#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/OrderedBlocks.h"
#include "core/OutputFile.h"
#include "core/WorkerPool.h"
#include "support/Fakes.h"

// Blocks are used in their order, each after it was made, and never more
// than the window ahead of the one in use; a use that stops the run leaves
// the blocks not yet begun unmade. The same with helpers and without.
TEST(RunInOrder, UsesBlocksInOrderWithinTheWindowAndStopsWhenAsked) {
    for (int helpers : {0, 1, 3}) {
        for (size_t window : {size_t(1), size_t(2), size_t(5)}) {
            for (size_t stopAt : {size_t(1000), size_t(0), size_t(17)}) {
                SCOPED_TRACE(testing::Message() << helpers << " helpers, window " << window << ", stop at " << stopAt);
                CWorkerPool pool(helpers);
                constexpr size_t Count = 60;
                std::vector<std::atomic<int>> made(Count);
                std::atomic<size_t> usedCount{0};
                std::atomic<bool> tooEarly{false};
                std::vector<size_t> used;
                const bool whole = RunInOrder(
                    &pool, Count, window,
                    [&](size_t i) {
                        if (i >= window && usedCount.load() < i - window + 1) tooEarly = true;
                        made[i] = 1;
                    },
                    [&](size_t i) {
                        EXPECT_EQ(made[i].load(), 1) << i;
                        used.push_back(i);
                        usedCount = i + 1;
                        return i != stopAt;
                    });
                EXPECT_FALSE(tooEarly.load());
                const size_t last = std::min(stopAt, Count - 1);
                EXPECT_EQ(whole, stopAt >= Count);
                ASSERT_EQ(used.size(), last + 1);
                for (size_t i = 0; i <= last; ++i) EXPECT_EQ(used[i], i);
                for (size_t i = last + std::max<size_t>(window, 1) + 1; i < Count; ++i)
                    EXPECT_EQ(made[i].load(), 0) << "made after the stop: " << i;
            }
        }
    }
}

// A block writer writes the blocks one after another, whatever their sizes
// and however many there are, and stops at a failed write.
TEST(CBlockWriter, WritesTheBlocksOfOneThreadInOrder) {
    TempDir dir;
    for (size_t blocks : {size_t(0), size_t(1), size_t(2), size_t(37)}) {
        SCOPED_TRACE(blocks);
        std::string expected;
        auto blockText = [](size_t i) { return std::string(1 + (i * 7919) % 300, char('a' + i % 26)); };
        for (size_t i = 0; i < blocks; ++i) expected += blockText(i);
        const std::string path = dir.File("blocks");
        COutputFile file;
        ASSERT_TRUE(file.Open(path, true));
        CBlockWriter writer(300);
        ASSERT_TRUE(writer.Write(file, blocks, [&](size_t i, char* out) {
            const std::string text = blockText(i);
            text.copy(out, text.size());
            return text.size();
        }));
        // A second run on the same writer goes on where the first ended.
        ASSERT_TRUE(writer.Write(file, 2, [&](size_t i, char* out) {
            out[0] = char('0' + i);
            return size_t(1);
        }));
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(ReadBytes(path), expected + "01");
    }
    CBlockWriter writer(8);
    int put = 0;
    EXPECT_FALSE(writer.Write(
        20, [](size_t, char* out) { return size_t(out[0] = 1); }, [&](const char*, size_t) { return ++put < 3; }));
    EXPECT_EQ(put, 3);
}
