// The render loop's timing, memory warning, resting and per-frame decisions,
// on a fake clock and a fake memory probe.
#include <gtest/gtest.h>

#include <cmath>

#include "farfield/FernInterface.h"
#include "support/Fakes.h"
#include "view/RenderLoop.h"

namespace {
// Time moves only when a test advances it; at a billion ticks per second, AdvanceSeconds(1.0 / 60)
// adds 16666666 ticks after the int64 truncation.
class FakeClock final : public IFrameClock {
public:
    int64_t Ticks() override { return now; }
    int64_t TicksPerSecond() override { return frequency; }
    void AdvanceSeconds(double s) { now += int64_t(s * double(frequency)); }
    int64_t now = 1000;
    int64_t frequency = 1000000000;
};

// Reports whatever the test stores; the int64_t cast keeps 8 << 30 from overflowing int, and 8 GiB
// is high enough that nothing warns unless a test lowers it.
class FakeMemory final : public IMemoryProbe {
public:
    int64_t AvailableBytes() override { return bytes; }
    int64_t bytes = int64_t(8) << 30;
};

constexpr int64_t MB = 1024 * 1024;

// GetMaximum zeroes both angle outputs and returns 100, the limit that the readout test's points
// at distance 50 and 100.5 fall on either side of.
class FarFieldWithMaximum final : public IFernInterface {
public:
    // Shown as a solid: the polar diagram has no read-out.
    FarFieldWithMaximum() { viewMode = FarFieldSolid; }
    float GetMaximum(double& c, double& g) const override {
        c = g = 0;
        return maximum;
    }
    float maximum = 100;
};

// Sets the global ShowIntensityUnderCursor for one scope and clears it in the destructor, so an
// assertion that fails cannot leave it on for later tests.
class ReadoutOn {
public:
    ReadoutOn() { ShowIntensityUnderCursor = true; }
    ~ReadoutOn() { ShowIntensityUnderCursor = false; }
};
}  // namespace

TEST(FrameTimer, MeasuresFramesAndCapsRests) {
    FakeClock clock;
    CFrameTimer timer(clock);
    timer.Start();
    clock.AdvanceSeconds(1.0 / 60);
    EXPECT_NEAR(timer.Tick(), 1.0 / 60, 1e-6);
    clock.AdvanceSeconds(0.1);
    EXPECT_NEAR(timer.Tick(), 0.1, 1e-6);
    clock.AdvanceSeconds(30);
    EXPECT_EQ(timer.Tick(), kMaxFrameSeconds) << "a rest must not make the next step jump";
    // With the clock unmoved since the last tick, passing 100 still yields 0 seconds.
    EXPECT_NEAR(timer.Tick(100.0f), 0.0, 1e-9);
    clock.now -= 5000;
    EXPECT_EQ(timer.Tick(), 0.0f) << "a clock that runs backwards gives no time";
    // A zero frequency makes AdvanceSeconds add 0 ticks, and Tick still returns 0 with it.
    clock.frequency = 0;
    clock.AdvanceSeconds(1);
    EXPECT_EQ(timer.Tick(), 0.0f);
}

TEST(MemoryWatch, WarnsWithDoublingIntervalsWhileMemoryIsLow) {
    FakeMemory memory;
    // 99.5 MB sits just below the 100 MB that the recovery part treats as enough; 2000 frames of
    // 0.25 s cover 500 seconds.
    memory.bytes = 99 * MB + MB / 2;
    CMemoryWatch watch(memory);
    std::vector<double> warnings;
    double now = 0;
    const float frame = 0.25f;
    for (int i = 0; i < 4 * 500; ++i) {
        now += frame;
        if (watch.Advance(frame)) warnings.push_back(now);
    }
    ASSERT_GE(warnings.size(), 3u);
    // The first warning comes after the 30-second interval, then the gaps double to 60 and 120, so
    // warnings fall near 30, 90 and 210 seconds.
    EXPECT_NEAR(warnings[0], 30, 0.5);
    EXPECT_NEAR(warnings[1] - warnings[0], 60, 0.5);
    EXPECT_NEAR(warnings[2] - warnings[1], 120, 0.5);

    // Once memory recovers, the next check sets the interval back to 30 s.
    memory.bytes = 100 * MB;
    while (!(watch.elapsed == 0 && watch.interval == kMemoryCheckSeconds)) ASSERT_FALSE(watch.Advance(frame));
    memory.bytes = 10 * MB;
    double since = 0;
    while (!watch.Advance(frame)) since += frame;
    // After a reset the next shortage warns after a full 30 seconds, not after the doubled
    // interval used before recovery.
    EXPECT_NEAR(since, 30, 0.5);
}

TEST(MemoryWatch, UnknownMemoryGivesNoWarning) {
    FakeMemory memory;
    // A probe value of -1 counts as unknown: 500 seconds of 5-second frames neither warn nor
    // double the interval, and a NaN frame time warns neither.
    memory.bytes = -1;
    CMemoryWatch watch(memory);
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(watch.Advance(5));
    EXPECT_EQ(watch.interval, kMemoryCheckSeconds);
    EXPECT_FALSE(watch.Advance(std::nanf("")));
}

TEST(RenderPacer, RestsWhenNothingChanges) {
    FakeClock clock;
    // With 1.0 as the second argument, input keeps frames coming for about a second: 0.5 s after
    // NoteInput it still draws and asks for idle calls, at 1.1 s it rests.
    CRenderPacer pacer(clock, 1.0);
    EXPECT_TRUE(pacer.ShouldRender(false)) << "the first frame";
    pacer.FrameDrawn();
    EXPECT_FALSE(pacer.ShouldRender(false));
    EXPECT_FALSE(pacer.WantsMoreIdle(false));

    // Invalidate asks for exactly one frame: ShouldRender is true but WantsMoreIdle stays false,
    // and FrameDrawn consumes the request.
    pacer.Invalidate();
    EXPECT_TRUE(pacer.ShouldRender(false));
    EXPECT_FALSE(pacer.WantsMoreIdle(false)) << "one change is one frame";
    pacer.FrameDrawn();

    pacer.NoteInput();
    clock.AdvanceSeconds(0.5);
    EXPECT_TRUE(pacer.ShouldRender(false));
    EXPECT_TRUE(pacer.WantsMoreIdle(false));
    pacer.FrameDrawn();
    clock.AdvanceSeconds(0.6);
    EXPECT_FALSE(pacer.ShouldRender(false)) << "a second after the last input it rests";
    EXPECT_FALSE(pacer.WantsMoreIdle(false));

    // Passing true overrides resting for both questions, whatever the input timing.
    EXPECT_TRUE(pacer.ShouldRender(true)) << "busy work draws continuously";
    EXPECT_TRUE(pacer.WantsMoreIdle(true));
}

TEST(RenderLoop, BatchScreenshotNames) {
    struct Case {
        const char* name;
        const char* path;
        const char* format;
        const char* expected;
    };
    // The file's base name goes into the given directory and only its last extension is replaced,
    // by "png" for PNG and "bmp" for BMP; a dot in a directory name is not treated as an
    // extension.
    const Case cases[] = {
        {"PNG", "/data/rays/lamp.dat", "PNG", "/shots/lamp.png"},
        {"anything else is BMP", "/data/rays/lamp.dat", "BMP", "/shots/lamp.bmp"},
        {"only the last extension goes", "/data/lamp.v2.ray", "PNG", "/shots/lamp.v2.png"},
        {"a name without a dot keeps its name", "/data/lamp", "PNG", "/shots/lamp.png"},
        {"a dot in the directory is no extension", "/data.old/lamp", "PNG", "/shots/lamp.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BatchScreenshotPath("/shots", c.path, c.format), c.expected);
    }
}

TEST(RenderLoop, FarFieldWindowOnlyInThePlainView) {
    // Only the first two flags set and the other four clear shows the window; each case flips
    // exactly one flag from that state.
    EXPECT_TRUE(FarFieldWindowWanted(true, true, false, false, false, false));
    EXPECT_FALSE(FarFieldWindowWanted(false, true, false, false, false, false)) << "never shown empty";
    EXPECT_FALSE(FarFieldWindowWanted(true, false, false, false, false, false));
    EXPECT_FALSE(FarFieldWindowWanted(true, true, true, false, false, false));
    EXPECT_FALSE(FarFieldWindowWanted(true, true, false, true, false, false));
    EXPECT_FALSE(FarFieldWindowWanted(true, true, false, false, true, false));
    EXPECT_FALSE(FarFieldWindowWanted(true, true, false, false, false, true)) << "hidden behind the transform dialog";
}

TEST(RenderLoop, IntensityReadout) {
    ScopedGermanLocale german;
    FarFieldWithMaximum far;
    // A point at (0, 0, 50) reads 50 with four decimals and a point even under the decimal-comma
    // locale; y is counted from the bottom: height 300 minus mouse y 20, plus 25 for the value and
    // plus 5 for the angles.
    const double onTop[3] = {0, 0, 50};
    EXPECT_TRUE(IntensityReadout(far, onTop, 10, 20, 300).empty()) << "off until asked for";

    ReadoutOn on;
    auto lines = IntensityReadout(far, onTop, 10, 20, 300);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "50.0000[cd/klm]");
    EXPECT_EQ(lines[0].x, 10);
    EXPECT_EQ(lines[0].y, 300 - 20 + 25);
    EXPECT_EQ(lines[1].text, "[PHI = 270.0\xB0][THETA = 180.0\xB0]");
    EXPECT_EQ(lines[1].y, 300 - 20 + 5);

    // A point on the -y axis reads theta 90 and keeps the phi of 270 shown for the point straight
    // up.
    const double sideways[3] = {0, -30, 0};
    lines = IntensityReadout(far, sideways, 0, 0, 100);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, "[PHI = 270.0\xB0][THETA = 90.0\xB0]");

    // A point beyond the maximum of 100, the polar-diagram mode, or mirrorMode 1 in wireframe each
    // give no readout.
    const double beyond[3] = {0, 0, 100.5};
    EXPECT_TRUE(IntensityReadout(far, beyond, 0, 0, 100).empty());
    far.viewMode = FarFieldPolarDiagram;
    EXPECT_TRUE(IntensityReadout(far, onTop, 0, 0, 100).empty());
    far.viewMode = FarFieldWireframe;
    far.mirrorMode = 1;
    EXPECT_TRUE(IntensityReadout(far, onTop, 0, 0, 100).empty());
}

TEST(RenderLoop, AnimationRequestsLastOneFrame) {
    // The request is global state, so the test clears it first rather than relying on its start
    // value; KeepAnimating sets it until the next clear.
    ClearAnimationRequest();
    EXPECT_FALSE(AnimationRequested());
    KeepAnimating();
    EXPECT_TRUE(AnimationRequested());
    ClearAnimationRequest();
    EXPECT_FALSE(AnimationRequested());
}
