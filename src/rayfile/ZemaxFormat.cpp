// Zemax binary ray files (.dat): a 208-byte header, 28-byte records.
#include "core/LittleEndian.h"
#include "rayfile/ChunkReader.h"
#include "rayfile/RayFormatRows.h"

namespace {
// Either of two magic values is accepted as Zemax.
bool IsZemaxMagic(int32_t magic) { return magic == ZemaxMagic || magic == ZemaxPublishedMagic; }

bool Sniff(const uint8_t* head, const char*, size_t) { return IsZemaxMagic(GetI32LE(head)); }

const char* ReadHeader(CInputFile&, const uint8_t* head, bool whole, RayFileLayout& layout) {
    // The header is decoded before the checks, so the layout is filled even when the file is
    // refused.
    ReadDatHeader(head, layout);
    // A nullptr return means the header was accepted. A file that is too short or has a foreign
    // magic gets the format's text, and a spectral record type gets a message of its own.
    if (!whole || !IsZemaxMagic(layout.dat.magic)) return ZemaxFormat.badHeaderText;
    return layout.dat.rayFormatType == ZemaxSpectralRecords ? ZemaxSpectralText : nullptr;
}

void WriteHeader(const RayHeaderFacts& facts, RayFileLayout& layout) {
    layout.dat = DatHeaderFromFacts(ZemaxMagic, facts);
    // Written headers state the full range: polar 0..180, azimuth 0..360, each scale 1.
    layout.dat.polarMin = 0.0f;
    layout.dat.polarMax = 180.0f;
    layout.dat.azimuthMin = 0.0f;
    layout.dat.azimuthMax = 360.0f;
    for (float& s : layout.dat.scale) s = 1.0f;
}
}  // namespace

void ReadDatHeader(const uint8_t* head, RayFileLayout& layout) {
    DecodeHeader(head, layout.dat);
    // These generic layout fields copy the dat header, so code outside the format can read them.
    layout.headerFlux = layout.dat.flux;
    layout.announcedRays = layout.dat.rayCount;
    layout.unitText = ZemaxUnitName(layout.dat.unitCode);
}

RayHeaderFacts DatFacts(const RayFileLayout& layout) {
    RayHeaderFacts facts = FluxOnlyFacts(layout);
    facts.unitCode = layout.dat.unitCode;
    facts.wavelength = layout.dat.wavelength;
    return facts;
}

void PatchDatHeader(RayFileLayout& layout, int64_t count, std::optional<double> flux) {
    // Without a flux the header keeps its own, and the count is saturated to fit the header's
    // field.
    if (flux) layout.dat.flux = float(*flux);
    layout.dat.rayCount = SaturatingCount(count);
}

void SetDatSourceFlux(RayFileLayout& layout, double flux) { layout.dat.sourceFlux = float(flux); }

DatHeader DatHeaderFromFacts(int32_t magic, const RayHeaderFacts& facts) {
    DatHeader header;
    header.magic = magic;
    header.rayCount = SaturatingCount(facts.count);
    // A new header states the same flux as its source flux and as its ray flux.
    header.sourceFlux = header.flux = float(facts.flux);
    header.wavelength = facts.wavelength;
    header.unitCode = facts.unitCode;
    return header;
}

const RayFormatTraits ZemaxFormat = {
    .type = RayFileZemax,
    .name = "ZEMAX",
    .extension = ".dat",
    .dialogFilter = "Zemax files|*.dat",
    .headerBytes = DatHeader::Bytes,
    .recordBytes = int32_t(sizeof(Ray)),
    .chunkBytes = RecordChunkBytes,
    .badHeaderText = "Bad file header. This is not DAT file.",
    .buttonLabel = "Zemax",
    .buttonPlace = 1,
    .convertAllPlace = 2,
    .sniff = Sniff,
    .readHeader = ReadHeader,
    .readFacts = DatFacts,
    .writeHeader = WriteHeader,
    .patchHeader = PatchDatHeader,
    .setSourceFlux = SetDatSourceFlux,
    .makeWriter = MakeWriter<CDatSaveFile>,
    .makeDocument = MakeDocument<DATFile>,
};
