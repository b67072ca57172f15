/*
 * Tests the ray-subset tool, from the picker's file naming through the dialog's input checks to
 * the export itself. SubsetPickerPath and SubsetWrittenName derive output names. CheckSubsetExport
 * returns the first refusal message or nullptr. RunSubsetExport writes the subset, and any refusal
 * reaches the user as a message that RecordingMessages captures. Sources are built in a TempDir
 * with WriteSourceFile, so a test can list the directory afterwards to show what was or was not
 * written.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "rayfile/ConversionFixtures.h"
#include "rayfile/RayDetection.h"
#include "rayfile/SubsetExport.h"
#include "support/Fakes.h"
#include "tools/RaySubset.h"

namespace fs = std::filesystem;

// Only the last extension of the file name is replaced. "/d.v2/out" gains ".src" because its only
// dot sits in the directory, and "out.a.b" becomes "out.a.ray". An unknown type, or a number
// outside the known formats such as 9, leaves the path as typed. An empty path becomes just the
// extension.
TEST(RaySubsetNames, PickerPathTakesTheFormatsExtension) {
    struct Case {
        const char* path;
        int type;
        const char* named;
    };
    const Case cases[] = {
        {"/d/out.txt", RayFileAsap, "/d/out.dis"},
        {"/d/out", RayFileZemax, "/d/out.dat"},
        {"/d.v2/out", RayFileTracePro, "/d.v2/out.src"},
        {"/d/out.a.b", RayFileLucidShape, "/d/out.a.ray"},
        {"/d/out.dat", RayFileSpeos, "/d/out.ray"},
        {"/d/out.dat", RayFileLightTools, "/d/out.txt"},
        // A name typed with the format's extension is kept as typed.
        {"/d/ncsub.txt", RayFileLightTools, "/d/ncsub.txt"},
        {"/d/ncsub.dis", RayFileAsap, "/d/ncsub.dis"},
        {"/d/out.dat", RayFileUnknown, "/d/out.dat"},
        {"/d/out.dat", 9, "/d/out.dat"},
        {"", RayFileZemax, ".dat"},
    };
    // The stream tail prints the failing path and type, since one assertion serves every row.
    for (const Case& c : cases) EXPECT_EQ(SubsetPickerPath(c.path, c.type), c.named) << c.path << " " << c.type;
    // The picker's own first pattern lacks its dot ("*src").
    EXPECT_EQ(RaysetWildcard,
              "All supported ray files|*.dis;*.dat;*src;*.ray;*.txt|ASAP files (*.dis)|*.dis|Zemax files (*.dat)|*.dat|"
              "Tracepro files (*.src)|*.src|Lucidshape files (*.ray)|*.ray|Speos files (*.ray)|*.ray|"
              "LightTools files (*.txt)|*.txt");
    // The title shows the file name alone, so the dotted directory "x.y" does not appear.
    EXPECT_EQ(ExtractingTitle("/d/x.y/lamp.dat"), "Extracting from lamp.dat");
}

// The checks meet the user in the dialog's order: each case fails exactly
// the check it names, after passing the ones before it.
TEST(RaySubsetChecks, FirstFailedCheckInOrder) {
    TempDir dir;
    const std::string source = dir.File("lamp.dat");
    // The source holds 20 rays, which matches the total of 20 passed to every check below, so 21
    // is the first count refused.
    WriteSourceFile(RayFileZemax, source, NumberedRays(20));
    const std::string existing = dir.File("taken.dat");
    WriteBytes(existing, "x");
    // This file has a ray extension but no ray content, and it must be refused like a missing one.
    WriteBytes(dir.File("notes.dat"), "no rays here");
    const std::string output = dir.File("out.dat");
    struct Case {
        std::string source, output, written;
        int64_t count;
        double flux;
        const char* message;
    };
    // Rows run in the check order. First the source: a missing file, a directory, then non-ray
    // text. Then the output: empty, already present, relative, then inside a folder that does not
    // exist. Then the ray count, which must lie in 1..20. Last the target flux, which must be
    // positive and finite. The final two rows show that the full count and a tiny positive flux
    // both pass.
    const Case cases[] = {
        {dir.File("missing.dat"), output, output, 5, 1, EnterValidRayFileText},
        {dir.Path(), output, output, 5, 1, EnterValidRayFileText},
        {dir.File("notes.dat"), output, output, 5, 1, EnterValidRayFileText},
        {source, "", "", 5, 1, EnterOutputFileText},
        {source, existing, existing, 5, 1, OutputFileExistsText},
        {source, "out.dat", "out.dat", 5, 1, EnterValidPathText},
        {source, "/nonexistent-dir/out.dat", "/nonexistent-dir/out.dat", 5, 1, SubsetDiskSpaceText},
        {source, output, output, 0, 1, InvalidRayCountText},
        {source, output, output, -3, 1, InvalidRayCountText},
        {source, output, output, 21, 1, InvalidRayCountText},
        {source, output, output, 20, 0, InvalidTargetFluxText},
        {source, output, output, 20, -1, InvalidTargetFluxText},
        {source, output, output, 20, NAN, InvalidTargetFluxText},
        {source, output, output, 20, INFINITY, InvalidTargetFluxText},
        {source, output, output, 20, 1e39, InvalidTargetFluxText},  // beyond a record's flux
        {source, output, output, 20, 500, nullptr},
        {source, output, output, 1, 1e-30, nullptr},
    };
    for (const Case& c : cases) {
        // The fifth argument is the source's ray count, the upper bound for the requested count.
        const char* message = CheckSubsetExport(c.source, c.output, c.written, c.count, 20, c.flux);
        EXPECT_STREQ(message, c.message) << c.source << " -> " << c.output << " " << c.count << " " << c.flux;
    }
}

// The export goes by the content: a LightTools text named .ray writes
// text, a Speos file named .ray writes Speos with its wavelength.
TEST(RaySubsetExport, FormatByContentNotExtension) {
    TempDir dir;
    const std::string text = dir.File("lamp.ray");
    WriteSourceFile(RayFileLightTools, text, NumberedRays(30));
    // SubsetWrittenName looks at the source content, so a .ray name given for LightTools text
    // becomes .txt.
    EXPECT_EQ(SubsetWrittenName(text, dir.File("part.ray")), dir.File("part.txt"));
    RecordingMessages messages;
    // The arguments are source, requested name, 10 of 30 rays and a target flux of 500. The
    // rescaling makes the ten kept rays sum to 500 whatever their original flux.
    ASSERT_TRUE(RunSubsetExport(text, dir.File("part.ray"), 10, 30, 500, nullptr));
    const std::vector<Ray> rays = ReadRays(RayFileLightTools, dir.File("part.txt"));
    ASSERT_EQ(rays.size(), 10u);
    EXPECT_NEAR(FluxSum(rays), 500, 1e-3);

    const std::string speos = dir.File("source.ray");
    WriteSourceFile(RayFileSpeos, speos, NumberedRays(12), 1000.0f);
    const std::string written = SubsetWrittenName(speos, dir.File("few.ray"));
    // For Speos content the written name gains "_Speos" before its extension.
    EXPECT_EQ(written, dir.File("few_Speos.ray"));
    ASSERT_TRUE(RunSubsetExport(speos, dir.File("few.ray"), 4, 12, 2, nullptr));
    EXPECT_EQ(DetectRayFileType(written), RayFileSpeos);
    // The source's 1000.0f wavelength is carried to each of the four written rays.
    EXPECT_EQ(SpeosWavelengths(written), std::vector<float>(4, 1000.0f));
    EXPECT_NEAR(FluxSum(ReadRays(RayFileSpeos, written)), 2, 1e-5);
    // One recorder spans both exports, so an empty list shows that neither success raised a
    // message.
    EXPECT_TRUE(messages.Texts().empty());
}

// A refused or failed export says so once and leaves no output.
TEST(RaySubsetExport, FailureShowsOneMessageAndWritesNothing) {
    TempDir dir;
    // Rays of zero flux cannot be rescaled to any target.
    std::vector<Ray> dark = NumberedRays(5);
    for (Ray& ray : dark) ray.flux = 0;
    const std::string source = dir.File("dark.dat");
    WriteSourceFile(RayFileZemax, source, dark);
    {
        RecordingMessages messages;
        EXPECT_FALSE(RunSubsetExport(source, dir.File("out.dat"), 5, 5, 1, nullptr));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{NoFluxToRescaleText});
    }
    {
        RecordingMessages messages;
        // gone.dat is never created, so this export fails at reading its source.
        EXPECT_FALSE(RunSubsetExport(dir.File("gone.dat"), dir.File("out.dat"), 5, 5, 1, nullptr));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ExportRaysetErrorText});
    }
    {
        // A full disk: the short write is shown once, the partial file goes.
        const std::string big = dir.File("big.dat");
        // 2000 rays are more than the 4096-byte limit can hold, so the write is cut short.
        WriteSourceFile(RayFileZemax, big, NumberedRays(2000));
        RecordingMessages messages;
        EXPECT_FALSE(
            WithFileSizeLimit(4096, [&] { return RunSubsetExport(big, dir.File("cut.dat"), 2000, 2000, 1, nullptr); }));
        EXPECT_EQ(messages.Texts().size(), 1u);
    }
    // Only the two sources may remain: neither out.dat nor cut.dat survived, and gone.dat was
    // never made.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"big.dat", "dark.dat"}));
}
