// A statistics pass whose threads read the records of the file themselves
// must give the bits of the same pass fed from the reader thread's chunks,
// and a file that ends before its rays fails the pass with a message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <random>

#include "FilterFixtures.h"
#include "core/WorkerPool.h"
#include "rayfile/FilterPass.h"
#include "rayfile/RayStream.h"
#include "rayfile/StatisticsPass.h"

namespace {
// Rays over more than one batch, with records that are not finite in
// several slices and a few on the axis (the caps).
std::vector<Ray> ManyRays(size_t count) {
    std::mt19937_64 rng(31);
    auto unit = [&] { return double(rng() >> 11) * (1.0 / 9007199254740992.0); };
    std::vector<Ray> rays(count);
    for (Ray& r : rays) {
        const double z = 2 * unit() - 1, phi = 6.283185307179586 * unit(), s = std::sqrt(1 - z * z);
        r = Ray{float(unit() * 8 - 4),
                float(unit()),
                float(unit() * 2),
                float(s * std::cos(phi)),
                float(s * std::sin(phi)),
                float(z),
                float(std::pow(10.0, 6 * unit() - 3))};
    }
    rays[3].flux = std::numeric_limits<float>::quiet_NaN();
    rays[10000].y = std::numeric_limits<float>::infinity();
    rays[count - 2].m = std::numeric_limits<float>::quiet_NaN();
    rays[70000].l = rays[70000].m = 0, rays[70000].n = 1;
    rays[70001].l = rays[70001].m = 0, rays[70001].n = -1;
    return rays;
}

struct PassResult {
    RayStatistics stats;
    FarField field;
};

void ExpectSameBits(const PassResult& a, const PassResult& b) {
    EXPECT_EQ(a.stats.rays, b.stats.rays);
    EXPECT_EQ(a.stats.invalidRays, b.stats.invalidRays);
    EXPECT_EQ(a.stats.firstInvalid, b.stats.firstInvalid);
    EXPECT_EQ(std::memcmp(&a.stats.fluxSum, &b.stats.fluxSum, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(a.stats.fluxVector, b.stats.fluxVector, sizeof a.stats.fluxVector), 0);
    EXPECT_EQ(std::memcmp(&a.field.flux, &b.field.flux, sizeof(double)), 0);
    EXPECT_EQ(a.field.topCap, b.field.topCap);
    EXPECT_EQ(a.field.bottomCap, b.field.bottomCap);
    EXPECT_EQ(std::memcmp(a.field.cells.get(), b.field.cells.get(), a.field.grid.Cells() * sizeof(double)), 0);
}

// The bytes of a file on a drive that hangs: every read at or after
// `hangFrom` waits until Release() (or, so that a faulty pass fails instead
// of hanging the suite, a few seconds).
class HangingDrive final : public IRecordSource {
public:
    HangingDrive(std::string bytes, int64_t hangFrom) : bytes_(std::move(bytes)), hangFrom_(hangFrom) {}

    int64_t ReadFrom(int64_t offset, char* buffer, int64_t want) const override {
        ++reads_;
        if (offset >= hangFrom_) {
            std::unique_lock<std::mutex> lock(mutex_);
            ++hanging_;
            released_.wait_for(lock, std::chrono::seconds(5), [&] { return free_; });
            --hanging_;
        }
        const int64_t size = int64_t(bytes_.size());
        const int64_t got = std::clamp<int64_t>(size - offset, 0, want);
        std::memcpy(buffer, bytes_.data() + offset, size_t(got));
        return got;
    }
    bool Hanging() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return hanging_ > 0;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            free_ = true;
        }
        released_.notify_all();
    }
    int Reads() const { return reads_; }

private:
    std::string bytes_;
    int64_t hangFrom_;
    mutable std::atomic<int> reads_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    mutable int hanging_ = 0;
    bool free_ = false;
};

// The user waits through a hung read, then cancels; the drive comes back
// after the cancel.
class CancelWhileHanging final : public IProgress {
public:
    explicit CancelWhileHanging(HangingDrive& drive) : drive_(drive) {}
    void SetProgress(double fraction) override { fraction_ = fraction; }
    void Yield() override {
        if (!drive_.Hanging()) return;
        ++yieldsWhileHanging;
        if (yieldsWhileHanging == 2) cancelled_ = true;
        if (yieldsWhileHanging == 4) {
            drive_.Release();
            readsAtRelease = drive_.Reads();
            fractionAtRelease = fraction_;
        }
    }
    bool Cancelled() const override { return cancelled_; }
    int yieldsWhileHanging = 0;
    int readsAtRelease = -1;
    double fractionAtRelease = -1;

private:
    HangingDrive& drive_;
    bool cancelled_ = false;
    double fraction_ = 0;
};
}  // namespace

TEST(RecordReading, StatisticsPassReadByItsThreadsGivesTheBitsOfTheChunkedPass) {
    TempDir dir;
    const std::vector<Ray> rays = ManyRays(RecordsPerBatch + 3 * CSlicedPass::kSliceRays + 777);
    const FarFieldGrid grid = FarFieldGrid::FromSteps(5.0, 5.0);
    // Speos records are wider than a ray and are narrowed in place; ASAP's
    // header is not a whole number of records long.
    for (RayFileType type : {RayFileZemax, RayFileSpeos, RayFileAsap}) {
        SCOPED_TRACE(FindRayFormat(type)->name);
        const std::string path = dir.File("rays");
        WriteBytes(path, FormatFileBytes(type, rays, 1.0f));
        RayFileLayout layout;
        ASSERT_TRUE(ReadRayFileLayout(path, type, layout));
        ASSERT_EQ(layout.rayCount, int64_t(rays.size()));

        auto chunked = [&] {
            PassResult r;
            r.field.Allocate(grid);
            CWorkerPool pool(2);
            CStatisticsPass pass(false, &r.field, nullptr, &pool);
            EXPECT_EQ(StreamRayFile(layout, path, nullptr,
                                    [&](const Ray* batch, size_t count, int64_t) {
                                        pass.Add(batch, count);
                                        return true;
                                    }),
                      StreamResult::Complete);
            r.stats = pass.Result();
            return r;
        }();
        EXPECT_EQ(chunked.stats.rays, int64_t(rays.size()));
        EXPECT_EQ(chunked.stats.invalidRays, 3);
        EXPECT_GT(chunked.field.topCap, 0.0);
        EXPECT_GT(chunked.field.bottomCap, 0.0);
        for (int helpers : {0, 1, 5}) {
            SCOPED_TRACE(testing::Message() << helpers << " helpers");
            PassResult r;
            r.field.Allocate(grid);
            CWorkerPool pool(helpers);
            CStatisticsPass pass(false, &r.field, nullptr, &pool);
            RecordingProgress progress;
            int64_t expectedFirst = 0;
            EXPECT_EQ(StreamRecordBatches(layout, path, &progress,
                                          [&](const CRecordReader& reader, int64_t first, size_t count) {
                                              EXPECT_EQ(first, expectedFirst);
                                              expectedFirst += int64_t(count);
                                              return pass.AddRead(reader, count);
                                          }),
                      StreamResult::Complete);
            r.stats = pass.Result();
            ExpectSameBits(r, chunked);
            // One report a batch, and more while a batch was slow to come.
            ASSERT_GE(progress.fractions.size(), 2u);
            EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
            EXPECT_EQ(progress.fractions.back(), 1.0);
            EXPECT_GE(progress.yields, 2);
        }
    }
}

TEST(RecordReading, PassEndsOnAFileCutShortOrWhenAskedTo) {
    TempDir dir;
    const std::vector<Ray> rays = ManyRays(2 * RecordsPerBatch + 5);
    const std::string path = dir.File("rays.dat");
    WriteBytes(path, FormatFileBytes(RayFileZemax, rays, 1.0f));
    RayFileLayout layout;
    ASSERT_TRUE(ReadRayFileLayout(path, RayFileZemax, layout));
    FarField field;
    ASSERT_TRUE(field.Allocate(FarFieldGrid()));

    // The user cancels after the first batch; the consumer stops after the second.
    {
        RecordingMessages messages;
        CancelAfter progress(1);
        CStatisticsPass pass(false, &field, nullptr, nullptr);
        EXPECT_EQ(StreamRecordBatches(layout, path, &progress,
                                      [&](const CRecordReader& reader, int64_t, size_t count) {
                                          return pass.AddRead(reader, count);
                                      }),
                  StreamResult::Stopped);
        EXPECT_EQ(progress.fractions.size(), 1u);
        EXPECT_EQ(pass.Result().rays, int64_t(RecordsPerBatch));
        int batches = 0;
        EXPECT_EQ(StreamRecordBatches(layout, path, nullptr,
                                      [&](const CRecordReader&, int64_t, size_t) { return ++batches < 2; }),
                  StreamResult::Stopped);
        EXPECT_EQ(batches, 2);
        EXPECT_TRUE(messages.Texts().empty());
    }
    // Another program cuts the file short after its layout was read: the
    // last batch cannot be read whole, and the pass fails with the reading
    // error instead of measuring what is not there.
    ASSERT_EQ(::truncate(path.c_str(), layout.dataOffset + int64_t(RecordsPerBatch + 100) * int64_t(sizeof(Ray))), 0);
    for (int helpers : {0, 3}) {
        RecordingMessages messages;
        CWorkerPool pool(helpers);
        CStatisticsPass pass(false, &field, nullptr, &pool);
        int batches = 0;
        EXPECT_EQ(StreamRecordBatches(layout, path, nullptr,
                                      [&](const CRecordReader& reader, int64_t, size_t count) {
                                          ++batches;
                                          return pass.AddRead(reader, count);
                                      }),
                  StreamResult::Failed);
        EXPECT_EQ(batches, 2);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ReadRaysFailedMessage(path)});
    }
    std::remove(path.c_str());
    RecordingMessages messages;
    EXPECT_EQ(StreamRecordBatches(layout, path, nullptr, [](const CRecordReader&, int64_t, size_t) { return true; }),
              StreamResult::Failed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{CanNotOpenFileText});
}

// A read that hangs (a network drive) must not freeze the window: the
// calling thread reads nothing itself and keeps yielding while the measuring
// threads wait for the drive, a cancel meanwhile starts no further read, and
// the pass ends as stopped once the hung reads come back.
TEST(RecordReading, HungReadLeavesTheWindowLiveAndTakesACancel) {
    TempDir dir;
    constexpr size_t kBatch = 8 * CSlicedPass::kSliceRays;
    const std::vector<Ray> rays = ManyRays(3 * kBatch);
    const std::string path = dir.File("rays.dat");
    const std::string bytes = FormatFileBytes(RayFileZemax, rays, 1.0f);
    WriteBytes(path, bytes);
    RayFileLayout layout;
    ASSERT_TRUE(ReadRayFileLayout(path, RayFileZemax, layout));
    // The drive hangs from the third slice of the second batch on.
    const int64_t hangFrom = layout.dataOffset + int64_t(kBatch + 2 * CSlicedPass::kSliceRays) * int64_t(sizeof(Ray));

    FarField field;
    ASSERT_TRUE(field.Allocate(FarFieldGrid()));
    FilterState step;
    step.flags = SphereFilter | SphereFilterNegated;
    step.sphereRadius = 1;
    const CFilterPredicate predicate(step, nullptr);
    for (const bool statistics : {true, false}) {
        for (int helpers : {1, 2, 4}) {
            SCOPED_TRACE(testing::Message()
                         << (statistics ? "statistics" : "filter") << " pass, " << helpers << " helpers");
            RecordingMessages messages;
            HangingDrive drive(bytes, hangFrom);
            CancelWhileHanging progress(drive);
            CWorkerPool pool(helpers);
            CStatisticsPass statisticsPass(false, &field, nullptr, &pool);
            CFilterPass filterPass(predicate, 3, false, &pool);
            std::vector<Ray> shown(1000), spare(1000);
            TFilterDisplay display(shown.data(), 1000, spare.data());
            filterPass.SetDisplay(&display);
            int batches = 0;
            const StreamResult result = StreamRecordBatches(
                layout, drive, &progress,
                [&](const CRecordReader& reader, int64_t first, size_t count) {
                    ++batches;
                    if (statistics) return statisticsPass.AddRead(reader, count);
                    filterPass.BeginCall();
                    return filterPass.RunRead(reader, first, count);
                },
                kBatch);
            EXPECT_EQ(result, StreamResult::Stopped);
            EXPECT_EQ(batches, 2) << "no batch after the cancel";
            EXPECT_GE(progress.yieldsWhileHanging, 4) << "the window froze while a read hung";
            EXPECT_EQ(drive.Reads(), progress.readsAtRelease) << "slices were read after the cancel";
            EXPECT_EQ(progress.fractionAtRelease, 10.0 / 24.0) << "the progress shows the ten slices read";
            EXPECT_TRUE(messages.Texts().empty());
        }
    }
}
