/*
 * Loads ray files written into temporary directories and checks the document that results. Covered
 * are thinning of the display set to the rendered-ray budget, refusals that leave the document
 * untouched, and the statistics of a full load against a budget-0 statistics-only load. Also
 * covered are per-decade ray lengths, the HTML history companion, refusal of a second pass during
 * a running one, and probing a file by its content. Documents come from DATFile, LToolsFile or
 * CreateRayFileDocument. User messages and loading overlays are captured by recorder fakes, so
 * each test can check exactly what the user would see.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "rayfile/ChunkReader.h"
#include "rayfile/RayFileDocument.h"
#include "core/Settings.h"
#include "rayfile/RayFileFixtures.h"
#include "support/Fakes.h"

namespace {
// Quiet NaN used to check that RayLength maps NaN flux to the first table entry.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Rays whose x is their index in the file, so that kept rays tell where
// they came from.
std::vector<Ray> IndexedRays(int count, float flux = 1.0f) {
    // Every ray starts at (0,1,2) with direction +z and the same flux. Only x varies, and it
    // equals the index.
    std::vector<Ray> rays(size_t(count), Ray{0, 1, 2, 0, 0, 1, flux});
    for (int i = 0; i < count; ++i) rays[size_t(i)].x = float(i);
    return rays;
}

}  // namespace

TEST(RayFileDocument, DisplaySetFollowsTheBudget) {
    struct Case {
        const char* name;
        int rays;
        int loaded, shown, step;
    };
    // Budget 10: up to 15 rays all shown, up to 20 all kept but every second
    // shown, beyond 20 thinned to one ray per block of k = N / 10.
    const Case cases[] = {
        {"1.5 budget shows all", 15, 15, 15, 1},        {"one more shows every second", 16, 16, 8, 2},
        {"odd count keeps the last ray", 17, 17, 9, 2}, {"twice the budget is still kept whole", 20, 20, 10, 2},
        {"one more is thinned", 21, 10, 10, 2},         {"thinned with k = 3", 35, 11, 11, 3},
    };
    TempDir dir;
    RecordingMessages messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::to_string(c.rays) + ".dat");
        WriteBytes(path, ZemaxFile(IndexedRays(c.rays)));
        DATFile file;
        // Budget 10. At 35 rays k = 35/10 = 3, giving 11 whole blocks of 3 and dropping rays 33
        // and 34. At 21 rays k = 2, giving 10 blocks and dropping the last ray. At 17 rays every
        // second ray is shown: indices 0, 2, …, 16, which is 9 rays.
        ASSERT_TRUE(file.Load(path, 10));
        EXPECT_EQ(file.rayCount, c.rays);
        EXPECT_EQ(file.loadedRayCount, c.loaded);
        EXPECT_EQ(file.displayRayCount, c.shown);
        EXPECT_EQ(file.shownRayCount, c.shown);
        EXPECT_EQ(file.decimationStep, c.step);
        EXPECT_EQ(file.chosenRuleRayCount, 0) << "a load shows its rays with the linear rule";
        // Thinning applies only above twice the budget. Then loadedRays holds the same picked rays
        // as displayRays, and loadedRayCount equals the shown count.
        const bool thinned = c.rays > 20;
        for (int i = 0; i < c.shown; ++i) {
            const float x = file.displayRays[size_t(i)].x;
            if (thinned) {
                // one ray from each block of k
                EXPECT_GE(x, float(i * c.step));
                EXPECT_LT(x, float((i + 1) * c.step));
                EXPECT_EQ(file.loadedRays[size_t(i)].x, x);
            } else {
                // Without thinning, display ray i is file ray i·step, with step 1 or 2.
                EXPECT_EQ(x, float(i * c.step));
            }
        }
        if (!thinned) {
            for (int i = 0; i < c.loaded; ++i) EXPECT_EQ(file.loadedRays[size_t(i)].x, float(i));
        }
        // A full load marks the document saved; a statistics-only load does not.
        EXPECT_TRUE(file.saved);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(RayFileDocument, ThinningIsTheSameForTheSameSeed) {
    TempDir dir;
    const std::string path = dir.File("many.dat");
    WriteBytes(path, ZemaxFile(IndexedRays(1000)));
    auto load = [&] {
        // Seeding before each load makes the random pick within each block repeat exactly.
        SeedRand15(42);
        DATFile file;
        EXPECT_TRUE(file.Load(path, 7));
        std::vector<float> xs;
        for (int i = 0; i < file.displayRayCount; ++i) xs.push_back(file.displayRays[size_t(i)].x);
        return xs;
    };
    const std::vector<float> first = load();
    // k = 1000/7 = 142 and 1000/142 = 7, so 7 rays are shown and the last 6 file rays fall outside
    // any whole block.
    EXPECT_EQ(first.size(), 1000u / (1000u / 7u));
    EXPECT_EQ(load(), first);
}

TEST(RayFileDocument, HeaderRefusalsLeaveTheDocumentAsItWas) {
    TempDir dir;
    DatHeader zemax;
    zemax.magic = ZemaxMagic;
    DatHeader tracePro;
    tracePro.magic = TraceProMagic;
    LucidShapeHeader lucid;
    // A LucidShape marker the header check refuses.
    lucid.marker = 0.5f;
    DisHeader asap;
    // A format marker the ASAP header check refuses.
    asap.formatMarker = 6;
    const std::string oneRay = RecordBytes(IndexedRays(1));
    struct Case {
        const char* name;
        RayFileType type;
        std::string bytes;  // "-" for a file that does not exist
        const char* message;
    };
    const Case cases[] = {
        {"missing file", RayFileZemax, "-", "Can not open file "},
        {"Zemax with a wrong magic", RayFileZemax, HeaderBytes(tracePro) + oneRay,
         "Bad file header. This is not DAT file."},
        {"empty Zemax fails its header check", RayFileZemax, "", "Bad file header. This is not DAT file."},
        {"Zemax without records", RayFileZemax, HeaderBytes(zemax), "They are no rays in this file."},
        {"TracePro with the Zemax magic", RayFileTracePro, HeaderBytes(zemax) + oneRay,
         "Bad file header. This is not SRC file."},
        {"empty TracePro has no rays", RayFileTracePro, "", "They are no rays in this file."},
        {"empty Speos has no rays", RayFileSpeos, "", "They are no rays in this file."},
        {"LucidShape marker above 0", RayFileLucidShape, HeaderBytes(lucid) + oneRay,
         "Bad file header. This is not RAY file."},
        {"ASAP without its marker", RayFileAsap, HeaderBytes(asap) + oneRay, "Bad file header. This is not DIS file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        const std::string path = dir.File("bad");
        ::unlink(path.c_str());
        if (c.bytes != "-") WriteBytes(path, c.bytes);
        auto file = CreateRayFileDocument(c.type);
        RecordingOverlay overlay;
        file->SetLoadingOverlay(&overlay);
        // An empty Zemax file fails its header check, while empty TracePro and Speos files report
        // no rays, so the formats check in different orders.
        EXPECT_FALSE(file->Load(path, 10));
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].text, c.message);
        EXPECT_EQ(messages.Messages()[0].caption, "Error");
        // After any refusal the document keeps its default state: no path, not saved, no rays, no
        // display buffer, and the overlay hidden again.
        EXPECT_TRUE(file->path.empty());
        EXPECT_FALSE(file->saved);
        EXPECT_EQ(file->rayCount, 0);
        EXPECT_FALSE(file->displayRays);
        EXPECT_FALSE(overlay.visible);
    }
}

TEST(RayFileDocument, FileWithMoreRaysThanAnInt32IsRefused) {
    TempDir dir;
    const std::string path = dir.File("huge.dat");
    WriteBytes(path, ZemaxFile(IndexedRays(1)));
    // A sparse file: its length claims 2^31 records without the disk space.
    const int64_t length = DatHeader::Bytes + (int64_t(1) << 31) * int64_t(sizeof(Ray));
    ASSERT_EQ(::truncate(path.c_str(), length), 0);
    RecordingMessages messages;
    DATFile file;
    EXPECT_FALSE(file.Load(path, 10));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], TooManyRaysText);
    EXPECT_EQ(file.rayCount, 0);
}

TEST(RayFileDocument, FullLoadMeasuresTheFile) {
    TempDir dir;
    const std::string path = dir.File("lamp.dat");
    std::vector<Ray> rays = {
        {-1, 2, 3, 1, 0, 0, 0.002f},
        {-4, -2, 1, 0, 0, 1, 20.0f},
        {-2, 0, 5, 0, 0, -1, 5.0f},
    };
    WriteBytes(path, ZemaxFile(rays, 25.0f, ZemaxCentimetre));
    DATFile file;
    RecordingOverlay overlay;
    file.SetLoadingOverlay(&overlay);
    ASSERT_TRUE(file.Load(path, 100));
    // Two passes in order: min and max first, then the read. Both carry "[bar]", since the ray
    // count is known from the length.
    EXPECT_EQ(overlay.shown,
              (std::vector<std::string>{"Finding min max values [bar]", "Reading data from lamp.dat [bar]"}));
    EXPECT_FALSE(overlay.visible);
    EXPECT_EQ(file.path, path);
    EXPECT_EQ(file.rayCount, 3);
    EXPECT_FLOAT_EQ(file.minX, -4);
    EXPECT_FLOAT_EQ(file.maxX, -1) << "all start points at negative x give a negative maxX";
    EXPECT_FLOAT_EQ(file.minFlux, 0.002f);
    EXPECT_FLOAT_EQ(file.maxFlux, 20.0f);
    EXPECT_DOUBLE_EQ(file.totalFlux, 25.0) << "the header's flux after a full load";
    EXPECT_EQ(file.unitText, "cm");
    EXPECT_FALSE(file.singleFlux);
    // A full load with a budget derives several values from the rays. lowestDecade −3 is the
    // decade of 0.002, and 20 lies in decade 1, so decades −3 to 1 give 5 lengths.
    EXPECT_FLOAT_EQ(file.maxRayLength, std::sqrt(1.0f + 4.0f + 25.0f));
    EXPECT_EQ(file.sceneRadius, file.maxRayLength);
    EXPECT_EQ(file.lowestDecade, -3);
    EXPECT_EQ(file.decadeLengthCount, 5);
    // The histogram sums the rays, 0.002 + 20 + 5, while totalFlux keeps the header's 25.
    EXPECT_NEAR(file.HistogramFluxTotal(), 25.002, 1e-5);
    EXPECT_TRUE(file.IsHeaderFluxConsistent()) << "25.0 and 25.002 agree to three digits";
    EXPECT_TRUE(file.colorScheme);
    EXPECT_TRUE(file.farFieldValid);
    EXPECT_EQ(file.shownRayCount, 3);
}

TEST(RayFileDocument, SingleFluxFileIsWhiteWithOneDecade) {
    TempDir dir;
    const std::string path = dir.File("single.dat");
    WriteBytes(path, ZemaxFile(IndexedRays(8, 0.5f), 4.0f));
    DATFile file;
    ASSERT_TRUE(file.Load(path, 100));
    EXPECT_TRUE(file.singleFlux);
    EXPECT_FALSE(file.colorScheme);
    ASSERT_EQ(file.decadeLengthCount, 1);
    // With one flux value there is one decade, whose length is the full maxRayLength. Every ray of
    // that flux gets that length.
    EXPECT_EQ(file.decadeLengths[0], file.maxRayLength);
    EXPECT_EQ(file.RayLength(0.5f, false), file.maxRayLength);
    const ColorRGBA white = file.RayColor(0.5f);
    // The four channels of the single colour sum to 4.0.
    EXPECT_EQ(white.red + white.green + white.blue + white.alpha, 4.0f);
    EXPECT_DOUBLE_EQ((*file.histograms[0])[14].countPercent, 100.0);
}

TEST(RayFileDocument, PerDecadeLengthsStayInsideTheTable) {
    DATFile file;
    file.minFlux = 1e-5f;
    file.maxFlux = 20.0f;
    file.maxRayLength = 7.0f;
    file.lowestDecade = -5;
    file.decadeLengthCount = 7;  // decades -5 .. 1
    file.decadeLengthStep = 1.0f;
    file.decadeLengths.reset(new float[7]);
    // Table entries 1 to 7 for decades −5 to 1, so decade d maps to entry d + 6.
    for (int i = 0; i < 7; ++i) file.decadeLengths[size_t(i)] = float(i + 1);
    struct Case {
        const char* name;
        float flux;
        float length;
    };
    // The expected values fit the decade's entry plus a tenth of the flux's leading digit. 2.5e-3
    // is decade −3, index 2, entry 3, digit 2, giving 3.2. Below-range flux clamps to index 0 and
    // keeps its digit, giving 1.2. Above-range flux clamps to the last entry, giving 7 + 0.1.
    // Negative and NaN flux take entry 0 with nothing added.
    const Case cases[] = {
        {"2.5e-3 is 3.2 steps", 2.5e-3f, 3.2f},
        {"below the lowest decade takes entry 0", 2.5e-9f, 1.2f},
        {"zero takes decade 0 without a digit", 0.0f, 6.0f},
        {"above the highest decade takes the last entry", 1e20f, 7.1f},
        {"negative flux takes entry 0", -3.0f, 1.0f},
        {"NaN takes entry 0", kNaN, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(file.RayLength(c.flux, false), c.length, 1e-5);
    }
    // With the linear rule the length fits maxRayLength · flux / maxFlux: 7 · 10/20 = 3.5, and
    // zero flux gives 0.
    EXPECT_FLOAT_EQ(file.RayLength(10.0f, true), 3.5f);
    EXPECT_EQ(file.RayLength(0.0f, true), 0.0f);
}

TEST(RayFileDocument, StatisticsOnlyLoadGathersFluxVectorAndFarField) {
    TempDir dir;
    const std::string path = dir.File("probe.dat");
    std::vector<Ray> rays = {{0, 0, 0, 1, 0, 0, 2.0f}, {0, 0, 0, 0, 0, 1, 3.0f}, {5, 5, 5, 0, -1, 0, 1.0f}};
    WriteBytes(path, ZemaxFile(rays, 99.0f));
    DATFile file;
    RecordingOverlay overlay;
    file.SetLoadingOverlay(&overlay);
    // Budget 0 gathers statistics only: no overlay is shown, no display set is built, and the
    // document is not marked saved.
    ASSERT_TRUE(file.Load(path, 0));
    EXPECT_TRUE(overlay.shown.empty());
    EXPECT_DOUBLE_EQ(file.totalFlux, 6.0) << "the sum of the rays, not the header's 99";
    // The flux vector is the flux-weighted sum of directions: 2·(1,0,0) + 3·(0,0,1) + 1·(0,−1,0) =
    // (2, −1, 3).
    EXPECT_EQ(file.GetFluxVector(), (std::array<float, 3>{2.0f, -1.0f, 3.0f}));
    EXPECT_TRUE(file.farFieldValid);
    const FarFieldGrid& grid = file.farField.grid;
    // Row gammaSteps of column 0 is where the far-field grid puts the +z direction; cell (0,0)
    // gets no ray.
    EXPECT_GT(file.farField.cells[grid.Index(0, grid.gammaSteps)], 0.0) << "the ray along +z lit the top";
    EXPECT_EQ(file.farField.cells[grid.Index(0, 0)], 0.0);
    EXPECT_FALSE(file.saved);
    EXPECT_FALSE(file.displayRays);
    EXPECT_EQ(file.loadedRayCount, 0);
}

TEST(RayFileDocument, NaNDirectionsAndZeroFluxesLoadWithoutNaN) {
    TempDir dir;
    for (const OddRays& c : NaNDirectionsAndZeroFluxes()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("odd.dat");
        WriteBytes(path, ZemaxFile(c.rays, 0.0f));
        for (int budget : {0, 10}) {
            DATFile file;
            // Both a statistics-only load and a full load run. Histograms are checked only after
            // the full load.
            ASSERT_TRUE(file.Load(path, budget));
            // Rays with NaN directions or zero flux must add nothing to any far-field cell.
            for (size_t i = 0; i < file.farField.grid.Cells(); ++i) ASSERT_EQ(file.farField.cells[i], 0.0);
            for (float v : file.GetFluxVector()) EXPECT_FALSE(std::isnan(v));
            if (budget == 0) continue;
            for (const HistogramBin& bin : *file.histograms[0]) {
                EXPECT_FALSE(std::isnan(bin.fluxPercent));
                EXPECT_FALSE(std::isnan(bin.countPercent));
            }
        }
    }
}

TEST(RayFileDocument, HistoryCompanionIsReadWhenItExists) {
    TempDir dir;
    const std::string path = dir.File("lamp.v2.dat");
    WriteBytes(path, ZemaxFile(IndexedRays(3)));
    {
        // Scoped, so this first document is destroyed before the companion file is written.
        DATFile file;
        ASSERT_TRUE(file.Load(path, 10));
        EXPECT_EQ(file.historyHtml, NoHistoryHtml);
    }
    // Byte 0xB0 is written as Latin-1. After the load it must appear as the UTF-8 bytes C2 B0.
    WriteBytes(dir.File("lamp.v2.html"), "<p>Filtered \xB0</p>");  // saved as Latin-1
    DATFile file;
    ASSERT_TRUE(file.Load(path, 10));
    EXPECT_EQ(file.historyHtml, "<p>Filtered \xC2\xB0</p>");

    struct Case {
        const char* name;
        const char* path;
        const char* companion;
    };
    // The companion path replaces only an extension found after the last slash, or appends .html
    // when there is none.
    const Case cases[] = {
        {"extension replaced", "/d/lamp.dat", "/d/lamp.html"},
        {"only the last extension", "/d/a.b.ray", "/d/a.b.html"},
        {"no extension", "/d/lamp", "/d/lamp.html"},
        {"a dot in a directory is no extension", "/d.x/lamp", "/d.x/lamp.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HistoryCompanionPath(c.path), c.companion);
    }
    // An FF FE byte-order mark makes the text UTF-16 little-endian, so 'h' and code unit 0xB0
    // become "h" plus C2 B0. A UTF-8 byte-order mark is dropped.
    EXPECT_EQ(DecodeReportText(std::string("\xFF\xFEh\0\xB0\0", 6)), "h\xC2\xB0");
    EXPECT_EQ(DecodeReportText("\xEF\xBB\xBFok"), "ok");
}

TEST(RayFileDocument, SecondPassIsRefusedWhileOneRuns) {
    TempDir dir;
    const std::string path = dir.File("busy.dat");
    WriteBytes(path, ZemaxFile(IndexedRays(20)));
    DATFile file;
    int refused = 0;
    ReentrantProgress progress;
    // Called from inside the running load. Both calls must return false while IsPassRunning is
    // true.
    progress.onYield = [&] {
        // What a click in the event loop would try while the file loads.
        EXPECT_TRUE(file.IsPassRunning());
        if (!file.Load(path, 10)) ++refused;
        if (!file.ComputeStatistics()) ++refused;
    };
    file.SetProgress(&progress);
    RecordingMessages messages;
    ASSERT_TRUE(file.Load(path, 10));
    EXPECT_GE(refused, 2) << "the pass yields at least once";
    EXPECT_FALSE(file.IsPassRunning());
    EXPECT_EQ(file.rayCount, 20);
    // Refused calls show no message to the user.
    EXPECT_TRUE(messages.Texts().empty());
    file.SetProgress(nullptr);
    // With the pass finished and no progress hook, statistics run again normally.
    EXPECT_TRUE(file.ComputeStatistics());
}

TEST(RayFileDocument, BinaryFormatsShareOnePipeline) {
    TempDir dir;
    const std::vector<Ray> rays = IndexedRays(6, 2.0f);
    DisHeader asap;
    asap.formatMarker = AsapFormatMarker;
    asap.flux = 12.0f;
    // Nine bytes copied with no terminator. The loader must read the unit from this padded text
    // and yield "mm".
    std::memcpy(asap.unitText, " MM units", 9);
    LucidShapeHeader lucid;
    lucid.marker = LucidShapeMarker;
    lucid.flux = 12.0f;
    SpeosHeader speos;
    speos.flux = 12.0f;
    for (float& m : speos.markers) m = SpeosMarker;
    DatHeader tracePro;
    tracePro.magic = TraceProMagic;
    tracePro.flux = 12.0f;
    struct Case {
        const char* name;
        RayFileType type;
        std::string bytes;
        const char* unit;
        const char* filter;
    };
    const Case cases[] = {
        {"ASAP", RayFileAsap, HeaderBytes(asap) + RecordBytes(rays), "mm", "ASAP files|*.dis"},
        {"Zemax", RayFileZemax, ZemaxFile(rays, 12.0f), "mm", "Zemax files|*.dat"},
        {"Speos", RayFileSpeos, HeaderBytes(speos) + SpeosRecordBytes(rays), "mm", "Speos files|*.ray"},
        {"LucidShape", RayFileLucidShape, HeaderBytes(lucid) + RecordBytes(rays), "mm", "Lucidshape files|*.ray"},
        {"TracePro", RayFileTracePro, HeaderBytes(tracePro) + RecordBytes(rays), "", "Tracepro files|*.src"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("f");
        WriteBytes(path, c.bytes);
        auto file = CreateRayFileDocument(c.type);
        ASSERT_TRUE(file->Load(path, 10));
        EXPECT_EQ(file->fileType, c.type);
        EXPECT_EQ(file->GetFileDialogFilter(), c.filter);
        EXPECT_EQ(file->rayCount, 6);
        // Every header says 12, and 6 rays of flux 2 also sum to 12, so header and rays agree in
        // each format.
        EXPECT_DOUBLE_EQ(file->totalFlux, 12.0);
        EXPECT_DOUBLE_EQ(file->HistogramFluxTotal(), 12.0);
        EXPECT_TRUE(file->IsHeaderFluxConsistent());
        // TracePro has an empty expected unit, so its unit text is not checked.
        if (*c.unit) {
            EXPECT_EQ(file->unitText, c.unit);
        }
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(SameRay(file->loadedRays[size_t(i)], rays[size_t(i)]));
    }
}

TEST(RayFileDocument, RealFilesLoadWithTheirCountsAndFluxes) {
    struct Case {
        const char* name;
        RayFileType type;
        const char* file;
        int rays;
        double headerFlux;  // totalFlux after a full load
        double raySum;
        bool consistent;
    };
    const Case cases[] = {
        {"Zemax, header flux 1 against 11", RayFileZemax, "ansys_test_08_dat.DAT", 11, 1.0, 11.0, false},
        {"Zemax with one lumen ray", RayFileZemax, "ansys_test_08_dat_flux_type_1.dat", 1, 1.0, 0.0015, false},
        {"Speos", RayFileSpeos, "ansys_test_08_ray.ray", 11, 686.415, 11.0, false},
        {"Speos reference", RayFileSpeos, "ansys_test_08_dat_reference.ray", 11, 679.551, 11.0, false},
        {"LightTools, 10k rays", RayFileLightTools, "tm25_Cyl10k.1.ray", 10000, 10000.0, 10000.0, true},
        {"LightTools, three rays", RayFileLightTools, "tm25_ThreeRays_Wavelength.1.txt", 3, 0.009319804, 0.009319804,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        auto file = CreateRayFileDocument(c.type);
        // displayRayCount must equal rayCount, so every file here, the 10000-ray one included,
        // stays within the show-all range of the default budget.
        ASSERT_TRUE(file->Load(std::string(LS_SHARED_DATA_DIR) + "/rays/" + c.file, kDefaultRenderedRayBudget));
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(file->rayCount, c.rays);
        EXPECT_EQ(file->displayRayCount, c.rays);
        // A full load reports the header's flux and a statistics-only load the ray sum. consistent
        // is true only where the two agree.
        EXPECT_NEAR(file->totalFlux, c.headerFlux, 1e-3 * c.headerFlux);
        EXPECT_NEAR(file->HistogramFluxTotal(), c.raySum, 1e-5 * c.raySum);
        EXPECT_EQ(file->IsHeaderFluxConsistent(), c.consistent);

        auto probe = CreateRayFileDocument(c.type);
        ASSERT_TRUE(probe->Load(std::string(LS_SHARED_DATA_DIR) + "/rays/" + c.file, 0));
        EXPECT_NEAR(probe->totalFlux, c.raySum, 1e-5 * c.raySum) << "statistics only: the sum of the rays";
    }
}

TEST(RayFileDocument, SpectralZemaxFileIsRefused) {
    RecordingMessages messages;
    DATFile file;
    EXPECT_FALSE(file.Load(std::string(LS_SHARED_DATA_DIR) + "/rays/ansys_test_08_sdf.sdf", 10));
    // The spectral file is refused with this one message and no other.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ZemaxSpectralText});
}

TEST(RayFileDocument, LightToolsWithoutDataLinesLoadsEmpty) {
    TempDir dir;
    const std::string path = dir.File("empty.txt");
    WriteBytes(path, "# LightTools\r\nLT_STARTOFDATA\r\nLT_ENDOFDATA\r\n");
    LToolsFile file;
    RecordingOverlay overlay;
    file.SetLoadingOverlay(&overlay);
    ASSERT_TRUE(file.Load(path, 10));
    EXPECT_EQ(overlay.shown.front(), "Finding min max values") << "no bar: the count is not known yet";
    // An empty data block still loads, with zero rays, a zero scene radius and a zero flux offset.
    EXPECT_EQ(file.rayCount, 0);
    EXPECT_EQ(file.displayRayCount, 0);
    EXPECT_EQ(file.sceneRadius, 0.0f);
    EXPECT_EQ(file.fluxOffset, 0);
    EXPECT_EQ(file.GetFileDialogFilter(), "LightTools files|*.txt");
}

TEST(RayFileDocument, ProbeGivesFluxVectorAndTotalByContent) {
    TempDir dir;
    const std::string path = dir.File("renamed.txt");  // a Zemax file whatever its name says
    WriteBytes(path, ZemaxFile({{0, 0, 0, 0, 1, 0, 2.0f}, {0, 0, 0, 0, 0, -1, 0.5f}}, 9.0f));
    double total = -1;
    // The file is recognised by its bytes, not its name. The vector is 2·(0,1,0) + 0.5·(0,0,−1),
    // and total is the ray sum 2.5, not the header's 9.
    EXPECT_EQ(ProbeRayFileInfo(path, total), (std::array<float, 3>{0.0f, 2.0f, -0.5f}));
    EXPECT_DOUBLE_EQ(total, 2.5);

    RecordingMessages messages;
    const std::string other = dir.File("other.bin");
    WriteBytes(other, "not a ray file");
    total = -1;
    // A file that is not a ray file, and one that does not exist, both give a zero vector and
    // leave total unchanged at −1.
    EXPECT_EQ(ProbeRayFileInfo(other, total), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(ProbeRayFileInfo(dir.File("missing.dat"), total), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(total, -1.0);
}

// A file cut short is compared by the rays it holds, and the user is told,
// as when the file is opened.
TEST(RayFileDocument, ProbeOfAFileShorterThanItsHeaderSaysSo) {
    TempDir dir;
    const std::string path = dir.File("cut.dat");
    WriteBytes(path, ZemaxFile({{0, 0, 0, 0, 1, 0, 2.0f}, {0, 0, 0, 0, 0, -1, 0.5f}, {0, 0, 0, 1, 0, 0, 4.0f}}, 9.0f));
    // Two of the three records remain, so the third ray's 4·(1,0,0) is missing from the vector.
    ASSERT_EQ(::truncate(path.c_str(), DatHeader::Bytes + 2 * int64_t(sizeof(Ray))), 0);
    RecordingMessages messages;
    double total = -1;
    EXPECT_EQ(ProbeRayFileInfo(path, total), (std::array<float, 3>{0.0f, 2.0f, -0.5f}));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, path + "\nThe header announces 3 rays; the file holds 2 whole rays.");
    // One warning naming the path, the announced count and the whole rays found.
    EXPECT_EQ(messages.Messages()[0].icon, MessageIcon::Warning);
}
