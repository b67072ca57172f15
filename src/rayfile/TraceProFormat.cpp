// TracePro binary ray files (.src): the Zemax header with a mark of its
// own, 28-byte records.
#include "core/LittleEndian.h"
#include "rayfile/ChunkReader.h"
#include "rayfile/RayFormatRows.h"

namespace {
// Our own mark, then the marks other programs write.
bool IsTraceProMark(int32_t magic) { return magic == TraceProMagic || IsTraceProMagic(magic); }

bool Sniff(const uint8_t* head, const char*, size_t) { return IsTraceProMark(GetI32LE(head)); }

const char* ReadHeader(CInputFile&, const uint8_t* head, bool whole, RayFileLayout& layout) {
    ReadDatHeader(head, layout);
    return whole && IsTraceProMark(layout.dat.magic) ? nullptr : TraceProFormat.badHeaderText;
}

// TracePro headers carry no angle range and no scale.
void WriteHeader(const RayHeaderFacts& facts, RayFileLayout& layout) {
    layout.dat = DatHeaderFromFacts(TraceProMagic, facts);
}
}  // namespace

const RayFormatTraits TraceProFormat = {
    .type = RayFileTracePro,
    .name = "TRACEPRO",
    .extension = ".src",
    .dialogFilter = "Tracepro files|*.src",
    .headerBytes = DatHeader::Bytes,
    .recordBytes = int32_t(sizeof(Ray)),
    .chunkBytes = RecordChunkBytes,
    .badHeaderText = "Bad file header. This is not SRC file.",
    .buttonLabel = "TracePro",
    .buttonPlace = 2,
    .convertAllPlace = 5,
    .countedBeforeHeaderCheck = true,
    .sniff = Sniff,
    .readHeader = ReadHeader,
    .readFacts = DatFacts,
    .writeHeader = WriteHeader,
    .patchHeader = PatchDatHeader,
    .setSourceFlux = SetDatSourceFlux,
    .makeWriter = MakeWriter<CSrcSaveFile>,
    .makeDocument = MakeDocument<SRCFile>,
};
