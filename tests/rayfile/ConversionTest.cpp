#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>

#include "ConversionFixtures.h"
#include "rayfile/Conversion.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayFileTarget.h"
#include "support/Fakes.h"

namespace {
const std::string kRays = std::string(LS_SHARED_DATA_DIR) + "/rays/";

std::string NameIn(const TempDir& dir, const char* stem, RayFileType type) { return OutputName(dir.File(stem), type); }

// The header flux a converted file must state: the source header's, or the
// sum of the rays of a text source.
double SourceFlux(RayFileType source, const std::vector<Ray>& rays) {
    switch (source) {
        case RayFileZemax: return kZemaxFlux;
        case RayFileTracePro: return kTraceProFlux;
        case RayFileAsap: return kAsapFlux;
        case RayFileLucidShape: return kLucidShapeFlux;
        case RayFileSpeos: return kSpeosFlux;
        default: return FluxSum(rays);
    }
}

// What the Zemax-style header of a conversion holds besides magic, count
// and flux: sourceFlux, wavelength, unit, and whether the angle range and
// scale defaults are filled in.
struct DatExpectation {
    float sourceFlux;
    float wavelength;
    int32_t unitCode;
    bool defaults;
};

DatExpectation ExpectedDat(RayFileType source, RayFileType target, float flux) {
    const bool zemax = target == RayFileZemax;
    switch (source) {
        case RayFileZemax: return {kZemaxSourceFlux, 0.55f, ZemaxCentimetre, false};
        case RayFileTracePro: return {kTraceProFlux, 0.6f, ZemaxInch, true};
        case RayFileAsap: return {kAsapFlux, 555.0f, ZemaxCentimetre, zemax};
        case RayFileLucidShape:
        case RayFileSpeos: return {flux, 555.0f, ZemaxMillimetre, zemax};
        default: return {flux, 0.0f, ZemaxMillimetre, false};  // text knows only its flux
    }
}

void ExpectHeader(RayFileType source, RayFileType target, const std::string& path, int32_t n, double flux) {
    const std::string bytes = ReadBytes(path);
    const float f = float(flux);
    switch (target) {
        case RayFileZemax:
        case RayFileTracePro: {
            const auto h = HeaderFromBytes<DatHeader>(bytes);
            const DatExpectation e = ExpectedDat(source, target, f);
            EXPECT_EQ(h.magic, target == RayFileZemax ? ZemaxMagic : TraceProMagic);
            EXPECT_EQ(h.rayCount, n);
            EXPECT_EQ(h.flux, f);
            EXPECT_EQ(h.sourceFlux, e.sourceFlux);
            EXPECT_EQ(h.wavelength, e.wavelength);
            EXPECT_EQ(h.unitCode, e.unitCode);
            EXPECT_EQ(h.polarMax, e.defaults ? 180.0f : 0.0f);
            EXPECT_EQ(h.azimuthMax, e.defaults ? 360.0f : 0.0f);
            EXPECT_EQ(h.scale[0], e.defaults ? 1.0f : 0.0f);
            EXPECT_EQ(h.description[0], '\0');
            break;
        }
        case RayFileAsap: {
            const auto h = HeaderFromBytes<DisHeader>(bytes);
            EXPECT_EQ(h.formatMarker, AsapFormatMarker);
            EXPECT_EQ(h.flux, f);
            EXPECT_EQ(h.rayCount, float(n));
            EXPECT_EQ(h.negRayCount, -n);
            const char* unit = source == RayFileZemax ? " cm" : source == RayFileTracePro ? " inch " : " mm ";
            EXPECT_STREQ(h.unitText, unit);
            break;
        }
        case RayFileLucidShape: {
            const auto h = HeaderFromBytes<LucidShapeHeader>(bytes);
            EXPECT_EQ(h.flux, f);
            EXPECT_EQ(h.rayCount, n);
            EXPECT_EQ(h.marker, -1.0f);
            EXPECT_EQ(h.reserved[0], 0.0f);
            break;
        }
        case RayFileSpeos: {
            const auto h = HeaderFromBytes<SpeosHeader>(bytes);
            EXPECT_EQ(h.flux, f);
            EXPECT_EQ(h.radiantFlux, float(double(f) / 683.0));
            for (float m : h.markers) EXPECT_EQ(m, 2.0f);
            break;
        }
        default:
            EXPECT_EQ(bytes.rfind(FormatLightToolsHeader(path, FormatLightToolsFlux(flux)), 0), 0u);
            EXPECT_EQ(bytes.substr(bytes.size() - 14), LightToolsEndMarker);
    }
}
}  // namespace

// Every row of the format table into every other and back: the records
// survive (within the printed precision of text, with 555 nm where Speos
// records were made) and the headers carry the fields the translation
// gives them, the exceptions for pairs of formats included.
TEST(ConvertTo, EveryPairOfFormatsAndBack) {
    TempDir dir;
    const std::vector<Ray> rays = DistinctRays(23);
    for (const RayFormatTraits* sourceRow : RayFormats()) {
        const RayFileType source = sourceRow->type;
        const std::string sourcePath = dir.File(std::string("source_") + FormatName(source));
        WriteSourceFile(source, sourcePath, rays);
        const std::vector<Ray> expected = ReadRays(source, sourcePath);
        ASSERT_EQ(expected.size(), rays.size());
        for (const RayFormatTraits* targetRow : RayFormats()) {
            const RayFileType target = targetRow->type;
            if (target == source) continue;
            SCOPED_TRACE(std::string(FormatName(source)) + " to " + FormatName(target));
            RecordingMessages messages;
            const std::string there = NameIn(dir, "there", target);
            RecordingProgress progress;
            ASSERT_TRUE(ConvertTo(source, sourcePath, there, target, &progress));
            EXPECT_EQ(DetectRayFileType(there), target);
            const bool text = source == RayFileLightTools || target == RayFileLightTools;
            ExpectSameRays(ReadRays(target, there), expected, text);
            ExpectHeader(source, target, there, int32_t(rays.size()), SourceFlux(source, expected));
            if (target == RayFileSpeos) {
                EXPECT_EQ(SpeosWavelengths(there), std::vector<float>(rays.size(), 555.0f));
            }
            EXPECT_FALSE(progress.fractions.empty());
            EXPECT_EQ(progress.fractions.back(), 1.0);
            EXPECT_GT(progress.yields, 0);

            const std::string back = NameIn(dir, "back", source);
            ASSERT_TRUE(ConvertTo(target, there, back, source));
            ExpectSameRays(ReadRays(source, back), expected, text);
            if (source == RayFileSpeos) {
                EXPECT_EQ(SpeosWavelengths(back), std::vector<float>(rays.size(), 555.0f));
            }
            EXPECT_TRUE(messages.Messages().empty());
        }
    }
}

TEST(ConvertTo, RealFilesIntoEveryFormatAndBack) {
    TempDir dir;
    int converted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kRays)) {
        const std::string path = entry.path().string();
        const RayFileType source = DetectRayFileType(path);
        RayFileLayout layout;
        RecordingMessages messages;
        // Spectral Zemax files are refused by every reader; others are no ray files.
        if (source == RayFileUnknown || !ReadRayFileLayout(path, source, layout)) continue;
        const std::vector<Ray> original = StreamAll(layout, path).rays;
        ASSERT_FALSE(original.empty());
        for (RayFileType target : kSixFormats) {
            if (target == source) continue;
            SCOPED_TRACE(entry.path().filename().string() + " to " + FormatName(target));
            const bool text = source == RayFileLightTools || target == RayFileLightTools;
            const std::string there = NameIn(dir, "there", target);
            ASSERT_TRUE(ConvertTo(source, path, there, target));
            ExpectSameRays(ReadRays(target, there), original, text);
            if (layout.hasHeaderFlux) {
                RayFileLayout converted;
                ASSERT_TRUE(ReadRayFileLayout(there, target, converted, false));
                if (converted.hasHeaderFlux) {
                    EXPECT_EQ(float(converted.headerFlux), float(layout.headerFlux));
                }
            }
            const std::string back = NameIn(dir, "back", source);
            ASSERT_TRUE(ConvertTo(target, there, back, source));
            ExpectSameRays(ReadRays(source, back), original, text);
            ++converted;
        }
        EXPECT_TRUE(messages.Messages().empty());
    }
    // Two Zemax files, three Speos files and two LightTools texts.
    EXPECT_EQ(converted, 7 * 5);
}

TEST(ConvertTo, SpeosWavelengthsAreDroppedAndComeBackAs555) {
    TempDir dir;
    const std::string speos = dir.File("a.ray"), zemax = dir.File("a.dat"), back = dir.File("b.ray");
    WriteSourceFile(RayFileSpeos, speos, DistinctRays(4), 612.0f);
    ASSERT_TRUE(ConvertTo(RayFileSpeos, speos, zemax, RayFileZemax));
    EXPECT_EQ(ReadBytes(zemax).size(), 208u + 4 * 28);
    ASSERT_TRUE(ConvertTo(RayFileZemax, zemax, back, RayFileSpeos));
    EXPECT_EQ(SpeosWavelengths(back), std::vector<float>(4, 555.0f));
}

TEST(ConvertTo, TextWithThreeLinesMakesASmallLucidShapeFile) {
    TempDir dir;
    const std::vector<Ray> rays = NumberedRays(3);
    const std::string text = dir.File("three.txt"), lucid = dir.File("three_LucidShape.ray");
    WriteSourceFile(RayFileLightTools, text, rays);
    ASSERT_TRUE(ConvertTo(RayFileLightTools, text, lucid, RayFileLucidShape));
    const std::string bytes = ReadBytes(lucid);
    ASSERT_EQ(bytes.size(), 28u + 84u);
    const auto header = HeaderFromBytes<LucidShapeHeader>(bytes);
    EXPECT_EQ(header.rayCount, 3);
    EXPECT_EQ(header.flux, float(double(rays[0].flux) + rays[1].flux + rays[2].flux));
}

TEST(ConvertTo, SameFormatTouchesNothing) {
    TempDir dir;
    WriteSourceFile(RayFileZemax, dir.File("a.dat"), DistinctRays(2));
    RecordingMessages messages;
    EXPECT_TRUE(ConvertTo(RayFileZemax, dir.File("a.dat"), dir.File("b.dat"), RayFileZemax));
    EXPECT_FALSE(FileExists(dir.File("b.dat")));
    EXPECT_TRUE(messages.Messages().empty());
}

// A conversion that cannot succeed says so, leaves an existing target as it
// was when the source is at fault, and never leaves a partial target.
TEST(ConvertTo, FailuresAreReportedAndLeaveNoPartialTarget) {
    TempDir dir;
    const std::string good = dir.File("good.dat");
    WriteSourceFile(RayFileZemax, good, DistinctRays(5));
    const std::string existing = dir.File("existing.dis");
    WriteBytes(existing, "the user's file");

    {
        SCOPED_TRACE("bad source header");
        std::string bytes = ReadBytes(good);
        bytes[0] = 1;
        WriteBytes(dir.File("bad.dat"), bytes);
        RecordingMessages messages;
        EXPECT_FALSE(ConvertTo(RayFileZemax, dir.File("bad.dat"), existing, RayFileAsap));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bad file header. This is not DAT file."});
        EXPECT_EQ(ReadBytes(existing), "the user's file");
    }
    {
        SCOPED_TRACE("spectral source");
        RecordingMessages messages;
        EXPECT_FALSE(ConvertTo(RayFileZemax, kRays + "ansys_test_08_sdf.sdf", existing, RayFileAsap));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ZemaxSpectralText});
        EXPECT_EQ(ReadBytes(existing), "the user's file");
    }
    {
        SCOPED_TRACE("missing source");
        RecordingMessages messages;
        EXPECT_FALSE(ConvertTo(RayFileZemax, dir.File("missing.dat"), existing, RayFileAsap));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{CanNotOpenFileText});
        EXPECT_EQ(ReadBytes(existing), "the user's file");
    }
    {
        SCOPED_TRACE("target is the source");
        const std::string lucid = dir.File("lamp.ray");
        WriteSourceFile(RayFileLucidShape, lucid, DistinctRays(5));
        const std::string before = ReadBytes(lucid);
        std::filesystem::create_symlink(lucid, dir.File("link.ray"));
        for (const std::string& target : {lucid, dir.File("link.ray"), dir.File("./lamp.ray")}) {
            RecordingMessages messages;
            EXPECT_FALSE(ConvertTo(RayFileLucidShape, lucid, target, RayFileSpeos));
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{WriteOntoSourceText + target});
            EXPECT_EQ(ReadBytes(lucid), before);
        }
    }
    {
        SCOPED_TRACE("target cannot be created");
        RecordingMessages messages;
        const std::string target = dir.File("no/such/dir/out.dis");
        EXPECT_FALSE(ConvertTo(RayFileZemax, good, target, RayFileAsap));
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{CanNotCreateFileText + target + "\nNo such file or directory"});
    }
}

// A full disk, made by a file-size limit: the write fails part-way.
TEST(ConvertTo, ShortWriteFailsAndKeepsAnEarlierTarget) {
    TempDir dir;
    const std::string source = dir.File("big.dat");
    WriteSourceFile(RayFileZemax, source, DistinctRays(20000));
    for (RayFileType target : {RayFileAsap, RayFileSpeos, RayFileLightTools}) {
        SCOPED_TRACE(FormatName(target));
        const std::string path = NameIn(dir, "out", target);
        // An earlier output of the name stays as it was.
        WriteBytes(path, "earlier output");
        RecordingMessages messages;
        const bool ok = WithFileSizeLimit(100000, [&] { return ConvertTo(RayFileZemax, source, path, target); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{CanNotWriteFileText + path + "\nFile too large"});
        EXPECT_EQ(ReadBytes(path), "earlier output");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 4);
}

// Records that stay 28 bytes are copied and Speos records are widened in
// blocks on helper threads: past several blocks (and a short last one) the
// records are the source's byte for byte, in order, with 555 nm in every
// widened one.
TEST(ConvertTo, RecordsCopiedOrWidenedAcrossSlicesAreTheSourceRecords) {
    TempDir dir;
    const std::string source = dir.File("slices.dat");
    const std::vector<Ray> rays = DistinctRays(1250003);  // past the first 32 MB slice
    WriteSourceFile(RayFileZemax, source, rays);
    for (RayFileType target : {RayFileTracePro, RayFileAsap, RayFileLucidShape, RayFileSpeos}) {
        SCOPED_TRACE(FormatName(target));
        const std::string path = NameIn(dir, "out", target);
        RecordingProgress progress;
        ASSERT_TRUE(ConvertTo(RayFileZemax, source, path, target, &progress));
        const RayFormatTraits& traits = *FindRayFormat(target);
        const std::string bytes = ReadBytes(path);
        ASSERT_EQ(bytes.size(), size_t(traits.headerBytes) + rays.size() * size_t(traits.recordBytes));
        std::string expected;
        if (target == RayFileSpeos) {
            for (const Ray& r : rays) {
                const SpeosRay record = RayToSpeosRay(r);
                expected.append(reinterpret_cast<const char*>(&record), sizeof record);
            }
            // The same from the source's bytes alone: the six position and
            // direction floats, 555.0f little-endian, then the flux.
            const std::string source = RecordBytes(rays);
            std::string spliced;
            for (size_t at = 0; at < source.size(); at += 28)
                spliced.append(source, at, 24).append("\x00\xC0\x0A\x44", 4).append(source, at + 24, 4);
            EXPECT_TRUE(spliced == expected);
        } else {
            expected = RecordBytes(rays);
        }
        EXPECT_TRUE(bytes.compare(size_t(traits.headerBytes), std::string::npos, expected) == 0);
        EXPECT_EQ(progress.fractions.back(), 1.0);
        std::filesystem::remove(path);
    }
}

// A Speos target gets its whole size before its first record, so a disk
// without room for it (here a file-size limit) fails the conversion before
// anything is written, with the one message; a cancel while its records are
// widened stops it. Neither leaves a file behind or touches an earlier one.
TEST(ConvertTo, SpeosTargetRefusedUpFrontOrCancelledLeavesNothing) {
    TempDir dir;
    const std::string source = dir.File("big.dat");
    WriteSourceFile(RayFileZemax, source, DistinctRays(200000));  // several blocks of records
    const std::string path = NameIn(dir, "out", RayFileSpeos);
    WriteBytes(path, "earlier output");
    auto noRoom = [](const std::function<bool()>& write) { return WithFileSizeLimit(1000000, write); };
    {
        SCOPED_TRACE("no room");
        RecordingMessages messages;
        RecordingProgress progress;
        EXPECT_FALSE(noRoom([&] { return ConvertTo(RayFileZemax, source, path, RayFileSpeos, &progress); }));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{CanNotWriteFileText + path + "\nFile too large"});
        EXPECT_TRUE(progress.fractions.empty());
    }
    {
        SCOPED_TRACE("no room, before any record");
        RecordingMessages messages;
        CRayFileTarget target(RayFileSpeos, path);
        ASSERT_TRUE(target.Open());
        EXPECT_TRUE(noRoom([&] {
            return target.CopyRecords(source, DatHeader::Bytes, 200000, nullptr) == CRayFileTarget::CopyResult::Failed;
        }));
        // The temporary file beside the target holds its header alone.
        int temporaries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().extension() == ".part") {
                ++temporaries;
                EXPECT_EQ(entry.file_size(), uintmax_t(SpeosHeader::Bytes));
            }
        EXPECT_EQ(temporaries, 1);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{CanNotWriteFileText + path + "\nFile too large"});
    }
    {
        SCOPED_TRACE("cancelled");
        CancelAfter progress(1, CancelAfter::Reports);
        RecordingMessages messages;
        EXPECT_FALSE(ConvertTo(RayFileZemax, source, path, RayFileSpeos, &progress));
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(progress.fractions.size(), 1u);
    }
    EXPECT_EQ(ReadBytes(path), "earlier output");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

// Bytes after the last whole record of a source (it ends inside a record)
// do not reach the target. A source that holds fewer records than the copy
// was asked for (it shrank) fails the copy as a failed read, and no target
// is left: neither a part of a record nor zeros from past its end, nor a
// file that looks whole with fewer rays.
TEST(CopyRecords, ASourceThatEndsEarlyFailsTheCopy) {
    TempDir dir;
    const std::string source = dir.File("short.dat");
    const std::vector<Ray> rays = DistinctRays(1000);
    WriteBytes(source, HeaderBytes(ZemaxSourceHeader(1000)) + RecordBytes(rays) + "13 stray byte");
    RayFileLayout layout;
    ASSERT_TRUE(ReadRayFileLayout(source, RayFileZemax, layout));
    for (const int64_t asked : {int64_t(1000), int64_t(5000)}) {
        for (RayFileType type : {RayFileTracePro, RayFileSpeos}) {
            SCOPED_TRACE(std::string(FormatName(type)) + " asked for " + std::to_string(asked));
            const std::string path = NameIn(dir, "short", type);
            RecordingMessages messages;
            CRayFileTarget target(type, path);
            ASSERT_TRUE(target.Open());
            const auto copied = target.CopyRecords(source, DatHeader::Bytes, asked, nullptr);
            const RayFileLayout header = TranslateHeader(PatchedHeader(layout, 1000, std::nullopt), type);
            if (asked > 1000) {
                EXPECT_EQ(copied, CRayFileTarget::CopyResult::Failed);
                EXPECT_FALSE(target.Commit(header));
                EXPECT_EQ(messages.Texts(), std::vector<std::string>{ReadRaysFailedMessage(source)});
                EXPECT_FALSE(FileExists(path));
                continue;
            }
            EXPECT_EQ(copied, CRayFileTarget::CopyResult::Copied);
            EXPECT_EQ(target.RecordsWritten(), 1000);
            ASSERT_TRUE(target.Commit(header));
            const RayFormatTraits& traits = *FindRayFormat(type);
            EXPECT_EQ(FileLength(path), int64_t(traits.headerBytes) + 1000 * int64_t(traits.recordBytes));
            ExpectSameRays(ReadRays(type, path), rays, false);
            EXPECT_TRUE(messages.Texts().empty());
            std::filesystem::remove(path);
        }
    }
}

// Headers beyond what int32 and float fields hold: counts saturate, the
// ASAP negative count and the Speos count (taken from the records) stay
// exact.
TEST(TranslateHeader, CountsBeyondTheFieldsSaturateOrStayExact) {
    const int64_t big = (int64_t(1) << 24) + 1;
    RayFileLayout speos;
    speos.type = RayFileSpeos;
    for (float& m : speos.speos.markers) m = 2.0f;
    speos.speos.flux = 1.0f;
    speos.headerFlux = 1.0;
    const RayFileLayout speosBig = PatchedHeader(speos, big, std::nullopt);
    EXPECT_EQ(TranslateHeader(speosBig, RayFileZemax).dat.rayCount, int32_t(big));
    EXPECT_EQ(TranslateHeader(speosBig, RayFileLucidShape).lucidShape.rayCount, int32_t(big));
    const DisHeader asap = TranslateHeader(speosBig, RayFileAsap).dis;
    EXPECT_EQ(asap.rayCount, 16777216.0f);
    EXPECT_EQ(asap.negRayCount, -int32_t(big));

    const int64_t huge = int64_t(1) << 33;
    const RayFileLayout speosHuge = PatchedHeader(speos, huge, std::nullopt);
    EXPECT_EQ(TranslateHeader(speosHuge, RayFileTracePro).dat.rayCount, INT32_MAX);
    EXPECT_EQ(TranslateHeader(speosHuge, RayFileAsap).dis.negRayCount, -INT32_MAX);

    // The short Speos header (flux at 20) comes back whole.
    RayFileLayout shortForm;
    shortForm.type = RayFileSpeos;
    for (float& m : shortForm.speos.markers) m = 1.0f;
    shortForm.speos.markers[4] = 9.0f;
    shortForm.headerFlux = 9.0;
    const SpeosHeader whole = PatchedHeader(shortForm, 3, std::nullopt).speos;
    EXPECT_EQ(whole.flux, 9.0f);
    for (float m : whole.markers) EXPECT_EQ(m, 2.0f);
}

TEST(ConvertTo, LabelNamesTheFile) {
    EXPECT_EQ(ConvertingLabel("/data/rays/lamp.dat"), "Converting : lamp.dat");
    EXPECT_EQ(ConvertingLabel("lamp.dat"), "Converting : lamp.dat");
}
