#pragma once
// The six ray-file formats: their codes, the byte-exact headers of the five
// binary ones, the content tests and header checks, the header builders used
// by conversions, and the layout of an opened ray file that every pass over
// its rays starts from.
//
// Headers are plain structs whose fields are read and written one by one at
// fixed little-endian offsets (EncodeHeader / DecodeHeader); their in-memory
// layout never reaches a file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

// The format of a ray file as told by its content.
enum RayFileType : int32_t {
    RayFileUnknown = -1,
    RayFileAsap = 1,
    RayFileZemax = 2,
    RayFileSpeos = 3,
    RayFileLightTools = 4,
    RayFileLucidShape = 5,
    RayFileTracePro = 6,
};

// Identifiers of the Zemax header: we write the first; files written by
// other programs carry the second, which the published format allows too.
constexpr int32_t ZemaxMagic = 8675309;
constexpr int32_t ZemaxPublishedMagic = 1010;
constexpr int32_t TraceProMagic = 0x754D7A;
constexpr int32_t AsapFormatMarker = 7;
// Zemax `rayFormatType` of spectral files: 32-byte records with a wavelength.
constexpr int32_t ZemaxSpectralRecords = 2;
// Zemax unit codes in the published convention. We write millimetres as 4.
enum ZemaxUnit : int32_t { ZemaxMetre = 0, ZemaxInch = 1, ZemaxCentimetre = 2, ZemaxFeet = 3, ZemaxMillimetre = 4 };

constexpr float SpeosMarker = 2.0f;
constexpr float SpeosAltMarker = 1.0f;
constexpr float LucidShapeMarker = -1.0f;
constexpr double LumenPerWatt = 683.0;

// Zemax and TracePro header, 208 bytes. Field names follow the published
// Zemax layout so that every byte of a foreign file survives a read and write.
struct DatHeader {
    static constexpr int32_t Bytes = 208;
    int32_t magic = 0;           // 0
    int32_t rayCount = 0;        // 4
    char description[100] = {};  // 8
    float sourceFlux = 0;        // 108: flux of the whole source the records came from
    float flux = 0;              // 112: flux in lumen of the records in this file
    float wavelength = 0;        // 116
    float polarMin = 0;          // 120
    float polarMax = 0;          // 124
    float azimuthMin = 0;        // 128
    float azimuthMax = 0;        // 132
    int32_t unitCode = 0;        // 136: ZemaxUnit
    float location[3] = {};      // 140
    float rotation[3] = {};      // 152
    float scale[3] = {};         // 164
    float unused[4] = {};        // 176
    int32_t rayFormatType = 0;   // 192: 0 = 28-byte records, 2 = spectral
    int32_t fluxType = 0;        // 196
    int32_t reserved[2] = {};    // 200

    template <class Self, class Visitor>
    static void Fields(Self& h, Visitor&& v) {
        v(0, h.magic), v(4, h.rayCount), v(8, h.description), v(108, h.sourceFlux), v(112, h.flux);
        v(116, h.wavelength), v(120, h.polarMin), v(124, h.polarMax), v(128, h.azimuthMin);
        v(132, h.azimuthMax), v(136, h.unitCode), v(140, h.location), v(152, h.rotation), v(164, h.scale);
        v(176, h.unused), v(192, h.rayFormatType), v(196, h.fluxType), v(200, h.reserved);
    }
};

// ASAP header, 140 bytes.
struct DisHeader {
    static constexpr int32_t Bytes = 140;
    uint8_t reserved0[52] = {};  // 0
    int32_t formatMarker = 0;    // 52: AsapFormatMarker
    uint8_t reserved1[8] = {};   // 56
    float flux = 0;              // 64
    char unitText[36] = {};      // 68: NUL-terminated, e.g. " mm "
    float rayCount = 0;          // 104: exact only up to 2^24
    int32_t negRayCount = 0;     // 108: minus the count, exact
    uint8_t reserved2[28] = {};  // 112

    template <class Self, class Visitor>
    static void Fields(Self& h, Visitor&& v) {
        v(0, h.reserved0), v(52, h.formatMarker), v(56, h.reserved1), v(64, h.flux), v(68, h.unitText);
        v(104, h.rayCount), v(108, h.negRayCount), v(112, h.reserved2);
    }
};

// LucidShape header, 28 bytes.
struct LucidShapeHeader {
    static constexpr int32_t Bytes = 28;
    float reserved[4] = {};  // 0
    float flux = 0;          // 16
    int32_t rayCount = 0;    // 20
    float marker = 0;        // 24: LucidShapeMarker; files are refused when it is > 0

    template <class Self, class Visitor>
    static void Fields(Self& h, Visitor&& v) {
        v(0, h.reserved), v(16, h.flux), v(20, h.rayCount), v(24, h.marker);
    }
};

// Speos header, 28 bytes (or 24, see SpeosHeaderBytes).
struct SpeosHeader {
    static constexpr int32_t Bytes = 28;
    float radiantFlux = 0;  // 0: watt at 683 lm/W
    float markers[5] = {};  // 4: SpeosMarker each
    float flux = 0;         // 24: lumen

    template <class Self, class Visitor>
    static void Fields(Self& h, Visitor&& v) {
        v(0, h.radiantFlux), v(4, h.markers), v(24, h.flux);
    }
};

// `bytes` must hold Header::Bytes bytes.
void EncodeHeader(const DatHeader& header, uint8_t* bytes);
void EncodeHeader(const DisHeader& header, uint8_t* bytes);
void EncodeHeader(const LucidShapeHeader& header, uint8_t* bytes);
void EncodeHeader(const SpeosHeader& header, uint8_t* bytes);
void DecodeHeader(const uint8_t* bytes, DatHeader& header);
void DecodeHeader(const uint8_t* bytes, DisHeader& header);
void DecodeHeader(const uint8_t* bytes, LucidShapeHeader& header);
void DecodeHeader(const uint8_t* bytes, SpeosHeader& header);

// What a header says about its rays, in no format's terms: a file written
// in another format gets its header from these (TranslateHeader).
struct RayHeaderFacts {
    double flux = 0;                     // lumen
    float radiantFlux = 0;               // watt at 683 lm/W
    int64_t count = 0;                   // records
    int32_t unitCode = ZemaxMillimetre;  // length unit as a Zemax unit code, any code a file holds
    float wavelength = 0;                // nm
};

struct RayFileLayout;
class CInputFile;
class CSaveFile;
class IFile;

// One ray-file format: what every pass over its files needs to know and
// the code of its own. A row per format, each in a file of its own
// (AsapFormat.cpp, ZemaxFormat.cpp, ...); the table is RayFormats(), and
// beside it stands what a seventh format needs.
struct RayFormatTraits {
    RayFileType type;
    const char* name;          // "ASAP", "ZEMAX", ... (FormatTypeName)
    const char* extension;     // written by MakeOutputName: ".dis", "_Speos.ray", ...
    const char* dialogFilter;  // file-dialog wildcard, e.g. "Zemax files|*.dat"
    int32_t headerBytes;       // 0 for text
    // The records: 28 bytes for Ray, 32 for SpeosRay (which carries a
    // wavelength), 0 for text lines. The passes ask IsTextFormat and
    // HasWavelengthRecords rather than the size.
    int32_t recordBytes;
    int32_t chunkBytes;         // bytes per streamed chunk (whole records)
    const char* badHeaderText;  // refusal text of the header check; null: no check
    const char* buttonLabel;    // its button in the converter: "ASAP", "Light tools", ...
    int buttonPlace;            // that button's place, left to right, from 0
    int convertAllPlace;        // its place among the outputs of "All", from 0
    // A file without a whole record is refused before its header is looked at.
    bool countedBeforeHeaderCheck = false;
    // True when a file that starts with these bytes is of this format:
    // `head` holds the first DatHeader::Bytes (zeros past the file's end),
    // `bytes` the first `size` bytes (at most RayFileSniffBytes).
    bool (*sniff)(const uint8_t* head, const char* bytes, size_t size);
    // Decodes the header, from `head` (its first headerBytes bytes, `whole`
    // false when the file is shorter) or for text from `file`, into the
    // format's header in `layout` with the flux, the announced count, the
    // unit and where the records start when that is not after headerBytes.
    // The refusal text when the header fails its check, else null.
    const char* (*readHeader)(CInputFile& file, const uint8_t* head, bool whole, RayFileLayout& layout);
    // The facts of the format's header in `layout` (count and flux as
    // PatchedHeader left them).
    RayHeaderFacts (*readFacts)(const RayFileLayout& layout);
    // Makes the format's header in `layout` from `facts` alone.
    void (*writeHeader)(const RayHeaderFacts& facts, RayFileLayout& layout);
    // Puts `count` and, when given, `flux` into the format's header in
    // `layout`, every other field as it is.
    void (*patchHeader)(RayFileLayout& layout, int64_t count, std::optional<double> flux);
    // Puts `flux` where the format's header states the flux of the whole
    // source its records were taken from; null for a header without one.
    void (*setSourceFlux)(RayFileLayout& layout, double flux) = nullptr;
    // The format's writer (CSaveFile) on `path`.
    std::unique_ptr<CSaveFile> (*makeWriter)(const std::string& path, bool write);
    // The format's document class, not loaded.
    std::unique_ptr<IFile> (*makeDocument)();
};
// The rows, in the order the formats are tested for by content and listed
// in the open dialogs: ASAP, Zemax, TracePro, LucidShape, Speos, LightTools.
std::span<const RayFormatTraits* const> RayFormats();
// The row of `type`, or null for RayFileUnknown and any other code.
const RayFormatTraits* FindRayFormat(RayFileType type);
// True for a format of text lines rather than records.
bool IsTextFormat(RayFileType type);
// True for a format whose records carry a wavelength (SpeosRay): a pass
// that keeps the records' own form reads and writes them as SpeosRay,
// every other binary format as Ray.
bool HasWavelengthRecords(RayFileType type);
// Where the header in `layout` states the flux of the whole source (the
// row's setSourceFlux), puts `flux` there; any other header stays as it is.
void SetSourceFlux(RayFileLayout& layout, double flux);
// The extension an export of `type` gets (".dat", ".ray", ...): the row's
// extension without the tag that MakeOutputName puts before it; "" for no
// format.
const char* ExportExtension(RayFileType type);
// The rows' file-dialog filters in the order the open dialogs list the
// formats, each description followed by its pattern: "ASAP files (*.dis)|*.dis|
// Zemax files (*.dat)|*.dat|...|LightTools files (*.txt)|*.txt".
std::string RayFormatWildcards();

// Content tests.
// The TracePro marks "1PT", "2PT", "3PT" + NUL (not our own TraceProMagic).
bool IsTraceProMagic(int32_t firstWord);
// `bytes` holds the first 28 bytes of a file.
bool IsLucidShapeHeader(const uint8_t* bytes);
bool IsSpeosHeader(const uint8_t* bytes);
// False when the file cannot be opened or is shorter than 28 bytes.
bool IsLucidShapeFile(const std::string& path);
bool IsSpeosFile(const std::string& path);

// The one rule for the length of a Speos header: 28 bytes when the five
// markers are 2.0, else 24 (the flux then stands at offset 20).
int32_t SpeosHeaderBytes(const SpeosHeader& header);
float SpeosHeaderFlux(const SpeosHeader& header);

// Counts from headers, saturated into [0, INT32_MAX]; NaN gives 0.
int32_t SaturatingCount(double count);
int32_t SaturatingCount(int64_t count);

// Unit translation between the ASAP unit text and the Zemax unit code.
// Text to code takes the word after the first blank, up to the next blank,
// in lower case: "mm" 4, "cm" 2, "inch" 1, "m" 0; anything else is taken as
// millimetres (4).
int32_t ZemaxUnitFromAsapText(const char* unitText, size_t capacity);
// Code to text: " mm ", " cm", " inch ", " m "; null for codes without an
// ASAP text (feet and unknown codes).
const char* AsapTextFromZemaxUnit(int32_t unitCode);
// Display name of a Zemax unit code ("mm", "cm", "inch", "m", "feet"), or "".
const char* ZemaxUnitName(int32_t unitCode);
// The unit word of an ASAP header as the document shows it ("mm"), or "".
std::string AsapUnitWord(const DisHeader& header);

// Puts `text` (null: none) into the ASAP unit field, the rest zero.
void SetAsapUnitText(DisHeader& header, const char* text);

// Header builders: each fills a whole output header from a source header.
DatHeader MakeDatHeaderFromDis(const DisHeader& source);
DatHeader MakeDatHeaderFromSrc(const DatHeader& source);
DatHeader MakeDatHeaderFromSpeos(const SpeosHeader& source, int64_t recordCount);
DisHeader MakeDisHeaderFromDat(const DatHeader& source);
DisHeader MakeDisHeaderFromLucidShape(const LucidShapeHeader& source);
DatHeader MakeSrcHeaderFromDis(const DisHeader& source);
// Sets count and flux the way CDisSaveFile::SetCountAndFlux does.
void SetDisCount(DisHeader& header, int64_t count);

// Where the rays of an opened ray file are and what its header says.
struct RayFileLayout {
    RayFileType type = RayFileUnknown;
    int64_t fileBytes = 0;
    int64_t dataOffset = 0;      // first byte of the first record / data line
    int64_t rayCount = 0;        // whole records after the header; -1 for text (count unknown)
    int64_t announcedRays = -1;  // the count the header states; -1 when the format has none
    int64_t strayBytes = 0;      // bytes after the last whole record
    int64_t firstDataLine = 1;   // LightTools text: line number of the first data line, from 1
    int32_t recordBytes = 0;     // 28 or 32; 0 for text
    int32_t chunkBytes = 0;      // bytes per streamed chunk
    double headerFlux = 0;       // flux the header claims (lumen)
    bool hasHeaderFlux = false;  // false for LightTools text
    std::string unitText;        // "mm", "cm", "inch", "m", "feet", the ASAP word, or ""
    // The decoded header of the file's format (only that one is filled).
    DatHeader dat;
    DisHeader dis;
    LucidShapeHeader lucidShape;
    SpeosHeader speos;
};

// Opens a ray file of a known type, reads and checks its header and fills
// `layout`. On failure shows the refusal through ShowError (caption "Error")
// and returns false: "Can not open file ", the format's bad-header text, a
// spectral Zemax file, and, when `requireRays` is set, "They are no rays in
// this file." for a binary file without a whole record (a TracePro file is
// counted before its header is checked). LightTools text has no header check
// and no count: a file without a start marker gets an empty data section.
bool ReadRayFileLayout(const std::string& path, RayFileType type, RayFileLayout& layout, bool requireRays = true);

// The facts of a header that states no more than its flux and count: the
// rays are millimetres at 555 nm, their radiant flux that of the flux
// rounded to float.
RayHeaderFacts FluxOnlyFacts(const RayFileLayout& layout);

// What a loaded binary file's records say against its header: "" when the
// header's count (where the format has one) matches the whole records and
// no record is cut, else e.g. "The header announces 11 rays; the file holds
// 5 whole rays and 12 stray bytes." The records that are whole load.
std::string RayCountMismatchText(const RayFileLayout& layout);
extern const char* const RayCountWarningCaption;

// Texts of the refusals, shared by every reader of the formats.
extern const char* const CanNotOpenFileText;
extern const char* const NoRaysText;
extern const char* const ZemaxSpectralText;
