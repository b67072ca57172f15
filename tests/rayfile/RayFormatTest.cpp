/*
 * Checks the ray-file format layer end to end. Header structs must encode and decode byte for byte
 * at fixed offsets, unit codes and ASAP unit texts must translate both ways, and the header
 * builders must move counts between float and integer fields with saturation. The format probes
 * and ReadRayFileLayout run against synthetic files written into a TempDir, and each refusal must
 * raise exactly one "Error" message, captured by RecordingMessages. The format table is checked
 * row by row by writing a file with each row's writer and reading it back. StreamRayFile,
 * StreamAll and CRayDecoder are checked for chunking, start indices, early stop and records split
 * across feeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "core/LittleEndian.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFormat.h"
#include "rayfile/RayStream.h"
#include "rayfile/SaveFile.h"
#include "support/Fakes.h"
#include "RayFileFixtures.h"

namespace {
// Directory of sample ray files from other programs, under the build's shared data directory; the
// trailing slash lets file names be appended directly.
const std::string kRays = std::string(LS_SHARED_DATA_DIR) + "/rays/";

// Reads the little-endian 32-bit word starting at offset, so a test can check a field's position
// and encoding without going through the header struct.
uint32_t WordAt(const std::string& bytes, size_t offset) {
    return GetU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}
}  // namespace

TEST(RayFormatHeaders, FieldsSitAtTheirOffsetsAndEveryByteSurvivesDecodeEncode) {
    // Each byte a different value, so a field at a wrong offset or a byte
    // lost between two fields shows up.
    auto pattern = [](int size) {
        std::string bytes(size_t(size), '\0');
        // Values wrap modulo 256. Because 7 is odd, the first 256 positions all get different
        // bytes, so no byte repeats in any header shorter than that.
        for (int i = 0; i < size; ++i) bytes[size_t(i)] = char(i * 7 + 1);
        return bytes;
    };
    const std::string dat = pattern(DatHeader::Bytes);
    // Decoding into the struct and encoding again must give back the identical bytes, so every
    // byte, padding and reserved space included, must be carried through.
    EXPECT_EQ(HeaderBytes(HeaderFromBytes<DatHeader>(dat)), dat);
    const std::string dis = pattern(DisHeader::Bytes);
    EXPECT_EQ(HeaderBytes(HeaderFromBytes<DisHeader>(dis)), dis);
    const std::string lucid = pattern(LucidShapeHeader::Bytes);
    EXPECT_EQ(HeaderBytes(HeaderFromBytes<LucidShapeHeader>(lucid)), lucid);
    const std::string speos = pattern(SpeosHeader::Bytes);
    EXPECT_EQ(HeaderBytes(HeaderFromBytes<SpeosHeader>(speos)), speos);

    // Known values in a DAT header, whose words are then read back at fixed offsets: count at 4,
    // flux at 112, unit at 136 and record format type at 192.
    DatHeader h;
    h.magic = ZemaxMagic;
    h.rayCount = 0x01020304;
    h.flux = 1.0f;
    h.unitCode = 4;
    h.rayFormatType = 2;
    const std::string bytes = HeaderBytes(h);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xED\x5F\x84\x00", 4));
    EXPECT_EQ(WordAt(bytes, 4), 0x01020304u);
    // 0x3F800000 is the IEEE 754 single-precision bit pattern of 1.0f, so the flux is stored as a
    // raw little-endian float.
    EXPECT_EQ(WordAt(bytes, 112), 0x3F800000u);
    EXPECT_EQ(WordAt(bytes, 136), 4u);
    EXPECT_EQ(WordAt(bytes, 192), 2u);

    // DIS header fields: marker at 52, flux at 64, float ray count at 104 and the negated integer
    // count at 108.
    DisHeader d;
    d.formatMarker = 7;
    d.flux = 2.0f;
    d.rayCount = 3.0f;
    d.negRayCount = -3;
    const std::string disBytes = HeaderBytes(d);
    EXPECT_EQ(WordAt(disBytes, 52), 7u);
    // 0x40000000 and 0x40400000 are the float patterns of 2.0f and 3.0f, and 0xFFFFFFFD is -3 in
    // two's complement.
    EXPECT_EQ(WordAt(disBytes, 64), 0x40000000u);
    EXPECT_EQ(WordAt(disBytes, 104), 0x40400000u);
    EXPECT_EQ(WordAt(disBytes, 108), 0xFFFFFFFDu);
}

TEST(RayFormatUnits, AsapTextAndZemaxCodeTranslateWithThePublishedConvention) {
    struct Case {
        const char* text;
        int32_t code;
    };
    // Words match regardless of case (" INCH " gives inch) and only when a blank precedes them.
    // "inch" with no leading blank, an empty field and an unknown word all fall back to
    // millimetres.
    const Case textToCode[] = {
        {" mm ", ZemaxMillimetre}, {" INCH ", ZemaxInch},          {" cm", ZemaxCentimetre},
        {" m ", ZemaxMetre},       {"inch", ZemaxMillimetre},  // no blank: no word, taken as millimetres
        {"", ZemaxMillimetre},     {" furlong ", ZemaxMillimetre},
    };
    for (const auto& c : textToCode) {
        SCOPED_TRACE(c.text);
        // A zeroed 36-byte field, like the DIS unit text, with the case text copied in; the zeros
        // after the text end it, and the size argument bounds the scan.
        char field[36] = {};
        std::memcpy(field, c.text, std::strlen(c.text));
        EXPECT_EQ(ZemaxUnitFromAsapText(field, sizeof field), c.code);
    }
    // The reverse table gives the exact text written into a DIS header, blanks included; feet and
    // unlisted codes have no ASAP text and yield nullptr.
    EXPECT_STREQ(AsapTextFromZemaxUnit(ZemaxMillimetre), " mm ");
    EXPECT_STREQ(AsapTextFromZemaxUnit(ZemaxCentimetre), " cm");
    EXPECT_STREQ(AsapTextFromZemaxUnit(ZemaxInch), " inch ");
    EXPECT_STREQ(AsapTextFromZemaxUnit(ZemaxMetre), " m ");
    EXPECT_EQ(AsapTextFromZemaxUnit(ZemaxFeet), nullptr);
    EXPECT_EQ(AsapTextFromZemaxUnit(7), nullptr);

    // A unit text that fills its field without a terminating zero stays inside it.
    DisHeader full;
    // All 36 bytes are non-zero, so the word is the 35 characters after the leading blank, ending
    // at the field's end.
    std::memset(full.unitText, 'x', sizeof full.unitText);
    full.unitText[0] = ' ';
    EXPECT_EQ(AsapUnitWord(full), std::string(35, 'x'));

    // Zemax -> ASAP -> Zemax keeps every unit that has an ASAP text.
    for (int32_t code : {0, 1, 2, 4}) {
        SCOPED_TRACE(code);
        DatHeader dat;
        dat.unitCode = code;
        EXPECT_EQ(MakeDatHeaderFromDis(MakeDisHeaderFromDat(dat)).unitCode, code);
    }
    DatHeader odd;
    odd.unitCode = 7;
    // With no ASAP text for the code, the DIS unit field is left entirely zero rather than filled
    // with a default.
    const DisHeader noText = MakeDisHeaderFromDat(odd);
    EXPECT_EQ(std::string(noText.unitText, sizeof noText.unitText), std::string(36, '\0'));
}

TEST(RayFormatBuilders, CountsSaturateAndStayExactWhereTheFieldAllows) {
    // NaN and negative values count as zero rays. Anything above INT32_MAX, infinity included,
    // clamps to INT32_MAX, for both the double and the int64_t overloads.
    EXPECT_EQ(SaturatingCount(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(SaturatingCount(-5.0), 0);
    EXPECT_EQ(SaturatingCount(1e30), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SaturatingCount(double(std::numeric_limits<float>::infinity())), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SaturatingCount(int64_t(1) << 40), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SaturatingCount(int64_t(-1)), 0);

    // 2^24 + 1 = 16777217 has no exact float, so the DIS float count rounds to 16777216, while the
    // integer negRayCount keeps -16777217 exactly.
    const int32_t big = (1 << 24) + 1;
    DatHeader dat;
    dat.rayCount = big;
    dat.flux = 12.5f;
    dat.unitCode = ZemaxCentimetre;
    const DisHeader dis = MakeDisHeaderFromDat(dat);
    EXPECT_EQ(dis.rayCount, 16777216.0f);
    EXPECT_EQ(dis.negRayCount, -big);
    // The builder stamps marker 7, the value the layout reader accepts for ASAP files (6 is
    // refused below).
    EXPECT_EQ(dis.formatMarker, 7);
    EXPECT_EQ(dis.flux, 12.5f);
    EXPECT_STREQ(dis.unitText, " cm");

    // Float counts read from a DIS header go through the same saturation: NaN and huge negatives
    // give 0, and huge positives give INT32_MAX.
    DisHeader hostile;
    hostile.rayCount = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(MakeDatHeaderFromDis(hostile).rayCount, 0);
    hostile.rayCount = -1e20f;
    EXPECT_EQ(MakeSrcHeaderFromDis(hostile).rayCount, 0);
    hostile.rayCount = 1e20f;
    EXPECT_EQ(MakeDatHeaderFromDis(hostile).rayCount, std::numeric_limits<int32_t>::max());

    // The Speos count arrives as an integer and stays exact above 2^24.
    SpeosHeader speos;
    for (float& m : speos.markers) m = 2.0f;
    speos.flux = 683.0f;
    // The count arrives as an int32_t, so it is not limited to float precision. The builder fills
    // the rest with Zemax defaults: magic, millimetres, both flux fields, full angle ranges and
    // unit z scale.
    const DatHeader fromSpeos = MakeDatHeaderFromSpeos(speos, big);
    EXPECT_EQ(fromSpeos.rayCount, big);
    EXPECT_EQ(fromSpeos.magic, ZemaxMagic);
    EXPECT_EQ(fromSpeos.flux, 683.0f);
    EXPECT_EQ(fromSpeos.sourceFlux, 683.0f);
    EXPECT_EQ(fromSpeos.unitCode, ZemaxMillimetre);
    EXPECT_EQ(fromSpeos.polarMax, 180.0f);
    EXPECT_EQ(fromSpeos.azimuthMax, 360.0f);
    EXPECT_EQ(fromSpeos.scale[2], 1.0f);

    DisHeader source;
    source.rayCount = 100.0f;
    source.flux = 3.0f;
    std::memcpy(source.unitText, " inch ", 7);
    // DIS to TracePro SRC: TraceProMagic, the unit parsed from " inch ", wavelength 555, and a
    // zero angle range and scale.
    const DatHeader src = MakeSrcHeaderFromDis(source);
    EXPECT_EQ(src.magic, TraceProMagic);
    EXPECT_EQ(src.rayCount, 100);
    EXPECT_EQ(src.unitCode, ZemaxInch);
    EXPECT_EQ(src.wavelength, 555.0f);
    EXPECT_EQ(src.polarMax, 0.0f);  // unlike the Zemax builders, no angle range
    EXPECT_EQ(src.scale[0], 0.0f);

    // Converting SRC back to Zemax keeps the source's wavelength and restores the full azimuth
    // range.
    DatHeader tracePro = src;
    tracePro.wavelength = 600.0f;
    const DatHeader zemax = MakeDatHeaderFromSrc(tracePro);
    EXPECT_EQ(zemax.magic, ZemaxMagic);
    EXPECT_EQ(zemax.wavelength, 600.0f);
    EXPECT_EQ(zemax.azimuthMax, 360.0f);

    LucidShapeHeader lucid;
    lucid.rayCount = 5;
    lucid.flux = 4.0f;
    // LucidShape to DIS negates the count into negRayCount and writes the millimetre unit text.
    const DisHeader fromLucid = MakeDisHeaderFromLucidShape(lucid);
    EXPECT_EQ(fromLucid.negRayCount, -5);
    EXPECT_STREQ(fromLucid.unitText, " mm ");
}

TEST(RayFormatContentTests, HeaderTestsFollowTheirMarkers) {
    // Builds a Speos header image with every marker set to the given value.
    auto speosBytes = [](float marker) {
        SpeosHeader h;
        for (float& m : h.markers) m = marker;
        return HeaderBytes(h);
    };
    // Gives a pointer view of a string's bytes, because the probe functions take raw header
    // memory.
    auto bytesOf = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
    // The header probe accepts markers of 2.0 and 1.0 and refuses 3.0.
    EXPECT_TRUE(IsSpeosHeader(bytesOf(speosBytes(2.0f))));
    EXPECT_TRUE(IsSpeosHeader(bytesOf(speosBytes(1.0f))));
    EXPECT_FALSE(IsSpeosHeader(bytesOf(speosBytes(3.0f))));

    LucidShapeHeader lucid;
    // Negative zero in a reserved slot and a zero flux still pass; a negative or NaN flux fails
    // the probe.
    lucid.reserved[1] = -0.0f;
    lucid.flux = 0.0f;
    EXPECT_TRUE(IsLucidShapeHeader(bytesOf(HeaderBytes(lucid))));
    lucid.flux = -1.0f;
    EXPECT_FALSE(IsLucidShapeHeader(bytesOf(HeaderBytes(lucid))));
    lucid.flux = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(IsLucidShapeHeader(bytesOf(HeaderBytes(lucid))));

    // Only this value passes. TraceProMagic itself, which MakeSrcHeaderFromDis writes, is refused
    // by this probe.
    EXPECT_TRUE(IsTraceProMagic(0x545032));  // "2PT\0"
    EXPECT_FALSE(IsTraceProMagic(TraceProMagic));

    TempDir dir;
    // IsSpeosFile is stricter than IsSpeosHeader. A 1.0-marker file with one record is refused, a
    // 2.0-marker header alone is accepted, and a 27-byte file and a missing file are both refused.
    WriteBytes(dir.File("one.ray"), speosBytes(1.0f) + SpeosRecordBytes(NumberedRays(1)));
    WriteBytes(dir.File("two.ray"), speosBytes(2.0f));
    WriteBytes(dir.File("short.ray"), speosBytes(2.0f).substr(0, 27));
    EXPECT_FALSE(IsSpeosFile(dir.File("one.ray")));
    EXPECT_TRUE(IsSpeosFile(dir.File("two.ray")));
    EXPECT_FALSE(IsSpeosFile(dir.File("short.ray")));
    EXPECT_FALSE(IsSpeosFile(dir.File("missing.ray")));

    lucid = LucidShapeHeader{};
    // Marker 0 and NaN pass while 0.5 fails, and -1 passes in the layout test below, so the
    // outcomes refuse only markers above zero.
    lucid.marker = 0.0f;
    WriteBytes(dir.File("zero.ray"), HeaderBytes(lucid));
    lucid.marker = 0.5f;
    WriteBytes(dir.File("half.ray"), HeaderBytes(lucid));
    lucid.marker = std::numeric_limits<float>::quiet_NaN();
    WriteBytes(dir.File("nan.ray"), HeaderBytes(lucid));
    EXPECT_TRUE(IsLucidShapeFile(dir.File("zero.ray")));
    EXPECT_FALSE(IsLucidShapeFile(dir.File("half.ray")));
    EXPECT_TRUE(IsLucidShapeFile(dir.File("nan.ray")));
    // The 27-byte file is shorter than the 28-byte LucidShape header, so it is refused.
    EXPECT_FALSE(IsLucidShapeFile(dir.File("short.ray")));
}

namespace {
// One synthetic file and what ReadRayFileLayout must make of it: either a refusal with its
// message, or the ray count, the record start and the header flux.
struct LayoutCase {
    const char* name;
    RayFileType type;
    std::string bytes;
    bool ok;
    const char* message;  // refusal text when !ok
    int64_t rays;
    int64_t dataOffset;
    double flux;
};

// A DAT file with the given magic, a count equal to the ray count, flux 5.5 and unit code 4
// (millimetres in the unit test below), followed by the records.
std::string ZemaxFile(int32_t magic, const std::vector<Ray>& rays, int32_t rayFormat = 0, int32_t unit = 4) {
    DatHeader h;
    h.magic = magic;
    h.rayCount = int32_t(rays.size());
    h.flux = 5.5f;
    h.unitCode = unit;
    h.rayFormatType = rayFormat;
    return HeaderBytes(h) + RecordBytes(rays);
}
}  // namespace

TEST(RayFormatLayout, HeaderChecksRefuseWithTheirTextsAndCountFromTheLength) {
    const auto three = NumberedRays(3);
    DisHeader asap;
    asap.formatMarker = 7;
    asap.flux = 9.0f;
    std::memcpy(asap.unitText, " INCH ", 7);
    DisHeader notAsap = asap;
    notAsap.formatMarker = 6;
    LucidShapeHeader lucid;
    lucid.flux = 2.0f;
    // Marker -1 is accepted; lucidBad's 0.5 is above zero and is refused.
    lucid.marker = -1.0f;
    LucidShapeHeader lucidBad = lucid;
    lucidBad.marker = 0.5f;
    SpeosHeader speos28;
    for (float& m : speos28.markers) m = 2.0f;
    speos28.flux = 683.0f;
    SpeosHeader speos24;
    for (float& m : speos24.markers) m = 1.0f;
    DatHeader tracePro;
    // The magic the TracePro probe accepts, not TraceProMagic.
    tracePro.magic = 0x545032;
    tracePro.flux = 1.5f;

    const std::string trailing = "xyz";  // a partial record is ignored
    // Data offsets follow the header sizes: 208 for Zemax and TracePro, 140 for ASAP, 28 for
    // LucidShape and 2.0-marker Speos, and 24 for other Speos markers. A 50-byte TracePro file
    // reports no rays rather than a bad header, so for that format the length check comes first.
    const LayoutCase cases[] = {
        {"zemax ours", RayFileZemax, ZemaxFile(ZemaxMagic, three) + trailing, true, "", 3, 208, 5.5},
        {"zemax published id", RayFileZemax, ZemaxFile(ZemaxPublishedMagic, three), true, "", 3, 208, 5.5},
        {"zemax wrong id", RayFileZemax, ZemaxFile(1234, three), false, "Bad file header. This is not DAT file.", 0, 0,
         0},
        {"zemax spectral", RayFileZemax, ZemaxFile(ZemaxPublishedMagic, three, 2), false, ZemaxSpectralText, 0, 0, 0},
        {"zemax short header", RayFileZemax, ZemaxFile(ZemaxMagic, {}).substr(0, 100), false,
         "Bad file header. This is not DAT file.", 0, 0, 0},
        {"zemax no records", RayFileZemax, ZemaxFile(ZemaxMagic, {}), false, "They are no rays in this file.", 0, 0, 0},
        {"tracepro 2PT", RayFileTracePro, HeaderBytes(tracePro) + RecordBytes(three), true, "", 3, 208, 1.5},
        {"tracepro zemax id", RayFileTracePro, ZemaxFile(ZemaxMagic, three), false,
         "Bad file header. This is not SRC file.", 0, 0, 0},
        {"tracepro too short counts first", RayFileTracePro, std::string(50, 'x'), false,
         "They are no rays in this file.", 0, 0, 0},
        {"asap", RayFileAsap, HeaderBytes(asap) + RecordBytes(three), true, "", 3, 140, 9.0},
        {"asap wrong marker", RayFileAsap, HeaderBytes(notAsap) + RecordBytes(three), false,
         "Bad file header. This is not DIS file.", 0, 0, 0},
        {"asap empty", RayFileAsap, "", false, "Bad file header. This is not DIS file.", 0, 0, 0},
        {"lucidshape", RayFileLucidShape, HeaderBytes(lucid) + RecordBytes(three), true, "", 3, 28, 2.0},
        {"lucidshape marker above zero", RayFileLucidShape, HeaderBytes(lucidBad) + RecordBytes(three), false,
         "Bad file header. This is not RAY file.", 0, 0, 0},
        {"speos 2.0 markers", RayFileSpeos, HeaderBytes(speos28) + SpeosRecordBytes(three), true, "", 3, 28, 683.0},
        // Other markers: a 24-byte header, the flux at offset 20 (the fifth marker).
        {"speos other markers", RayFileSpeos, HeaderBytes(speos24).substr(0, 24) + SpeosRecordBytes(three), true, "", 3,
         24, 1.0},
        {"speos empty", RayFileSpeos, "", false, "They are no rays in this file.", 0, 0, 0},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("f");
        WriteBytes(path, c.bytes);
        RecordingMessages messages;
        RayFileLayout layout;
        ASSERT_EQ(ReadRayFileLayout(path, c.type, layout), c.ok);
        if (!c.ok) {
            // A refusal raises exactly one message, with the caption "Error".
            ASSERT_EQ(messages.Messages().size(), 1u);
            EXPECT_EQ(messages.Messages()[0].text, c.message);
            EXPECT_EQ(messages.Messages()[0].caption, "Error");
            continue;
        }
        EXPECT_TRUE(messages.Messages().empty());
        EXPECT_EQ(layout.rayCount, c.rays);
        EXPECT_EQ(layout.dataOffset, c.dataOffset);
        EXPECT_TRUE(layout.hasHeaderFlux);
        EXPECT_FLOAT_EQ(layout.headerFlux, c.flux);
        // fileBytes counts the whole file, trailing partial record included, while rayCount counts
        // only whole records.
        EXPECT_EQ(layout.fileBytes, int64_t(c.bytes.size()));
        // Every accepted layout must also stream back the same three rays in order.
        const StreamedRays read = StreamAll(layout, path);
        EXPECT_EQ(read.result, StreamResult::Complete);
        ASSERT_EQ(read.rays.size(), three.size());
        for (size_t i = 0; i < three.size(); ++i) EXPECT_TRUE(SameRay(read.rays[i], three[i])) << i;
    }

    RecordingMessages messages;
    RayFileLayout layout;
    // A missing file yields only the fixed text, with no path appended.
    EXPECT_FALSE(ReadRayFileLayout(dir.File("missing"), RayFileZemax, layout));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Can not open file "});
    // Without the ray requirement an empty file of a valid header is a layout of 0 rays.
    WriteBytes(dir.File("empty.dat"), ZemaxFile(ZemaxMagic, {}));
    EXPECT_TRUE(ReadRayFileLayout(dir.File("empty.dat"), RayFileZemax, layout, false));
    EXPECT_EQ(layout.rayCount, 0);
}

TEST(RayFormatLayout, UnitTextsComeFromTheHeaders) {
    TempDir dir;
    struct Case {
        int32_t code;
        const char* unit;
    };
    // Codes 0 to 4 give their unit names; an unknown code such as 9 gives an empty text rather
    // than a refusal.
    for (const Case& c : {Case{0, "m"}, Case{1, "inch"}, Case{2, "cm"}, Case{3, "feet"}, Case{4, "mm"}, Case{9, ""}}) {
        SCOPED_TRACE(c.code);
        WriteBytes(dir.File("u.dat"), ZemaxFile(ZemaxMagic, NumberedRays(1), 0, c.code));
        RayFileLayout layout;
        ASSERT_TRUE(ReadRayFileLayout(dir.File("u.dat"), RayFileZemax, layout));
        EXPECT_EQ(layout.unitText, c.unit);
    }
    DisHeader asap;
    asap.formatMarker = 7;
    std::memcpy(asap.unitText, " INCH ", 7);
    WriteBytes(dir.File("u.dis"), HeaderBytes(asap) + RecordBytes(NumberedRays(1)));
    RayFileLayout layout;
    ASSERT_TRUE(ReadRayFileLayout(dir.File("u.dis"), RayFileAsap, layout));
    // The ASAP text " INCH " comes back trimmed and in lower case.
    EXPECT_EQ(layout.unitText, "inch");
}

TEST(RayFormatTable, ExportExtensionsAndWildcardsComeFromTheRows) {
    // LucidShape and Speos both export as .ray. RayFileUnknown and an out-of-range type give an
    // empty string, not nullptr, since EXPECT_STREQ tells the two apart.
    const std::pair<RayFileType, const char*> extensions[] = {
        {RayFileAsap, ".dis"},       {RayFileZemax, ".dat"},    {RayFileSpeos, ".ray"}, {RayFileLightTools, ".txt"},
        {RayFileLucidShape, ".ray"}, {RayFileTracePro, ".src"}, {RayFileUnknown, ""},   {RayFileType(9), ""},
    };
    for (const auto& [type, extension] : extensions) EXPECT_STREQ(ExportExtension(type), extension) << type;
    // Description and pattern pairs are joined by '|' in this fixed order, with no separator at
    // the end.
    EXPECT_EQ(RayFormatWildcards(),
              "ASAP files (*.dis)|*.dis|Zemax files (*.dat)|*.dat|Tracepro files (*.src)|*.src|"
              "Lucidshape files (*.ray)|*.ray|Speos files (*.ray)|*.ray|LightTools files (*.txt)|*.txt");
}

// Every row is found by its own code, makes a document and a writer of its
// own format, and takes a place of its own among the converter's buttons
// and the outputs of "All": a row copied from another and not wholly
// changed shows here.
TEST(RayFormatTable, EveryRowIsWiredToItsOwnFormat) {
    TempDir dir;
    std::vector<int> buttonPlaces, allPlaces;
    // FindRayFormat must return the very row pointer from RayFormats(), not an equal copy.
    for (const RayFormatTraits* row : RayFormats()) {
        SCOPED_TRACE(row->name);
        EXPECT_EQ(FindRayFormat(row->type), row);
        const std::unique_ptr<IFile> document = CreateRayFileDocument(row->type);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->FileType(), row->type);
        EXPECT_EQ(document->GetFileDialogFilter(), row->dialogFilter);

        const std::string path = dir.File(std::string("row") + row->extension);
        {
            // The writer's scope ends before the file is read back. Calls go WriteHeader,
            // WriteRays, WriteFinalHeader and Close, and the final header carries the count of 2
            // and the flux of 3.
            const std::unique_ptr<CSaveFile> writer = row->makeWriter(path, true);
            ASSERT_TRUE(writer && writer->IsOpen());
            RayFileLayout header;
            header.type = row->type;
            header.rayCount = 2;
            header.headerFlux = 3.0;
            // writeHeader is given the facts that the same row's readFacts extracts, so a mismatch
            // between the two shows in the flux read back below.
            row->writeHeader(row->readFacts(header), header);
            ASSERT_GT(writer->WriteHeader(), 0);
            const std::vector<Ray> rays = NumberedRays(2);
            ASSERT_TRUE(writer->WriteRays(rays.data(), rays.size()));
            ASSERT_TRUE(writer->WriteFinalHeader(header));
            ASSERT_TRUE(writer->Close());
        }
        std::string head = ReadBytes(path);
        // The sniffer gets the file padded with DatHeader::Bytes zeros, so it can read a full
        // header even from a shorter file, plus the unpadded text and the true size.
        EXPECT_TRUE(row->sniff(reinterpret_cast<const uint8_t*>((head + std::string(DatHeader::Bytes, '\0')).data()),
                               head.data(), head.size()));
        RayFileLayout layout;
        ASSERT_TRUE(ReadRayFileLayout(path, row->type, layout));
        // Only formats whose layout reports a header flux are compared.
        if (layout.hasHeaderFlux) {
            EXPECT_EQ(row->readFacts(layout).flux, 3.0);
        }
        buttonPlaces.push_back(row->buttonPlace);
        allPlaces.push_back(row->convertAllPlace);
    }
    // The sorted places must equal 0..N-1, so each row holds a distinct place and none is skipped.
    std::vector<int> places(RayFormats().size());
    std::iota(places.begin(), places.end(), 0);
    std::sort(buttonPlaces.begin(), buttonPlaces.end());
    std::sort(allPlaces.begin(), allPlaces.end());
    EXPECT_EQ(buttonPlaces, places);
    EXPECT_EQ(allPlaces, places);
}

TEST(RayStream, ChunksBatchesStartIndexAndEarlyStop) {
    TempDir dir;
    // Five records past one chunk force a second chunk, so batches start at 0 and at
    // RecordsPerChunk.
    const int count = RecordsPerChunk + 5;
    const auto rays = NumberedRays(count);
    SpeosHeader speos;
    for (float& m : speos.markers) m = 2.0f;
    WriteBytes(dir.File("big.ray"), HeaderBytes(speos) + SpeosRecordBytes(rays));
    WriteBytes(dir.File("big.dat"), ZemaxFile(ZemaxMagic, rays));

    for (const auto& [name, type] : {std::pair{"big.ray", RayFileSpeos}, std::pair{"big.dat", RayFileZemax}}) {
        SCOPED_TRACE(name);
        RayFileLayout layout;
        ASSERT_TRUE(ReadRayFileLayout(dir.File(name), type, layout));
        EXPECT_EQ(layout.rayCount, count);
        RecordingProgress progress;
        std::vector<int64_t> starts;
        int64_t seen = 0;
        bool inOrder = true;
        // The callback checks each batch against the source by its first index and returns true to
        // keep streaming.
        const auto result = StreamRayFile(layout, dir.File(name), &progress,
                                          [&](const Ray* r, size_t n, int64_t first) {
                                              starts.push_back(first);
                                              for (size_t i = 0; i < n; ++i)
                                                  inOrder &= SameRay(r[i], rays[size_t(first) + i]);
                                              seen += int64_t(n);
                                              return true;
                                          });
        EXPECT_EQ(result, StreamResult::Complete);
        EXPECT_EQ(seen, count);
        EXPECT_TRUE(inOrder);
        EXPECT_EQ(starts, (std::vector<int64_t>{0, RecordsPerChunk}));
        EXPECT_GE(progress.yields, 2);  // more while a chunk was slow to come
        // One fraction is reported per chunk, and the last is exactly 1.0.
        EXPECT_EQ(progress.fractions.size(), 2u);
        EXPECT_DOUBLE_EQ(progress.fractions.back(), 1.0);

        // Starting at count - 2 yields the last two rays as one batch at that index; starting at
        // count yields nothing.
        const StreamedRays tail = StreamAll(layout, dir.File(name), count - 2);
        ASSERT_EQ(tail.rays.size(), 2u);
        EXPECT_EQ(tail.batchStarts, std::vector<int64_t>{count - 2});
        EXPECT_TRUE(SameRay(tail.rays[1], rays.back()));
        EXPECT_TRUE(StreamAll(layout, dir.File(name), count).rays.empty());

        int calls = 0;
        // The callback returns false on its first call (1 > 5 is false), so the stream stops after
        // one batch and reports Stopped.
        EXPECT_EQ(StreamRayFile(layout, dir.File(name), nullptr,
                                [&](const Ray*, size_t, int64_t) { return ++calls > 5; }),
                  StreamResult::Stopped);
        EXPECT_EQ(calls, 1);
    }
}

TEST(RayStream, RealFilesOfOtherProgramsReadWithTheirCountsAndFluxes) {
    struct Case {
        const char* file;
        RayFileType type;
        int64_t rays;
        double headerFlux;
        double raySum;
        const char* unit;
    };
    // Header flux and the sum of record fluxes differ. Speos header fluxes near 680 go with rays
    // of flux 1 each, one Speos file has header flux 0, and the second Zemax file's single ray
    // sums to 0.0015.
    const Case cases[] = {
        {"ansys_test_08_dat.DAT", RayFileZemax, 11, 1.0, 11.0, "mm"},
        {"ansys_test_08_dat_flux_type_1.dat", RayFileZemax, 1, 1.0, 0.0015, "mm"},
        {"ansys_test_08_ray.ray", RayFileSpeos, 11, 686.415, 11.0, "mm"},
        {"ansys_test_08_dat_reference.ray", RayFileSpeos, 11, 679.551, 11.0, "mm"},
        {"ansys_test_08_sdf_reference.ray", RayFileSpeos, 11, 0.0, 6.329, "mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RecordingMessages messages;
        RayFileLayout layout;
        ASSERT_TRUE(ReadRayFileLayout(kRays + c.file, c.type, layout));
        EXPECT_EQ(layout.rayCount, c.rays);
        EXPECT_NEAR(layout.headerFlux, c.headerFlux, 1e-3);
        EXPECT_EQ(layout.unitText, c.unit);
        const StreamedRays read = StreamAll(layout, kRays + c.file);
        EXPECT_EQ(read.result, StreamResult::Complete);
        EXPECT_EQ(int64_t(read.rays.size()), c.rays);
        EXPECT_NEAR(read.fluxSum, c.raySum, 1e-4);
        EXPECT_TRUE(messages.Messages().empty());
    }
    // The Zemax file's rays: x 0, y -5 .. +5, z 0, direction +z.
    RayFileLayout layout;
    // Ray i of the Zemax sample has y = -5 + i and direction cosine n = 1.
    ASSERT_TRUE(ReadRayFileLayout(kRays + "ansys_test_08_dat.DAT", RayFileZemax, layout));
    const StreamedRays read = StreamAll(layout, kRays + "ansys_test_08_dat.DAT");
    for (size_t i = 0; i < read.rays.size(); ++i) {
        EXPECT_EQ(read.rays[i].y, -5.0f + float(i));
        EXPECT_EQ(read.rays[i].n, 1.0f);
    }

    // Both .sdf samples, read as Zemax, are refused with the spectral message alone.
    for (const char* spectral : {"ansys_test_08_sdf.sdf", "ansys_test_08_ray_reference.sdf"}) {
        SCOPED_TRACE(spectral);
        RecordingMessages messages;
        EXPECT_FALSE(ReadRayFileLayout(kRays + spectral, RayFileZemax, layout));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ZemaxSpectralText});
    }
}

TEST(RayStream, RecordsCutAnywhereBetweenPiecesDecodeTheSame) {
    const auto rays = NumberedRays(5);
    // Covers 28-byte ordinary records and 32-byte Speos records.
    for (const auto& [name, recordBytes] : {std::pair{"ray", 28}, std::pair{"speos", 32}}) {
        SCOPED_TRACE(name);
        RayFileLayout layout;
        layout.type = recordBytes == 28 ? RayFileZemax : RayFileSpeos;
        layout.recordBytes = recordBytes;
        layout.rayCount = 4;  // the fifth record lies beyond the count and is not handed on
        // Five records plus four trailing bytes, with every split point tried, including 0 and the
        // full length.
        const std::string data = (recordBytes == 28 ? RecordBytes(rays) : SpeosRecordBytes(rays)) + "tail";
        for (size_t cut = 0; cut <= data.size(); ++cut) {
            SCOPED_TRACE(cut);
            std::vector<Ray> got;
            // Each batch's first index must equal the number of rays delivered so far, so batches
            // are contiguous and in order.
            CRayDecoder decoder(layout, [&](const Ray* r, size_t n, int64_t first) {
                EXPECT_EQ(first, int64_t(got.size()));
                got.insert(got.end(), r, r + n);
                return true;
            });
            // Odd offsets inside one buffer: records need not be aligned.
            if (decoder.Feed(data.data(), cut)) decoder.Feed(data.data() + cut, data.size() - cut);
            // After Finish exactly four rays have arrived; the fifth record and the tail are never
            // delivered.
            EXPECT_EQ(decoder.Finish(StreamResult::Complete), StreamResult::Complete);
            ASSERT_EQ(got.size(), 4u);
            for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(SameRay(got[i], rays[i])) << i;
        }
    }
}
