// Ray files that are not what they claim: cut short, holding fewer or more
// records than their header announces. Each is told to the user once, and
// what can be read is read.
#include <gtest/gtest.h>

#include "FilterFixtures.h"
#include "rayfile/RayFileDocument.h"
#include "support/Fakes.h"

namespace {
const std::string kRays = std::string(LS_SHARED_DATA_DIR) + "/rays/";

int32_t RecordBytesOf(RayFileType type) { return FindRayFormat(type)->recordBytes; }

// The bytes of a file of `type` announcing `announced` rays and holding the
// first `records` of them plus `stray` bytes of the next.
std::string CutFile(RayFileType type, int announced, int records, int stray) {
    const std::vector<Ray> rays = SpreadRays(announced > records ? announced : records + 1);
    std::string header = FormatFileBytes(type, std::vector<Ray>(rays.begin(), rays.begin() + announced), 10.0f);
    const size_t headerBytes = type == RayFileSpeos ? 28 : size_t(FindRayFormat(type)->headerBytes);
    header.resize(headerBytes);
    std::string all = FormatFileBytes(type, rays, 10.0f);
    return header + all.substr(headerBytes, size_t(records * RecordBytesOf(type) + stray));
}
}  // namespace

TEST(TruncatedRayFiles, EveryBinaryFormat) {
    TempDir dir;
    struct Case {
        const char* name;
        int announced, records, stray;
        const char* counted;  // the message of a format whose header has a count; "" none
        const char* uncounted;  // the same for Speos, which has no count
    };
    const Case cases[] = {
        {"whole", 11, 11, 0, "", ""},
        {"cut inside a record", 11, 5, 12,
         "The header announces 11 rays; the file holds 5 whole rays and 12 stray bytes.",
         "The file ends inside a record; it holds 5 whole rays and 12 stray bytes."},
        {"cut after a record", 11, 5, 0, "The header announces 11 rays; the file holds 5 whole rays.", ""},
        {"cut inside the last record", 1, 0, 27, "", ""},
        {"more records than announced", 3, 5, 0, "The header announces 3 rays; the file holds 5 whole rays.", ""},
        {"one ray announced, two held", 1, 2, 1,
         "The header announces 1 ray; the file holds 2 whole rays and 1 stray bytes.",
         "The file ends inside a record; it holds 2 whole rays and 1 stray bytes."},
    };
    for (RayFileType type : {RayFileZemax, RayFileTracePro, RayFileAsap, RayFileLucidShape, RayFileSpeos}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(FindRayFormat(type)->name) + ": " + c.name);
            const std::string path = dir.File("cut");
            WriteBytes(path, CutFile(type, c.announced, c.records, c.stray));
            RecordingMessages messages;
            auto file = CreateRayFileDocument(type, false);
            const std::string expected = type == RayFileSpeos ? c.uncounted : c.counted;
            if (c.records == 0) {
                // No whole record: refused, as a file without rays always was.
                EXPECT_FALSE(file->Load(path, 1000));
                EXPECT_EQ(messages.Texts(), std::vector<std::string>{NoRaysText});
                EXPECT_TRUE(file->path.empty());
                continue;
            }
            ASSERT_TRUE(file->Load(path, 1000));
            EXPECT_EQ(file->rayCount, c.records);
            EXPECT_EQ(file->loadedRayCount, c.records);
            if (!expected.empty()) {
                ASSERT_EQ(messages.Messages().size(), 1u);
                EXPECT_EQ(messages.Messages()[0].text, expected);
                EXPECT_EQ(messages.Messages()[0].icon, MessageIcon::Warning);
            } else {
                EXPECT_TRUE(messages.Texts().empty());
            }
        }
    }
}

// A header cut short is refused with the format's own text, and nothing loads.
TEST(TruncatedRayFiles, CutInsideTheHeader) {
    TempDir dir;
    struct Case {
        RayFileType type;
        const char* text;
    };
    const Case cases[] = {
        {RayFileZemax, "Bad file header. This is not DAT file."},
        {RayFileAsap, "Bad file header. This is not DIS file."},
        {RayFileLucidShape, "Bad file header. This is not RAY file."},
        // Counted before its header is looked at, and too short to hold a ray.
        {RayFileTracePro, NoRaysText},
        {RayFileSpeos, NoRaysText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FindRayFormat(c.type)->name);
        const std::string path = dir.File("cut");
        WriteBytes(path, FormatFileBytes(c.type, SpreadRays(3), 1.0f).substr(0, 25));
        RecordingMessages messages;
        auto file = CreateRayFileDocument(c.type, false);
        EXPECT_FALSE(file->Load(path, 1000));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(file->rayCount, 0);
    }
}

// The real Zemax file of 11 rays cut in the middle of its sixth record.
TEST(TruncatedRayFiles, RealZemaxFileCutInARecord) {
    TempDir dir;
    const std::string path = dir.File("cut.DAT");
    WriteBytes(path, ReadBytes(kRays + "ansys_test_08_dat.DAT").substr(0, 208 + 5 * 28 + 12));
    RecordingMessages messages;
    auto file = CreateRayFileDocument(RayFileZemax, false);
    ASSERT_TRUE(file->Load(path, 1000));
    EXPECT_EQ(file->rayCount, 5);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"The header announces 11 rays; the file holds 5 whole rays and 12 stray bytes."});
}
