/*
 * Tests the chunked ray reader. StreamChunks and StreamRecords feed a byte source to a consumer
 * callback chunk by chunk, and that callback can stop the stream. CReadThread, run inline here
 * through Entry, fills a RayChunkQueue. The tests cover chunk sizes and order, progress yields
 * during slow reads, cancellation, trailing partial records, read and allocation failures, and the
 * queue's throttling and buffer recycling. A last group checks that RandomOffset stays in range
 * and repeats its sequence after SeedRand15.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "rayfile/ChunkReader.h"
#include "support/Fakes.h"

namespace {
// An in-memory source that can fail at a chosen read.
class MemorySource final : public IByteSource {
public:
    // The default failAtRead of -1 never equals the read counter, which starts at 0 and only
    // grows, so such a source never fails.
    explicit MemorySource(std::string bytes, int failAtRead = -1) : bytes_(std::move(bytes)), failAt_(failAtRead) {}
    int64_t Read(char* buffer, int64_t want) override {
        // The counter grows even on the failing call. With failAtRead 2, reads 0 and 1 return data
        // and the third read returns -1 without moving pos_.
        if (reads_++ == failAt_) return -1;
        // Clamps to the bytes left, so a read at the end returns 0. For 94 bytes and a larger
        // want, the first call returns 94 and the next returns 0.
        const int64_t n = std::min<int64_t>(want, int64_t(bytes_.size()) - pos_);
        std::memcpy(buffer, bytes_.data() + pos_, size_t(n));
        pos_ += n;
        return n;
    }

private:
    std::string bytes_;
    int failAt_;
    int reads_ = 0;
    int64_t pos_ = 0;
};

std::string NumberedRays(int count) {
    std::string bytes(size_t(count) * sizeof(Ray), '\0');
    for (int i = 0; i < count; ++i) {
        // x carries the record index so consumers can check order. The last field is i % 1000.
        Ray r{float(i), 0, 0, 0, 0, 1, float(i % 1000)};
        std::memcpy(bytes.data() + size_t(i) * sizeof(Ray), &r, sizeof r);
    }
    return bytes;
}
}  // namespace

TEST(ChunkReader, FullChunkPlusOneRecordStreamsAsTwoChunksInOrder) {
    // One record more than a full chunk. The full chunk is 8388576 bytes, 299592 records of 28
    // bytes, so the extra record arrives as a 28-byte second chunk.
    const int count = RecordsPerChunk + 1;
    MemorySource source(NumberedRays(count));
    RecordingProgress progress;
    std::vector<int> chunkBytes;
    int next = 0;
    bool inOrder = true;
    const auto result = StreamChunks(source, RecordChunkBytes, int64_t(count) * 28, &progress, [&](const RayChunk& c) {
        chunkBytes.push_back(c.bytes);
        const Ray* rays = reinterpret_cast<const Ray*>(c.data.get());
        // next runs across both chunks, so the x values must continue the index sequence from the
        // first chunk into the second.
        for (int i = 0; i < c.bytes / 28; ++i) inOrder &= rays[i].x == float(next++);
        return true;
    });
    EXPECT_EQ(result, StreamResult::Complete);
    EXPECT_EQ(chunkBytes, (std::vector<int>{8388576, 28}));
    EXPECT_EQ(next, count);
    EXPECT_TRUE(inOrder);
    // One yield per chunk, and more while a chunk was slow to come.
    EXPECT_GE(progress.yields, 2);
    // One fraction is recorded per chunk, and the last one reaches 1.0.
    ASSERT_EQ(progress.fractions.size(), 2u);
    EXPECT_DOUBLE_EQ(progress.fractions.back(), 1.0);
}

TEST(ChunkReader, SlowReadsKeepYieldingAndCanBeCancelled) {
    // A source that takes its time for every read, like a slow disk.
    class SlowSource final : public IByteSource {
    public:
        int64_t Read(char* buffer, int64_t want) override {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return inner.Read(buffer, want);
        }
        MemorySource inner{NumberedRays(3)};
    };
    {
        SlowSource source;
        RecordingProgress progress;
        std::vector<int> yieldsBeforeChunk;
        // A 28-byte chunk holds one record. Each read sleeps 300 ms, so at least one yield is
        // expected before the first chunk arrives.
        const auto result = StreamChunks(source, 28, 3 * 28, &progress, [&](const RayChunk&) {
            yieldsBeforeChunk.push_back(progress.yields);
            return true;
        });
        EXPECT_EQ(result, StreamResult::Complete);
        ASSERT_EQ(yieldsBeforeChunk.size(), 3u);
        EXPECT_GE(yieldsBeforeChunk[0], 1);
    }
    {
        // Cancelled while the first read is under way: no chunk is handed on.
        SlowSource source;
        CancelAfter progress(1);
        int chunks = 0;
        // The callback would accept every chunk, but the count shows it never runs.
        const auto result = StreamChunks(source, 28, 3 * 28, &progress, [&](const RayChunk&) { return ++chunks > 0; });
        EXPECT_EQ(result, StreamResult::Stopped);
        EXPECT_EQ(chunks, 0);
    }
}

TEST(ChunkReader, EmptyBodyEndsAtOnce) {
    MemorySource source("");
    int calls = 0;
    EXPECT_EQ(StreamChunks(source, RecordChunkBytes, 0, nullptr, [&](const RayChunk&) { return ++calls, true; }),
              StreamResult::Complete);
    EXPECT_EQ(calls, 0);
}

TEST(ChunkReader, TrailingPartialRecordIsIgnored) {
    MemorySource source(NumberedRays(3) + std::string(10, 'x'));
    size_t records = 0;
    // 94 bytes are 3 × 28 plus the 10 stray bytes, and those cannot make a fourth record.
    StreamRecords<Ray>(source, RecordChunkBytes, 94, nullptr, [&](const Ray*, size_t count) {
        records += count;
        return true;
    });
    EXPECT_EQ(records, 3u);
}

TEST(ChunkReader, ReadFailureIsReportedAndWhatWasReadIsProcessed) {
    RecordingMessages messages;
    const int chunk = 28 * 10;
    // Each chunk of 280 bytes holds ten records. The expected 20 records are the two chunks read
    // before the third read fails.
    MemorySource source(NumberedRays(50), /*failAtRead=*/2);
    size_t records = 0;
    const auto result = StreamRecords<Ray>(source, chunk, 50 * 28, nullptr, [&](const Ray*, size_t n) {
        records += n;
        return true;
    });
    EXPECT_EQ(result, StreamResult::Failed);
    EXPECT_EQ(records, 20u);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "Error rays from");
    EXPECT_EQ(messages.Messages()[0].caption, "Error");
}

TEST(ChunkReader, AllocationFailureIsReportedAndWhatWasReadIsProcessed) {
    RecordingMessages messages;
    MemorySource source(NumberedRays(50));
    RayChunkQueue queue;
    std::atomic<bool> done{false};
    CReadThread reader(&source, &queue, 28 * 10, &done);
    int allocations = 0;
    // The third allocation returns nullptr, so two chunks are already queued when the reader stops
    // and reports failure.
    reader.SetAllocator([&](size_t n) { return ++allocations == 3 ? nullptr : new char[n]; });
    reader.Entry();  // inline: the thread's body on this thread
    EXPECT_TRUE(done.load());
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(queue.Size(), 2u);
    while (RayChunk* c = queue.Pop()) DeleteRayChunk(c);
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"Not enoungth memory"});
}

TEST(ChunkReader, ConsumerThatStopsEarlyCancelsTheReader) {
    MemorySource source(NumberedRays(10000));
    int calls = 0;
    const auto result = StreamChunks(source, 28, 280000, nullptr, [&](const RayChunk&) { return ++calls < 3; });
    EXPECT_EQ(result, StreamResult::Stopped);
    EXPECT_EQ(calls, 3);
}

TEST(ChunkReader, ReaderKeepsReadingWhileSlowConsumerLags) {
    // With a deep queue the reader sleeps before each read but never stops.
    MemorySource source(NumberedRays(12));
    RayChunkQueue queue;
    std::atomic<bool> done{false};
    // Twelve records in 28-byte chunks make twelve chunks. The deep-queue pause only delays reads,
    // so all twelve are queued.
    CReadThread reader(&source, &queue, 28, &done);
    reader.Entry();
    EXPECT_EQ(queue.Size(), 12u);
    while (RayChunk* c = queue.Pop()) DeleteRayChunk(c);
}

TEST(ChunkReader, ThrottledReaderGoesOnAsSoonAsTheConsumerTakesAChunk) {
    // The reader's pause for a deep queue must end when a chunk is taken, not
    // last its full length: a consumer faster than the pause would starve.
    RayChunkQueue queue;
    // The loop pushes one chunk more than the throttle depth, so the 1 ms wait for room times out
    // and returns false.
    for (size_t i = 0; i <= CReadThread::ThrottleQueueDepth; ++i) queue.Push(new RayChunk);
    EXPECT_FALSE(queue.WaitForRoom(CReadThread::ThrottleQueueDepth, std::chrono::milliseconds(1)));
    std::atomic<bool> room{false};
    // The hour-long timeout means the join returns promptly only if popping a chunk wakes the
    // waiter.
    std::thread reader([&] { room = queue.WaitForRoom(CReadThread::ThrottleQueueDepth, std::chrono::hours(1)); });
    DeleteRayChunk(queue.Pop());
    reader.join();
    EXPECT_TRUE(room);
    while (RayChunk* c = queue.Pop()) DeleteRayChunk(c);
}

TEST(ChunkReader, MissingPartsSetDoneAtOnce) {
    std::atomic<bool> done{false};
    // With no source and no queue, Entry only sets done.
    CReadThread reader(nullptr, nullptr, 28, &done);
    reader.Entry();
    EXPECT_TRUE(done.load());
}

TEST(RandomOffset, StaysInRangeForAllWidthsUpToTheLimit) {
    SeedRand15(12345);
    // Width 1 leaves only the base value.
    EXPECT_EQ(RandomOffset(10, 1), 10);
    // Widths above 32767 are wider than one 15-bit draw, so they check the wider offsets as well.
    for (int width : {2, 3, 4, 7, 1000, 32767, 32768, 40000, 65535}) {
        for (int i = 0; i < 20000; ++i) {
            const int v = RandomOffset(5, width);
            ASSERT_GE(v, 5) << width;
            ASSERT_LT(v, 5 + width) << width;
        }
    }
}

TEST(RandomOffset, ReseedingRepeatsTheSequenceAndAllValuesAppear) {
    SeedRand15(7);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) first.push_back(RandomOffset(0, 4));
    SeedRand15(7);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(RandomOffset(0, 4), first[size_t(i)]);
    // 100 draws of width 4 are expected to cover all four values.
    EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 4u);
    int maxDraw = 0;
    for (int i = 0; i < 100000; ++i) maxDraw = std::max(maxDraw, Rand15());
    // 32767 is 2^15 − 1, the top of a 15-bit draw, so the maximum must reach it.
    EXPECT_EQ(maxDraw, 32767);
}

TEST(ChunkReader, RecycledBuffersAreReusedOnlyAtTheirSize) {
    RayChunkQueue queue;
    EXPECT_EQ(queue.TakeRecycled(64), nullptr);
    std::unique_ptr<char[]> buffer(new char[64]);
    char* raw = buffer.get();
    queue.Recycle(std::move(buffer), 64);
    // A recycled buffer is matched by exact size only.
    EXPECT_EQ(queue.TakeRecycled(128), nullptr) << "a buffer of another size is never handed out";
    EXPECT_EQ(queue.TakeRecycled(64).get(), raw);
    // The buffer was handed out once, so the list is empty again.
    EXPECT_EQ(queue.TakeRecycled(64), nullptr);
}
