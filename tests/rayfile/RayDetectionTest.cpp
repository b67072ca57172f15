/*
 * Tests recognising ray-file types from file content, building output names, checking free disk
 * space, and collecting supported files from a directory tree. Inputs come from each save-file
 * writer, hand-built headers or real files in the shared data directory. DetectRayFileType and
 * FormatTypeName are checked side by side so that the type found and the name shown agree, with
 * RayFileUnknown going with an empty name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "RayFileFixtures.h"
#include "rayfile/LightTools.h"
#include "rayfile/RayDetection.h"
#include "rayfile/SaveFile.h"
#include "support/Fakes.h"

namespace {
const std::string kRays = std::string(LS_SHARED_DATA_DIR) + "/rays/";

// A whole seven-number data line whose flux is nonzero, as detection requires.
const char* const kLine = "1.0\t2.0\t3.0\t0.0\t0.0\t1.0\t0.5\r\n";

// The writer is opened, its header and rays written, then count and flux set. Binary writers then
// write their header again so it holds those values. The text writer instead writes an end marker
// before the count is set.
template <class Writer>
void WriteWith(const std::string& path, const std::vector<Ray>& rays) {
    Writer writer(path, true);
    writer.WriteHeader();
    writer.WriteRays(rays.data(), rays.size());
    if constexpr (std::is_same_v<Writer, CTxtSaveFile>) writer.WriteEndMarker();
    writer.SetCountAndFlux(int64_t(rays.size()), 1.0);
    if constexpr (!std::is_same_v<Writer, CTxtSaveFile>) writer.WriteHeader();
    ASSERT_TRUE(writer.Close());
}

// The LightTools marker and one data line, padded with '#' to 52 bytes. The four bytes at offset
// 52 are those the ASAP test looks for, and 100 zero bytes follow.
std::string AsapAndText() {
    std::string bytes = "LT_STARTOFDATA\n1 2 3 4 5 6 7\n";
    bytes.resize(52, '#');
    return bytes + std::string("\x07\x00\x00\x00", 4) + std::string(100, '\0');
}
}  // namespace

TEST(RayDetection, OurWritersOutputIsDetectedAndNamed) {
    TempDir dir;
    const auto rays = NumberedRays(3);
    WriteWith<CDisSaveFile>(dir.File("a"), rays);
    WriteWith<CDatSaveFile>(dir.File("b"), rays);
    WriteWith<CRaySaveFile>(dir.File("c"), rays);
    WriteWith<CTxtSaveFile>(dir.File("d"), rays);
    WriteWith<CLRaySaveFile>(dir.File("e"), rays);
    WriteWith<CSrcSaveFile>(dir.File("f"), rays);
    const std::pair<const char*, RayFileType> expected[] = {
        {"a", RayFileAsap},       {"b", RayFileZemax},      {"c", RayFileSpeos},
        {"d", RayFileLightTools}, {"e", RayFileLucidShape}, {"f", RayFileTracePro},
    };
    for (const auto& [name, type] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DetectRayFileType(dir.File(name)), type);
        // The shown name must be the one registered for the detected type.
        EXPECT_EQ(FormatTypeName(dir.File(name)), FindRayFormat(type)->name);
    }
}

TEST(RayDetection, EdgeFilesFollowThePrecedenceOfTheTests) {
    DatHeader zemax;
    zemax.magic = ZemaxMagic;
    std::string zemaxWith7 = HeaderBytes(zemax);
    // Setting the ASAP bytes inside a Zemax header must not change the result.
    zemaxWith7[52] = 7;  // the ASAP marker position
    LucidShapeHeader lucid;
    // A LucidShape header whose marker is 0 does not pass the LucidShape test.
    lucid.marker = 0.0f;
    SpeosHeader speosOnes;
    for (float& m : speosOnes.markers) m = 1.0f;
    DatHeader tracePro;
    tracePro.magic = 0x545031;  // "1PT"

    struct Case {
        const char* name;
        std::string bytes;
        RayFileType type;
        const char* typeName;
    };
    const Case cases[] = {
        {"zemax holding 7 where ASAP keeps its marker", zemaxWith7, RayFileZemax, "ZEMAX"},
        {"tracepro 1PT", HeaderBytes(tracePro), RayFileTracePro, "TRACEPRO"},
        {"lucidshape marker 0 is not detected", HeaderBytes(lucid), RayFileUnknown, ""},
        {"speos with markers 1.0", HeaderBytes(speosOnes), RayFileSpeos, "SPEOS"},
        // Text stops at the first zero byte, so the marker and the first data
        // line must stand before the ASAP marker's bytes.
        {"passing both the ASAP and the LightTools test is text", AsapAndText(), RayFileLightTools, "LIGHT TOOLS"},
        {"LightTools with first flux 0", "LT_STARTOFDATA\r\n1 2 3 4 5 6 0\r\n", RayFileUnknown, ""},
        {"marker beyond the sniff size", std::string(RayFileSniffBytes, '#') + "\nLT_STARTOFDATA\r\n" + kLine,
         RayFileUnknown, ""},
        {"a short file reads as zero beyond its end", std::string("\xED\x5F\x84", 3), RayFileZemax, "ZEMAX"},
        {"a short Zemax identifier", std::string("\xF2\x03\x00\x00", 4), RayFileZemax, "ZEMAX"},
        {"empty", "", RayFileUnknown, ""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.File("x"), c.bytes);
        EXPECT_EQ(DetectRayFileType(dir.File("x")), c.type);
        EXPECT_EQ(FormatTypeName(dir.File("x")), c.typeName);
    }
    // A missing file and a directory both give Unknown and an empty name.
    EXPECT_EQ(DetectRayFileType(dir.File("missing")), RayFileUnknown);
    EXPECT_EQ(FormatTypeName(dir.File("missing")), "");
    EXPECT_EQ(DetectRayFileType(dir.Path()), RayFileUnknown);  // a directory
}

TEST(RayDetection, RealFilesOfOtherProgramsAndTheNegativeCases) {
    const std::pair<const char*, RayFileType> cases[] = {
        {"ansys_test_08_dat.DAT", RayFileZemax},
        {"ansys_test_08_dat_flux_type_1.dat", RayFileZemax},
        {"ansys_test_08_ray.ray", RayFileSpeos},
        {"ansys_test_08_dat_reference.ray", RayFileSpeos},
        {"ansys_test_08_sdf_reference.ray", RayFileSpeos},
        // Spectral Zemax: detected as Zemax, then refused by the header check.
        {"ansys_test_08_sdf.sdf", RayFileZemax},
        {"ansys_test_08_ray_reference.sdf", RayFileZemax},
        {"tm25_Cyl10k.1.ray", RayFileLightTools},
        {"tm25_ThreeRays_Wavelength.1.txt", RayFileLightTools},
        // A LightTools binary file and a Zemax ASCII file: formats we do not read.
        {"tm25_ThreeRays_PowerOnly.1.ray", RayFileUnknown},
        {"tm25_ZemaxText.txt", RayFileUnknown},
    };
    for (const auto& [file, type] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(DetectRayFileType(kRays + file), type);
    }
}

// The table shows the rules. A trailing _Speos or _LucidShape tag and the extension are removed
// from the file name, then the target's tag and extension are added. Directory parts stay
// untouched, and a leading dot counts as part of the name. With an Unknown target only the tag is
// removed.
TEST(RayDetection, OutputNamesKeepTheDirectoryAndSwapTagAndExtension) {
    struct Case {
        const char* path;
        RayFileType target;
        const char* result;
    };
    const Case cases[] = {
        {"out/lamp_Speos.ray", RayFileAsap, "out/lamp.dis"},
        {"out/lamp.dat", RayFileSpeos, "out/lamp_Speos.ray"},
        {"out/lamp", RayFileZemax, "out/lamp.dat"},
        {"out/a.b.txt", RayFileTracePro, "out/a.b.src"},
        {"out/lamp_LucidShape.ray", RayFileLightTools, "out/lamp.txt"},
        {"out/lamp.dis", RayFileLucidShape, "out/lamp_LucidShape.ray"},
        {"/data/run_Speos/v1.2/lamp_Speos.ray", RayFileZemax, "/data/run_Speos/v1.2/lamp.dat"},
        {"/data/x_LucidShape.d/lamp", RayFileAsap, "/data/x_LucidShape.d/lamp.dis"},
        {"/data/a_Speos_b.ray", RayFileZemax, "/data/a_b.dat"},
        {"/data/.hidden", RayFileZemax, "/data/.hidden.dat"},
        {"lamp.ray", RayFileZemax, "lamp.dat"},
        {"/data/lamp_Speos.ray", RayFileUnknown, "/data/lamp.ray"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        MakeOutputName(path, c.target);
        EXPECT_EQ(path, c.result);
    }
}

TEST(RayDetection, DiskSpaceIsFalseWhenEqualOrUnmeasurable) {
    // Passes only when the first value exceeds the second times the third: 1000 against 500 x 2 is
    // equal and fails, while 1001 passes.
    EXPECT_FALSE(EnoughDiskSpace(1000, 500, 2));
    EXPECT_TRUE(EnoughDiskSpace(1001, 500, 2));
    // A free size of -1 means it could not be measured.
    EXPECT_FALSE(EnoughDiskSpace(-1, 0, 1));
    // A product that would overflow int64 fails instead of wrapping.
    EXPECT_FALSE(EnoughDiskSpace(std::numeric_limits<int64_t>::max(), int64_t(1) << 62, 4));  // no overflow
    EXPECT_TRUE(EnoughDiskSpace(1, 0, 1));

    TempDir dir;
    WriteBytes(dir.File("src.dat"), std::string(1000, 'x'));
    EXPECT_TRUE(HasDiskSpace(dir.File("src.dat"), dir.Path(), 1));
    EXPECT_FALSE(HasDiskSpace(dir.File("src.dat"), dir.Path(), std::numeric_limits<int64_t>::max()));
    // A source that cannot be read or a directory that does not exist both fail.
    EXPECT_FALSE(HasDiskSpace(dir.File("missing.dat"), dir.Path(), 1));
    EXPECT_FALSE(HasDiskSpace(dir.File("src.dat"), dir.File("no/such/dir"), 1));
}

TEST(RayDetection, RoomForFileAndForAnEstimate) {
    TempDir dir;
    WriteBytes(dir.File("src.dat"), std::string(1000, 'x'));
    // Free bytes are -1 when the directory is missing or the path is empty.
    const int64_t free = FreeDiskBytes(dir.Path());
    ASSERT_GT(free, 1000);
    EXPECT_EQ(FreeDiskBytes(dir.File("no/such/dir")), -1);
    EXPECT_EQ(FreeDiskBytes(""), -1);

    struct Case {
        const char* name;
        std::string source;
        std::string directory;
        bool room;
    };
    // Unlike HasDiskSpace, an unreadable source passes, while a missing or empty directory fails.
    const Case fileCases[] = {
        {"a small source", dir.File("src.dat"), dir.Path(), true},
        {"an unreadable source is left to the operation", dir.File("missing.dat"), dir.Path(), true},
        {"a missing directory has no room", dir.File("src.dat"), dir.File("no/such/dir"), false},
        {"an empty directory path has no room", dir.File("src.dat"), "", false},
    };
    for (const Case& c : fileCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasRoomForFile(c.source, c.directory), c.room);
    }

    EXPECT_TRUE(HasRoomForBytes(0, dir.Path()));
    EXPECT_TRUE(HasRoomForBytes(1000, dir.Path()));
    // Requests too large or negative fail, as does any request for a missing directory.
    EXPECT_FALSE(HasRoomForBytes(std::numeric_limits<int64_t>::max(), dir.Path()));
    EXPECT_FALSE(HasRoomForBytes(-1, dir.Path()));
    EXPECT_FALSE(HasRoomForBytes(0, dir.File("no/such/dir")));
}

TEST(RayDetection, CollectSupportedFilesByContentInReversePatternOrder) {
    TempDir dir;
    const auto rays = NumberedRays(2);
    WriteWith<CDisSaveFile>(dir.File("a.dis"), rays);
    WriteWith<CRaySaveFile>(dir.File("b.ray"), rays);
    WriteBytes(dir.File("c.ldt"), "not even looked at");
    // Ray extensions are checked by content, while c.ldt is listed unread. The result is ordered
    // by pattern in reverse.
    EXPECT_EQ(CollectSupportedFiles(dir.Path()),
              (std::vector<std::string>{dir.File("c.ldt"), dir.File("b.ray"), dir.File("a.dis")}));

    std::filesystem::create_directories(dir.File("sub/.hidden"));
    WriteWith<CDatSaveFile>(dir.File("sub/UPPER.DAT"), rays);
    WriteWith<CDatSaveFile>(dir.File("sub/.hidden/h.dat"), rays);
    // LightTools text in a .dat file is not a .dat of ours, so it is left out.
    WriteWith<CTxtSaveFile>(dir.File("sub/text.dat"), rays);  // LightTools content: not a .dat of ours
    WriteWith<CLRaySaveFile>(dir.File("sub/l.RAY"), rays);
    WriteBytes(dir.File("sub/z.IES"), "x");
    WriteBytes(dir.File("sub/ignored.obj"), "x");
    // A link back to the root must not add files twice or loop forever.
    std::filesystem::create_symlink(dir.Path(), dir.File("sub/loop"));
    // Extensions match in any case, hidden directories are searched, and other extensions are left
    // out.
    EXPECT_EQ(CollectSupportedFiles(dir.Path()),
              (std::vector<std::string>{dir.File("sub/z.IES"), dir.File("c.ldt"), dir.File("sub/UPPER.DAT"),
                                        dir.File("sub/.hidden/h.dat"), dir.File("sub/l.RAY"), dir.File("b.ray"),
                                        dir.File("a.dis")}));
    EXPECT_TRUE(CollectSupportedFiles(dir.File("missing")).empty());
}
