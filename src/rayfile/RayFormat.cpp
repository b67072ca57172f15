#include "rayfile/RayFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "rayfile/ChunkReader.h"
#include "rayfile/RayFormatRows.h"
#include "core/InputFile.h"
#include "core/LittleEndian.h"
#include "core/UserInterface.h"

const char* const CanNotOpenFileText = "Can not open file ";
const char* const NoRaysText = "They are no rays in this file.";
const char* const RayCountWarningCaption = "Warning";
const char* const ZemaxSpectralText =
    "This Zemax file holds spectral rays (32-byte records with a wavelength), which can not be read.";

namespace {

struct FieldEncoder {
    uint8_t* out;
    void operator()(int offset, const int32_t& value) const { PutI32LE(out + offset, value); }
    void operator()(int offset, const float& value) const { PutF32LE(out + offset, value); }
    template <size_t N>
    void operator()(int offset, const int32_t (&values)[N]) const {
        for (size_t i = 0; i < N; ++i) PutI32LE(out + offset + 4 * i, values[i]);
    }
    template <size_t N>
    void operator()(int offset, const float (&values)[N]) const {
        for (size_t i = 0; i < N; ++i) PutF32LE(out + offset + 4 * i, values[i]);
    }
    template <class Byte, size_t N>
    requires(sizeof(Byte) == 1) void operator()(int offset, const Byte (&bytes)[N]) const {
        std::memcpy(out + offset, bytes, N);
    }
};

struct FieldDecoder {
    const uint8_t* in;
    void operator()(int offset, int32_t& value) const { value = GetI32LE(in + offset); }
    void operator()(int offset, float& value) const { value = GetF32LE(in + offset); }
    template <size_t N>
    void operator()(int offset, int32_t (&values)[N]) const {
        for (size_t i = 0; i < N; ++i) values[i] = GetI32LE(in + offset + 4 * i);
    }
    template <size_t N>
    void operator()(int offset, float (&values)[N]) const {
        for (size_t i = 0; i < N; ++i) values[i] = GetF32LE(in + offset + 4 * i);
    }
    template <class Byte, size_t N>
    requires(sizeof(Byte) == 1) void operator()(int offset, Byte (&bytes)[N]) const {
        std::memcpy(bytes, in + offset, N);
    }
};

template <class Header>
void Encode(const Header& header, uint8_t* bytes) {
    std::memset(bytes, 0, Header::Bytes);
    Header::Fields(header, FieldEncoder{bytes});
}

template <class Header>
void Decode(const uint8_t* bytes, Header& header) {
    Header::Fields(header, FieldDecoder{bytes});
}

// The table of formats. A seventh format is a row in a file of its own
// (how its files are told by their first bytes, how its header is read,
// checked, turned into RayHeaderFacts and made from them, how a header
// takes a new count and flux and, where it has one, the source's flux, its
// record size, its writer and its document class) and its place in this
// list. The passes ask the row (IsTextFormat, HasWavelengthRecords,
// SetSourceFlux, the row's functions) and name no format, so conversions
// between it and every other format, detection, output names, the open
// dialogs' filters, its documents, filtering, exports, transforms, subsets,
// raytracing and repair follow from the row. In all a binary format with
// a header of its own touches eleven files, one of them new:
//   its row file (new)  the row
//   RayFormat.h         its RayFileType code, its header struct with
//                       EncodeHeader / DecodeHeader, the RayFileLayout
//                       member that holds the decoded header
//   RayFormat.cpp       those two overloads and its place in kFormats
//   RayFormatRows.h     the row's declaration
//   SaveFile.h, .cpp    its writer class (HeaderIn and CRecordSaveFile for
//                       its header)
//   RayFileDocument.h   its document class, a TRayFile of its code
//   tools/RayConverter.h            its button's id, kConverterButtons
//   tools/gui/FileConverter.h, .cpp  that button's handler
//   RayDetection.cpp    its extension among those the batch screenshots'
//                       folder scan collects
// A format that shares a header (as TracePro shares Zemax's) or is text
// touches fewer. A pair of formats whose headers tell each other more than
// the facts carry gets a named exception beside TranslateHeader. Two tools
// name their formats: the unit converter takes Zemax and Speos only, and
// randomizing sends LightTools text through ASAP.
const RayFormatTraits* const kFormats[] = {
    &AsapFormat, &ZemaxFormat, &TraceProFormat, &LucidShapeFormat, &SpeosFormat, &LightToolsFormat,
};

bool AllEqual(const float* values, int count, float wanted) {
    for (int i = 0; i < count; ++i)
        if (!(values[i] == wanted)) return false;
    return true;
}

// Reads the first 28 bytes of a file; false when it cannot be opened or is shorter.
bool ReadFirst28(const std::string& path, uint8_t* bytes) {
    CInputFile file;
    return file.Open(path) && file.Read(reinterpret_cast<char*>(bytes), 28) == 28;
}

void SetZemaxDefaults(DatHeader& header) {
    header.wavelength = 555.0f;
    header.polarMin = 0.0f;
    header.polarMax = 180.0f;
    header.azimuthMin = 0.0f;
    header.azimuthMax = 360.0f;
    for (float& s : header.scale) s = 1.0f;
}

// Refuses a file: shows the text and returns false.
bool Refuse(const char* text) {
    ShowError(text);
    return false;
}

}  // namespace

void EncodeHeader(const DatHeader& header, uint8_t* bytes) { Encode(header, bytes); }
void EncodeHeader(const DisHeader& header, uint8_t* bytes) { Encode(header, bytes); }
void EncodeHeader(const LucidShapeHeader& header, uint8_t* bytes) { Encode(header, bytes); }
void EncodeHeader(const SpeosHeader& header, uint8_t* bytes) { Encode(header, bytes); }
void DecodeHeader(const uint8_t* bytes, DatHeader& header) { Decode(bytes, header); }
void DecodeHeader(const uint8_t* bytes, DisHeader& header) { Decode(bytes, header); }
void DecodeHeader(const uint8_t* bytes, LucidShapeHeader& header) { Decode(bytes, header); }
void DecodeHeader(const uint8_t* bytes, SpeosHeader& header) { Decode(bytes, header); }

std::span<const RayFormatTraits* const> RayFormats() { return kFormats; }

const RayFormatTraits* FindRayFormat(RayFileType type) {
    for (const RayFormatTraits* traits : kFormats)
        if (traits->type == type) return traits;
    return nullptr;
}

bool IsTextFormat(RayFileType type) {
    const RayFormatTraits* traits = FindRayFormat(type);
    return traits && traits->recordBytes == 0;
}

bool HasWavelengthRecords(RayFileType type) {
    const RayFormatTraits* traits = FindRayFormat(type);
    return traits && traits->recordBytes == int32_t(sizeof(SpeosRay));
}

void SetSourceFlux(RayFileLayout& layout, double flux) {
    const RayFormatTraits* traits = FindRayFormat(layout.type);
    if (traits && traits->setSourceFlux) traits->setSourceFlux(layout, flux);
}

RayHeaderFacts FluxOnlyFacts(const RayFileLayout& layout) {
    RayHeaderFacts facts;
    facts.flux = layout.headerFlux;
    facts.radiantFlux = float(double(float(layout.headerFlux)) / LumenPerWatt);
    facts.count = layout.rayCount;
    facts.unitCode = ZemaxMillimetre;
    facts.wavelength = kDefaultSpeosWavelength;
    return facts;
}

void SetAsapUnitText(DisHeader& header, const char* text) {
    std::memset(header.unitText, 0, sizeof header.unitText);
    if (text) std::memcpy(header.unitText, text, std::min(std::strlen(text) + 1, sizeof header.unitText));
}

const char* ExportExtension(RayFileType type) {
    const RayFormatTraits* traits = FindRayFormat(type);
    const char* dot = traits ? std::strrchr(traits->extension, '.') : nullptr;
    return dot ? dot : "";
}

std::string RayFormatWildcards() {
    std::string wildcards;
    for (const RayFormatTraits* traits : kFormats) {
        const std::string filter = traits->dialogFilter;
        const size_t bar = filter.find('|');
        const std::string pattern = filter.substr(bar + 1);
        if (!wildcards.empty()) wildcards += '|';
        wildcards += filter.substr(0, bar) + " (" + pattern + ")|" + pattern;
    }
    return wildcards;
}

bool IsTraceProMagic(int32_t firstWord) {
    return firstWord == 0x545031 || firstWord == 0x545032 || firstWord == 0x545033;
}

bool IsLucidShapeHeader(const uint8_t* bytes) {
    LucidShapeHeader header;
    DecodeHeader(bytes, header);
    return AllEqual(header.reserved, 4, 0.0f) && header.flux >= 0.0f;
}

bool IsSpeosHeader(const uint8_t* bytes) {
    SpeosHeader header;
    DecodeHeader(bytes, header);
    return AllEqual(header.markers, 5, SpeosMarker) || AllEqual(header.markers, 5, SpeosAltMarker);
}

bool IsLucidShapeFile(const std::string& path) {
    uint8_t bytes[28];
    if (!ReadFirst28(path, bytes)) return false;
    LucidShapeHeader header;
    DecodeHeader(bytes, header);
    return !(header.marker > 0.0f);
}

bool IsSpeosFile(const std::string& path) {
    uint8_t bytes[28];
    if (!ReadFirst28(path, bytes)) return false;
    SpeosHeader header;
    DecodeHeader(bytes, header);
    return SpeosHeaderBytes(header) == SpeosHeader::Bytes;
}

int32_t SpeosHeaderBytes(const SpeosHeader& header) {
    return AllEqual(header.markers, 5, SpeosMarker) ? SpeosHeader::Bytes : 24;
}

float SpeosHeaderFlux(const SpeosHeader& header) {
    return SpeosHeaderBytes(header) == SpeosHeader::Bytes ? header.flux : header.markers[4];
}

int32_t SaturatingCount(double count) {
    if (!(count > 0)) return 0;  // NaN too
    if (count >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(count);
}

int32_t SaturatingCount(int64_t count) {
    return static_cast<int32_t>(std::clamp<int64_t>(count, 0, std::numeric_limits<int32_t>::max()));
}

namespace {
// The ASAP unit word: after the first blank, up to the next blank.
std::string UnitWord(const char* text, size_t capacity) {
    const size_t length = strnlen(text, capacity);
    const std::string_view all(text, length);
    const size_t blank = all.find(' ');
    if (blank == std::string_view::npos) return {};
    std::string word(all.substr(blank + 1));
    if (const size_t next = word.find(' '); next != std::string::npos) word.resize(next);
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return word;
}

struct UnitRow {
    int32_t code;
    const char* asapText;
    const char* name;
};
const UnitRow kUnits[] = {
    {ZemaxMillimetre, " mm ", "mm"}, {ZemaxCentimetre, " cm", "cm"}, {ZemaxInch, " inch ", "inch"},
    {ZemaxMetre, " m ", "m"},        {ZemaxFeet, nullptr, "feet"},
};
}  // namespace

int32_t ZemaxUnitFromAsapText(const char* unitText, size_t capacity) {
    const std::string word = UnitWord(unitText, capacity);
    for (const auto& row : kUnits)
        if (row.asapText && word == row.name) return row.code;
    return ZemaxMillimetre;
}

const char* AsapTextFromZemaxUnit(int32_t unitCode) {
    for (const auto& row : kUnits)
        if (row.code == unitCode) return row.asapText;
    return nullptr;
}

const char* ZemaxUnitName(int32_t unitCode) {
    for (const auto& row : kUnits)
        if (row.code == unitCode) return row.name;
    return "";
}

std::string AsapUnitWord(const DisHeader& header) { return UnitWord(header.unitText, sizeof header.unitText); }

DatHeader MakeDatHeaderFromDis(const DisHeader& source) {
    DatHeader header;
    header.magic = ZemaxMagic;
    header.rayCount = SaturatingCount(double(source.rayCount));
    header.sourceFlux = header.flux = source.flux;
    SetZemaxDefaults(header);
    header.unitCode = ZemaxUnitFromAsapText(source.unitText, sizeof source.unitText);
    return header;
}

DatHeader MakeDatHeaderFromSrc(const DatHeader& source) {
    DatHeader header;
    header.magic = ZemaxMagic;
    header.rayCount = source.rayCount;
    header.sourceFlux = header.flux = source.flux;
    SetZemaxDefaults(header);
    header.wavelength = source.wavelength;
    header.unitCode = source.unitCode;
    return header;
}

DatHeader MakeDatHeaderFromSpeos(const SpeosHeader& source, int64_t recordCount) {
    DatHeader header;
    header.magic = ZemaxMagic;
    header.rayCount = SaturatingCount(recordCount);
    header.sourceFlux = header.flux = SpeosHeaderFlux(source);
    SetZemaxDefaults(header);
    header.unitCode = ZemaxMillimetre;
    return header;
}

void SetDisCount(DisHeader& header, int64_t count) {
    const int32_t exact = SaturatingCount(count);
    header.rayCount = float(exact);
    header.negRayCount = -exact;
}

DisHeader MakeDisHeaderFromDat(const DatHeader& source) {
    DisHeader header;
    header.formatMarker = AsapFormatMarker;
    header.flux = source.flux;
    SetDisCount(header, source.rayCount);
    SetAsapUnitText(header, AsapTextFromZemaxUnit(source.unitCode));
    return header;
}

DisHeader MakeDisHeaderFromLucidShape(const LucidShapeHeader& source) {
    DisHeader header;
    header.formatMarker = AsapFormatMarker;
    header.flux = source.flux;
    SetDisCount(header, source.rayCount);
    SetAsapUnitText(header, AsapTextFromZemaxUnit(ZemaxMillimetre));
    return header;
}

DatHeader MakeSrcHeaderFromDis(const DisHeader& source) {
    DatHeader header;
    header.magic = TraceProMagic;
    header.rayCount = SaturatingCount(double(source.rayCount));
    header.sourceFlux = header.flux = source.flux;
    header.wavelength = 555.0f;
    header.unitCode = ZemaxUnitFromAsapText(source.unitText, sizeof source.unitText);
    return header;
}

bool ReadRayFileLayout(const std::string& path, RayFileType type, RayFileLayout& layout, bool requireRays) {
    layout = RayFileLayout{};
    layout.type = type;
    const RayFormatTraits* traits = FindRayFormat(type);
    CInputFile file;
    if (!traits || !file.Open(path)) return Refuse(CanNotOpenFileText);
    layout.fileBytes = std::max<int64_t>(0, file.Length());
    layout.recordBytes = traits->recordBytes;
    layout.chunkBytes = traits->chunkBytes;
    layout.dataOffset = traits->headerBytes;

    // The header bytes that exist; the rest stays zero.
    uint8_t head[DatHeader::Bytes] = {};
    const int64_t got = traits->headerBytes > 0 ? file.Read(reinterpret_cast<char*>(head), traits->headerBytes) : 0;
    const char* badHeader = traits->readHeader(file, head, got == traits->headerBytes, layout);
    if (traits->recordBytes == 0) return true;  // text: no header check, no count
    auto countRecords = [&] {
        const int64_t dataBytes = std::max<int64_t>(0, layout.fileBytes - layout.dataOffset);
        layout.rayCount = dataBytes / layout.recordBytes;
        layout.strayBytes = dataBytes % layout.recordBytes;
    };
    if (traits->countedBeforeHeaderCheck) {
        countRecords();
        if (requireRays && layout.rayCount == 0) return Refuse(NoRaysText);
    }
    if (badHeader) return Refuse(badHeader);
    layout.hasHeaderFlux = true;
    countRecords();
    if (requireRays && layout.rayCount == 0) return Refuse(NoRaysText);
    return true;
}

namespace {
std::string Rays(int64_t count, const char* adjective = "") {
    return std::to_string(count) + adjective + (count == 1 ? " ray" : " rays");
}
}  // namespace

std::string RayCountMismatchText(const RayFileLayout& layout) {
    if (layout.recordBytes <= 0) return {};
    const bool disagrees = layout.announcedRays >= 0 && layout.announcedRays != layout.rayCount;
    if (!disagrees && layout.strayBytes == 0) return {};
    std::string text = layout.announcedRays >= 0
                           ? "The header announces " + Rays(layout.announcedRays) + "; the file holds "
                           : std::string("The file ends inside a record; it holds ");
    text += Rays(layout.rayCount, " whole");
    if (layout.strayBytes > 0) text += " and " + std::to_string(layout.strayBytes) + " stray bytes";
    return text + ".";
}
