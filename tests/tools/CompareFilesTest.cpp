/*
 * Tests the compare-files tool end to end. It covers numbered list items, the score and colour
 * given to the angle between two files' flux vectors, and the semicolon CSV export, checked byte
 * for byte in the C and German locales. It also runs real and broken ray files and the text writer
 * that reports failures through the recording message sink.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "rayfile/ConversionFixtures.h"
#include "rayfile/RayFileDocument.h"
#include "support/Fakes.h"
#include "tools/CompareFiles.h"

namespace {
// Returns a unit vector in the x-z plane, turned from +z toward +x by `degrees`. For example, 90
// gives (1, 0, 0).
std::array<float, 3> InXz(double degrees) {
    const double a = degrees * M_PI / 180.0;
    return {float(std::sin(a)), 0.0f, float(std::cos(a))};
}
}  // namespace

// The path is everything after the first " - ", so dashes and blanks inside it survive.
// Renumbering after an item is removed gives 1..n in list order.
TEST(CompareFilesList, ItemsNumberedAndRenumbered) {
    EXPECT_EQ(CompareListItem(3, "/data/a-b c.dat"), "3 - /data/a-b c.dat");
    EXPECT_EQ(CompareListItemPath("3 - /data/a-b c.dat"), "/data/a-b c.dat");
    EXPECT_EQ(CompareListItemPath("12 - /x"), "/x");
    EXPECT_EQ(RenumberCompareList({"1 - /a.dat", "3 - /c-d.dat"}),
              (std::vector<std::string>{"1 - /a.dat", "2 - /c-d.dat"}));
}

TEST(CompareVectors, AnglesAndColours) {
    struct Case {
        const char* name;
        std::array<float, 3> a, b;
        const char* text;
        CompareColour colour;
    };
    // In these cases the score is 100 minus the angle in degrees, floored at 0: 45 degrees gives
    // 55 %, 90 gives 10 % and 120 gives 0 %. Here 80 % is green, 55 % orange and 30 % red.
    const Case cases[] = {
        {"same direction", InXz(0), InXz(0), "100 %", CompareColour::Green},
        // A cosine rounded past 1 would give "nan".
        {"nearly parallel, rounded",
         {0.57735026f, 0.57735026f, 0.57735026f},
         {0.57735026f, 0.57735026f, 0.57735026f},
         "100 %",
         CompareColour::Green},
        {"45 degrees", InXz(0), InXz(45), "55 %", CompareColour::Orange},
        {"70 degrees", InXz(0), InXz(70), "30 %", CompareColour::Red},
        {"20 degrees", InXz(10), InXz(30), "80 %", CompareColour::Green},
        {"90 degrees", InXz(0), InXz(90), "10 %", CompareColour::Red},
        {"120 degrees", InXz(0), InXz(120), "0 %", CompareColour::Red},
        {"opposite", InXz(0), InXz(180), "0 %", CompareColour::Red},
        {"a file without vector", {0, 0, 0}, InXz(0), "0 %", CompareColour::Red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompareCell cell = CompareVectors(c.a, c.b);
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.colour, c.colour);
        // The text must not depend on which file comes first.
        EXPECT_EQ(CompareVectors(c.b, c.a).text, c.text);
    }
}

TEST(CompareCsv, GoldenBytesInAnyLocale) {
    const std::vector<std::array<float, 3>> vectors = {{0, 0, 2}, {0, 3, 0}, {0, 0, 0}};
    const std::vector<double> fluxes = {999.9, 1000.0, 5.0};
    // The letter before ".dat" picks the index: "/d/b.dat" gives 'b' - 'a' = 1. Index 2 plays a
    // file that did not load: a zero vector, with flux left unset.
    const FluxVectorProbe probe = [&](const std::string& path, double& flux) {
        const size_t i = size_t(path[path.size() - 5] - 'a');
        if (i == 2) return std::array<float, 3>{0, 0, 0};  // did not load
        flux = fluxes[i];
        return vectors[i];
    };
    const std::vector<std::string> items = {"1 - /d/a.dat", "2 - /d/b.dat", "3 - /d/c.dat"};
    // Vectors print normalised, with their length as intensity: (0, 0, 2) gives 0, 0, 1 and 2.00.
    // The a-b pair is 90 degrees apart and scores 10 %. The unloaded file scores 0 % against each,
    // and the diagonal is empty.
    const std::string golden =
        "File;Luminous Flux;Vector X;Vector Y;Vector Z;Vector Intensity\r\n"
        "1 - /d/a.dat; 999.9; 0.000; 0.000; 1.000; 2.00\r\n"
        "2 - /d/b.dat; 1000; 0.000; 1.000; 0.000; 3.00\r\n"
        "3 - /d/c.dat; 0.0; 0.000; 0.000; 0.000; 0.00\r\n"
        "\r\n"
        "Compare table;1;2;3;\r\n"
        "1;;10 %;0 %;\r\n"
        "2;10 %;;0 %;\r\n"
        "3;0 %;0 %;;\r\n";
    // The same bytes under a decimal-comma locale show that numbers are formatted without the
    // locale. The pointer keeps the locale to the second pass only.
    for (bool german : {false, true}) {
        SCOPED_TRACE(german ? "decimal comma" : "C locale");
        std::unique_ptr<ScopedGermanLocale> locale;
        if (german) locale = std::make_unique<ScopedGermanLocale>();
        const std::vector<CompareEntry> entries = CompareFiles(items, probe);
        EXPECT_EQ(CompareCsv(entries, CompareTable(entries)), golden);
        EXPECT_EQ(VectorInfoText(2, entries[1].vector), "File (2) vector = x[0.0000]   y[1.0000]   z[0.0000]");
    }
    // An empty list still gives the header row, a blank line and a bare "Compare table;".
    EXPECT_EQ(CompareCsv({}, {}),
              "File;Luminous Flux;Vector X;Vector Y;Vector Z;Vector Intensity\r\n\r\nCompare table;\r\n");
}

// The real +z files agree; a copy turned 90 degrees about X does not; a
// file that does not load points nowhere.
TEST(CompareFiles, RealFiles) {
    TempDir dir;
    const std::string zemax = std::string(LS_SHARED_DATA_DIR) + "/rays/ansys_test_08_dat.DAT";
    const std::string speos = std::string(LS_SHARED_DATA_DIR) + "/rays/ansys_test_08_ray.ray";
    // (l, m, n) becomes (l, -n, m), which turns the rays 90 degrees about x, so the +z vector of
    // the original becomes (0, -1, 0).
    std::vector<Ray> rays = ReadRays(RayFileZemax, zemax);
    for (Ray& ray : rays) {
        const float m = ray.m;
        ray.m = -ray.n;
        ray.n = m;
    }
    WriteSourceFile(RayFileZemax, dir.File("turned.dat"), rays);
    WriteBytes(dir.File("broken.dat"), "no ray file");
    // Captures the load error of broken.dat so it is not shown.
    RecordingMessages messages;
    const std::vector<CompareEntry> entries = CompareFiles({CompareListItem(1, zemax), CompareListItem(2, speos),
                                                            CompareListItem(3, dir.File("turned.dat")),
                                                            CompareListItem(4, dir.File("broken.dat"))},
                                                           ProbeRayFileInfo);
    // Rows and columns follow the list order: 0 is the Zemax file, 1 the Speos file, 2 the turned
    // copy and 3 the broken file.
    const auto table = CompareTable(entries);
    EXPECT_EQ(table[0][1].text, "100 %");
    EXPECT_EQ(table[0][1].colour, CompareColour::Green);
    EXPECT_EQ(table[0][2].text, "10 %");
    EXPECT_EQ(table[2][1].colour, CompareColour::Red);
    EXPECT_EQ(table[3][0].text, "0 %");
    EXPECT_EQ(entries[3].flux, 0.0);
    EXPECT_EQ(entries[0].vector, (std::array<float, 3>{0, 0, 1}));
    EXPECT_NEAR(entries[0].length, 11.0f, 1e-4);
    EXPECT_TRUE(table[1][1].text.empty());
}

// Both failures report "Can not write file", the path and the system error text on a second line.
TEST(WriteTextFile, CommitsOrKeepsTheOldFile) {
    TempDir dir;
    RecordingMessages messages;
    ASSERT_TRUE(WriteTextFile(dir.File("a.csv"), "x;y\r\n"));
    EXPECT_EQ(ReadBytes(dir.File("a.csv")), "x;y\r\n");
    std::filesystem::create_directory(dir.File("sub"));
    EXPECT_FALSE(WriteTextFile(dir.File("sub"), "z"));
    EXPECT_FALSE(WriteTextFile(dir.File("none/a.csv"), "z"));
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Can not write file " + dir.File("sub") + "\nIs a directory",
                                                          "Can not write file " + dir.File("none/a.csv") +
                                                              "\nNo such file or directory"}));
    // Only a.csv and sub remain, so the failed writes left no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}
