/*
 * Tests the ray-file writers: each binary format's header is compared byte for byte with
 * hand-built golden bytes, every writer's output is read back through the layout reader and
 * streamer, and failure paths must never report success. WriteWholeFile fixes the call order the
 * writers expect. The header is written first, then the records, then the text writer's end
 * marker, then SetCountAndFlux, and for binary writers the header again with the final count and
 * flux. Text output is checked for exact bytes under a German locale, across chunk ends and when
 * many blocks are formatted at once. Chunks written from several threads must each land
 * contiguously.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <set>
#include <thread>

#include "RayFileFixtures.h"
#include "core/OutputFile.h"
#include "rayfile/LightTools.h"
#include "rayfile/SaveFile.h"
#include "support/Fakes.h"

namespace {
// Little-endian bytes written by hand, independent of the header code.
struct GoldenBytes {
    // Zero-filled to the header size, so every field a case does not set must be written as zero
    // by the writer.
    std::string bytes;
    explicit GoldenBytes(size_t size) : bytes(size, '\0') {}
    // Stores value least significant byte first, e.g. 3 at offset 4 gives bytes 03 00 00 00 at
    // 4..7. It returns *this so a case can chain Word calls. There is no bounds check: offset + 4
    // must not exceed the size given to the constructor.
    GoldenBytes& Word(size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = char((value >> (8 * i)) & 0xFF);
        return *this;
    }
};

constexpr uint32_t kOne = 0x3F800000;  // 1.0f
constexpr uint32_t kTwo = 0x40000000;  // 2.0f
constexpr uint32_t kTwoAndHalf = 0x40200000;

// Maps each format to its writer class. write false opens an existing file so its header can be
// read back. A type outside the six returns nullptr, and the tests use the result without
// checking, so only kAllTypes values are passed.
std::unique_ptr<CSaveFile> MakeWriter(RayFileType type, const std::string& path, bool write = true) {
    switch (type) {
        case RayFileZemax: return std::make_unique<CDatSaveFile>(path, write);
        case RayFileTracePro: return std::make_unique<CSrcSaveFile>(path, write);
        case RayFileAsap: return std::make_unique<CDisSaveFile>(path, write);
        case RayFileLucidShape: return std::make_unique<CLRaySaveFile>(path, write);
        case RayFileSpeos: return std::make_unique<CRaySaveFile>(path, write);
        case RayFileLightTools: return std::make_unique<CTxtSaveFile>(path, write);
        default: return nullptr;
    }
}

// The six formats MakeWriter handles, visited in this order by the loops below.
const RayFileType kAllTypes[] = {RayFileZemax,      RayFileTracePro, RayFileAsap,
                                 RayFileLucidShape, RayFileSpeos,    RayFileLightTools};

// The usual life of a writer: header, records, final count and flux, header again.
bool WriteWholeFile(CSaveFile& writer, const std::vector<Ray>& rays, double flux) {
    // WriteHeader returns the number of bytes written, so zero means failure. This first header
    // carries the count and flux the writer holds before any record is written.
    bool ok = writer.WriteHeader() > 0;
    ok &= writer.WriteRays(rays.data(), rays.size());
    // Only the text writer has an end marker, and it goes after the last record and before
    // SetCountAndFlux.
    if (auto* text = dynamic_cast<CTxtSaveFile*>(&writer)) ok &= text->WriteEndMarker() > 0;
    // The count and flux are known only after the records, so they are set last.
    ok &= writer.SetCountAndFlux(int64_t(rays.size()), flux);
    // Binary writers rewrite their header with the final count and flux. The text writer gets no
    // second header, because SetCountAndFlux alone fills its flux field, as the byte test below
    // shows.
    if (!dynamic_cast<CTxtSaveFile*>(&writer)) ok &= writer.WriteHeader() > 0;
    // Close runs before ok is checked, so the file is flushed and closed even when an earlier step
    // failed, and a failed flush still fails the whole write.
    return writer.Close() && ok;
}

// Copies the rays' raw bytes into the RayChunk form that WriteRayChunk takes. The size field is
// int32_t, so a chunk must stay under 2 GiB.
RayChunk ChunkOf(const std::vector<Ray>& rays) {
    RayChunk chunk;
    chunk.bytes = int32_t(rays.size() * sizeof(Ray));
    chunk.data.reset(new char[size_t(chunk.bytes)]);
    std::memcpy(chunk.data.get(), rays.data(), size_t(chunk.bytes));
    return chunk;
}
}  // namespace

TEST(SaveFileHeaders, GoldenBytesOfEveryRecordWriter) {
    TempDir dir;
    // 2^24 + 1 is the smallest positive integer a float cannot hold exactly.
    const int64_t big = (int64_t(1) << 24) + 1;
    struct Case {
        const char* name;
        RayFileType type;
        int64_t count;
        double flux;
        std::string golden;
    };
    const Case cases[] = {
        {"zemax", RayFileZemax, 3, 2.5,
         GoldenBytes(208).Word(0, 8675309).Word(4, 3).Word(108, kTwoAndHalf).Word(112, kTwoAndHalf).bytes},
        {"tracepro", RayFileTracePro, 3, 2.5,
         GoldenBytes(208).Word(0, 0x754D7A).Word(4, 3).Word(108, kTwoAndHalf).Word(112, kTwoAndHalf).bytes},
        // 2^24 + 1 records: the float count is 2^24, the negative count exact.
        {"asap", RayFileAsap, big, 1.0,
         GoldenBytes(140).Word(52, 7).Word(64, kOne).Word(104, 0x4B800000).Word(108, uint32_t(-big)).bytes},
        {"lucidshape", RayFileLucidShape, 5, 2.0,
         GoldenBytes(28).Word(16, kTwo).Word(20, 5).Word(24, 0xBF800000).bytes},
        // 683 lm is 1 W; the count is not stored.
        {"speos", RayFileSpeos, 99, 683.0,
         GoldenBytes(28)
             .Word(0, kOne)
             .Word(4, kTwo)
             .Word(8, kTwo)
             .Word(12, kTwo)
             .Word(16, kTwo)
             .Word(20, kTwo)
             .Word(24, 0x442AC000)
             .bytes},
    };
    // SetCountAndFlux comes before the only WriteHeader, so the header holds the final values.
    // WriteHeader's return must equal the golden length, which is that format's header size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        auto writer = MakeWriter(c.type, path);
        ASSERT_TRUE(writer->IsOpen());
        EXPECT_TRUE(writer->SetCountAndFlux(c.count, c.flux));
        EXPECT_EQ(writer->WriteHeader(), int(c.golden.size()));
        EXPECT_TRUE(writer->Close());
        EXPECT_EQ(ReadBytes(path), c.golden);
    }
}

TEST(SaveFileRoundTrip, EveryFormatReadsBackItsRecordsAndHeader) {
    TempDir dir;
    const auto rays = NumberedRays(7);
    for (RayFileType type : kAllTypes) {
        const RayFormatTraits* traits = FindRayFormat(type);
        SCOPED_TRACE(traits->name);
        const std::string path = dir.File(std::string("out") + traits->extension);
        auto writer = MakeWriter(type, path);
        ASSERT_TRUE(WriteWholeFile(*writer, rays, 12.5));

        RecordingMessages messages;
        RayFileLayout layout;
        ASSERT_TRUE(ReadRayFileLayout(path, type, layout));
        // The text format is left out of the count and flux checks; its layout has no stored
        // count.
        if (type != RayFileLightTools) {
            EXPECT_EQ(layout.rayCount, int64_t(rays.size()));
            EXPECT_EQ(layout.headerFlux, 12.5);
        }
        const StreamedRays read = StreamAll(layout, path);
        ASSERT_EQ(read.rays.size(), rays.size());
        for (size_t i = 0; i < rays.size(); ++i) EXPECT_TRUE(SameRay(read.rays[i], rays[i])) << i;
        EXPECT_TRUE(messages.Messages().empty());

        // A second writer opened for reading sees the same header.
        auto reader = MakeWriter(type, path, false);
        // ReadHeader fills the reader's header struct from the file. Only the .dat and .dis
        // writers expose a header struct to compare here.
        reader->ReadHeader();
        if (auto* dat = dynamic_cast<CDatSaveFile*>(reader.get())) {
            // Compared as raw bytes, so every field and any padding must match what the writer
            // held.
            EXPECT_EQ(HeaderBytes(dat->header), HeaderBytes(static_cast<CDatSaveFile&>(*writer).header));
        }
        if (auto* dis = dynamic_cast<CDisSaveFile*>(reader.get())) {
            // The .dis header stores the ray count negated: 7 rays read as -7.
            EXPECT_EQ(dis->header.negRayCount, -7);
            EXPECT_EQ(HeaderBytes(dis->header), HeaderBytes(static_cast<CDisSaveFile&>(*writer).header));
        }
    }
}

TEST(SaveFileRoundTrip, ReopeningALongerFileLeavesHeaderAndNewRecordsOnly) {
    TempDir dir;
    for (RayFileType type : kAllTypes) {
        const RayFormatTraits* traits = FindRayFormat(type);
        SCOPED_TRACE(traits->name);
        const std::string path = dir.File(std::string("again") + traits->extension);
        // The old file is 100000 bytes of 0x7F, far longer than the new output. The writer must
        // cut it, or the old bytes would follow the two new records.
        WriteBytes(path, std::string(100000, '\x7F'));
        auto writer = MakeWriter(type, path);
        ASSERT_TRUE(WriteWholeFile(*writer, NumberedRays(2), 1.0));
        RayFileLayout layout;
        ASSERT_TRUE(ReadRayFileLayout(path, type, layout));
        EXPECT_EQ(StreamAll(layout, path).rays.size(), 2u);
        if (type != RayFileLightTools) {
            // A binary file is exactly its header plus two records. The text file's length depends
            // on how its numbers are formatted.
            EXPECT_EQ(FileLength(path), int64_t(traits->headerBytes) + 2 * traits->recordBytes);
        }
    }
}

TEST(SaveFileFailures, FullDiskAndFailedOpenAreNeverReportedAsSuccess) {
    struct stat st {};
    // /dev/full opens normally but fails every write for lack of space, which tests write errors
    // without filling a disk. Systems without it skip the test.
    if (::stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
    const auto rays = NumberedRays(3);
    for (RayFileType type : kAllTypes) {
        SCOPED_TRACE(FindRayFormat(type)->name);
        auto full = MakeWriter(type, "/dev/full");
        ASSERT_TRUE(full->IsOpen());
        // The header write fails at once and reports zero bytes.
        EXPECT_EQ(full->WriteHeader(), 0);
        EXPECT_FALSE(full->WriteRays(rays.data(), rays.size()));
        // The writer keeps the failure, so Close reports false as well.
        EXPECT_TRUE(full->Failed());
        EXPECT_FALSE(full->Close());

        // A write that only fills the buffer fails at the flush of Close.
        auto late = MakeWriter(type, "/dev/full");
        // A single record fits in the writer's buffer, so the write itself succeeds and the error
        // shows only when Close flushes.
        EXPECT_TRUE(late->WriteRays(rays.data(), 1));
        EXPECT_FALSE(late->Close());

        // The directory does not exist, so the open fails, and every later call must fail instead
        // of writing anywhere.
        auto nowhere = MakeWriter(type, "/nonexistent-dir/x");
        EXPECT_FALSE(nowhere->IsOpen());
        EXPECT_EQ(nowhere->WriteHeader(), 0);
        EXPECT_FALSE(WriteRayChunk(ChunkOf(rays), *nowhere));
        EXPECT_FALSE(nowhere->Close());
    }
}

TEST(SaveFileHeaders, ReadHeaderOfAShortFileKeepsTheRest) {
    TempDir dir;
    // Only 8 bytes: the magic and the count, with no flux.
    WriteBytes(dir.File("short.dat"), GoldenBytes(8).Word(0, 1010).Word(4, 42).bytes);
    CDatSaveFile reader(dir.File("short.dat"), false);
    reader.header.flux = 3.0f;
    // ReadHeader returns the 8 bytes it got and leaves the preset flux of 3 untouched.
    EXPECT_EQ(reader.ReadHeader(), 8);
    EXPECT_EQ(reader.header.magic, 1010);
    EXPECT_EQ(reader.header.rayCount, 42);
    EXPECT_EQ(reader.header.flux, 3.0f);
}

TEST(SaveFileText, ExactBytesOfAWrittenFileInAGermanLocale) {
    // A German locale writes a decimal comma, but the expected text uses points, so the writer's
    // numbers must not follow the process locale.
    ScopedGermanLocale german;
    TempDir dir;
    const std::string path = dir.File("lamp.txt");
    CTxtSaveFile writer(path, true);
    EXPECT_EQ(writer.mode & CSaveFile::TextMode, CSaveFile::TextMode);
    const int headerBytes = writer.WriteHeader();
    const std::vector<Ray> rays = {Ray{15.0f, -0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 100.0f},
                                   Ray{1e-3f, 2.0f, -3.0f, 0.6f, 0.0f, 0.8f, 23.456f}};
    EXPECT_TRUE(WriteRayChunk(ChunkOf(rays), writer));
    // "LT_ENDOFDATA" plus CR LF is 12 + 2 = 14 bytes.
    EXPECT_EQ(writer.WriteEndMarker(), 14);
    // Writes the flux into the field reserved by the header, with five significant digits: 123.456
    // appears as 1.2346e+02.
    EXPECT_TRUE(writer.SetCountAndFlux(2, 123.456));
    EXPECT_TRUE(writer.Close());
    const std::string expected =
        "# LightTools Ray Source File\r\n"
        "# Exported with KORVA LumaScope, https://korva.example/lumascope \r\n"
        "DATANAME: " +
        path +
        "\r\n"
        "LT_FAR_FIELD_DATA: NO\r\n"
        "LT_DATA_ORIGIN: 0\t0\t0\r\n"
        "LT_RADIANT_FLUX: 1.2346e+02\r\n"
        "LT_STARTOFDATA\r\n"
        "1.500000e+01\t-5.000000e-01\t0.000000e+00\t0.000000e+00\t0.000000e+00\t1.000000e+00\t1.000000e+02\r\n"
        "1.000000e-03\t2.000000e+00\t-3.000000e+00\t6.000000e-01\t0.000000e+00\t8.000000e-01\t2.345600e+01\r\n"
        "LT_ENDOFDATA\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
    // WriteHeader's return is the header's length, which is also the offset of the first data
    // line.
    EXPECT_EQ(headerBytes, int(expected.find("1.500000e+01")));
    // fluxOffset is the first byte of the flux value, the place SetCountAndFlux overwrites.
    EXPECT_EQ(writer.fluxOffset, int64_t(expected.find("1.2346e+02")));

    // Until the flux is patched the field holds ten blanks.
    CTxtSaveFile stopped(dir.File("stopped.txt"), true);
    // Closed without SetCountAndFlux, the file keeps the blank placeholder.
    stopped.WriteHeader();
    stopped.Close();
    EXPECT_NE(ReadBytes(dir.File("stopped.txt")).find("LT_RADIANT_FLUX:           \r\n"), std::string::npos);

    // The text writer's ReadHeader leaves it at the first data line.
    CTxtSaveFile reader(path, false);
    // Returns 0 for the text writer, which has no binary header to fill.
    EXPECT_EQ(reader.ReadHeader(), 0);
}

TEST(SaveFileText, LargeFileCrossesChunkEndsAndReadsBack) {
    TempDir dir;
    const std::string path = dir.File("big.txt");
    const int count = 100000;  // about 10 MB: lines straddle the 8 MiB chunk end
    const auto rays = NumberedRays(count);
    CTxtSaveFile writer(path, true);
    ASSERT_TRUE(WriteWholeFile(writer, rays, 1.0));
    // Checks that the file really passes one TextChunkBytes chunk, so some line is split across a
    // chunk end.
    ASSERT_GT(FileLength(path), int64_t(TextChunkBytes));
    RayFileLayout layout;
    ASSERT_TRUE(ReadRayFileLayout(path, RayFileLightTools, layout));
    const StreamedRays read = StreamAll(layout, path);
    ASSERT_EQ(read.rays.size(), rays.size());
    // ASSERT stops at the first mismatch instead of reporting up to 100000 failures.
    for (size_t i = 0; i < rays.size(); ++i) ASSERT_TRUE(SameRay(read.rays[i], rays[i])) << i;
}

TEST(SaveFileText, ManyBlocksFormattedAtOnceKeepTheBytesOfOneLineAfterAnother) {
    // Counts below, at and past the size at which blocks are formatted on
    // helper threads, with blocks cut short at the end; the bytes must be
    // those of the lines one after another.
    ScopedGermanLocale german;
    TempDir dir;
    const auto rays = NumberedRays(100003);
    for (size_t count : {size_t(1), size_t(8192 * 3), size_t(8192 * 4), size_t(8192 * 4 + 1), rays.size()}) {
        SCOPED_TRACE(count);
        std::string expected;
        char line[LightToolsMaxLineBytes];
        // The expected bytes come from formatting each ray alone; the formatter returns the line's
        // length, so lines are joined with no separator added.
        for (size_t i = 0; i < count; ++i) expected.append(line, FormatLightToolsRay(rays[i], line));
        const std::string path = dir.File("lines.txt");
        COutputFile file;
        ASSERT_TRUE(file.Open(path, true));
        // The bulk writer, which may format blocks on helper threads, must give the same bytes in
        // the same order.
        ASSERT_TRUE(WriteLightToolsRays(file, rays.data(), count));
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(ReadBytes(path), expected);
    }
}

TEST(SaveFileThreads, ChunksFromSeveralThreadsStayWhole) {
    TempDir dir;
    // Six threads each write 40 chunks of 300 rays to one writer at the same time. Chunks may land
    // in any order between threads, but never interleaved.
    constexpr int Threads = 6;
    constexpr int ChunksPerThread = 40;
    constexpr int RaysPerChunk = 300;
    for (RayFileType type : {RayFileZemax, RayFileLightTools}) {
        SCOPED_TRACE(FindRayFormat(type)->name);
        const std::string path = dir.File(std::string("threads") + FindRayFormat(type)->extension);
        auto writer = MakeWriter(type, path);
        ASSERT_GT(writer->WriteHeader(), 0);
        std::vector<std::thread> workers;
        for (int t = 0; t < Threads; ++t) {
            workers.emplace_back([&, t] {
                for (int c = 0; c < ChunksPerThread; ++c) {
                    // Every ray of a chunk carries its thread and chunk.
                    std::vector<Ray> rays(RaysPerChunk, Ray{float(t), float(c), 0, 0, 0, 1, 1});
                    // z numbers each ray within its chunk, so a split chunk or reordered records
                    // show up as a break in the sequence.
                    for (int i = 0; i < RaysPerChunk; ++i) rays[size_t(i)].z = float(i);
                    EXPECT_TRUE(WriteRayChunk(ChunkOf(rays), *writer));
                }
            });
        }
        for (auto& w : workers) w.join();
        if (auto* text = dynamic_cast<CTxtSaveFile*>(writer.get())) text->WriteEndMarker();
        // 6 * 40 * 300 = 72000 rays.
        writer->SetCountAndFlux(Threads * ChunksPerThread * RaysPerChunk, 1.0);
        if (type != RayFileLightTools) writer->WriteHeader();
        ASSERT_TRUE(writer->Close());

        RayFileLayout layout;
        ASSERT_TRUE(ReadRayFileLayout(path, type, layout));
        const StreamedRays read = StreamAll(layout, path);
        ASSERT_EQ(read.rays.size(), size_t(Threads * ChunksPerThread * RaysPerChunk));
        std::set<std::pair<int, int>> chunks;
        // Walks the file in steps of 300 records. A chunk mixed with another would show a second
        // (x, y) pair or a gap in z inside one step.
        for (size_t start = 0; start < read.rays.size(); start += RaysPerChunk) {
            const Ray& head = read.rays[start];
            chunks.insert({int(head.x), int(head.y)});
            for (int i = 0; i < RaysPerChunk; ++i) {
                const Ray& r = read.rays[start + size_t(i)];
                ASSERT_TRUE(r.x == head.x && r.y == head.y && r.z == float(i)) << "chunk at " << start;
            }
        }
        // 240 distinct (thread, chunk) pairs in 240 steps means no chunk was lost or written
        // twice.
        EXPECT_EQ(chunks.size(), size_t(Threads * ChunksPerThread));
    }
}
