/*
 * Checks the ray-file unit converter's helpers without any window. It covers how a destination
 * path is built from the source and the chosen output, which message CheckUnitConversion returns
 * for each bad source/output pair, and how flux figures become display text. Those figures are
 * read from real shared-data files or taken from a hand-made rewrite result. File-system cases run
 * against a copy placed in a temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Fakes.h"
#include "tools/RayConverter.h"
#include "tools/UnitConverter.h"

namespace {
// Ends in a slash, so file names are appended directly.
const std::string kRays = std::string(LS_SHARED_DATA_DIR) + "/rays/";
}

TEST(UnitConverterDestination, TakesTheSourceExtension) {
    struct Case {
        const char* source;
        const char* output;
        const char* destination;
    };
    // The destination keeps the output's directory and stem but takes the source's extension.
    // "/out/new.txt" with "lamp.ray" gives "/out/new.ray". An extensionless source strips the
    // output's extension. A dot in a directory name such as "/out.d" is not taken as an extension.
    const Case cases[] = {
        {"/rays/lamp.ray", "/out/new.txt", "/out/new.ray"},     {"/rays/lamp.ray", "/out/new", "/out/new.ray"},
        {"/rays/lamp.dat", "/out.d/new", "/out.d/new.dat"},     {"/rays.v1/lamp", "/out/new.txt", "/out/new"},
        {"/rays/lamp.ray", "/rays/lamp.dat", "/rays/lamp.ray"},
    };
    // Streaming the output path names the failing case in the report.
    for (const Case& c : cases) EXPECT_EQ(UnitConverterDestination(c.source, c.output), c.destination) << c.output;
}

TEST(CheckUnitConversion, ChecksInOrder) {
    TempDir dir;
    const std::string source = dir.File("lamp.ray");
    // A real ray file is copied in so the "all well" case has a readable source.
    std::filesystem::copy_file(kRays + "ansys_test_08_ray.ray", source);
    // A directory that still carries the ".ray" extension, so only its being a directory can make
    // that case fail.
    std::filesystem::create_directory(dir.File("adir.ray"));
    struct Case {
        const char* name;
        std::string source, output;
        std::optional<std::string> message;
    };
    // In the "another extension" case, "lamp.dat" resolves to "lamp.ray" because the destination
    // takes the source's extension. That makes it the source itself.
    const std::vector<Case> cases = {
        {"all well", source, dir.File("new.txt"), std::nullopt},
        {"no output chosen", source, "", SelectValidFilesText},
        {"source missing", dir.File("gone.ray"), dir.File("new.ray"), SelectValidFilesText},
        {"source a directory", dir.File("adir.ray"), dir.File("new.ray"), SelectValidFilesText},
        {"output the source", source, source, DestinationDiffersText},
        {"output the source under another extension", source, dir.File("lamp.dat"), DestinationDiffersText},
        {"output directory missing", source, dir.File("none/new.ray"), NotEnoughDiskSpaceText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = CheckUnitConversion(c.source, c.output);
        // Presence is asserted first, so an unexpected empty result stops before the optional is
        // dereferenced.
        ASSERT_EQ(bool(message), bool(c.message));
        if (message) {
            EXPECT_EQ(message->text, *c.message);
            // Only the disk-space text is captioned "Error"; every other message is captioned
            // "Message".
            EXPECT_EQ(message->caption, *c.message == NotEnoughDiskSpaceText ? "Error" : "Message");
        }
    }
}

TEST(UnitInfo, RealFilesAndResults) {
    // The expected texts use a point, so the number formatting must not follow the German decimal
    // comma.
    ScopedGermanLocale german;
    const auto speos = SourceUnitInfo(kRays + "ansys_test_08_ray.ray");
    ASSERT_TRUE(speos);
    EXPECT_EQ(speos->label, "Info");
    EXPECT_EQ(speos->rayCount, "11");
    EXPECT_EQ(speos->lumen, "6.86e+02 lm");
    EXPECT_EQ(speos->watt, "1.00e+00 w");
    const auto zemax = SourceUnitInfo(kRays + "ansys_test_08_dat.DAT");
    ASSERT_TRUE(zemax);
    EXPECT_EQ(zemax->rayCount, "11");
    EXPECT_EQ(zemax->lumen, "1.00e+00 lm");
    // A Zemax file carries no watt figure, so that field falls back to "No information".
    EXPECT_EQ(zemax->watt, "No information");
    // These two files and a missing path each yield an empty optional rather than partly filled
    // text.
    EXPECT_FALSE(SourceUnitInfo(kRays + "tm25_Cyl10k.1.ray"));
    EXPECT_FALSE(SourceUnitInfo(kRays + "tm25_ThreeRays_PowerOnly.1.ray"));
    EXPECT_FALSE(SourceUnitInfo(kRays + "missing.ray"));

    FluxRewriteResult result;
    result.handled = result.written = true;
    result.rayCount = 11;
    // 7513 is shown with three significant digits in exponent form: "7.51e+03 lm".
    result.lumen = 7513.0f;
    result.watt = 11.0f;
    const UnitInfo info = RewriteUnitInfo(result);
    EXPECT_EQ(info.label, "New info");
    EXPECT_EQ(info.lumen, "7.51e+03 lm");
    EXPECT_EQ(info.watt, "1.10e+01 w");
    // Clearing the optional watt value gives the same fallback text as a file without one.
    result.watt.reset();
    EXPECT_EQ(RewriteUnitInfo(result).watt, "No information");
}
