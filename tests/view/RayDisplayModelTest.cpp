// The view's display of a ray document: the vertex buffer built from the rays
// the document has on display, the length rules and the scale.
#include <gtest/gtest.h>

#include <cmath>

#include "core/MemoryVertexData.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFileFixtures.h"
#include "support/Fakes.h"
#include "view/RayDisplayModel.h"

namespace {
// The dynamic_cast on a reference throws std::bad_cast if the buffer is not a CMemoryVertexData.
const CMemoryVertexData& Memory(const IVertexData& data) { return dynamic_cast<const CMemoryVertexData&>(data); }

// Length of ray i in a ray-form block.
double PairLength(const CMemoryVertexData& data, size_t i) {
    // Each ray takes kFloatsPerRay floats, a start vertex and then an end vertex; the length is
    // the distance between them.
    const float* p = data.Positions() + i * kFloatsPerRay;
    return std::sqrt(double(p[3] - p[0]) * (p[3] - p[0]) + double(p[4] - p[1]) * (p[4] - p[1]) +
                     double(p[5] - p[2]) * (p[5] - p[2]));
}

// Rays along +z from (0, 0, 0) with fluxes over three decades, plus one
// ray at (3, 4, 0) so that maxRayLength (|(maxX, maxY, maxZ)|) is 5.
std::vector<Ray> DecadeRays() {
    // Each entry is position, direction and flux; the ray at (3, 4, 0) makes the maximum length 5.
    return {{0, 0, 0, 0, 0, 1, 0.002f}, {0, 0, 0, 0, 0, 1, 0.05f}, {0, 0, 0, 0, 0, 1, 0.5f}, {3, 4, 0, 0, 0, 1, 2.0f}};
}

// A Zemax file of `rays` in a fresh directory, loaded with a budget of 100,
// and the view's display of it brought up to date.
struct LoadedZemax {
    explicit LoadedZemax(const std::vector<Ray>& rays, float headerFlux = 1.0f, int32_t unitCode = ZemaxMillimetre) {
        WriteBytes(path, ZemaxFile(rays, headerFlux, unitCode));
        loaded = file.Load(path, 100);
        // Update right after the load builds the first buffer.
        display.Update(file);
    }
    TempDir dir;
    std::string path = dir.File("rays.dat");
    DATFile file;
    RayDisplayModel display;
    bool loaded = false;
};

// Always returns null, so any allocation of a ray buffer fails.
class NoBuffers final : public IVertexDataFactory {
public:
    std::unique_ptr<IVertexData> CreateRayBuffer(std::unique_ptr<float[]>, std::unique_ptr<float[]>, uint32_t,
                                                 bool) override {
        return nullptr;
    }
};
}  // namespace

TEST(RayDisplayModel, LoadedRaysBecomeVertexPairs) {
    // Flux 20 is the brightest. Under the linear rule a ray's length is flux / 20 * maxRayLength
    // along its direction.
    LoadedZemax zemax({{-1, 2, 3, 1, 0, 0, 0.002f}, {-4, -2, 1, 0, 0, 1, 20.0f}, {-2, 0, 5, 0, 0, -1, 5.0f}}, 25.0f,
                      ZemaxCentimetre);
    ASSERT_TRUE(zemax.loaded);
    const DATFile& file = zemax.file;
    // The vertex pairs: start in black, end along the direction in the flux
    // colour, with the linear length rule.
    ASSERT_TRUE(zemax.display.vertexBuffer);
    const CMemoryVertexData& buffer = Memory(*zemax.display.vertexBuffer);
    ASSERT_EQ(buffer.PrimitiveCount(), 3u);
    const float* p = buffer.Positions();
    const float* c = buffer.Colors();
    const float brightest = file.maxRayLength;
    // Ray 1 starts at float 6; its end z is float 6 + 5, its start z of 1 plus the full length.
    EXPECT_FLOAT_EQ(p[6 + 5], 1.0f + brightest) << "the brightest ray is maxRayLength long";
    EXPECT_FLOAT_EQ(p[3], -1.0f + 0.002f / 20.0f * brightest);
    EXPECT_EQ(c[6 + 0], 0.0f);
    EXPECT_FLOAT_EQ(c[6 + 3], 1.0f) << "the brightest ray is white";
    EXPECT_FLOAT_EQ(c[6 + 5], 1.0f);
    EXPECT_EQ(c[3] + c[4] + c[5], 0.0f) << "the faintest ray is black";
}

TEST(RayDisplayModel, BufferFollowsTheRaysOnDisplay) {
    LoadedZemax zemax(NumberedRays(12));
    ASSERT_TRUE(zemax.loaded);
    DATFile& file = zemax.file;
    RayDisplayModel& display = zemax.display;
    RecordingMessages messages;
    const IVertexData* loaded = display.vertexBuffer.get();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->PrimitiveCount(), 12u);
    display.Update(file);
    // The document's display revision has not changed, so the same buffer object is kept.
    EXPECT_EQ(display.vertexBuffer.get(), loaded) << "nothing changed: nothing is built";

    // A step that keeps the rays at x < 5.5, then one that keeps none.
    FilterState half;
    half.flags = BoxFilter;
    half.boxHalfSize[0] = 5.5f;
    half.boxHalfSize[1] = half.boxHalfSize[2] = 1000;
    ASSERT_TRUE(file.ApplyFilter(&half, false));
    display.Update(file);
    ASSERT_TRUE(display.vertexBuffer);
    const CMemoryVertexData& data = Memory(*display.vertexBuffer);
    ASSERT_EQ(data.PrimitiveCount(), uint32_t(file.shownRayCount));
    // Each vertex pair starts at the matching displayRays entry, in the same order.
    for (int32_t i = 0; i < file.shownRayCount; ++i) EXPECT_EQ(data.Positions()[6 * i], file.displayRays[size_t(i)].x);

    FilterState none = half;
    // Moving the box centre far away leaves no ray inside.
    none.boxCenter[0] = 1e6f;
    ASSERT_TRUE(file.ApplyFilter(&none, false));
    ASSERT_EQ(file.shownRayCount, 0);
    display.Update(file);
    EXPECT_FALSE(display.vertexBuffer) << "no rays on display, no buffer";

    // Reload shows the rays of the load again.
    ASSERT_TRUE(file.Reload(true));
    display.Update(file);
    ASSERT_TRUE(display.vertexBuffer);
    EXPECT_EQ(display.vertexBuffer->PrimitiveCount(), 12u);
    EXPECT_TRUE(messages.Texts().empty());

    // Another document never passes for the one the buffer was built from.
    DATFile other;
    ASSERT_TRUE(other.Load(zemax.path, 100));
    // A second document loaded from the same file gets its own revision, so Update cannot take its
    // buffer as current.
    EXPECT_NE(other.DisplayRevision(), file.DisplayRevision());
}

TEST(RayDisplayModel, BufferThatCannotBeHadShowsTheMemoryMessageOnce) {
    LoadedZemax zemax(NumberedRays(5));
    ASSERT_TRUE(zemax.loaded);
    NoBuffers noMemory;
    RayDisplayModel display;
    display.vertexFactory = &noMemory;
    RecordingMessages messages;
    display.Update(zemax.file);
    display.Update(zemax.file);
    // Two Updates show the message only once; the text is compared verbatim.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Can not allocate enougth memory."});
    EXPECT_FALSE(display.vertexBuffer);
}

TEST(RayDisplayModel, ChosenRuleForTheChosenRaysLinearForTheRest) {
    LoadedZemax zemax(DecadeRays());
    ASSERT_TRUE(zemax.loaded);
    const std::vector<Ray> rays = DecadeRays();
    CMemoryVertexDataFactory factory;
    // The expectations show that the first 2 rays get per-decade lengths and the rest linear ones.
    auto data = BuildRayVertexData(zemax.file.Appearance(), rays.data(), rays.size(), 2, false, 1.0f, factory, false);
    ASSERT_TRUE(data);
    // A maximum length of 5 over the four decades 1e-3..1e0 gives steps of 1.25. Flux 0.002 has
    // leading digit 2 in the first decade: 0.2 * step + 1 * step. Linear: 0.5 / 2 * 5 = 1.25.
    const double step = 5.0 / 4.0;
    EXPECT_NEAR(PairLength(Memory(*data), 0), 0.2 * step + 1 * step, 1e-5) << "per decade";
    EXPECT_NEAR(PairLength(Memory(*data), 1), 0.5 * step + 2 * step, 1e-5) << "per decade";
    EXPECT_NEAR(PairLength(Memory(*data), 2), 1.25, 1e-6) << "linear";
    EXPECT_NEAR(PairLength(Memory(*data), 3), 5.0, 1e-6) << "linear";
}

TEST(RayDisplayModel, NaNDirectionsAndZeroFluxesGiveNoNaN) {
    for (const OddRays& c : NaNDirectionsAndZeroFluxes()) {
        SCOPED_TRACE(c.name);
        // The header flux is 0 as well, so every division by flux is exercised.
        LoadedZemax zemax(c.rays, 0.0f);
        ASSERT_TRUE(zemax.loaded);
        ASSERT_TRUE(zemax.display.vertexBuffer);
        const CMemoryVertexData& buffer = Memory(*zemax.display.vertexBuffer);
        // Every position and colour float of every pair is checked.
        for (size_t i = 0; i < size_t(buffer.PrimitiveCount()) * kFloatsPerRay; ++i) {
            ASSERT_FALSE(std::isnan(buffer.Positions()[i])) << i;
            ASSERT_FALSE(std::isnan(buffer.Colors()[i])) << i;
        }
    }
}

TEST(RayDisplayModel, LengthRuleRebuildsTheRaysOnDisplay) {
    LoadedZemax zemax(DecadeRays());
    ASSERT_TRUE(zemax.loaded);
    DATFile& file = zemax.file;
    RayDisplayModel& display = zemax.display;
    RecordingMessages messages;
    ASSERT_EQ(file.maxRayLength, 5.0f);
    const IVertexData* loaded = display.vertexBuffer.get();
    EXPECT_NEAR(PairLength(Memory(*loaded), 3), 5.0, 1e-6) << "the brightest ray is maxRayLength long";
    EXPECT_NEAR(PairLength(Memory(*loaded), 2), 1.25, 1e-6);

    display.SetRayLengthMode(file, true);
    // Asking for the rule already in use does not rebuild.
    EXPECT_EQ(display.vertexBuffer.get(), loaded) << "the rule in use changes nothing";

    display.SetRayLengthMode(file, false);
    EXPECT_FALSE(display.linearRayLengths);
    ASSERT_NE(display.vertexBuffer.get(), loaded);
    const CMemoryVertexData& decades = Memory(*display.vertexBuffer);
    // Decades 1e-3 .. 1e0: four entries, step 5 / 4; digit d adds d / 10 steps.
    const double step = 5.0 / 4.0;
    EXPECT_NEAR(PairLength(decades, 0), 0.2 * step + 1 * step, 1e-5);
    EXPECT_NEAR(PairLength(decades, 1), 0.5 * step + 2 * step, 1e-5);
    // Flux 0.5 gives 0.5 + 3 steps, and 2.0 gives 0.2 + 4 steps.
    EXPECT_NEAR(PairLength(decades, 2), 0.5 * step + 3 * step, 1e-5);
    EXPECT_NEAR(PairLength(decades, 3), 0.2 * step + 4 * step, 1e-5);
    EXPECT_EQ(display.rayLengthScale, 1.0f) << "the rule does not apply the scale";
    EXPECT_TRUE(messages.Texts().empty());

    // The scale always follows the linear rule.
    display.AdjustRayLengthScale(file, 1);
    EXPECT_EQ(display.rayLengthScale, 2.0f);
    EXPECT_FALSE(display.linearRayLengths);
    // A delta of 1 makes the scale 2 and switches back to linear: 5 * 2 = 10, and 1.25 * 2 = 2.5.
    EXPECT_NEAR(PairLength(Memory(*display.vertexBuffer), 3), 10.0, 1e-5);
    EXPECT_NEAR(PairLength(Memory(*display.vertexBuffer), 2), 2.5, 1e-5);
}

TEST(RayDisplayModel, ScaleStepsBelowOneLandOnOne) {
    LoadedZemax zemax(DecadeRays());
    ASSERT_TRUE(zemax.loaded);
    DATFile& file = zemax.file;
    RayDisplayModel& display = zemax.display;
    struct Case {
        const char* name;
        float delta;
        float scale;
    };
    const Case cases[] = {
        {"one step up", 1, 2},          {"another", 1, 3},
        {"down again", -1, 2},          {"down to one", -1, 1},
        {"below one gives one", -1, 1}, {"NaN gives one", std::nanf(""), 1},
        {"fraction", 0.5f, 1.5f},       {"large drop", -100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display.AdjustRayLengthScale(file, c.delta);
        EXPECT_EQ(display.rayLengthScale, c.scale);
        // Each step rebuilds, so the brightest ray is 5 times the scale long.
        EXPECT_NEAR(PairLength(Memory(*display.vertexBuffer), 3), 5.0 * c.scale, 1e-4);
    }
}

TEST(RayDisplayModel, NothingChangesWithoutRaysOnDisplayOrDuringAPass) {
    DATFile empty;
    RayDisplayModel emptyDisplay;
    // A document with no rays on display ignores both changes.
    emptyDisplay.SetRayLengthMode(empty, false);
    emptyDisplay.AdjustRayLengthScale(empty, 3);
    EXPECT_TRUE(emptyDisplay.linearRayLengths);
    EXPECT_EQ(emptyDisplay.rayLengthScale, 1.0f);

    LoadedZemax zemax(DecadeRays());
    ASSERT_TRUE(zemax.loaded);
    DATFile& file = zemax.file;
    RayDisplayModel& display = zemax.display;
    const IVertexData* loaded = display.vertexBuffer.get();
    {
        // While the pass holds the file, rule and scale changes are dropped and LoadRange refuses.
        IFile::PassGuard pass(file);
        display.SetRayLengthMode(file, false);
        display.AdjustRayLengthScale(file, 1);
        EXPECT_FALSE(file.LoadRange(0, 1));
    }
    // Nothing has changed after the pass ends either; the dropped changes are not applied later.
    EXPECT_TRUE(display.linearRayLengths);
    EXPECT_EQ(display.rayLengthScale, 1.0f);
    EXPECT_EQ(display.vertexBuffer.get(), loaded);
}

TEST(RayDisplayModel, FailedRebuildKeepsTheOldDisplay) {
    LoadedZemax zemax(DecadeRays());
    ASSERT_TRUE(zemax.loaded);
    DATFile& file = zemax.file;
    RayDisplayModel& display = zemax.display;
    RecordingMessages messages;
    const IVertexData* loaded = display.vertexBuffer.get();
    NoBuffers factory;
    display.vertexFactory = &factory;
    display.SetRayLengthMode(file, false);
    display.AdjustRayLengthScale(file, 1);
    // A failed rebuild keeps the old rule, scale and buffer.
    EXPECT_TRUE(display.linearRayLengths);
    EXPECT_EQ(display.rayLengthScale, 1.0f);
    EXPECT_EQ(display.vertexBuffer.get(), loaded);
    // Each of the two attempted changes shows the memory message once.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{NotEnoughMemoryText, NotEnoughMemoryText}));
}

TEST(RayDisplayModel, RangeUsesLinearUnscaledLengths) {
    LoadedZemax zemax(DecadeRays());
    ASSERT_TRUE(zemax.loaded);
    DATFile& file = zemax.file;
    RayDisplayModel& display = zemax.display;
    display.SetRayLengthMode(file, false);
    display.AdjustRayLengthScale(file, 2);
    // Rays 2 and 3: two rays from index 2, with fluxes 0.5 and 2.
    const std::optional<RaySample> rays = file.LoadRange(2, 2);
    ASSERT_TRUE(rays);
    auto range = display.BuildSample(file, *rays);
    ASSERT_TRUE(range);
    // The decade rule and scale 3 set above do not apply here: 0.5 / 2 * 5 = 1.25 and 5.
    EXPECT_NEAR(PairLength(Memory(*range), 0), 1.25, 1e-6);
    EXPECT_NEAR(PairLength(Memory(*range), 1), 5.0, 1e-6);
    // Start black, end in the flux colour.
    const float* colors = Memory(*range).Colors();
    EXPECT_EQ(colors[0] + colors[1] + colors[2], 0.0f);
    const ColorRGBA end = file.RayColor(2.0f);
    // Floats 9..11 are the second ray's end colour, the flux colour for its flux of 2.
    EXPECT_EQ(colors[9], end.red);
    EXPECT_EQ(colors[10], end.green);
    EXPECT_EQ(colors[11], end.blue);
}
