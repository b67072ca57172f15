/*
 * Tests the view's file-loading helpers. ClassifyFile decides by content whether a file is a ray
 * file and otherwise falls back on the extension for far fields. MainWindowTitle builds the
 * caption from that classification. ProcessLoadQueue drives a host through a list of paths, and
 * CLoadingOverlayDriver throttles overlay redraws against a clock. Fixture files are written into
 * a TempDir or taken from the shared data folder. The queue and overlay tests use recording fakes,
 * so the order of host calls can be compared as one list of strings.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Fakes.h"
#include "support/RayFileWriter.h"
#include "rayfile/RayDetection.h"
#include "view/FileLoading.h"
#include "view/ScreenOverlays.h"

TEST(ClassifyFile, ContentDecidesForRayFilesAndTheExtensionForFarFields) {
    TempDir dir;
    // The ray file is given a far-field extension so that its content has to win over its name;
    // ASSERT stops the test if the fixture cannot be written.
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, dir.File("zemax.ies"), SpreadRays(20)));
    ASSERT_TRUE(WriteTestRayFile(RayFileAsap, dir.File("asap.bin"), SpreadRays(20)));
    // Far-field files are judged by extension alone, so these bytes never need to parse.
    WriteBytes(dir.File("lamp.ldt"), "not checked here\n");
    WriteBytes(dir.File("notes.xyz"), "nothing we read\n");
    struct Case {
        const char* name;
        std::string path;
        FileKind::Kind kind;
        RayFileType type;
    };
    // LS_SHARED_DATA_DIR must be a string literal, because it is joined to "/rays/" by
    // adjacent-literal concatenation.
    const std::string rays = LS_SHARED_DATA_DIR "/rays/";
    // The missing upper-case .TTL case shows that the extension test ignores case and needs no
    // file on disk; the two .ray files show that the .ray name alone does not make a ray file.
    const Case cases[] = {
        {"ray content with a far-field extension", dir.File("zemax.ies"), FileKind::RayFile, RayFileZemax},
        {"ray content with any extension", dir.File("asap.bin"), FileKind::RayFile, RayFileAsap},
        {"far field by extension", dir.File("lamp.ldt"), FileKind::FarFieldFile, RayFileUnknown},
        {"a missing far-field name is still one", dir.File("gone.TTL"), FileKind::FarFieldFile, RayFileUnknown},
        {"neither", dir.File("notes.xyz"), FileKind::Unsupported, RayFileUnknown},
        {"real LightTools text named .ray", rays + "tm25_Cyl10k.1.ray", FileKind::RayFile, RayFileLightTools},
        {"real LightTools binary is not ours", rays + "tm25_ThreeRays_PowerOnly.1.ray", FileKind::Unsupported,
         RayFileUnknown},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the case name to every failure in this loop body, so a failing row can
        // be told apart.
        SCOPED_TRACE(c.name);
        const FileKind kind = ClassifyFile(c.path);
        EXPECT_EQ(kind.kind, c.kind);
        // rayType stays RayFileUnknown for anything that is not classified as a ray file.
        EXPECT_EQ(kind.rayType, c.type);
    }
}

// The title names the format of the current file: a ray format by its
// content, a far-field format by its extension.
TEST(MainWindowTitle, NamesTheFormatOfTheCurrentFile) {
    TempDir dir;
    // Again ray content under a far-field name, so the title has to name the ray format rather
    // than the extension.
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, dir.File("zemax.ies"), SpreadRays(20)));
    struct Case {
        const char* name;
        std::string path;
        std::string title;
    };
    const std::string ldt = LS_SHARED_DATA_DIR "/ldt/pyldt_sample4.ldt";
    // These two files are never written: a far-field title comes from the extension alone.
    const std::string ies = dir.File("lamp.IES"), ttl = dir.File("lamp.ttl");
    // Each title is the fixed prefix, then the upper-case format name, then " FILE - ", then the
    // path, then a trailing space.
    const Case cases[] = {
        {"EULUMDAT", ldt, "KORVA LumaScope - EULUMDAT FILE - " + ldt + " "},
        {"IES, upper-case extension", ies, "KORVA LumaScope - IES FILE - " + ies + " "},
        {"TTL", ttl, "KORVA LumaScope - TTL FILE - " + ttl + " "},
        {"ray content named like a far field", dir.File("zemax.ies"),
         "KORVA LumaScope - ZEMAX FILE - " + dir.File("zemax.ies") + " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainWindowTitle(c.path, true), c.title);
    }
    // With false as the second argument, the title is the fixed prefix with no format or path.
    EXPECT_EQ(MainWindowTitle(ldt, false), "KORVA LumaScope");
}

// A file of a ray format we do not read is refused with what it is.
TEST(ClassifyFile, RayFormatsWeDoNotReadAreNamed) {
    TempDir dir;
    // An IES TM-25 binary ray file after its published header: the magic
    // "TM25", the ray count as a 64-bit integer at byte 20.
    std::string tm25 = "TM25";
    // Zero padding up to byte 20 makes the count start where the header comment places it.
    tm25.resize(20, '\0');
    // The explicit length of 8 is needed because the embedded NUL bytes would end a C-string
    // append; the count is 3 in little-endian order.
    tm25.append("\x03\0\0\0\0\0\0\0", 8);
    // The rest is zero-filled up to 400 bytes, well past the 28 bytes that the magic and the count
    // take.
    tm25.resize(400, '\0');
    WriteBytes(dir.File("three.tm25"), tm25);
    // A line of two numbers followed by rows of seven numbers is recognised as the text ray format
    // and refused by name.
    WriteBytes(dir.File("counts.txt"), "3 4\n1 2 3 0 0 1 1\n1 2 3 0 0 1 1\n1 2 3 0 0 1 1\n");
    // A leading number followed by words is not enough, and neither is a single row with no count
    // line.
    WriteBytes(dir.File("prose.txt"), "9 lamps\nand seven more words of prose here\n");
    WriteBytes(dir.File("one.txt"), "1 2 3 4 5 6 7\n");
    const std::string rays = LS_SHARED_DATA_DIR "/rays/";
    struct Case {
        const char* name;
        std::string path;
        const char* refusal;
    };
    const Case cases[] = {
        {"real LightTools binary", rays + "tm25_ThreeRays_PowerOnly.1.ray", LightToolsBinaryText},
        {"real Zemax text", rays + "tm25_ZemaxText.txt", ZemaxTextFileText},
        {"TM-25 binary", dir.File("three.tm25"), Tm25BinaryText},
        {"a line of counts and rows of seven", dir.File("counts.txt"), ZemaxTextFileText},
        {"words are no Zemax text", dir.File("prose.txt"), ""},
        {"one row alone says nothing", dir.File("one.txt"), ""},
        {"missing", dir.File("gone.xyz"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileKind kind = ClassifyFile(c.path);
        // Every case is refused; only the refusal text differs, and it is empty where the format
        // cannot be named, as for a missing file.
        EXPECT_EQ(kind.kind, FileKind::Unsupported);
        EXPECT_EQ(kind.refusal, c.refusal);
    }
}

namespace {
// Records each host callback as a string in events. LoadFile fails for any path containing "bad"
// or "refused". For "refused" it also shows its own error through ShowError, so a test can check
// that the queue adds no second message. duringLoad lets a test run code in the middle of a load,
// for example a re-entrant ProcessLoadQueue.
class RecordingQueueHost : public ILoadQueueHost {
public:
    void BeginQueue(size_t count) override { events.push_back("begin " + std::to_string(count)); }
    void QueueStep(size_t number) override { events.push_back("step " + std::to_string(number)); }
    bool LoadFile(const std::string& path) override {
        events.push_back("load " + path);
        if (duringLoad) duringLoad(path);
        if (path.find("refused") != std::string::npos) ShowError("Bad file header. This is not DAT file.");
        // Returning false for "refused" as well sends those paths down the failure path with a
        // message already shown.
        return path.find("bad") == std::string::npos && path.find("refused") == std::string::npos;
    }
    void LoadFailed(const std::string& path) override { events.push_back("failed " + path); }
    void AfterQueuedLoad() override { events.push_back("after"); }
    void EndQueue() override { events.push_back("end"); }

    std::vector<std::string> events;
    std::function<void(const std::string&)> duringLoad;
};
}  // namespace

TEST(LoadQueue, LoadsEveryPathInOrderAndGoesOnAfterAFailure) {
    std::vector<std::string> queue{"a", "bad", "c"};
    RecordingQueueHost host;
    ProcessLoadQueue(queue, host);
    // A failed load is followed by "failed" instead of "after", steps are numbered from 1, and the
    // queue goes on to the next path.
    EXPECT_EQ(host.events, (std::vector<std::string>{"begin 3", "step 1", "load a", "after", "step 2", "load bad",
                                                     "failed bad", "step 3", "load c", "after", "end"}));
    // The run consumes the caller's vector, and the busy flag is down again once it returns.
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(LoadQueueBusy());
    host.events.clear();
    // With nothing queued, not even BeginQueue or EndQueue is called.
    ProcessLoadQueue(queue, host);
    EXPECT_TRUE(host.events.empty()) << "an empty queue does nothing";
}

// One message per refused file: its own where the load showed one, the
// generic one otherwise.
TEST(LoadQueue, ARefusalThatExplainsItselfGetsNoSecondMessage) {
    // RecordingMessages becomes the UserMessages sink while it lives and captures each text shown.
    RecordingMessages messages;
    std::vector<std::string> queue{"refused.dat", "bad", "a"};
    RecordingQueueHost host;
    ProcessLoadQueue(queue, host);
    // The self-explaining refusal gets neither LoadFailed nor AfterQueuedLoad; "bad" showed
    // nothing, so it still gets LoadFailed.
    EXPECT_EQ(host.events, (std::vector<std::string>{"begin 3", "step 1", "load refused.dat", "step 2", "load bad",
                                                     "failed bad", "step 3", "load a", "after", "end"}));
    // This fake's LoadFailed shows nothing, so the sink holds only the refusal's own text.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bad file header. This is not DAT file."});
    // The sink is given back after each load.
    EXPECT_EQ(&UserMessages(), &messages);
}

TEST(LoadQueue, PathsQueuedDuringALoadWaitForTheNextRound) {
    std::vector<std::string> queue{"a", "b"};
    RecordingQueueHost host;
    host.duringLoad = [&](const std::string& path) {
        if (path != "a") return;
        // The load yields: a new "Load file" replaces the queue, and the idle
        // handler tries to work through it at once.
        EXPECT_TRUE(LoadQueueBusy());
        // The replacement queue comes in while the outer run is busy, so the nested call must
        // leave it alone.
        queue = {"x", "y", "z"};
        ProcessLoadQueue(queue, host);
    };
    // The outer run keeps working on the two paths it started with; the nested call adds no
    // events.
    ProcessLoadQueue(queue, host);
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"begin 2", "step 1", "load a", "after", "step 2", "load b", "after", "end"}));
    EXPECT_EQ(queue, (std::vector<std::string>{"x", "y", "z"})) << "neither lost nor loaded twice";
    host.duringLoad = nullptr;
    host.events.clear();
    // The next round picks up the three paths queued during the load.
    ProcessLoadQueue(queue, host);
    EXPECT_EQ(host.events.front(), "begin 3");
    EXPECT_TRUE(queue.empty());
}

namespace {
// Ticks are milliseconds, since TicksPerSecond is 1000, and the test moves now by hand.
class FakeClock : public IFrameClock {
public:
    int64_t Ticks() override { return now; }
    int64_t TicksPerSecond() override { return 1000; }
    int64_t now = 0;
};
}  // namespace

TEST(LoadingOverlayDriver, FollowsThePassAndRedrawsAtMostEveryFortyMilliseconds) {
    LoadingOverlay overlay;
    bool shown = false;
    FakeClock clock;
    int redraws = 0, yields = 0;
    // The last argument, 0.04 s, is the least time between redraws; the two lambdas count the
    // redraws and the yields.
    CLoadingOverlayDriver driver(
        overlay, shown, clock, [&] { ++redraws; }, [&] { ++yields; }, 0.04);

    driver.ShowLoadingOverlay("Reading data from a.dat", true);
    EXPECT_TRUE(shown);
    EXPECT_EQ(overlay.text, "Reading data from a.dat");
    EXPECT_TRUE(overlay.showBar);
    EXPECT_EQ(redraws, 1) << "the first step shows at once";
    driver.ShowLoadingOverlay("Reading data from a.dat", true);
    EXPECT_EQ(redraws, 1) << "a step right after waits for the next frame";

    // In-range progress is stored on the overlay as a float.
    driver.SetProgress(0.25);
    EXPECT_EQ(overlay.progress, 0.25f);
    // The clock runs 10, 20, ..., 100 ms after the first redraw at 0. Frames become due at 40 and
    // 80 ms; at 100 ms only 20 ms have passed since 80.
    for (int i = 0; i < 10; ++i) {
        clock.now += 10;  // a chunk every 10 ms
        driver.Yield();
    }
    EXPECT_EQ(yields, 10) << "every chunk lets the event loop run";
    EXPECT_EQ(redraws, 1 + 2) << "frames at 40 and 80 ms";
    // A progress above 1 is stored as 0.
    driver.SetProgress(1.5);
    EXPECT_EQ(overlay.progress, 0.0f);

    // Hiding clears the shown flag and resets the progress to 0.
    driver.HideLoadingOverlay();
    EXPECT_FALSE(shown);
    EXPECT_EQ(overlay.progress, 0.0f);
}

// No real EULUMDAT file looks like a ray file by its content: each opens as
// a far field.
TEST(ClassifyFile, EveryRealEulumdatFileIsAFarField) {
    const std::string folder = std::string(LS_SHARED_DATA_DIR) + "/ldt";
    size_t files = 0;
    // Only .ldt entries are checked, and the count of 17 pins the folder's contents, so a file
    // that goes missing fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".ldt") continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        const FileKind kind = ClassifyFile(entry.path().string());
        EXPECT_EQ(kind.kind, FileKind::FarFieldFile);
        // The extension is reported in upper case without its dot.
        EXPECT_EQ(kind.extension, "LDT");
    }
    EXPECT_EQ(files, 17u);
}
