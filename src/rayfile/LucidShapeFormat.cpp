// LucidShape binary ray files (.ray): a 28-byte header, 28-byte records.
#include "core/LittleEndian.h"
#include "rayfile/ChunkReader.h"
#include "rayfile/RayFormatRows.h"

namespace {
// The float at byte 24 must be negative before IsLucidShapeHeader is consulted at all. Detection
// order runs this test before Speos, and the last test that passes wins.
bool Sniff(const uint8_t* head, const char*, size_t) { return GetF32LE(head + 24) < 0.0f && IsLucidShapeHeader(head); }

const char* ReadHeader(CInputFile&, const uint8_t* head, bool whole, RayFileLayout& layout) {
    // The whole header is decoded into layout.lucidShape, and the count and flux fields that
    // follow are read from there.
    DecodeHeader(head, layout.lucidShape);
    layout.headerFlux = layout.lucidShape.flux;
    layout.announcedRays = layout.lucidShape.rayCount;
    layout.unitText = "mm";
    // The header is accepted, with a null return, only when the whole header was read and its
    // marker is strictly above zero. A NaN marker fails too, and so does a partial header.
    return whole && !(layout.lucidShape.marker > 0.0f) ? nullptr : LucidShapeFormat.badHeaderText;
}

void WriteHeader(const RayHeaderFacts& facts, RayFileLayout& layout) {
    // The header is reset first so that no field from an earlier header survives. Only flux, count
    // and marker are then set.
    layout.lucidShape = LucidShapeHeader{};
    layout.lucidShape.flux = float(facts.flux);
    layout.lucidShape.rayCount = SaturatingCount(facts.count);
    layout.lucidShape.marker = LucidShapeMarker;
}

// A missing flux keeps the one already in the header, while the count is always replaced after
// passing through SaturatingCount.
void PatchHeader(RayFileLayout& layout, int64_t count, std::optional<double> flux) {
    if (flux) layout.lucidShape.flux = float(*flux);
    layout.lucidShape.rayCount = SaturatingCount(count);
}
}  // namespace

const RayFormatTraits LucidShapeFormat = {
    .type = RayFileLucidShape,
    .name = "LUCIDSHAPE",
    .extension = "_LucidShape.ray",
    .dialogFilter = "Lucidshape files|*.ray",
    .headerBytes = LucidShapeHeader::Bytes,
    .recordBytes = int32_t(sizeof(Ray)),
    .chunkBytes = RecordChunkBytes,
    .badHeaderText = "Bad file header. This is not RAY file.",
    .buttonLabel = "Lucidshape",
    .buttonPlace = 5,
    .convertAllPlace = 4,
    .sniff = Sniff,
    .readHeader = ReadHeader,
    .readFacts = FluxOnlyFacts,
    .writeHeader = WriteHeader,
    .patchHeader = PatchHeader,
    .makeWriter = MakeWriter<CLRaySaveFile>,
    .makeDocument = MakeDocument<LRAYFile>,
};
