/*
 * Tests the ray converter, from naming and planning through disk checks to running conversions. It
 * covers export stamps and stems, button states per source type, target lists for single buttons
 * and for "All", and size estimates. It then runs conversions against a platform interface that
 * supplies the local time and the free disk space. FixedPlatform pins the time to SampleTime, so
 * every planned name contains kStamp, and it lets a case set the free bytes. The run tests check
 * refusals, partial failures, a target that would overwrite its own source, and cancellation,
 * looking at per-target outcomes, the messages reported and the files left on disk.
 */
#include "tools/RayConverter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <limits>

#include "rayfile/Conversion.h"
#include "rayfile/FilteredExport.h"
#include "rayfile/LightTools.h"
#include "rayfile/RayDetection.h"
#include "support/Fakes.h"
#include "support/RayFileWriter.h"

namespace {
namespace fs = std::filesystem;

// The stamp ExportStamp yields for SampleTime; every planned name in these tests embeds it.
const std::string kStamp = "2010-09-25[9.05 Uhr 07 Sec]";

// std::tm counts years from 1900 and months from zero, hence the subtraction and the month value
// one below the stamp's.
std::tm SampleTime() {
    std::tm t{};
    t.tm_year = 2010 - 1900;
    t.tm_mon = 8;
    t.tm_mday = 25;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

// Returns a constant time, and returns free space from a field a case can set (-1 stands for a
// failed query). It records each directory it was asked about.
class FixedPlatform final : public IConverterPlatform {
public:
    std::tm LocalTime() override { return SampleTime(); }
    int64_t FreeBytes(const std::string& directory) override {
        asked.push_back(directory);
        return free;
    }
    // 2^40 bytes by default, so the disk check passes unless a case lowers it.
    int64_t free = int64_t(1) << 40;
    std::vector<std::string> asked;
};

// Recursive, so the "Converted" folder is listed as its own entry alongside the files inside it.
// Names are relative to the directory and sorted.
std::vector<std::string> FilesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        names.push_back(fs::relative(entry.path(), directory).string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(RayConverter, StampAndStems) {
    EXPECT_EQ(ExportStamp(SampleTime()), kStamp);
    struct Case {
        const char* path;
        const char* stem;
    };
    // A stem drops the extension and any earlier "-=-stamp" part, including a "_Speos" tag, so
    // reconverting an output does not stack stamps. A plain hyphen, as in "my-lamp", stays.
    const Case cases[] = {
        {"/data/lamp.dat", "lamp"},
        {"/data/my-lamp.dat", "my-lamp"},
        {"/data/lamp-=-2010-09-25[9.05 Uhr 07 Sec]_Speos.ray", "lamp"},
        {"/data/lamp-=-2010-09-25[9.05 Uhr 07 Sec].dis", "lamp"},
        {"/data/noextension", "noextension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExportStem(c.path), c.stem);
    }
}

TEST(RayConverter, ButtonStatesPerDetectedType) {
    using S = std::array<bool, kConverterButtons>;
    // An unknown source disables every button, including All. Each known type disables only the
    // button for its own format.
    EXPECT_EQ(ConverterButtonStates(RayFileUnknown), (S{false, false, false, false, false, false, false}));
    // Button order ASAP, Zemax, TracePro, Speos, Light tools, Lucidshape, All.
    EXPECT_EQ(ConverterButtonStates(RayFileAsap), (S{false, true, true, true, true, true, true}));
    EXPECT_EQ(ConverterButtonStates(RayFileZemax), (S{true, false, true, true, true, true, true}));
    EXPECT_EQ(ConverterButtonStates(RayFileSpeos), (S{true, true, true, false, true, true, true}));
    EXPECT_EQ(ConverterButtonStates(RayFileLightTools), (S{true, true, true, true, false, true, true}));
    EXPECT_EQ(ConverterButtonStates(RayFileLucidShape), (S{true, true, true, true, true, false, true}));
    EXPECT_EQ(ConverterButtonStates(RayFileTracePro), (S{true, true, false, true, true, true, true}));
    const char* labels[] = {"ASAP", "Zemax", "TracePro", "Speos", "Light tools", "Lucidshape", "All"};
    for (int i = 0; i < kConverterButtons; ++i) EXPECT_STREQ(ConverterButtonLabel(i), labels[i]);
}

TEST(RayConverter, TargetListsAndNamesPerSource) {
    const std::string out = "/out/";
    struct Case {
        RayFileType source;
        const char* file;
        std::vector<std::string> allNames;
    };
    const std::string folder = "/out/Converted " + kStamp + "/";
    const std::string base = "lamp-=-" + kStamp;
    // Each row lists the "All" suffixes in plan order. Speos and LucidShape share ".ray", so under
    // "All" they carry a "_Speos" or "_LucidShape" tag.
    const Case cases[] = {
        {RayFileAsap, "lamp.dis", {".txt", ".dat", "_LucidShape.ray", "_Speos.ray", ".src"}},
        {RayFileZemax, "lamp.dat", {".txt", ".dis", "_LucidShape.ray", "_Speos.ray", ".src"}},
        {RayFileSpeos, "lamp.ray", {".txt", ".dis", ".dat", "_LucidShape.ray", ".src"}},
        {RayFileLightTools, "lamp.txt", {".dis", ".dat", "_Speos.ray", "_LucidShape.ray", ".src"}},
        {RayFileLucidShape, "lamp.ray", {".txt", ".dis", ".dat", "_Speos.ray", ".src"}},
        {RayFileTracePro, "lamp.src", {".txt", ".dis", ".dat", "_Speos.ray", "_LucidShape.ray"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const TConversionPlan all = PlanConversion(std::string("/data/") + c.file, c.source, ConvertToAll, out, kStamp);
        EXPECT_EQ(all.folder, "/out/Converted " + kStamp);
        std::vector<std::string> names;
        for (const auto& target : all.targets) names.push_back(target.path);
        std::vector<std::string> expected;
        for (const auto& suffix : c.allNames) expected.push_back(folder + base + suffix);
        EXPECT_EQ(names, expected);
        std::vector<RayFileType> types;
        for (const auto& target : all.targets) types.push_back(target.type);
        // The target types of the "All" plan must equal ConvertAllTargets for that source, in the
        // same order.
        EXPECT_EQ(types, ConvertAllTargets(c.source));

        // Single buttons write straight into the output directory with no folder. The button for
        // the source's own format plans nothing.
        for (int button = 0; button < ConvertToAll; ++button) {
            const TConversionPlan one = PlanConversion(std::string("/data/") + c.file, c.source, button, out, kStamp);
            if (ConverterButtonFormat(button) == c.source) {
                EXPECT_TRUE(one.targets.empty());
                continue;
            }
            ASSERT_EQ(one.targets.size(), 1u);
            EXPECT_TRUE(one.folder.empty());
            EXPECT_EQ(one.targets[0].path,
                      out + base + ConverterSuffix(c.source, ConverterButtonFormat(button), false));
        }
    }
    // The one exception: LightTools text into Speos or LucidShape by its own button.
    EXPECT_EQ(ConverterSuffix(RayFileLightTools, RayFileSpeos, false), ".ray");
    EXPECT_EQ(ConverterSuffix(RayFileLightTools, RayFileLucidShape, false), ".ray");
    // A single target gets the plain ".ray"; the same conversion under "All" (last argument true)
    // keeps the tag, and any other source always gets the tag.
    EXPECT_EQ(ConverterSuffix(RayFileLightTools, RayFileSpeos, true), "_Speos.ray");
    EXPECT_EQ(ConverterSuffix(RayFileZemax, RayFileSpeos, false), "_Speos.ray");
    EXPECT_EQ(PlanConversion("/data/lamp.dat", RayFileZemax, ConvertToAsap, out, kStamp).targets[0].path,
              "/out/lamp-=-2010-09-25[9.05 Uhr 07 Sec].dis");
    // An unknown source yields an empty plan even for "All".
    EXPECT_TRUE(PlanConversion("/data/x", RayFileUnknown, ConvertToAll, out, kStamp).targets.empty());
}

TEST(RayConverter, EstimatesFromRayCountHeaderAndRecord) {
    const int64_t line = int64_t(LightToolsLongestLineBytes());
    EXPECT_EQ(line, 99);  // seven "-3.402823e+38", six tabs, CR LF
    // The text estimate's fixed part depends on the header formatted for the target path, so it is
    // computed here for the same path that is used below.
    const int64_t textFixed = int64_t(FormatLightToolsHeader("/o/x.txt", std::string(10, ' ')).size()) + 14;
    struct Case {
        RayFileType type;
        int64_t rays;
        int64_t bytes;
    };
    // Binary formats are a fixed part plus a fixed record per ray: for Zemax with 1000 rays that
    // is 208 + 28 * 1000 = 28208 bytes, while Speos uses 32 bytes per ray.
    const Case cases[] = {
        {RayFileZemax, 1000, 208 + 28000},
        {RayFileTracePro, 1000, 208 + 28000},
        {RayFileAsap, 1000, 140 + 28000},
        {RayFileLucidShape, 1000, 28 + 28000},
        {RayFileSpeos, 1000, 28 + 32000},
        {RayFileLightTools, 1000, textFixed + 1000 * line},
        {RayFileZemax, 0, 208},
        {RayFileZemax, std::numeric_limits<int64_t>::max() / 2, std::numeric_limits<int64_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.type)) + " " + std::to_string(c.rays));
        EXPECT_EQ(EstimateRayFileBytes(c.type, c.rays, "/o/x.txt"), c.bytes);
    }
    // A written text file never outgrows its estimate.
    TempDir dir;
    // Every field at -FLT_MAX gives the longest text line, so these 50 rays are the worst case the
    // text estimate must cover.
    std::vector<Ray> widest(50, Ray{-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX});
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, dir.File("w.dat"), widest, 1.0));
    ASSERT_TRUE(ConvertTo(RayFileZemax, dir.File("w.dat"), dir.File("w.txt"), RayFileLightTools));
    EXPECT_LE(FileLength(dir.File("w.txt")), EstimateRayFileBytes(RayFileLightTools, 50, dir.File("w.txt")));
}

TEST(RayConverter, DiskCheckSumsEveryTargetAndEqualFails) {
    TempDir dir;
    const auto rays = SpreadRays(100);
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, dir.File("lamp.dat"), rays));
    fs::create_directory(dir.File("out"));
    const std::string out = dir.File("out/");
    int64_t need = 0;
    // Sums the estimate of each "All" target at its planned path, since the text estimate depends
    // on the path.
    for (RayFileType t : ConvertAllTargets(RayFileZemax)) {
        const std::string path = out + "Converted " + kStamp + "/lamp-=-" + kStamp +
                                 ConverterSuffix(RayFileZemax, t, true);
        need += EstimateRayFileBytes(t, 100, path);
    }
    struct Case {
        const char* name;
        int button;
        int64_t free;
        bool written;
    };
    const int64_t asapNeed = EstimateRayFileBytes(RayFileAsap, 100, "");
    const Case cases[] = {
        {"free equal to the need fails", ConvertToAll, need, false},
        {"one byte more passes", ConvertToAll, need + 1, true},
        {"one target: its own need", ConvertToAsap, asapNeed + 1, true},
        {"one target, equal", ConvertToAsap, asapNeed, false},
        {"query failed", ConvertToAsap, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh output directory per case, so FilesIn sees only what this run made.
        fs::remove_all(out);
        fs::create_directory(out);
        RecordingMessages messages;
        FixedPlatform platform;
        platform.free = c.free;
        const TConversionRun run = RunConversion({dir.File("lamp.dat"), RayFileZemax, 100, c.button, out}, platform,
                                                 nullptr);
        EXPECT_EQ(run.attempted, c.written);
        if (c.written) {
            EXPECT_TRUE(messages.Texts().empty());
            EXPECT_EQ(run.Written(), int(run.plan.targets.size()));
            // With free set to need + 1, this pins the compared amount to the exact sum, which
            // shows that free space must strictly exceed the need.
            EXPECT_EQ(run.neededBytes + 1, c.free);
        } else {
            ASSERT_EQ(messages.Texts().size(), 1u);
            // When the query fails (-1), only the count of messages is checked, not its text.
            if (c.free >= 0) {
                EXPECT_EQ(messages.Texts()[0], NotEnoughDiskSpaceText);
            }
            // Refusal comes before anything is created, including the "Converted" folder.
            EXPECT_TRUE(FilesIn(out).empty()) << "nothing written, no folder made";
        }
    }
}

TEST(RayConverter, AllWritesEveryFormatWithTheSameRays) {
    TempDir dir;
    const auto rays = SpreadRays(300);
    ASSERT_TRUE(WriteTestRayFile(RayFileTracePro, dir.File("lamp.src"), rays));
    fs::create_directory(dir.File("out"));
    RecordingMessages messages;
    FixedPlatform platform;
    RecordingProgress progress;
    const TConversionRun run = RunConversion({dir.File("lamp.src"), RayFileTracePro, 300, ConvertToAll,
                                              dir.File("out/")},
                                             platform, &progress);
    EXPECT_TRUE(messages.Texts().empty());
    // A TracePro source under "All" gives five targets. Each must be detected as its planned type
    // and fit within its estimate.
    EXPECT_EQ(run.Written(), 5);
    const std::string base = "Converted " + kStamp + "/lamp-=-" + kStamp;
    EXPECT_EQ(FilesIn(dir.File("out")),
              (std::vector<std::string>{"Converted " + kStamp, base + ".dat", base + ".dis", base + ".txt",
                                        base + "_LucidShape.ray", base + "_Speos.ray"}));
    for (const auto& target : run.plan.targets) {
        SCOPED_TRACE(target.path);
        EXPECT_EQ(DetectRayFileType(target.path), target.type);
        EXPECT_LE(FileLength(target.path), EstimateRayFileBytes(target.type, 300, target.path));
    }
    // At least one progress yield must reach the callback during the run.
    EXPECT_GT(progress.yields, 0);
}

TEST(RayConverter, AllGoesOnPastAFailedTargetAndSaysWhich) {
    TempDir dir;
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, dir.File("lamp.dat"), SpreadRays(50)));
    const std::string out = dir.File("out/");
    fs::create_directories(out + "Converted " + kStamp);
    // A directory where the ASAP output should go: that target cannot be created.
    const std::string blocked = out + "Converted " + kStamp + "/lamp-=-" + kStamp + ".dis";
    // A directory already holds the ASAP target's path, so only that target fails; the run must go
    // on to the rest.
    fs::create_directory(blocked);
    RecordingMessages messages;
    FixedPlatform platform;
    const TConversionRun run = RunConversion({dir.File("lamp.dat"), RayFileZemax, 50, ConvertToAll, out}, platform,
                                             nullptr);
    EXPECT_EQ(run.Written(), 4);
    // One summary for the whole run: the count written, then a line per target with its outcome.
    ASSERT_EQ(messages.Texts().size(), 1u) << "one message for the whole run";
    const std::string text = messages.Texts()[0];
    EXPECT_NE(text.find("4 of 5 files were written."), std::string::npos) << text;
    EXPECT_NE(text.find("ASAP: failed " + blocked), std::string::npos) << text;
    // The conversion's own message and the system's reason, on the target's line.
    EXPECT_NE(text.find("ASAP: failed " + blocked + " (Can not write file " + blocked + ": Is a directory)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Light tools: written"), std::string::npos) << text;
    EXPECT_NE(text.find("TracePro: written"), std::string::npos) << text;
    // The failed target does not remove what stood at its path.
    EXPECT_TRUE(fs::is_directory(blocked));
}

TEST(RayConverter, RefusalsBeforeAnythingIsWritten) {
    TempDir dir;
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, dir.File("lamp.dat"), SpreadRays(40)));
    fs::create_directory(dir.File("out"));
    fs::create_directory(dir.File("readonly"));
    const ReadOnlyFolder readOnly(dir.File("readonly"));
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, dir.File("cut.dat"), SpreadRays(40)));
    // Cut to the fixed part plus 20 records, fewer than the 40 rays the document expects, so the
    // run must see the source as changed.
    fs::resize_file(dir.File("cut.dat"), 208 + 28 * 20);
    // LightTools text under a Zemax name; the declared type no longer matches the file.
    WriteBytes(dir.File("other.dat"), "LT_STARTOFDATA\n1 2 3 0 0 1 1\nLT_ENDOFDATA\n");
    // A file stands where the folder of "All" would go.
    fs::create_directory(dir.File("taken"));
    const std::string takenName = dir.File("taken/") + "Converted " + kStamp;
    WriteBytes(takenName, "mine");
    struct Case {
        const char* name;
        std::string source;
        int64_t documentRays;
        int button;
        std::string out;
        std::string message;
    };
    const Case cases[] = {
        {"source removed", dir.File("gone.dat"), 40, ConvertToAsap, dir.File("out/"),
         SourceChangedText + dir.File("gone.dat")},
        {"source cut short", dir.File("cut.dat"), 40, ConvertToAsap, dir.File("out/"),
         SourceChangedText + dir.File("cut.dat")},
        {"source replaced by another format", dir.File("other.dat"), 40, ConvertToAsap, dir.File("out/"),
         SourceChangedText + dir.File("other.dat")},
        {"output directory missing", dir.File("lamp.dat"), 40, ConvertToAsap, dir.File("none/"),
         NoOutputDirectoryText + dir.File("none/")},
        {"Converted folder cannot be made", dir.File("lamp.dat"), 40, ConvertToAll, dir.File("readonly/"),
         CanNotCreateFolderText + dir.File("readonly/") + "Converted " + kStamp + "\nPermission denied"},
        {"a file holds the Converted folder's name", dir.File("lamp.dat"), 40, ConvertToAll, dir.File("taken/"),
         CanNotCreateFolderText + takenName + "\nFile exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        CSystemConverterPlatform system;
        // Uses the real free-space query but a fixed time, so the folder names in the expected
        // messages match kStamp.
        struct : IConverterPlatform {
            IConverterPlatform* inner;
            std::tm LocalTime() override { return SampleTime(); }
            int64_t FreeBytes(const std::string& d) override { return inner->FreeBytes(d); }
        } platform;
        platform.inner = &system;
        const TConversionRun run = RunConversion({c.source, RayFileZemax, c.documentRays, c.button, c.out}, platform,
                                                 nullptr);
        EXPECT_FALSE(run.attempted);
        // Exactly one message per case, naming the path involved. Folder failures add the system's
        // reason on a second line.
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(FilesIn(dir.File("out")).empty());
    }
    // The file that blocked the folder name keeps its content, and nothing else appears beside it.
    EXPECT_EQ(ReadBytes(takenName), "mine");
    EXPECT_EQ(FilesIn(dir.File("taken")), std::vector<std::string>{"Converted " + kStamp});
}

TEST(RayConverter, ATargetThatIsTheSourceIsRefusedUntouched) {
    // LightTools text named like an earlier output, converted to Speos in
    // the same second: the plain ".ray" suffix names the source itself.
    TempDir dir;
    const std::string out = dir.File("");
    const std::string source = out + "lamp-=-" + kStamp + ".ray";
    ASSERT_TRUE(WriteTestRayFile(RayFileLightTools, source, SpreadRays(30)));
    const std::string before = ReadBytes(source);
    RecordingMessages messages;
    FixedPlatform platform;
    const TConversionRun run = RunConversion({source, RayFileLightTools, 30, ConvertToSpeos, out}, platform, nullptr);
    ASSERT_EQ(run.plan.targets.size(), 1u);
    // The plan still names the source as its target. The run marks it Failed, and the source bytes
    // stay the same.
    EXPECT_EQ(run.plan.targets[0].path, source);
    EXPECT_EQ(run.plan.targets[0].outcome, TConversionTarget::Outcome::Failed);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("lamp-=-"), std::string::npos);
    EXPECT_EQ(ReadBytes(source), before);
}

TEST(RayConverter, CancelLeavesNoTargetAndAllKeepsTheFinishedOnes) {
    TempDir dir;
    // Enough rays for several chunks of text.
    ASSERT_TRUE(WriteTestRayFile(RayFileZemax, dir.File("lamp.dat"), SpreadRays(400000)));
    const std::string out = dir.File("out/");
    fs::create_directory(out);
    {
        RecordingMessages messages;
        FixedPlatform platform;
        // Cancelling during the only target marks it Cancelled, reports nothing and leaves no
        // partial file.
        CancelAfter progress(1, CancelAfter::Reports);
        const TConversionRun run = RunConversion({dir.File("lamp.dat"), RayFileZemax, 400000, ConvertToLightTools, out},
                                                 platform, &progress);
        EXPECT_EQ(run.plan.targets[0].outcome, TConversionTarget::Outcome::Cancelled);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_TRUE(FilesIn(out).empty());
    }
    {
        // The first target (LightTools) is written in many chunks; cancel
        // during the second (ASAP).
        RecordingMessages messages;
        FixedPlatform platform;
        RecordingProgress counting;
        // A probe conversion counts the progress reports one LightTools conversion makes.
        // Cancelling one report later lands in the next target, ASAP.
        ASSERT_TRUE(ConvertTo(RayFileZemax, dir.File("lamp.dat"), dir.File("probe.txt"), RayFileLightTools, &counting));
        CancelAfter progress(int(counting.fractions.size()) + 1, CancelAfter::Reports);
        const TConversionRun run = RunConversion({dir.File("lamp.dat"), RayFileZemax, 400000, ConvertToAll, out},
                                                 platform, &progress);
        using Outcome = TConversionTarget::Outcome;
        ASSERT_EQ(run.plan.targets.size(), 5u);
        EXPECT_EQ(run.plan.targets[0].outcome, Outcome::Written);
        EXPECT_EQ(run.plan.targets[1].outcome, Outcome::Cancelled);
        // Targets after the cancelled one are never started.
        for (size_t i = 2; i < 5; ++i) EXPECT_EQ(run.plan.targets[i].outcome, Outcome::NotAttempted);
        const std::string base = "Converted " + kStamp + "/lamp-=-" + kStamp;
        // The finished LightTools file stays, while no ASAP file is left in the folder.
        EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"Converted " + kStamp, base + ".txt"}));
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_NE(messages.Texts()[0].find("1 of 5 files were written."), std::string::npos);
        EXPECT_NE(messages.Texts()[0].find("ASAP: cancelled"), std::string::npos);
    }
}
