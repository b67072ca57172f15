// A statistics pass whose threads read the records of the file themselves
// must give the bits of the same pass fed from the reader thread's chunks,
// and a file that ends before its rays fails the pass with a message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "FilterFixtures.h"
#include "core/WorkerPool.h"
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
        r = Ray{float(unit() * 8 - 4), float(unit()), float(unit() * 2), float(s * std::cos(phi)),
                float(s * std::sin(phi)), float(z), float(std::pow(10.0, 6 * unit() - 3))};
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

class CancelAfter final : public IProgress {
public:
    explicit CancelAfter(int yields) : left_(yields) {}
    void SetProgress(double fraction) override { fractions.push_back(fraction); }
    void Yield() override { --left_; }
    bool Cancelled() const override { return left_ <= 0; }
    std::vector<double> fractions;

private:
    int left_;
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
            EXPECT_EQ(StreamRayFile(layout, path, nullptr, [&](const Ray* batch, size_t count, int64_t) {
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
            ASSERT_EQ(progress.fractions.size(), 2u);
            EXPECT_EQ(progress.fractions.back(), 1.0);
            EXPECT_EQ(progress.yields, 2);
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
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ReadRaysFailedText});
    }
    std::remove(path.c_str());
    RecordingMessages messages;
    EXPECT_EQ(StreamRecordBatches(layout, path, nullptr, [](const CRecordReader&, int64_t, size_t) { return true; }),
              StreamResult::Failed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{CanNotOpenFileText});
}
