/*
 * Tests the ray-file randomizer: how it names its output, its title and phase labels, and what it
 * does to real files and to failing inputs. The Zemax case shuffles a copied sample in place and
 * checks that the size and the leading bytes are unchanged, and that the same rays come back in a
 * new order. The LightTools case sends text through ASAP and back to text, and checks that files
 * beside the source are left alone. The failure cases require a false return, one message, an
 * empty output path and no files left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "rayfile/ConversionFixtures.h"
#include "rayfile/RayDetection.h"
#include "support/Fakes.h"
#include "tools/RandomizeFile.h"

namespace fs = std::filesystem;

namespace {
// Copies a shared sample into the temporary directory, so the shuffle works on a copy and the
// shared data stays intact; returns the copy's path.
std::string CopyRealFile(const TempDir& dir, const std::string& name) {
    const std::string target = dir.File(name);
    fs::copy_file(std::string(LS_SHARED_DATA_DIR) + "/rays/" + name, target);
    return target;
}

// Sorted, so the listing can be compared with a fixed expected list whatever order the directory
// iterator yields.
std::vector<std::string> FileNames(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Orders rays by position, then flux. Sorting both the source and the shuffled rays with it makes
// them comparable regardless of the order the shuffle produced.
bool ByPosition(const Ray& a, const Ray& b) {
    return std::tie(a.x, a.y, a.z, a.flux) < std::tie(b.x, b.y, b.z, b.flux);
}
}  // namespace

TEST(RandomizeNames, OutputNameAndTitle) {
    struct Case {
        const char* path;
        const char* output;
        const char* title;
    };
    const Case cases[] = {
        {"/data/lamp.dat", "/data/lamp[RANDOM].dat", "SHUFFLING :  LAMP.DAT"},
        {"/data/ansys_test_08_dat.DAT", "/data/ansys_test_08_dat[RANDOM].DAT", "SHUFFLING :  ANSYS_TEST_08_DAT.DAT"},
        {"/data/tm25_Cyl10k.1.ray", "/data/tm25_Cyl10k.1[RANDOM].ray", "SHUFFLING :  TM25_CYL10K.1.RAY"},
        // The only '.' stands in a directory name: the file has no extension.
        {"/my.data/lamp", "/my.data/lamp[RANDOM]", "SHUFFLING :  LAMP"},
        {"lamp", "lamp[RANDOM]", "SHUFFLING :  LAMP"},
        {"/a\\b/c.dat", "/a\\b/c[RANDOM].dat", "SHUFFLING :  A\\B/C.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The tag goes before the last '.' of the file name only. For "/data/tm25_Cyl10k.1.ray"
        // that gives "tm25_Cyl10k.1[RANDOM].ray", so the ".1" stays in the stem.
        EXPECT_EQ(RandomOutputName(c.path), c.output);
    }
    EXPECT_EQ(ShufflingTitle("/data/lamp.dat"), "SHUFFLING :  LAMP.DAT");
    EXPECT_EQ(ShufflingTitle("/a\\b/c.dat"), "SHUFFLING :  C.DAT");
    EXPECT_STREQ(ShufflePhaseLabel(0), "Progress");
    EXPECT_STREQ(ShufflePhaseLabel(1), "Generating random table.");
    EXPECT_STREQ(ShufflePhaseLabel(2), "Reading ray data.");
    EXPECT_STREQ(ShufflePhaseLabel(4), "Shuffling data.");
    // Index 3 has no label, while 4 does, so the label table has a gap.
    EXPECT_EQ(ShufflePhaseLabel(3), nullptr);
}

TEST(RandomizeRayFile, RealZemaxFile) {
    TempDir dir;
    const std::string source = CopyRealFile(dir, "ansys_test_08_dat.DAT");
    RecordingMessages messages;
    RayShuffler shuffler;
    std::string produced;
    ASSERT_TRUE(RandomizeRayFile(shuffler, source, 12345, nullptr, produced));
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(produced, dir.File("ansys_test_08_dat[RANDOM].DAT"));
    const std::string in = ReadBytes(source), out = ReadBytes(produced);
    // Shuffling only reorders records, so the size must stay the same. The first 208 bytes are the
    // fixed part the converter's Zemax estimate counts, and they must stay untouched.
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(out.substr(0, 208), in.substr(0, 208));
    std::vector<Ray> a = ReadRays(RayFileZemax, source), b = ReadRays(RayFileZemax, produced);
    ASSERT_EQ(b.size(), 11u);
    // The seed is fixed, so the order is deterministic, and this check that at least one ray moved
    // cannot flake.
    EXPECT_FALSE(std::equal(a.begin(), a.end(), b.begin(), SameRay));
    std::sort(a.begin(), a.end(), ByPosition);
    std::sort(b.begin(), b.end(), ByPosition);
    // After sorting both lists, every ray must match, so the shuffle neither lost nor duplicated
    // any.
    ExpectSameRays(b, a, false);
}

// LightTools text named .ray goes through ASAP and comes back as text; no
// temporary file stays, and a user's .dis files beside it are untouched.
TEST(RandomizeRayFile, LightToolsTextComesBackAsText) {
    TempDir dir;
    const std::string source = CopyRealFile(dir, "tm25_Cyl10k.1.ray");
    // These names sit beside the source with the ".dis" extension of ASAP files; the run must
    // neither remove nor overwrite them.
    WriteBytes(dir.File("tm25_Cyl10k.1.dis"), "user's own file");
    WriteBytes(dir.File("tm25_Cyl10k.1[RANDOM].dis"), "another one");
    RecordingMessages messages;
    RayShuffler shuffler;
    std::string produced;
    ASSERT_TRUE(RandomizeRayFile(shuffler, source, 99, nullptr, produced));
    EXPECT_TRUE(messages.Texts().empty());
    // The result is text again, so it gets ".txt" even though the source was named ".ray".
    EXPECT_EQ(produced, dir.File("tm25_Cyl10k.1[RANDOM].txt"));
    EXPECT_EQ(DetectRayFileType(produced), RayFileLightTools);
    EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"tm25_Cyl10k.1.dis", "tm25_Cyl10k.1.ray",
                                                        "tm25_Cyl10k.1[RANDOM].dis", "tm25_Cyl10k.1[RANDOM].txt"}));
    EXPECT_EQ(ReadBytes(dir.File("tm25_Cyl10k.1.dis")), "user's own file");
    EXPECT_EQ(ReadBytes(dir.File("tm25_Cyl10k.1[RANDOM].dis")), "another one");
    std::vector<Ray> a = ReadRays(RayFileLightTools, source), b = ReadRays(RayFileLightTools, produced);
    ASSERT_EQ(a.size(), 10000u);
    ASSERT_EQ(b.size(), 10000u);
    int samePlace = 0;
    for (size_t i = 0; i < a.size(); ++i) samePlace += SameRay(a[i], b[i]);
    // A random permutation of 10000 rays leaves about one ray in place on average, so fewer than
    // 20 is a loose bound that still catches an identity or near-identity order.
    EXPECT_LT(samePlace, 20);
    std::sort(a.begin(), a.end(), ByPosition);
    std::sort(b.begin(), b.end(), ByPosition);
    ExpectSameRays(b, a, true);
}

TEST(RandomizeRayFile, FailuresLeaveNothingBehind) {
    TempDir dir;
    const std::string text = dir.File("lamp.txt");
    // A LightTools text file that holds no rays at all.
    WriteBytes(text, LightToolsText({}));
    const std::string farField = dir.File("lamp.ldt");
    WriteBytes(farField, "not a ray file\n1\n2\n");
    struct Case {
        const char* name;
        std::string path;
        size_t messages;
    };
    for (const Case& c : {Case{"text without rays", text, 1}, Case{"not a ray file", farField, 1},
                          Case{"removed before the run", dir.File("gone.dat"), 1}}) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        RayShuffler shuffler;
        std::string produced;
        EXPECT_FALSE(RandomizeRayFile(shuffler, c.path, 1, nullptr, produced));
        EXPECT_EQ(messages.Texts().size(), c.messages);
        EXPECT_TRUE(produced.empty());
    }
    // None of the three failures left an output or intermediate file in the directory.
    EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"lamp.ldt", "lamp.txt"}));

    // Text is shuffled through two ASAP files beside the output: a folder
    // that takes none says so, with the system's reason, and keeps nothing.
    TempDir folder;
    const std::string lamp = folder.File("lamp.txt");
    WriteBytes(lamp, LightToolsText(DistinctRays(20)));
    RecordingMessages messages;
    RayShuffler shuffler;
    std::string produced;
    {
        // The folder is read-only only inside this block, so the listing below runs with normal
        // permissions.
        const ReadOnlyFolder readOnly(folder.Path());
        EXPECT_FALSE(RandomizeRayFile(shuffler, lamp, 1, nullptr, produced));
    }
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Can not create file " + folder.File("lamp[RANDOM].txt") +
                                                         "\nPermission denied"});
    EXPECT_EQ(FileNames(folder), std::vector<std::string>{"lamp.txt"});
}
