// ASAP binary ray files (.dis): a 140-byte header, 28-byte records.
#include "core/LittleEndian.h"
#include "rayfile/ChunkReader.h"
#include "rayfile/RayFormatRows.h"

namespace {
// Recognizes an ASAP file only by the little-endian 32-bit marker at byte 52 of its header; the
// name and size arguments are ignored.
bool Sniff(const uint8_t* head, const char*, size_t) { return GetI32LE(head + 52) == AsapFormatMarker; }

const char* ReadHeader(CInputFile&, const uint8_t* head, bool whole, RayFileLayout& layout) {
    DecodeHeader(head, layout.dis);
    layout.headerFlux = layout.dis.flux;
    // The float count is exact only up to 2^24; the negated one always is.
    layout.announcedRays = layout.dis.negRayCount != 0 ? -int64_t(layout.dis.negRayCount)
                                                       : SaturatingCount(double(layout.dis.rayCount));
    layout.unitText = AsapUnitWord(layout.dis);
    // Null means success, and only when the whole header was read and its marker matches; a short
    // header or a wrong marker gives the format's bad-header message.
    return whole && layout.dis.formatMarker == AsapFormatMarker ? nullptr : AsapFormat.badHeaderText;
}

RayHeaderFacts ReadFacts(const RayFileLayout& layout) {
    RayHeaderFacts facts = FluxOnlyFacts(layout);
    // Flux-only facts, plus the unit code read back from the header's fixed-size unit text.
    facts.unitCode = ZemaxUnitFromAsapText(layout.dis.unitText, sizeof layout.dis.unitText);
    return facts;
}

void WriteHeader(const RayHeaderFacts& facts, RayFileLayout& layout) {
    // Starting from a default header ensures no field of an earlier header survives into the one
    // written.
    layout.dis = DisHeader{};
    layout.dis.formatMarker = AsapFormatMarker;
    layout.dis.flux = float(facts.flux);
    SetDisCount(layout.dis, facts.count);
    SetAsapUnitText(layout.dis, AsapTextFromZemaxUnit(facts.unitCode));
}

// The flux is replaced only when one is given, while the count is rewritten on every call.
void PatchHeader(RayFileLayout& layout, int64_t count, std::optional<double> flux) {
    if (flux) layout.dis.flux = float(*flux);
    SetDisCount(layout.dis, count);
}
}  // namespace

// Each record is one Ray, so a RecordChunkBytes chunk of 8,388,576 bytes holds exactly 299,592
// records of 28 bytes.
const RayFormatTraits AsapFormat = {
    .type = RayFileAsap,
    .name = "ASAP",
    .extension = ".dis",
    .dialogFilter = "ASAP files|*.dis",
    .headerBytes = DisHeader::Bytes,
    .recordBytes = int32_t(sizeof(Ray)),
    .chunkBytes = RecordChunkBytes,
    .badHeaderText = "Bad file header. This is not DIS file.",
    .buttonLabel = "ASAP",
    .buttonPlace = 0,
    .convertAllPlace = 1,
    .sniff = Sniff,
    .readHeader = ReadHeader,
    .readFacts = ReadFacts,
    .writeHeader = WriteHeader,
    .patchHeader = PatchHeader,
    .makeWriter = MakeWriter<CDisSaveFile>,
    .makeDocument = MakeDocument<DISFile>,
};
