// LightTools text ray files (.txt): header lines up to a start marker, a
// line of seven numbers per ray. The text states no count, and no flux that
// is read back: the rays tell both.
#include <algorithm>

#include "core/InputFile.h"
#include "rayfile/ChunkReader.h"
#include "rayfile/LightTools.h"
#include "rayfile/RayFormatRows.h"

namespace {
bool Sniff(const uint8_t*, const char* bytes, size_t size) { return IsLightToolsText(bytes, size); }

// Line ends in the first `bytes` bytes of the file (the header of a text).
int64_t CountLineEnds(CInputFile& file, int64_t bytes) {
    if (bytes <= 0 || !file.Seek(0)) return 0;
    std::string head(size_t(std::min<int64_t>(bytes, int64_t(1) << 26)), '\0');
    const int64_t got = file.Read(head.data(), int64_t(head.size()));
    return got <= 0 ? 0 : std::count(head.begin(), head.begin() + got, '\n');
}

// A file without a start marker gets an empty data section.
const char* ReadHeader(CInputFile& file, const uint8_t*, bool, RayFileLayout& layout) {
    layout.rayCount = -1;
    layout.unitText = "mm";
    layout.dataOffset = SkipToLightToolsData(file) ? file.Tell() : layout.fileBytes;
    layout.firstDataLine = 1 + CountLineEnds(file, layout.dataOffset);
    return nullptr;
}

// The writer makes the header lines from the flux alone.
void WriteHeader(const RayHeaderFacts&, RayFileLayout&) {}
void PatchHeader(RayFileLayout&, int64_t, std::optional<double>) {}
}  // namespace

const RayFormatTraits LightToolsFormat = {
    .type = RayFileLightTools,
    .name = "LIGHT TOOLS",
    .extension = ".txt",
    .dialogFilter = "LightTools files|*.txt",
    .headerBytes = 0,
    .recordBytes = 0,
    .chunkBytes = TextChunkBytes,
    .badHeaderText = nullptr,
    .buttonLabel = "Light tools",
    .buttonPlace = 4,
    .convertAllPlace = 0,
    .sniff = Sniff,
    .readHeader = ReadHeader,
    .readFacts = FluxOnlyFacts,
    .writeHeader = WriteHeader,
    .patchHeader = PatchHeader,
    .makeWriter = MakeWriter<CTxtSaveFile>,
    .makeDocument = MakeDocument<LToolsFile>,
};
