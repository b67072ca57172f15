/*
 * Tests for reading and writing the settings file and for finding the program's directory.
 * ParseConfig gets a table of texts, and each row says which of its two values it should accept:
 * an integer budget taken from the third word of the first line, and an output directory taken
 * from the whole second line. FormatConfig output must read back through ParseConfig. LoadSettings
 * runs against temporary directories to check the globals it sets and the Output folder it makes,
 * and WriteConfigFile is made to fail to show that the previous file survives. FindAppPath gets a
 * fake existence check, so only the given file set decides its answer.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <set>

#include "app/AppSettings.h"
#include "core/InputFile.h"
#include "core/Settings.h"
#include "support/Fakes.h"

// One row: the text to parse and, for each value, whether ParseConfig should report it and what it
// should be. The value is compared only when the row expects it to be present.
struct ConfigCase {
    const char* name;
    std::string text;
    bool hasBudget;
    int budget;
    bool hasOutput;
    std::string output;
};

TEST(ParseConfig, Table) {
    // Long enough that the parser drops the line carrying it. The two over-long cases show that
    // dropping the first line still lets the second line through.
    const std::string longLine(1100, 'a');
    // The rows pin down the budget rule. The third word must start with digits, with an optional
    // plus, and anything after them is ignored, so "a b 77abc" gives 77. The value must lie from 1
    // to 50000000: 0, -5, 50000001 and a number past int all give no budget. An empty or missing
    // second line gives no directory, and blanks inside the directory are kept.
    const ConfigCase cases[] = {
        {"as the program writes it", "[Anzahl_rendered_rays] = 100000\n/data/out/\n", true, 100000, true, "/data/out/"},
        {"any two words are ignored", "foo bar 1234\n/x/\n", true, 1234, true, "/x/"},
        {"CRLF line ends", "[Anzahl_rendered_rays] = 1000000\r\n/data/out/\r\n", true, 1000000, true, "/data/out/"},
        {"one line keeps the default directory", "[Anzahl_rendered_rays] = 5000", true, 5000, false, ""},
        {"no integer", "[Anzahl_rendered_rays] = many\n/x/\n", false, 0, true, "/x/"},
        {"digits followed by junk", "a b 77abc\n", true, 77, false, ""},
        {"plus sign", "a b +42\n", true, 42, false, ""},
        {"zero", "a b 0\n", false, 0, false, ""},
        {"negative", "a b -5\n", false, 0, false, ""},
        {"above the limit", "a b 50000001\n", false, 0, false, ""},
        {"at the limit", "a b 50000000\n", true, 50000000, false, ""},
        {"overflows int", "a b 99999999999999\n", false, 0, false, ""},
        {"only one word", "a 12\n", false, 0, false, ""},
        {"over-long word", std::string(300, 'w') + " b 12\n", false, 0, false, ""},
        {"over-long first line", "a b 12 " + longLine + "\n/x/\n", false, 0, true, "/x/"},
        {"over-long second line", "a b 12\n/" + longLine + "\n", true, 12, false, ""},
        {"empty second line", "a b 12\n\n", true, 12, false, ""},
        {"empty file", "", false, 0, false, ""},
        {"directory with blanks", "a b 9\n/my data/out put/\n", true, 9, true, "/my data/out put/"},
    };
    // All rows run in one test, so the trace names the failing row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigValues v = ParseConfig(c.text);
        EXPECT_EQ(v.hasBudget, c.hasBudget);
        if (c.hasBudget) {
            EXPECT_EQ(v.budget, c.budget);
        }
        EXPECT_EQ(v.hasOutputDirectory, c.hasOutput);
        if (c.hasOutput) {
            EXPECT_EQ(v.outputDirectory, c.output);
        }
    }
}

// Checks the exact written layout as well as the round trip, so a change to FormatConfig's text
// breaks this test even if ParseConfig still reads it.
TEST(ParseConfig, ReadsWhatFormatConfigWrites) {
    const std::string text = FormatConfig(777, "/tmp/o/");
    EXPECT_EQ(text, "[Anzahl_rendered_rays] = 777\n/tmp/o/\n");
    const ConfigValues v = ParseConfig(text);
    EXPECT_EQ(v.budget, 777);
    EXPECT_EQ(v.outputDirectory, "/tmp/o/");
}

// program is the path the program was started by, cwd the working directory, path a
// colon-separated search list. expected is the directory found, or empty when none is.
struct AppPathCase {
    const char* name;
    std::string program, cwd, path;
    std::string expected;
};

TEST(FindAppPath, Table) {
    // "/home/u/build/./LumaScope" is listed so the dot-relative case finds the joined path as
    // written; its expected result keeps the "." unnormalised.
    const std::set<std::string> files = {"/opt/ls/bin/LumaScope", "/home/u/build/LumaScope", "/usr/local/bin/LumaScope",
                                         "/home/u/build/./LumaScope"};
    auto isFile = [&](const std::string& p) { return files.count(p) > 0; };
    // An absolute path gives its directory without any existence check. A path with a slash is
    // joined to cwd and the search list is ignored: that case lists a directory holding the
    // program but still expects /home/u/build. A bare name is searched through the list in order,
    // and empty or relative entries are passed over.
    const AppPathCase cases[] = {
        {"absolute", "/opt/ls/bin/LumaScope", "/home/u", "", "/opt/ls/bin"},
        {"absolute, even if missing", "/nowhere/LumaScope", "/home/u", "", "/nowhere"},
        {"in the root", "/LumaScope", "/", "", "/"},
        {"relative to the working directory", "build/LumaScope", "/home/u", "/usr/local/bin", "/home/u/build"},
        {"dot-relative", "./LumaScope", "/home/u/build", "", "/home/u/build/."},
        {"bare name found through PATH", "LumaScope", "/tmp", "/usr/bin:/usr/local/bin", "/usr/local/bin"},
        {"first PATH entry wins", "LumaScope", "/tmp", "/opt/ls/bin:/usr/local/bin", "/opt/ls/bin"},
        {"relative PATH entries are skipped", "LumaScope", "/tmp", "bin::/usr/local/bin", "/usr/local/bin"},
        {"not found", "LumaScope", "/tmp", "/usr/bin", ""},
        {"empty program path", "", "/tmp", "/usr/local/bin", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindAppPath(c.program, c.cwd, c.path, isFile), c.expected);
    }
}

// The one-argument form reads the real environment. A name found nowhere still gives a non-empty
// directory other than the root.
TEST(FindAppPath, RealLookupNeverGivesRootOrNothing) {
    const std::string found = FindAppPath("no-such-program-anywhere");
    EXPECT_FALSE(found.empty());
    EXPECT_NE(found, "/");
}

// The config uses CRLF ends and a directory without a trailing slash, and GetOutputDirectory gives
// it back with one. The Output folder is still created under the given directory even though
// output points elsewhere.
TEST(LoadSettings, ReadsConfigAndCreatesOutput) {
    TempDir dir;
    WriteBytes(dir.File("Config.ini"), "[Anzahl_rendered_rays] = 1234\r\n/elsewhere/out\r\n");
    LoadSettings(dir.Path());
    EXPECT_EQ(RenderedRayBudget.load(), 1234);
    EXPECT_EQ(GetOutputDirectory(), "/elsewhere/out/");
    EXPECT_EQ(ConfigFilePath, dir.File("Config.ini"));
    EXPECT_TRUE(DirectoryExists(dir.File("Output")));
    // RenderedRayBudget is a global shared by every test, so it is put back to its default for the
    // tests that follow.
    RenderedRayBudget = kDefaultRenderedRayBudget;
}

TEST(LoadSettings, MissingConfigGivesDefaultsAndIsNotCreated) {
    TempDir dir;
    // Reset first, because an earlier test in the process may have left another budget behind.
    RenderedRayBudget = kDefaultRenderedRayBudget;
    LoadSettings(dir.Path());
    // With no Config.ini the budget stays at the default, 250000. The output directory becomes
    // <dir>/Output/, and no config file is written.
    EXPECT_EQ(RenderedRayBudget.load(), 250000);
    EXPECT_EQ(GetOutputDirectory(), dir.File("Output") + "/");
    EXPECT_FALSE(FileExists(dir.File("Config.ini")));
}

// JoinPath leaves exactly one slash where the parts meet, and an empty first part returns the
// second as it is. SetOutputDirectory adds a trailing slash only when one is missing.
TEST(Settings, JoinPathAndOutputDirectoryEndInOneSlash) {
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(JoinPath("", "b"), "b");
    SetOutputDirectory("/x/y");
    EXPECT_EQ(GetOutputDirectory(), "/x/y/");
    SetOutputDirectory("/x/y/");
    EXPECT_EQ(GetOutputDirectory(), "/x/y/");
}

// Under a locale that writes a decimal comma, integers must still be written and read with no
// grouping or other change.
TEST(ParseConfig, GermanLocaleChangesNothing) {
    ScopedGermanLocale german;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    // Without this guard, a machine lacking the German locale would pass the test without testing
    // anything.
    EXPECT_STREQ(buffer, "1,5") << "the locale must really be German for this test to prove anything";
    EXPECT_EQ(FormatConfig(1234567, "/o/"), "[Anzahl_rendered_rays] = 1234567\n/o/\n");
    EXPECT_EQ(ParseConfig("a b 1234567\n").budget, 1234567);
}

// A settings command that cannot write (a full disk, a read-only folder)
// leaves the Config.ini of the last start as it was, never an emptied one;
// one that can replaces it whole.
TEST(WriteConfigFile, AFailedWriteKeepsThePreviousFile) {
    // The content that each failing write must leave untouched.
    const std::string previous = FormatConfig(100000, "/old/out/");
    // 4000 characters make the new text larger than the 100-byte limit of the full-disk case, so
    // that write fails partway through.
    const std::string longDirectory = "/" + std::string(4000, 'd') + "/";
    struct Case {
        const char* name;
        bool readOnlyFolder;
        long fileSizeLimit;  // 0: none
    };
    const Case cases[] = {
        {"full disk", false, 100},
        {"read-only folder", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("Config.ini");
        WriteBytes(path, previous);
        // Held in an optional so only the read-only case changes the folder's permissions. reset
        // restores them before the checks and before TempDir removes the folder.
        std::optional<ReadOnlyFolder> readOnly;
        if (c.readOnlyFolder) readOnly.emplace(dir.Path());
        const bool written = c.fileSizeLimit > 0
                                 ? WithFileSizeLimit(c.fileSizeLimit,
                                                     [&] { return WriteConfigFile(path, 500000, longDirectory); })
                                 : WriteConfigFile(path, 500000, longDirectory);
        readOnly.reset();
        EXPECT_FALSE(written);
        EXPECT_EQ(ReadBytes(path), previous);
        // Config.ini must be the only entry, so the failed write left no other file beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a temporary was left";
    }
    // After the failures, a write that can succeed replaces the whole file with the new text.
    TempDir dir;
    WriteBytes(dir.File("Config.ini"), previous);
    ASSERT_TRUE(WriteConfigFile(dir.File("Config.ini"), 500000, "/new/out/"));
    EXPECT_EQ(ReadBytes(dir.File("Config.ini")), FormatConfig(500000, "/new/out/"));
}
