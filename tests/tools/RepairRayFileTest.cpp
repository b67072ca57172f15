/*
 * Tests the repair tool's naming and text helpers, and RepairRayFile, which rewrites a ray file to
 * a given ray count and total flux. A successful repair shows no message and reports the produced
 * path. A refused one shows exactly one message, leaves the produced path empty and writes no
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "rayfile/ConversionFixtures.h"
#include "rayfile/RayDetection.h"
#include "rayfile/SubsetExport.h"
#include "support/Fakes.h"
#include "tools/RepairRayFile.h"

namespace fs = std::filesystem;

TEST(RepairNames, OutputNameLabelsAndTitle) {
    struct Case {
        const char* path;
        double flux;
        int64_t count;
        const char* output;
    };
    // The flux, in two-decimal scientific notation, and the count are appended in brackets before
    // the extension, whose case is kept. With no extension, as in "/d.v2/lamp", they end the name.
    const Case cases[] = {
        {"/d/lamp.dat", 1000.0, 250000, "/d/lamp[1.00e+03][250000].dat"},
        {"/d/ansys_test_08_dat.DAT", 1.0, 11, "/d/ansys_test_08_dat[1.00e+00][11].DAT"},
        {"/d.v2/lamp", 0.5, 3, "/d.v2/lamp[5.00e-01][3]"},
        {"/d/lamp_Speos.ray", 686.415, 11, "/d/lamp_Speos[6.86e+02][11].ray"},
    };
    // Both passes expect the same text, so the locale's decimal comma never enters the names or
    // labels.
    for (bool german : {false, true}) {
        std::unique_ptr<ScopedGermanLocale> locale;
        if (german) locale = std::make_unique<ScopedGermanLocale>();
        for (const Case& c : cases) EXPECT_EQ(RepairOutputName(c.path, c.flux, c.count), c.output);
        EXPECT_EQ(RepairChoiceLabel(RepairHeaderChoiceText, 1.0),
                  "Repair the file using header information (1.00e+00 lm)");
    }
    EXPECT_EQ(RandomCheckTitle(10000), "Rays in file = 10000");
    EXPECT_EQ(ReadFieldCount("20000"), 20000);
    // Only the leading integer counts: "1,5" reads 1, text with no digits reads 0, "1e999" reads
    // 0, and a value beyond int64 saturates to INT64_MAX.
    EXPECT_EQ(ReadFieldCount("1,5"), 1);
    EXPECT_EQ(ReadFieldCount("abc"), 0);
    EXPECT_EQ(ReadFieldCount("-"), 0);
    EXPECT_EQ(ReadFieldCount("-7"), -7);
    EXPECT_EQ(ReadFieldCount("1e999"), 0);
    EXPECT_EQ(ReadFieldCount("99999999999999999999"), INT64_MAX);
}

TEST(RepairRayFile, RealZemaxFileWithTheHeaderFlux) {
    TempDir dir;
    const std::string source = dir.File("ansys_test_08_dat.DAT");
    fs::copy_file(std::string(LS_SHARED_DATA_DIR) + "/rays/ansys_test_08_dat.DAT", source);
    RecordingMessages messages;
    std::string produced;
    // Asks for 11 rays and 1.0 in total, with no progress callback.
    ASSERT_TRUE(RepairRayFile(source, 11, 1.0, nullptr, produced));
    EXPECT_TRUE(messages.Texts().empty());
    // The produced name ends in a lower-case .dat even though the source extension is .DAT.
    EXPECT_EQ(produced, dir.File("ansys_test_08_dat[1.00e+00][11].dat"));
    const std::vector<Ray> rays = ReadRays(RayFileZemax, produced);
    ASSERT_EQ(rays.size(), 11u);
    EXPECT_NEAR(FluxSum(rays), 1.0, 1e-6);
    RayFileLayout layout;
    // The header is read back to show that its flux and ray count were rewritten too, not only the
    // records.
    ASSERT_TRUE(ReadRayFileLayout(produced, RayFileZemax, layout));
    EXPECT_NEAR(layout.headerFlux, 1.0, 1e-6);
    EXPECT_EQ(layout.dat.rayCount, 11);
}

TEST(RepairRayFile, RefusalsWriteNothing) {
    TempDir dir;
    std::vector<Ray> dark = NumberedRays(4);
    for (Ray& ray : dark) ray.flux = 0;
    WriteSourceFile(RayFileZemax, dir.File("dark.dat"), dark);
    WriteBytes(dir.File("notrays.dat"), "plain text");
    struct Case {
        const char* name;
        std::string path;
        double flux;
        std::string message;
    };
    for (const Case& c :
         {Case{"rays sum to 0", dir.File("dark.dat"), 1.0, NoFluxToRescaleText},
          Case{"no longer a ray file", dir.File("notrays.dat"), 1.0, NoLongerRayFileText + dir.File("notrays.dat")},
          Case{"removed", dir.File("gone.dat"), 1.0, NoLongerRayFileText + dir.File("gone.dat")}}) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        std::string produced;
        EXPECT_FALSE(RepairRayFile(c.path, 4, c.flux, nullptr, produced));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(produced.empty());
    }
    // Only dark.dat and notrays.dat remain, so no refusal left an output.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2);
}
