/*
 * Checks RayShuffler, which copies a ray file's header unchanged and writes its whole records in
 * an order set by a seed. Small ShuffleSizes force both ways through the engine. With few enough
 * rays for the memory limit, one MakeRandomPermutation orders all records; above it, records go in
 * blocks, with even blocks written before odd ones, each half in its own pass. PhaseLog records
 * the phase sequence from GetPhase as progress is reported. Other tests pin the exact order a seed
 * gives, and check that every refusal or write failure leaves no output, no .part file and any
 * existing output untouched, and that no run starts inside another.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "ConversionFixtures.h"
#include "RayFileFixtures.h"
#include "core/InputFile.h"
#include "rayfile/RayFileTarget.h"
#include "rayfile/RayShuffle.h"
#include "support/Fakes.h"

namespace {

// Sizes small enough that every path of the engine shows in a few rays.
ShuffleSizes SmallSizes(int64_t limit) {
    ShuffleSizes sizes;
    sizes.memoryLimit = limit;
    sizes.bufferRecords = 20;
    // blockRecords 5 is the block size that the even/odd check below divides ids by.
    sizes.blockRecords = 5;
    sizes.batchRecords = 10;
    sizes.raysWorthHelpers = 0;  // helper threads even for a few rays
    return sizes;
}

// The record ids (x of NumberedRays) of a shuffled file, after its header.
std::vector<int> RecordIds(const std::string& bytes, size_t header, size_t recordBytes) {
    // Reads the first float of each whole record as its id; bytes after the last whole record are
    // skipped.
    std::vector<int> ids;
    for (size_t at = header; at + recordBytes <= bytes.size(); at += recordBytes) {
        float x;
        std::memcpy(&x, bytes.data() + at, sizeof x);
        ids.push_back(int(x));
    }
    return ids;
}

// A progress that checks the engine's phases as it reports them.
class PhaseLog final : public IProgress {
public:
    explicit PhaseLog(const RayShuffler& shuffler) : shuffler_(shuffler) {}
    void SetProgress(double fraction) override {
        // A phase is logged only when it differs from the last one logged, so the vector holds the
        // phase sequence rather than every report.
        if (phases.empty() || phases.back() != shuffler_.GetPhase()) phases.push_back(shuffler_.GetPhase());
        fractions.push_back(fraction);
    }
    void Yield() override { ++yields; }
    std::vector<int> phases;
    std::vector<double> fractions;
    int yields = 0;

private:
    const RayShuffler& shuffler_;
};

// The ray count and memory limit for one run, and whether that run must split into halves.
struct ShuffleCase {
    const char* name;
    int rays;
    int64_t limit;
    bool halves;
};
// With these sizes, 40 rays at limit 40 stay in one permutation and 41 split into halves; limit 0
// splits even 3 rays.
const ShuffleCase kShuffleCases[] = {
    {"one ray", 1, 40, false},
    {"at the limit, a multiple of the buffer", 40, 40, false},
    {"between buffers", 27, 40, false},
    {"one above the limit", 41, 40, true},
    {"halves without a short block", 50, 40, true},
    {"halves, N mod 10 is 5: no short block", 55, 40, true},
    {"even half ends short", 63, 40, true},
    {"odd half ends short", 68, 40, true},
    {"a single short block", 3, 0, true},
    {"one full block", 5, 0, true},
    {"a multiple of the batch and buffer", 80, 40, true},
};

}  // namespace

TEST(MakeRandomPermutation, EveryIndexOnceAndReplayedBySeed) {
    for (int64_t n : {1, 2, 17, 1000, 65537}) {
        SCOPED_TRACE(n);
        std::vector<uint32_t> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
        Rand15Generator ra(42), rb(42);
        MakeRandomPermutation(n, a.data(), ra);
        MakeRandomPermutation(n, b.data(), rb);
        EXPECT_EQ(a, b);
        std::vector<uint32_t> sorted = a;
        std::sort(sorted.begin(), sorted.end());
        for (int64_t i = 0; i < n; ++i) ASSERT_EQ(sorted[size_t(i)], uint32_t(i));
        if (n >= 1000) {
            // Not the identity, and a different seed a different order.
            int fixed = 0;
            for (int64_t i = 0; i < n; ++i) fixed += a[size_t(i)] == uint32_t(i);
            EXPECT_LT(fixed, 10);
            Rand15Generator rc(43);
            MakeRandomPermutation(n, b.data(), rc);
            EXPECT_NE(a, b);
        }
    }
}

TEST(RayShuffler, HeaderKeptRecordsPermutedInEveryPath) {
    TempDir dir;
    for (RayFileType type : {RayFileZemax, RayFileSpeos, RayFileAsap, RayFileLucidShape, RayFileTracePro}) {
        for (const ShuffleCase& c : kShuffleCases) {
            SCOPED_TRACE(std::string(FormatName(type)) + ": " + c.name);
            const std::string source = dir.File("source");
            const std::string output = dir.File("out");
            WriteSourceFile(type, source, NumberedRays(c.rays));
            // Stray bytes after the last record stay behind.
            const std::string sourceBytes = ReadBytes(source);
            // Three stray bytes after the last record, which the output must not carry.
            WriteBytes(source, sourceBytes + "xyz");
            // Header and record sizes come from the format table row for the source type.
            const size_t header = size_t(FindRayFormat(type)->headerBytes);
            const size_t record = size_t(FindRayFormat(type)->recordBytes);

            RecordingMessages messages;
            RayShuffler shuffler(SmallSizes(c.limit));
            shuffler.SetFiles(source, output);
            EXPECT_EQ(shuffler.Type(), type);
            PhaseLog log(shuffler);
            // Runs with seed 7; the run must succeed without any message and end Idle.
            ASSERT_TRUE(shuffler.Run(7, &log));
            EXPECT_TRUE(messages.Texts().empty());
            EXPECT_EQ(shuffler.GetPhase(), RayShuffler::Idle);
            EXPECT_EQ(shuffler.RaysWritten(), c.rays);
            EXPECT_EQ(shuffler.RayCount(), c.rays);
            EXPECT_EQ(log.fractions.back(), 1.0);
            // One pass logs phases 1, 2, 4 and then 0; the halves path repeats 2 and 4 for the odd
            // half.
            if (c.halves && c.rays <= 5)  // an odd half without a block writes nothing
                EXPECT_EQ(log.phases, (std::vector<int>{1, 2, 4, 2, 0}));
            else if (c.halves) EXPECT_EQ(log.phases, (std::vector<int>{1, 2, 4, 2, 4, 0}));
            else EXPECT_EQ(log.phases, (std::vector<int>{1, 2, 4, 0}));

            const std::string out = ReadBytes(output);
            // The output is the header plus exactly rays × record bytes, so the stray tail is
            // gone.
            ASSERT_EQ(out.size(), header + size_t(c.rays) * record);
            EXPECT_EQ(out.substr(0, header), sourceBytes.substr(0, header));
            const std::vector<int> ids = RecordIds(out, header, record);
            // Each record moves whole: the record at j is the source's record ids[j].
            for (size_t j = 0; j < ids.size(); ++j)
                ASSERT_EQ(out.compare(header + j * record, record, sourceBytes, header + size_t(ids[j]) * record,
                                      record),
                          0)
                    << "record " << j;
            // Sorting the ids must give 0..rays-1, so every record appears exactly once.
            std::vector<int> sorted = ids;
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < c.rays; ++i) ASSERT_EQ(sorted[size_t(i)], i);

            if (c.halves) {
                // Rays of even blocks first, then the odd ones.
                const int evenRays = int(std::count_if(ids.begin(), ids.end(), [](int id) { return id / 5 % 2 == 0; }));
                for (int j = 0; j < c.rays; ++j) EXPECT_EQ(ids[size_t(j)] / 5 % 2, j < evenRays ? 0 : 1) << j;
            } else {
                // Without halves the order is exactly MakeRandomPermutation with the run's seed:
                // output record j is source record perm[j].
                std::vector<uint32_t> perm(static_cast<size_t>(c.rays));
                Rand15Generator random(7);
                MakeRandomPermutation(c.rays, perm.data(), random);
                for (int j = 0; j < c.rays; ++j) EXPECT_EQ(ids[size_t(j)], int(perm[size_t(j)]));
            }

            // Same seed, same bytes.
            shuffler.SetFiles(source, dir.File("again"));
            ASSERT_TRUE(shuffler.Run(7, nullptr));
            EXPECT_EQ(ReadBytes(dir.File("again")), out);
        }
    }
}

// The order a seed gives is part of what a user can rely on: the same file
// and seed give the same bytes from one version of the engine to the next.
TEST(RayShuffler, SeedGivesTheSameOrderAsBefore) {
    std::vector<uint32_t> small(12);
    Rand15Generator random(42);
    MakeRandomPermutation(12, small.data(), random);
    EXPECT_EQ(small, (std::vector<uint32_t>{0, 11, 5, 9, 2, 8, 3, 10, 4, 6, 7, 1}));
    std::vector<uint32_t> large(1000003);
    Rand15Generator random9(9);
    MakeRandomPermutation(int64_t(large.size()), large.data(), random9);
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the values
    for (uint32_t v : large) hash = (hash ^ v) * 1099511628211ull;
    EXPECT_EQ(hash, 7972304266940974378ull);

    TempDir dir;
    WriteSourceFile(RayFileZemax, dir.File("source"), NumberedRays(68));
    struct Case {
        int64_t limit;
        std::vector<int> ids;
    };
    // Limit 100 takes all 68 rays in one permutation. Limit 40 splits them, and the ids 0–4, 10–14
    // and so on of even blocks come first.
    const Case cases[] = {
        {100, {2,  36, 6,  33, 60, 52, 7,  31, 41, 63, 3,  51, 66, 62, 49, 4,  17, 14, 13, 47, 11, 40, 20,
               12, 57, 53, 18, 46, 35, 37, 67, 44, 38, 22, 10, 27, 39, 32, 55, 1,  28, 34, 21, 43, 61, 48,
               30, 23, 26, 58, 54, 8,  64, 25, 56, 0,  16, 24, 19, 15, 9,  42, 5,  45, 59, 65, 29, 50}},
        {40, {0,  60, 11, 21, 40, 30, 20, 10, 50, 1,  31, 23, 43, 53, 3,  61, 51, 41, 13, 33, 63, 52, 4,
              14, 32, 22, 12, 2,  42, 62, 44, 64, 34, 54, 24, 5,  66, 16, 26, 45, 35, 25, 15, 55, 6,  36,
              28, 48, 58, 8,  67, 56, 46, 18, 38, 65, 57, 19, 29, 37, 27, 17, 7,  47, 9,  59, 39, 49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        RayShuffler shuffler(SmallSizes(c.limit));
        shuffler.SetFiles(dir.File("source"), dir.File("out"));
        ASSERT_TRUE(shuffler.Run(7, nullptr));
        // Zemax header of 208 bytes and records of 28.
        const std::vector<int> ids = RecordIds(ReadBytes(dir.File("out")), 208, 28);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(RayShuffler, SpeosRecordsKeepTheirWavelength) {
    TempDir dir;
    const std::string source = dir.File("lamp.ray");
    // Every record carries wavelength 640, which must survive both paths because records move
    // whole.
    WriteSourceFile(RayFileSpeos, source, NumberedRays(30), 640.0f);
    for (int64_t limit : {100, 10}) {
        RayShuffler shuffler(SmallSizes(limit));
        shuffler.SetFiles(source, dir.File("out.ray"));
        ASSERT_TRUE(shuffler.Run(3, nullptr));
        const std::vector<float> wavelengths = SpeosWavelengths(dir.File("out.ray"));
        ASSERT_EQ(wavelengths.size(), 30u);
        for (float w : wavelengths) EXPECT_EQ(w, 640.0f);
    }
}

TEST(RayShuffler, RealZemaxFileKeepsItsHeaderAndRecords) {
    TempDir dir;
    const std::string source = std::string(LS_SHARED_DATA_DIR) + "/rays/ansys_test_08_dat.DAT";
    const std::string output = dir.File("ansys_test_08_dat[RANDOM].DAT");
    // Default sizes, as an ordinary run would use.
    RayShuffler shuffler;
    shuffler.SetFiles(source, output);
    ASSERT_TRUE(shuffler.Run(11, nullptr));
    const std::string in = ReadBytes(source), out = ReadBytes(output);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(out.substr(0, 208), in.substr(0, 208));
    std::multiset<std::string> a, b;
    // Comparing 28-byte records as multisets shows the same records are present, while the
    // whole-file inequality shows the order changed.
    for (size_t at = 208; at < in.size(); at += 28) a.insert(in.substr(at, 28)), b.insert(out.substr(at, 28));
    EXPECT_EQ(a, b);
    EXPECT_NE(out, in);
}

// Every refusal and failure: one message naming the file, no output, an
// existing output untouched, no temporary file left.
TEST(RayShuffler, FailuresLeaveNoOutput) {
    TempDir dir;
    const std::string good = dir.File("good.dat");
    WriteSourceFile(RayFileZemax, good, NumberedRays(200));
    const std::string existing = dir.File("existing.dat");
    WriteBytes(existing, "keep me");
    const std::string headerOnly = dir.File("empty.dat");
    // A valid header with no records after it.
    WriteBytes(headerOnly, HeaderBytes(ZemaxSourceHeader(0)));
    const std::string shortFile = dir.File("short.dat");
    WriteBytes(shortFile, HeaderBytes(ZemaxSourceHeader(0)).substr(0, 100));
    const std::string text = dir.File("lamp.txt");
    WriteSourceFile(RayFileLightTools, text, NumberedRays(3));
    DatHeader spectral = ZemaxSourceHeader(2);
    spectral.rayFormatType = ZemaxSpectralRecords;
    const std::string spectralFile = dir.File("spectral.dat");
    // Spectral record type with 64 bytes of data, which must be refused before any shuffling.
    WriteBytes(spectralFile, HeaderBytes(spectral) + std::string(64, '\0'));
    const std::string powerOnly = std::string(LS_SHARED_DATA_DIR) + "/rays/tm25_ThreeRays_PowerOnly.1.ray";
    std::filesystem::create_directory(dir.File("adir"));

    struct Case {
        const char* name;
        std::string source;
        std::string output;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing source", dir.File("gone.dat"), existing, CanNotReadFileText + dir.File("gone.dat")},
        {"header only", headerOnly, existing, NoRaysText},
        {"shorter than its header", shortFile, existing, FindRayFormat(RayFileZemax)->badHeaderText},
        {"LightTools text", text, existing, CanNotShuffleText + text},
        {"spectral Zemax", spectralFile, existing, ZemaxSpectralText},
        {"LightTools binary", powerOnly, existing, CanNotShuffleText + powerOnly},
        {"a directory as source", dir.File("adir"), existing, CanNotReadFileText + dir.File("adir")},
        {"output is the source", good, good, WriteOntoSourceText + good},
        {"output directory missing", good, dir.File("no/such/out.dat"),
         CanNotCreateFileText + dir.File("no/such/out.dat") + "\nNo such file or directory"},
        {"output is a directory", good, dir.File("adir"), CanNotWriteFileText + dir.File("adir") + "\nIs a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string goodBefore = ReadBytes(good);
        RecordingMessages messages;
        // Each case runs at limits 1000 and 10, so both paths must refuse the same way, with one
        // message per run.
        for (int64_t limit : {1000, 10}) {
            RayShuffler shuffler(SmallSizes(limit));
            shuffler.SetFiles(c.source, c.output);
            EXPECT_FALSE(shuffler.Run(1, nullptr));
            EXPECT_EQ(shuffler.GetPhase(), RayShuffler::Idle);
            EXPECT_FALSE(shuffler.Running());
        }
        EXPECT_EQ(messages.Texts(), (std::vector<std::string>{c.message, c.message}));
        EXPECT_EQ(ReadBytes(existing), "keep me");
        EXPECT_EQ(ReadBytes(good), goodBefore);
        EXPECT_TRUE(std::filesystem::is_directory(dir.File("adir")));
    }
    // Seven entries must remain: good, existing, empty, short, lamp.txt, spectral and adir. Any
    // output or .part file would raise the count.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 7u);
}

TEST(RayShuffler, ReadOnlyDirectoryAndFullDiskKeepTheOldOutput) {
    TempDir dir;
    const std::string source = dir.File("big.dat");
    // 20000 records of 28 bytes plus the header exceed the 100000-byte file size limit, so the
    // write fails with "File too large".
    WriteSourceFile(RayFileZemax, source, DistinctRays(20000));
    const std::string output = dir.File("big[RANDOM].dat");
    WriteBytes(output, "old output");
    for (int64_t limit : {100000, 1000}) {
        SCOPED_TRACE(limit);
        RecordingMessages messages;
        ShuffleSizes sizes;
        sizes.memoryLimit = limit;
        RayShuffler shuffler(sizes);
        shuffler.SetFiles(source, output);
        const bool ok = WithFileSizeLimit(100000, [&] { return shuffler.Run(5, nullptr); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{CanNotWriteFileText + output + "\nFile too large"});
        EXPECT_EQ(ReadBytes(output), "old output");
    }
    {
        RecordingMessages messages;
        RayShuffler shuffler;
        shuffler.SetFiles(source, output);
        {
            // While the folder is read-only, creating the output there fails with "Permission
            // denied", and the old output stays.
            ReadOnlyFolder readOnly(dir.Path());
            EXPECT_FALSE(shuffler.Run(5, nullptr));
        }
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{CanNotCreateFileText + output + "\nPermission denied"});
        EXPECT_EQ(ReadBytes(output), "old output");
    }
}

// A run asked for while one is in progress (from a yield) is refused.
TEST(RayShuffler, NoRunStartsInsideAnother) {
    TempDir dir;
    WriteSourceFile(RayFileZemax, dir.File("a.dat"), NumberedRays(50));
    RayShuffler shuffler(SmallSizes(10));
    shuffler.SetFiles(dir.File("a.dat"), dir.File("b.dat"));
    struct Reenter final : IProgress {
        RayShuffler* shuffler;
        int refused = 0;
        void SetProgress(double) override {}
        // Every yield tries to retarget and restart the shuffler, and both attempts must be
        // refused.
        void Yield() override {
            shuffler->SetFiles("x", "y");
            refused += !shuffler->Run(1, nullptr);
        }
    } reenter;
    reenter.shuffler = &shuffler;
    ASSERT_TRUE(shuffler.Run(1, &reenter));
    EXPECT_GT(reenter.refused, 0);
    // The input path is unchanged, so SetFiles called during a run has no effect.
    EXPECT_EQ(shuffler.InputPath(), dir.File("a.dat"));
    // The output is complete: 208 header bytes plus 50 records of 28.
    EXPECT_EQ(ReadBytes(dir.File("b.dat")).size(), 208u + 50 * 28);
}
