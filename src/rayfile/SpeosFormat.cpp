// Speos binary ray files (.ray): a 28-byte header (24 in an older form),
// 32-byte records that carry a wavelength.
#include <algorithm>

#include "rayfile/ChunkReader.h"
#include "rayfile/RayFormatRows.h"

namespace {
bool Sniff(const uint8_t* head, const char*, size_t) { return IsSpeosHeader(head); }

// Any header is taken: its length says where the records start.
const char* ReadHeader(CInputFile&, const uint8_t* head, bool, RayFileLayout& layout) {
    DecodeHeader(head, layout.speos);
    layout.dataOffset = SpeosHeaderBytes(layout.speos);
    layout.headerFlux = SpeosHeaderFlux(layout.speos);
    layout.unitText = "mm";
    return nullptr;
}

RayHeaderFacts ReadFacts(const RayFileLayout& layout) {
    RayHeaderFacts facts = FluxOnlyFacts(layout);
    facts.radiantFlux = layout.speos.radiantFlux;
    return facts;
}

void WriteHeader(const RayHeaderFacts& facts, RayFileLayout& layout) {
    layout.speos = SpeosHeader{};
    std::fill(std::begin(layout.speos.markers), std::end(layout.speos.markers), SpeosMarker);
    layout.speos.flux = float(facts.flux);
    layout.speos.radiantFlux = facts.radiantFlux;
}

// A header read in its short form is written in the full one, its radiant
// flux kept.
void PatchHeader(RayFileLayout& layout, int64_t, std::optional<double> flux) {
    if (SpeosHeaderBytes(layout.speos) != SpeosHeader::Bytes) {
        const float radiantFlux = layout.speos.radiantFlux;
        WriteHeader(FluxOnlyFacts(layout), layout);
        layout.speos.radiantFlux = radiantFlux;
        layout.dataOffset = SpeosHeader::Bytes;
    }
    if (flux) {
        layout.speos.flux = float(*flux);
        layout.speos.radiantFlux = float(*flux / LumenPerWatt);
    }
}
}  // namespace

const RayFormatTraits SpeosFormat = {
    .type = RayFileSpeos,
    .name = "SPEOS",
    .extension = "_Speos.ray",
    .dialogFilter = "Speos files|*.ray",
    .headerBytes = SpeosHeader::Bytes,
    .recordBytes = int32_t(sizeof(SpeosRay)),
    .chunkBytes = SpeosChunkBytes,
    .badHeaderText = nullptr,
    .buttonLabel = "Speos",
    .buttonPlace = 3,
    .convertAllPlace = 3,
    .sniff = Sniff,
    .readHeader = ReadHeader,
    .readFacts = ReadFacts,
    .writeHeader = WriteHeader,
    .patchHeader = PatchHeader,
    .makeWriter = MakeWriter<CRaySaveFile>,
    .makeDocument = MakeDocument<RAYFile>,
};
