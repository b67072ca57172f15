/*
 * Tests ExportSubset, which writes a chosen number of rays from a source ray file into a target
 * format. Start 0 spreads the rays evenly over the file, and a start of 1 or more takes them one
 * after another from that 1-based ray. Fluxes become either equal shares of the target flux or the
 * source fluxes rescaled so that they sum to it. Each test writes a source with the fixtures,
 * exports it, and reads the output back, telling the chosen rays apart by x and checking their
 * fluxes and the header. Refused or stopped exports must leave no output and the source unchanged.
 * The last test checks ShuffleBlock's filling from a record file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "ConversionFixtures.h"
#include "rayfile/ChunkReader.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayFileTarget.h"
#include "rayfile/SubsetExport.h"
#include "rayfile/RayShuffle.h"
#include "support/Fakes.h"

namespace {
// The x of each ray: NumberedRays numbers them by x.
std::vector<float> Xs(const std::vector<Ray>& rays) {
    std::vector<float> xs;
    for (const Ray& r : rays) xs.push_back(r.x);
    return xs;
}

// Expected x values first, first + stride, and so on, count of them; e.g. (0, 5, 8) gives 0, 5,
// ..., 35.
std::vector<float> Numbers(int64_t first, int64_t stride, int count) {
    std::vector<float> xs;
    for (int i = 0; i < count; ++i) xs.push_back(float(first + i * stride));
    return xs;
}
}  // namespace

// Every format into its own and every other: the rays chosen, their flux
// rescaled to the target, and the header stating count and flux.
TEST(ExportSubset, EveryFormatIntoEveryFormat) {
    TempDir dir;
    const std::vector<Ray> rays = NumberedRays(40);
    for (RayFileType source : kSixFormats) {
        const std::string sourcePath = dir.File(std::string("source_") + FormatName(source));
        WriteSourceFile(source, sourcePath, rays);
        for (RayFileType target : kSixFormats) {
            SCOPED_TRACE(std::string(FormatName(source)) + " to " + FormatName(target));
            RecordingMessages messages;
            // The name actually written is derived from subset.any by OutputName for each target
            // format.
            const std::string output = OutputName(dir.File("subset.any"), target);
            // Start 0 spreads evenly: 8 of 40 rays gives a stride of 5, so rays 0, 5, ..., 35.
            // equalFlux is false, so fluxes are rescaled to sum to 100.
            ASSERT_TRUE(ExportSubset(source, sourcePath, 8, dir.File("subset.any"), nullptr, 0, target, false, 100.0));
            EXPECT_EQ(DetectRayFileType(output), target);
            const std::vector<Ray> written = ReadRays(target, output);
            EXPECT_EQ(Xs(written), Numbers(0, 5, 8));
            EXPECT_NEAR(FluxSum(written), 100.0, 1e-4);
            // Every fifth ray has the same flux, and keeps it relative to the others.
            for (const Ray& r : written) EXPECT_NEAR(r.flux, written[0].flux, 1e-6);
            RayFileLayout layout;
            ASSERT_TRUE(ReadRayFileLayout(output, target, layout));
            // A text target has no stored count and reads as -1.
            EXPECT_EQ(layout.rayCount, target == RayFileLightTools ? -1 : 8);
            // Formats without a header flux carry it on a text line instead.
            if (layout.hasHeaderFlux) {
                EXPECT_NEAR(layout.headerFlux, 100.0, 1e-4);
            } else {
                EXPECT_NE(ReadBytes(output).find("LT_RADIANT_FLUX: " + FormatLightToolsFlux(100.0)), std::string::npos);
            }
            // A same-format export keeps the source's other header fields, such as its source flux
            // and description.
            if (target == RayFileZemax && source == RayFileZemax) {
                const auto header = HeaderFromBytes<DatHeader>(ReadBytes(output));
                EXPECT_EQ(header.sourceFlux, kZemaxSourceFlux);
                EXPECT_EQ(header.rayCount, 8);
                EXPECT_STREQ(header.description, "zemax source");
            }
            if (target == RayFileAsap && source == RayFileAsap) {
                EXPECT_EQ(HeaderFromBytes<DisHeader>(ReadBytes(output)).negRayCount, -8);
            }
            // Per-ray wavelengths are copied from a source that has them; otherwise every ray gets
            // 555.
            if (target == RayFileSpeos) {
                EXPECT_EQ(SpeosWavelengths(output),
                          std::vector<float>(8, source == RayFileSpeos ? kSourceWavelength : 555.0f));
            }
            EXPECT_TRUE(messages.Messages().empty());
        }
    }
}

TEST(ExportSubset, EvenlySpreadAndConsecutiveSelections) {
    TempDir dir;
    const std::string source = dir.File("thousand.dat");
    WriteSourceFile(RayFileZemax, source, NumberedRays(1000));
    struct Case {
        const char* name;
        int64_t count, start;
        std::vector<float> xs;
    };
    // The stride is rays divided by count, rounded down: 1000 / 3 = 333, giving 0, 333, 666. A
    // nonzero start is 1-based: start 5 takes rays 4, 5, 6, start 1000 takes only the last, and
    // start 1 with count 1000 takes them all.
    const Case cases[] = {
        {"ten of a thousand: every hundredth from the first", 10, 0, Numbers(0, 100, 10)},
        {"three of a thousand: stride 333", 3, 0, Numbers(0, 333, 3)},
        {"all of them", 1000, 0, Numbers(0, 1, 1000)},
        {"three from ray 5", 3, 5, Numbers(4, 1, 3)},
        {"the last ray", 1, 1000, Numbers(999, 1, 1)},
        {"from the first to the end", 1000, 1, Numbers(0, 1, 1000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same out.dat is rewritten in every case.
        ASSERT_TRUE(ExportSubset(RayFileZemax, source, c.count, dir.File("out.dat"), nullptr, c.start, RayFileZemax,
                                 true, 1.0));
        EXPECT_EQ(Xs(ReadRays(RayFileZemax, dir.File("out.dat"))), c.xs);
    }
}

// Ten rays of a file of several chunks come from the whole file, not from
// its first chunk.
TEST(ExportSubset, EvenSpreadCoversAFileOfSeveralChunks) {
    TempDir dir;
    // Two whole chunks plus 1000 rays, so a spread drawn from the first chunk alone would give the
    // wrong rays.
    const int rays = 2 * RecordsPerChunk + 1000;
    const std::string source = dir.File("long.ray");
    WriteSourceFile(RayFileLucidShape, source, NumberedRays(rays));
    ASSERT_TRUE(
        ExportSubset(RayFileLucidShape, source, 10, dir.File("spread.dis"), nullptr, 0, RayFileAsap, false, 10.0));
    // The stride is rays / 10, rounded down, over the whole file.
    EXPECT_EQ(Xs(ReadRays(RayFileAsap, dir.File("spread.dis"))), Numbers(0, rays / 10, 10));
}

// A subset stopped before its last ray (the program closes while it is
// written) is no subset: nothing is left under its name.
TEST(ExportSubset, AStoppedSubsetLeavesNothing) {
    TempDir dir;
    const int rays = 2 * RecordsPerChunk + 1000;
    for (const RayFileType type : {RayFileZemax, RayFileSpeos}) {
        SCOPED_TRACE(FormatName(type));
        const std::string source = dir.File(std::string("long_") + FormatName(type));
        WriteSourceFile(type, source, NumberedRays(rays));
        // Both the single-pass equal-flux path and the two-pass rescaling path must clean up when
        // stopped.
        for (const bool equalFlux : {true, false}) {
            const std::string output = OutputName(dir.File("spread.any"), type);
            // StopAllPasses makes the export's pass stop early; ResumePasses follows at once so
            // later exports run.
            StopAllPasses();
            const bool exported = ExportSubset(type, source, 10, dir.File("spread.any"), nullptr, 0, type, equalFlux,
                                               10.0);
            ResumePasses();
            EXPECT_FALSE(exported);
            // The partly written file is removed rather than left under the target name.
            EXPECT_FALSE(std::filesystem::exists(output));
        }
    }
}

TEST(ExportSubset, EqualFluxGivesEveryRayItsShare) {
    TempDir dir;
    WriteSourceFile(RayFileTracePro, dir.File("a.src"), NumberedRays(12));
    ASSERT_TRUE(ExportSubset(RayFileTracePro, dir.File("a.src"), 4, dir.File("b.src"), nullptr, 0, RayFileTracePro,
                             true, 100.0));
    // Equal flux: 100 over 4 rays gives 25 each, exact in float.
    for (const Ray& r : ReadRays(RayFileTracePro, dir.File("b.src"))) EXPECT_EQ(r.flux, 25.0f);
    const auto header = HeaderFromBytes<DatHeader>(ReadBytes(dir.File("b.src")));
    EXPECT_EQ(header.flux, 100.0f);
    EXPECT_EQ(header.rayCount, 4);
    // The source-flux field keeps the value written by the fixture.
    EXPECT_EQ(header.sourceFlux, kTraceProSourceFlux);
}

TEST(ExportSubset, RescaledFluxesKeepTheirProportions) {
    TempDir dir;
    const std::vector<Ray> rays = DistinctRays(50);
    WriteSourceFile(RayFileSpeos, dir.File("a.ray"), rays);
    ASSERT_TRUE(
        ExportSubset(RayFileSpeos, dir.File("a.ray"), 20, dir.File("b.ray"), nullptr, 11, RayFileSpeos, false, 1000.0));
    const std::string output = OutputName(dir.File("b.ray"), RayFileSpeos);
    const std::vector<Ray> written = ReadRays(RayFileSpeos, output);
    ASSERT_EQ(written.size(), 20u);
    double sum = 0;
    // Start 11 is 1-based, so the 20 rays taken are source indices 10..29; their fluxes sum to the
    // total that is scaled to 1000.
    for (int i = 0; i < 20; ++i) sum += rays[size_t(10 + i)].flux;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(written[size_t(i)].flux, float(double(rays[size_t(10 + i)].flux) * (1000.0 / sum)));
    const auto header = HeaderFromBytes<SpeosHeader>(ReadBytes(output));
    EXPECT_NEAR(header.flux, 1000.0f, 1e-3);
    // The radiant flux field holds the flux divided by 683.
    EXPECT_NEAR(header.radiantFlux, 1000.0f / 683.0f, 1e-5);
    EXPECT_EQ(SpeosWavelengths(output), std::vector<float>(20, kSourceWavelength));
}

TEST(ExportSubset, LightToolsSourceCountedHereOrByTheCaller) {
    TempDir dir;
    WriteSourceFile(RayFileLightTools, dir.File("a.txt"), NumberedRays(30));
    // -1 leaves ExportSubset to count the text source itself; 30 passes the count in from the
    // caller.
    for (int64_t totalRays : {int64_t(-1), int64_t(30)}) {
        SCOPED_TRACE(totalRays);
        ASSERT_TRUE(ExportSubset(RayFileLightTools, dir.File("a.txt"), 6, dir.File("b.txt"), nullptr, 0, RayFileZemax,
                                 true, 6.0, totalRays));
        // The target takes its own extension, so b.txt is written as b.dat. 6 of 30 rays gives a
        // stride of 5.
        EXPECT_EQ(Xs(ReadRays(RayFileZemax, dir.File("b.dat"))), Numbers(0, 5, 6));
        ASSERT_TRUE(ExportSubset(RayFileLightTools, dir.File("a.txt"), 4, dir.File("c.txt"), nullptr, 27,
                                 RayFileLightTools, true, 4.0, totalRays));
        // Start 27 with count 4 takes indices 26..29, the last four rays.
        EXPECT_EQ(Xs(ReadRays(RayFileLightTools, dir.File("c.txt"))), Numbers(26, 1, 4));
    }
}

// Refusals touch nothing: no output appears and an existing one stays.
TEST(ExportSubset, RefusalsAreShownAndWriteNothing) {
    TempDir dir;
    const std::string source = dir.File("lamp_LucidShape.ray");
    WriteSourceFile(RayFileLucidShape, source, NumberedRays(10));
    std::vector<Ray> dark = NumberedRays(10);
    for (Ray& r : dark) r.flux = 0;
    WriteSourceFile(RayFileZemax, dir.File("dark.dat"), dark);
    // An existing output that no refusal may change.
    WriteBytes(dir.File("out.dis"), "the user's file");

    struct Case {
        const char* name;
        RayFileType type;
        std::string source;
        int64_t count, start;
        double flux;
        bool equal;
        RayFileType targetType;
        std::string target;
        std::string message;
    };
    const std::string out = dir.File("out.dis");
    // Count must be from 1 up to the rays left after the start. 3 from start 9 needs indices
    // 8..10, one past the ten rays. 1e45 is beyond what a float record holds. Rays whose fluxes
    // are all zero give no total to rescale from.
    const Case cases[] = {
        {"no ray", RayFileLucidShape, source, 0, 0, 1.0, false, RayFileAsap, out, InvalidRayCountText},
        {"more rays than the file", RayFileLucidShape, source, 11, 0, 1.0, false, RayFileAsap, out,
         InvalidRayCountText},
        {"more rays than after the start", RayFileLucidShape, source, 3, 9, 1.0, false, RayFileAsap, out,
         InvalidRayCountText},
        {"start beyond the file", RayFileLucidShape, source, 1, 11, 1.0, false, RayFileAsap, out, InvalidRayCountText},
        {"negative start", RayFileLucidShape, source, 1, -1, 1.0, false, RayFileAsap, out, InvalidRayCountText},
        {"zero flux", RayFileLucidShape, source, 2, 0, 0.0, true, RayFileAsap, out, InvalidTargetFluxText},
        {"NaN flux", RayFileLucidShape, source, 2, 0, std::nan(""), false, RayFileAsap, out, InvalidTargetFluxText},
        {"flux beyond a record's", RayFileLucidShape, source, 2, 0, 1e45, true, RayFileAsap, out,
         InvalidTargetFluxText},
        {"rays without flux", RayFileZemax, dir.File("dark.dat"), 4, 0, 1.0, false, RayFileAsap, out,
         NoFluxToRescaleText},
        // The LucidShape naming rule turns lamp.ray into the source's own name.
        {"the output named as the source", RayFileLucidShape, source, 2, 0, 1.0, false, RayFileLucidShape,
         dir.File("lamp.ray"), WriteOntoSourceText + source},
        {"a source of another format", RayFileAsap, source, 2, 0, 1.0, false, RayFileAsap, out,
         "Bad file header. This is not DIS file."},
    };
    // The source bytes are kept so each case can check they were not touched.
    const std::string before = ReadBytes(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        EXPECT_FALSE(
            ExportSubset(c.type, c.source, c.count, c.target, nullptr, c.start, c.targetType, c.equal, c.flux));
        // Exactly one message per refusal, the one the case names.
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(ReadBytes(out), "the user's file");
        EXPECT_EQ(ReadBytes(source), before);
    }
}

TEST(ExportSubset, ProgressCoversBothPassesAndYields) {
    TempDir dir;
    WriteSourceFile(RayFileZemax, dir.File("a.dat"), NumberedRays(1000));
    for (bool equal : {false, true}) {
        SCOPED_TRACE(equal ? "equal flux: one pass" : "rescaled: two passes");
        RecordingProgress progress;
        // Equal flux reads the file once; rescaling reads it twice, once for the sum and once to
        // write, so it yields at least twice.
        ASSERT_TRUE(ExportSubset(RayFileZemax, dir.File("a.dat"), 100, dir.File("b.dat"), &progress, 0, RayFileZemax,
                                 equal, 1.0));
        ASSERT_FALSE(progress.fractions.empty());
        // Fractions never go back, even where the second pass begins.
        for (size_t i = 1; i < progress.fractions.size(); ++i)
            EXPECT_GE(progress.fractions[i], progress.fractions[i - 1]);
        EXPECT_EQ(progress.fractions.back(), 1.0);
        EXPECT_GE(progress.yields, equal ? 1 : 2);
    }
}

TEST(ShuffleBlock, ReadsBlocksOfWholeRecordsAndReleasesThem) {
    TempDir dir;
    const std::vector<Ray> rays = NumberedRays(7001);
    for (bool speos : {false, true}) {
        SCOPED_TRACE(speos ? "Speos" : "Ray");
        // 7001 records plus three stray bytes, too few for another record.
        WriteBytes(dir.File("records"), (speos ? SpeosRecordBytes(rays) : RecordBytes(rays)) + "xyz");
        CInputFile file(dir.File("records"));
        ShuffleBlock blocks[3];
        // A block starts empty, with no buffer of either kind.
        EXPECT_EQ(blocks[0].count, 0);
        EXPECT_FALSE(blocks[0].rays || blocks[0].speosRays);
        int64_t total = 0;
        for (ShuffleBlock& block : blocks) {
            // Fill allocates only the buffer for the record kind asked for.
            ASSERT_TRUE(block.Fill(file, speos));
            EXPECT_EQ(bool(block.speosRays), speos);
            EXPECT_EQ(bool(block.rays), !speos);
            total += block.count;
        }
        // The first block is full. 7001 - 2001 = 5000 records, so ShuffleBlockRecords is 5000
        // here.
        EXPECT_EQ(blocks[0].count, ShuffleBlock::ShuffleBlockRecords);
        EXPECT_EQ(blocks[1].count, 2001);
        // A Fill at the end of the file succeeds with count 0.
        EXPECT_EQ(blocks[2].count, 0);
        EXPECT_EQ(total, 7001);
        // Record 7000, the last, sits at index 2000 of the second block.
        EXPECT_EQ(speos ? blocks[1].speosRays[2000].x : blocks[1].rays[2000].x, 7000.0f);
        // The zero-filled rest of a short block.
        EXPECT_EQ(speos ? blocks[1].speosRays[2001].flux : blocks[1].rays[2001].flux, 0.0f);
        // Release frees the buffer but keeps the count.
        blocks[1].Release();
        EXPECT_FALSE(blocks[1].rays || blocks[1].speosRays);
        EXPECT_EQ(blocks[1].count, 2001);
    }
}
