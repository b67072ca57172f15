// The display side of a ray document: length rules and scale rebuilding the
// rays on display, ranges read straight from the file, view extents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFileFixtures.h"
#include "core/Settings.h"
#include "support/Fakes.h"
#include "core/MemoryVertexData.h"

namespace {
std::string ZemaxBytes(const std::vector<Ray>& rays, int32_t headerCount = -1) {
    DatHeader header;
    header.magic = ZemaxMagic;
    header.rayCount = headerCount >= 0 ? headerCount : int32_t(rays.size());
    header.flux = 1.0f;
    header.unitCode = ZemaxMillimetre;
    return HeaderBytes(header) + RecordBytes(rays);
}

const CMemoryVertexData& Memory(const IVertexData& data) { return dynamic_cast<const CMemoryVertexData&>(data); }

// Length of ray i in a ray-form block.
double PairLength(const CMemoryVertexData& data, size_t i) {
    const float* p = data.Positions() + i * kFloatsPerRay;
    return std::sqrt(double(p[3] - p[0]) * (p[3] - p[0]) + double(p[4] - p[1]) * (p[4] - p[1]) +
                     double(p[5] - p[2]) * (p[5] - p[2]));
}

// Rays along +z from (0, 0, 0) with fluxes over three decades, plus one
// ray at (3, 4, 0) so that maxRayLength (|(maxX, maxY, maxZ)|) is 5.
std::vector<Ray> DecadeRays() {
    return {{0, 0, 0, 0, 0, 1, 0.002f}, {0, 0, 0, 0, 0, 1, 0.05f}, {0, 0, 0, 0, 0, 1, 0.5f},
            {3, 4, 0, 0, 0, 1, 2.0f}};
}

// A Zemax file of `rays` in a fresh directory, loaded with a budget of 100.
struct LoadedZemax {
    explicit LoadedZemax(const std::vector<Ray>& rays) {
        WriteBytes(path, ZemaxBytes(rays));
        loaded = file.Load(path, 100);
    }
    TempDir dir;
    std::string path = dir.File("rays.dat");
    DATFile file{false};
    bool loaded = false;
};

class RestoreBudget {
public:
    ~RestoreBudget() { RenderedRayBudget = saved_; }

private:
    int saved_ = RenderedRayBudget.load();
};
}  // namespace

TEST(RayDisplay, LengthRuleRebuildsTheRaysOnDisplay) {
    LoadedZemax zemax(DecadeRays());
    ASSERT_TRUE(zemax.loaded);
    DATFile& file = zemax.file;
    RecordingMessages messages;
    ASSERT_EQ(file.maxRayLength, 5.0f);
    const IVertexData* loaded = file.vertexBuffer.get();
    EXPECT_NEAR(PairLength(Memory(*loaded), 3), 5.0, 1e-6) << "the brightest ray is maxRayLength long";
    EXPECT_NEAR(PairLength(Memory(*loaded), 2), 1.25, 1e-6);

    file.SetRayLengthMode(true);
    EXPECT_EQ(file.vertexBuffer.get(), loaded) << "the rule in use changes nothing";

    file.SetRayLengthMode(false);
    EXPECT_FALSE(file.linearRayLengths);
    ASSERT_NE(file.vertexBuffer.get(), loaded);
    const CMemoryVertexData& decades = Memory(*file.vertexBuffer);
    // Decades 1e-3 .. 1e0: four entries, step 5 / 4; digit d adds d / 10 steps.
    const double step = 5.0 / 4.0;
    EXPECT_NEAR(PairLength(decades, 0), 0.2 * step + 1 * step, 1e-5);
    EXPECT_NEAR(PairLength(decades, 1), 0.5 * step + 2 * step, 1e-5);
    EXPECT_NEAR(PairLength(decades, 2), 0.5 * step + 3 * step, 1e-5);
    EXPECT_NEAR(PairLength(decades, 3), 0.2 * step + 4 * step, 1e-5);
    EXPECT_EQ(file.rayLengthScale, 1.0f) << "the rule does not apply the scale";
    EXPECT_TRUE(messages.Texts().empty());

    // The scale always follows the linear rule.
    file.AdjustRayLengthScale(1);
    EXPECT_EQ(file.rayLengthScale, 2.0f);
    EXPECT_FALSE(file.linearRayLengths);
    EXPECT_NEAR(PairLength(Memory(*file.vertexBuffer), 3), 10.0, 1e-5);
    EXPECT_NEAR(PairLength(Memory(*file.vertexBuffer), 2), 2.5, 1e-5);
}

TEST(RayDisplay, ScaleStepsBelowOneLandOnOne) {
    LoadedZemax zemax(DecadeRays());
    ASSERT_TRUE(zemax.loaded);
    DATFile& file = zemax.file;
    struct Case {
        const char* name;
        float delta;
        float scale;
    };
    const Case cases[] = {
        {"one step up", 1, 2},         {"another", 1, 3},         {"down again", -1, 2},
        {"down to one", -1, 1},        {"below one gives one", -1, 1}, {"NaN gives one", std::nanf(""), 1},
        {"fraction", 0.5f, 1.5f},      {"large drop", -100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file.AdjustRayLengthScale(c.delta);
        EXPECT_EQ(file.rayLengthScale, c.scale);
        EXPECT_NEAR(PairLength(Memory(*file.vertexBuffer), 3), 5.0 * c.scale, 1e-4);
    }
}

TEST(RayDisplay, NothingChangesWithoutRaysOnDisplayOrDuringAPass) {
    DATFile empty(false);
    empty.SetRayLengthMode(false);
    empty.AdjustRayLengthScale(3);
    EXPECT_TRUE(empty.linearRayLengths);
    EXPECT_EQ(empty.rayLengthScale, 1.0f);

    LoadedZemax zemax(DecadeRays());
    ASSERT_TRUE(zemax.loaded);
    DATFile& file = zemax.file;
    const IVertexData* loaded = file.vertexBuffer.get();
    {
        IFile::PassGuard pass(file);
        file.SetRayLengthMode(false);
        file.AdjustRayLengthScale(1);
        EXPECT_FALSE(file.LoadRange(0, 1));
    }
    EXPECT_TRUE(file.linearRayLengths);
    EXPECT_EQ(file.rayLengthScale, 1.0f);
    EXPECT_EQ(file.vertexBuffer.get(), loaded);
}

TEST(RayDisplay, FailedRebuildKeepsTheOldDisplay) {
    class NoBuffers final : public IVertexDataFactory {
    public:
        std::unique_ptr<IVertexData> CreateRayBuffer(std::unique_ptr<float[]>, std::unique_ptr<float[]>, uint32_t,
                                                     bool) override {
            return nullptr;
        }
    };
    LoadedZemax zemax(DecadeRays());
    ASSERT_TRUE(zemax.loaded);
    DATFile& file = zemax.file;
    RecordingMessages messages;
    const IVertexData* loaded = file.vertexBuffer.get();
    NoBuffers factory;
    file.SetVertexDataFactory(&factory);
    file.SetRayLengthMode(false);
    file.AdjustRayLengthScale(1);
    EXPECT_TRUE(file.linearRayLengths);
    EXPECT_EQ(file.rayLengthScale, 1.0f);
    EXPECT_EQ(file.vertexBuffer.get(), loaded);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{NotEnoughMemoryText, NotEnoughMemoryText}));
}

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
        ASSERT_EQ(range->PrimitiveCount(), uint32_t(c.rays));
        for (int i = 0; i < c.rays; ++i) EXPECT_EQ(Memory(*range).Positions()[i * kFloatsPerRay], float(c.first + i));
    }
    EXPECT_EQ(file.vertexBuffer->PrimitiveCount(), 12u) << "the document's own display stays";
}

TEST(RayDisplay, LoadRangeUsesLinearUnscaledLengths) {
    LoadedZemax zemax(DecadeRays());
    ASSERT_TRUE(zemax.loaded);
    DATFile& file = zemax.file;
    file.SetRayLengthMode(false);
    file.AdjustRayLengthScale(2);
    auto range = file.LoadRange(2, 2);
    ASSERT_TRUE(range);
    EXPECT_NEAR(PairLength(Memory(*range), 0), 1.25, 1e-6);
    EXPECT_NEAR(PairLength(Memory(*range), 1), 5.0, 1e-6);
    // Start black, end in the flux colour.
    const float* colors = Memory(*range).Colors();
    EXPECT_EQ(colors[0] + colors[1] + colors[2], 0.0f);
    const ColorRGBA end = file.RayColor(2.0f);
    EXPECT_EQ(colors[9], end.red);
    EXPECT_EQ(colors[10], end.green);
    EXPECT_EQ(colors[11], end.blue);
}

TEST(RayDisplay, LoadRangeReadsEveryFormat) {
    TempDir dir;
    const std::vector<Ray> rays = NumberedRays(9);
    SpeosHeader speos;
    speos.radiantFlux = 1;
    for (float& m : speos.markers) m = SpeosMarker;
    speos.flux = 683;
    const std::string speosPath = dir.File("speos.ray");
    WriteBytes(speosPath, HeaderBytes(speos) + SpeosRecordBytes(rays, 777.0f));
    const std::string textPath = dir.File("text.txt");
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
        auto file = CreateRayFileDocument(c.type, false);
        ASSERT_TRUE(file->Load(c.path, 100));
        auto range = file->LoadRange(5, 3);
        ASSERT_TRUE(range);
        ASSERT_EQ(range->PrimitiveCount(), 3u);
        for (int i = 0; i < 3; ++i) {
            const float* p = Memory(*range).Positions() + i * kFloatsPerRay;
            EXPECT_EQ(p[0], rays[size_t(5 + i)].x);
            EXPECT_EQ(p[1], rays[size_t(5 + i)].y);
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
    const int64_t target = int64_t(count) - 2;
    const Ray far1{1.5f, 2.5f, 3.5f, 0, 0, 1, 1}, far2{-7, 0, 0, 1, 0, 0, 1};
    {
        FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_TRUE(f);
        ASSERT_EQ(::ftruncate(fileno(f), DatHeader::Bytes + int64_t(count) * int64_t(sizeof(Ray))), 0);
        ASSERT_EQ(::fseeko(f, DatHeader::Bytes + target * int64_t(sizeof(Ray)), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(&far1, sizeof far1, 1, f), 1u);
        ASSERT_EQ(std::fwrite(&far2, sizeof far2, 1, f), 1u);
        std::fclose(f);
    }
    // The statistics pass over 5.6 GB is not what this checks: the document
    // is set up as a load would leave it.
    DATFile file(false);
    file.path = path;
    file.rayCount = count;
    file.minFlux = 0;
    file.maxFlux = 1;
    file.maxRayLength = 1;
    RecordingMessages messages;
    auto range = file.LoadRange(target, 5);
    ASSERT_TRUE(range);
    ASSERT_EQ(range->PrimitiveCount(), 2u);
    EXPECT_EQ(Memory(*range).Positions()[0], 1.5f);
    EXPECT_EQ(Memory(*range).Positions()[kFloatsPerRay], -7.0f);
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
    ASSERT_EQ(range->PrimitiveCount(), 3u);
    EXPECT_EQ(Memory(*range).Positions()[0], 3.0f);
    for (int i = kFloatsPerRay; i < 3 * kFloatsPerRay; ++i) EXPECT_EQ(Memory(*range).Positions()[i], 0.0f) << i;
    EXPECT_TRUE(messages.Texts().empty()) << "a short read is not reported";

    ::unlink(zemax.path.c_str());
    EXPECT_FALSE(file.LoadRange(0, 1));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Can not open file "});
}

TEST(RayDisplay, ViewExtentOfTheFileOrTheStep) {
    TempDir dir;
    const std::string one = dir.File("one.dat");
    WriteBytes(one, ZemaxBytes({{1, 2, 3, 0, 0, 1, 0.25f}}));
    DATFile single(false);
    ASSERT_TRUE(single.Load(one, 100));
    single.totalFlux = 0.25;
    EXPECT_EQ(single.GetViewExtent(), (std::array<double, 6>{0.25, 0, 0, 0, 0, 0}));

    const std::string two = dir.File("two.dat");
    WriteBytes(two, ZemaxBytes({{-1, 0, 0, 0, 0, 1, 1}, {3, 2, 1, 0, 0, 1, 1}}));
    DATFile file(false);
    ASSERT_TRUE(file.Load(two, 100));
    file.totalFlux = 2;
    EXPECT_EQ(file.GetViewExtent(), (std::array<double, 6>{2, 5, 2.5, 1.25, 4, 2}));

    FilterState step;
    step.resultFlux = 0.5;
    step.resultMin[0] = 0, step.resultMax[0] = 2;
    step.resultMin[1] = 1, step.resultMax[1] = 1;
    step.resultMin[2] = -2, step.resultMax[2] = 2;
    file.history.push_back(step);
    file.currentStep = 1;
    EXPECT_EQ(file.GetViewExtent(), (std::array<double, 6>{0.5, 2.5, 0, 5, 2, 0}));

    // A step that passed no ray still has its running start values.
    file.history[0] = FilterState();
    EXPECT_EQ(file.GetViewExtent(), (std::array<double, 6>{0, 0, 0, 0, 0, 0}));
}
