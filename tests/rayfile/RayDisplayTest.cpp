// The display side of a ray document: ranges read straight from the file,
// view extents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFileFixtures.h"
#include "core/Settings.h"
#include "support/Fakes.h"

namespace {
// Builds the bytes of a Zemax DAT file: a header with the Zemax magic, flux 1 and the millimetre
// unit, followed by the records. A negative headerCount makes the header announce rays.size(); a
// non-negative one lets the header claim more records than are given, as the sparse test does with
// an empty list and 200 million.
std::string ZemaxBytes(const std::vector<Ray>& rays, int32_t headerCount = -1) {
    DatHeader header;
    header.magic = ZemaxMagic;
    header.rayCount = headerCount >= 0 ? headerCount : int32_t(rays.size());
    header.flux = 1.0f;
    header.unitCode = ZemaxMillimetre;
    return HeaderBytes(header) + RecordBytes(rays);
}

// A Zemax file of `rays` in a fresh directory, loaded with a budget of 100.
struct LoadedZemax {
    // Writes and loads in the constructor body, after every member is initialized. The result goes
    // into loaded so each test can ASSERT it.
    explicit LoadedZemax(const std::vector<Ray>& rays) {
        WriteBytes(path, ZemaxBytes(rays));
        loaded = file.Load(path, 100);
    }
    // dir must stay declared before path, because path's initializer calls dir.File and members
    // are initialized in declaration order.
    TempDir dir;
    std::string path = dir.File("rays.dat");
    DATFile file;
    bool loaded = false;
};

// Reads the global RenderedRayBudget when constructed and writes it back when destroyed, so a test
// that lowers the budget cannot change the budget of later tests.
class RestoreBudget {
public:
    ~RestoreBudget() { RenderedRayBudget = saved_; }

private:
    int saved_ = RenderedRayBudget.load();
};
}  // namespace

TEST(RayDisplay, LoadRangeChecksAndClamps) {
    RestoreBudget restore;
    RenderedRayBudget = 20;  // ranges of at most 10 rays
    LoadedZemax zemax(NumberedRays(12));
    ASSERT_TRUE(zemax.loaded);
    DATFile& file = zemax.file;
    struct Case {
        const char* name;
        int64_t first, count;
        const char* message;  // null: a buffer
        int rays;             // rays in the buffer, starting at `first`
    };
    // With 12 rays, start 8 and count 10 yields rays 8..11, and start 12 yields an empty buffer
    // while start 13 is refused. The limit is half the budget: 10 rays pass, but 11 is refused
    // even from start 11, where only one ray remains, so the check is on the requested count.
    const Case cases[] = {
        {"inside", 2, 3, nullptr, 3},
        {"past the end reads what remains", 8, 10, nullptr, 4},
        {"start at the count gives an empty buffer", 12, 5, nullptr, 0},
        {"start past the count", 13, 1, "Bad start ray number.", 0},
        {"negative start", -1, 1, "Bad start ray number.", 0},
        {"negative count", 0, -1, "Bad ray count.", 0},
        {"half the budget is allowed", 0, 10, nullptr, 10},
        {"one more is refused even near the end", 11, 11, "The maximal number of rays you can read is 10", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder per case, so the single-message check counts only that case's call.
        RecordingMessages messages;
        auto range = file.LoadRange(c.first, c.count);
        if (c.message) {
            EXPECT_FALSE(range);
            ASSERT_EQ(messages.Messages().size(), 1u);
            EXPECT_EQ(messages.Messages()[0].text, c.message);
            EXPECT_EQ(messages.Messages()[0].caption, "Error");
            continue;
        }
        ASSERT_TRUE(range);
        EXPECT_TRUE(messages.Texts().empty());
        ASSERT_EQ(range->count, c.rays);
        EXPECT_EQ(range->chosenRuleCount, 0) << "every ray of a range takes the linear rule";
        // NumberedRays gives each ray its index as x, so ray i of the buffer must be file ray
        // first + i.
        for (int i = 0; i < c.rays; ++i) EXPECT_EQ(range->rays[size_t(i)].x, float(c.first + i));
    }
    // Range buffers are separate from the document's display set, which keeps all 12 loaded rays.
    EXPECT_EQ(file.shownRayCount, 12) << "the document's own display stays";
}

TEST(RayDisplay, LoadRangeReadsEveryFormat) {
    TempDir dir;
    const std::vector<Ray> rays = NumberedRays(9);
    SpeosHeader speos;
    speos.radiantFlux = 1;
    for (float& m : speos.markers) m = SpeosMarker;
    speos.flux = 683;
    const std::string speosPath = dir.File("speos.ray");
    // The records carry a wavelength of 777. By the case name these are 32-byte records, so
    // LoadRange must step by that size and drop the extra value, or rays 5..7 would be read
    // misaligned.
    WriteBytes(speosPath, HeaderBytes(speos) + SpeosRecordBytes(rays, 777.0f));
    const std::string textPath = dir.File("text.txt");
    // CRLF line endings and a header line before LT_STARTOFDATA, which the reader has to skip.
    // Each line also holds the fixed unit direction 0 0.6 0.8.
    std::string text = "# LightTools\r\nLT_STARTOFDATA\r\n";
    for (const Ray& r : rays)
        text += std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.z) + " 0 0.6 0.8 " +
                std::to_string(r.flux) + "\r\n";
    text += "LT_ENDOFDATA\r\n";
    WriteBytes(textPath, text);

    struct Case {
        const char* name;
        RayFileType type;
        std::string path;
    };
    const Case cases[] = {{"Speos drops the wavelength of 32-byte records", RayFileSpeos, speosPath},
                          {"LightTools text skips lines to the start", RayFileLightTools, textPath}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        auto file = CreateRayFileDocument(c.type);
        ASSERT_TRUE(file->Load(c.path, 100));
        // Start 5 and count 3 of 9 rays gives rays 5, 6 and 7 in both formats.
        auto range = file->LoadRange(5, 3);
        ASSERT_TRUE(range);
        ASSERT_EQ(range->count, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(range->rays[size_t(i)].x, rays[size_t(5 + i)].x);
            EXPECT_EQ(range->rays[size_t(i)].y, rays[size_t(5 + i)].y);
        }
        EXPECT_TRUE(messages.Texts().empty());
    }
}

TEST(RayDisplay, LoadRangeSeeksPastFourGigabytes) {
    TempDir dir;
    const std::string path = dir.File("sparse.dat");
    // 200 million records: the last ones lie beyond 2^32 bytes. The file is
    // sparse, so only the header and the two rays written take disk space.
    const int32_t count = 200000000;
    WriteBytes(path, ZemaxBytes({}, count));
    // Two records before the end, so a request for 5 is clamped to the 2 that remain.
    const int64_t target = int64_t(count) - 2;
    const Ray far1{1.5f, 2.5f, 3.5f, 0, 0, 1, 1}, far2{-7, 0, 0, 1, 0, 0, 1};
    {
        FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_TRUE(f);
        // The file is extended to header plus 200000000 records. The target record lies about
        // 5.6e9 bytes in, beyond 2^32, so any 32-bit offset in the seek would wrap to a wrong
        // record.
        ASSERT_EQ(::ftruncate(fileno(f), DatHeader::Bytes + int64_t(count) * int64_t(sizeof(Ray))), 0);
        ASSERT_EQ(::fseeko(f, DatHeader::Bytes + target * int64_t(sizeof(Ray)), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(&far1, sizeof far1, 1, f), 1u);
        ASSERT_EQ(std::fwrite(&far2, sizeof far2, 1, f), 1u);
        std::fclose(f);
    }
    // The statistics pass over 5.6 GB is not what this checks: the document
    // is set up as a load would leave it.
    DATFile file;
    // These fields stand in for a finished load. The test relies on them being all that LoadRange
    // needs.
    file.path = path;
    file.rayCount = count;
    file.minFlux = 0;
    file.maxFlux = 1;
    file.maxRayLength = 1;
    RecordingMessages messages;
    auto range = file.LoadRange(target, 5);
    ASSERT_TRUE(range);
    ASSERT_EQ(range->count, 2);
    EXPECT_EQ(range->rays[0].x, 1.5f);
    EXPECT_EQ(range->rays[1].x, -7.0f);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(RayDisplay, LoadRangeOfAShortenedFileLeavesZeros) {
    LoadedZemax zemax(NumberedRays(6));
    ASSERT_TRUE(zemax.loaded);
    DATFile& file = zemax.file;
    // The file loses its last records after the load.
    ASSERT_EQ(::truncate(zemax.path.c_str(), DatHeader::Bytes + 4 * int64_t(sizeof(Ray))), 0);
    RecordingMessages messages;
    auto range = file.LoadRange(3, 3);
    ASSERT_TRUE(range);
    ASSERT_EQ(range->count, 3);
    EXPECT_EQ(range->rays[0].x, 3.0f);
    for (int i = 1; i < 3; ++i) {
        const Ray& r = range->rays[size_t(i)];
        // Rays 4 and 5 come back with every field zero, not with stale or partial data.
        for (float v : {r.x, r.y, r.z, r.l, r.m, r.n, r.flux}) EXPECT_EQ(v, 0.0f) << i;
    }
    EXPECT_TRUE(messages.Texts().empty()) << "a short read is not reported";

    ::unlink(zemax.path.c_str());
    // Once the file is gone, the open fails. The Texts comparison also proves this is the only
    // message across the whole test.
    EXPECT_FALSE(file.LoadRange(0, 1));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Can not open file "});
}

TEST(RayDisplay, ViewExtentOfTheFileOrTheStep) {
    TempDir dir;
    const std::string one = dir.File("one.dat");
    WriteBytes(one, ZemaxBytes({{1, 2, 3, 0, 0, 1, 0.25f}}));
    DATFile single;
    ASSERT_TRUE(single.Load(one, 100));
    single.totalFlux = 0.25;
    // The expected arrays fit the total flux, then 1.25 times the x, y and z spans, then the x and
    // y spans. A single ray spans nothing, so everything after the flux is 0.
    EXPECT_EQ(single.GetViewExtent(), (std::array<double, 6>{0.25, 0, 0, 0, 0, 0}));

    const std::string two = dir.File("two.dat");
    WriteBytes(two, ZemaxBytes({{-1, 0, 0, 0, 0, 1, 1}, {3, 2, 1, 0, 0, 1, 1}}));
    DATFile file;
    ASSERT_TRUE(file.Load(two, 100));
    file.totalFlux = 2;
    // The rays span x from -1 to 3, y from 0 to 2 and z from 0 to 1. That gives 1.25·4 = 5, 1.25·2
    // = 2.5, 1.25·1 = 1.25, then 4 and 2.
    EXPECT_EQ(file.GetViewExtent(), (std::array<double, 6>{2, 5, 2.5, 1.25, 4, 2}));

    FilterState step;
    step.resultFlux = 0.5;
    step.resultMin[0] = 0, step.resultMax[0] = 2;
    step.resultMin[1] = 1, step.resultMax[1] = 1;
    step.resultMin[2] = -2, step.resultMax[2] = 2;
    file.history.push_back(step);
    // With currentStep 1 and one history entry, the step's result bounds and resultFlux 0.5
    // replace the file's. The z span of 4 gives 5, the x span of 2 gives 2.5 and 2, and the empty
    // y span gives 0.
    file.currentStep = 1;
    EXPECT_EQ(file.GetViewExtent(), (std::array<double, 6>{0.5, 2.5, 0, 5, 2, 0}));

    // A step that passed no ray still has its running start values.
    file.history[0] = FilterState();
    EXPECT_EQ(file.GetViewExtent(), (std::array<double, 6>{0, 0, 0, 0, 0, 0}));
}
