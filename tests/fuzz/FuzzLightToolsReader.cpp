// The LightTools text reader: layout, the stream, and the decoder fed in
// pieces cut where the input says, which must give the rays of one piece,
// and its runs of lines parsed on helper threads, which must give what one
// thread gives.
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "rayfile/LightTools.h"
#include "rayfile/RayFormat.h"
#include "rayfile/RayStream.h"

namespace {
std::vector<Ray> Decode(const char* data, const std::vector<size_t>& cuts, int64_t& stopOffset, int64_t stopBefore) {
    std::vector<Ray> rays;
    CLightToolsDecoder decoder([&](const Ray* r, size_t n, int64_t first) {
        Require(first == int64_t(rays.size()));
        rays.insert(rays.end(), r, r + n);
        return true;
    });
    decoder.StopBeforeRay(stopBefore);
    size_t at = 0;
    for (size_t cut : cuts) {
        // Each piece in its own allocation, so a read past it is caught.
        std::vector<char> piece(data + at, data + cut);
        if (!decoder.Feed(piece.data(), piece.size())) break;
        at = cut;
    }
    decoder.Finish();
    stopOffset = decoder.StopOffset();
    return rays;
}
// What a decoder makes of the whole section: rays, lines that are no rays
// and the first of them, whether the end marker came.
struct Counts {
    std::vector<Ray> rays;
    int64_t badLines = 0, firstBadLine = 0;
    bool endMarker = false;
};
Counts DecodeCounts(const char* data, size_t size, size_t parallelBytes) {
    Counts counts;
    CLightToolsDecoder decoder([&](const Ray* r, size_t n, int64_t first) {
        Require(first == int64_t(counts.rays.size()));
        counts.rays.insert(counts.rays.end(), r, r + n);
        return true;
    });
    decoder.SetParallelBytes(parallelBytes);
    std::vector<char> piece(data, data + size);
    decoder.Feed(piece.data(), piece.size());
    decoder.Finish();
    counts.badLines = decoder.BadLineCount();
    counts.firstBadLine = decoder.FirstBadLine();
    counts.endMarker = decoder.SawEndMarker();
    return counts;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the cuts; the rest is the file.
    const unsigned seed = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    const std::string& path = PrepareFile(data + 1, length);

    RayFileLayout layout;
    Require(ReadRayFileLayout(path, RayFileLightTools, layout));
    // The file-based search and the search in memory find the same start.
    const int64_t inMemory = FindLightToolsDataStart(text, length);
    Require(layout.dataOffset == (inMemory < 0 ? int64_t(length) : inMemory));
    const char* section = text + layout.dataOffset;
    const size_t sectionBytes = length - size_t(layout.dataOffset);
    int64_t unusedOffset = 0;
    const std::vector<Ray> whole = Decode(section, {sectionBytes}, unusedOffset, -1);

    // The threaded pass costs a thread per call: only for some inputs.
    if (InputHash(data, size) % 64 == 0) {
        std::vector<Ray> streamed;
        const StreamResult result = StreamRayFile(layout, path, nullptr, [&](const Ray* r, size_t n, int64_t first) {
            Require(first == int64_t(streamed.size()));
            streamed.insert(streamed.end(), r, r + n);
            return true;
        });
        Require(result == StreamResult::Complete);
        Require(whole.size() == streamed.size());
        Require(whole.empty() || std::memcmp(whole.data(), streamed.data(), whole.size() * sizeof(Ray)) == 0);
    }

    // Runs of lines parsed on helper threads tell what one thread tells (a
    // pool costs threads: only for some inputs).
    if (InputHash(data, size) % 8 == 1) {
        const Counts one = DecodeCounts(section, sectionBytes, 0);
        const Counts many = DecodeCounts(section, sectionBytes, 1 + seed % 64);
        Require(one.rays.size() == whole.size() && many.rays.size() == whole.size());
        Require(whole.empty() || std::memcmp(many.rays.data(), whole.data(), whole.size() * sizeof(Ray)) == 0);
        Require(many.badLines == one.badLines && many.firstBadLine == one.firstBadLine);
        Require(many.endMarker == one.endMarker);
    }

    std::vector<size_t> cuts;
    for (size_t at = 0, step = 1 + seed % 7; at + step < sectionBytes; at += step, step = 1 + (step * 5 + seed) % 13)
        cuts.push_back(at + step);
    cuts.push_back(sectionBytes);
    const int64_t stopBefore = whole.empty() ? 0 : int64_t(seed % whole.size());
    int64_t stopOffset = -1;
    const std::vector<Ray> pieces = Decode(section, cuts, stopOffset, stopBefore);
    Require(pieces.size() == size_t(stopBefore) || (whole.empty() && pieces.empty()));
    Require(pieces.empty() || std::memcmp(pieces.data(), whole.data(), pieces.size() * sizeof(Ray)) == 0);

    // Reading from the line offset of a ray gives that ray first.
    if (!whole.empty()) {
        Require(stopOffset >= 0 && stopOffset <= int64_t(sectionBytes));
        int64_t ignored = 0;
        const std::vector<Ray> tail = Decode(section + stopOffset, {sectionBytes - size_t(stopOffset)}, ignored, -1);
        Require(!tail.empty() && std::memcmp(&tail[0], &whole[size_t(stopBefore)], sizeof(Ray)) == 0);
    }
    return 0;
}
