// One binary format, chosen by FUZZ_RAY_TYPE: its header check and layout,
// then the records decoded whole and in pieces cut where the input says
// (both must give the same rays), and now and then the full threaded pass.
#include <algorithm>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "rayfile/RayFormat.h"
#include "rayfile/RayStream.h"

namespace {
std::vector<Ray> Decode(const RayFileLayout& layout, const char* data, size_t size, size_t step, int64_t first) {
    std::vector<Ray> rays;
    CRayDecoder decoder(
        layout,
        [&](const Ray* r, size_t n, int64_t index) {
            Require(index == first + int64_t(rays.size()));
            rays.insert(rays.end(), r, r + n);
            return true;
        },
        first);
    for (size_t at = 0; at < size; at += step) {
        // Each piece in its own allocation, so a read past it is caught.
        const std::vector<char> piece(data + at, data + std::min(size, at + step));
        if (!decoder.Feed(piece.data(), piece.size())) break;
    }
    Require(decoder.Finish(StreamResult::Complete) == StreamResult::Complete);
    return rays;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = PrepareFile(data, size);
    const auto type = static_cast<RayFileType>(FUZZ_RAY_TYPE);

    RayFileLayout layout;
    if (!ReadRayFileLayout(path, type, layout, size % 2 == 0)) return 0;
    Require(layout.rayCount >= 0);
    Require(layout.rayCount == 0 || layout.dataOffset + layout.rayCount * layout.recordBytes <= int64_t(size));
    if (layout.rayCount == 0) return 0;

    const char* records = reinterpret_cast<const char*>(data) + layout.dataOffset;
    const size_t bytes = size - size_t(layout.dataOffset);
    const std::vector<Ray> whole = Decode(layout, records, bytes, bytes, 0);
    Require(int64_t(whole.size()) == layout.rayCount);
    const std::vector<Ray> cut = Decode(layout, records, bytes, 1 + data[size - 1] % 41, 0);
    Require(cut.size() == whole.size() && std::memcmp(cut.data(), whole.data(), whole.size() * sizeof(Ray)) == 0);

    // The threaded pass costs a thread per call: only for some inputs.
    if (InputHash(data, size) % 64 == 0) {
        const int64_t first = layout.rayCount / 2;
        int64_t next = first;
        const StreamResult result = StreamRayFile(
            layout, path, nullptr,
            [&](const Ray* rays, size_t count, int64_t index) {
                Require(index == next);
                Require(std::memcmp(rays, &whole[size_t(index)], count * sizeof(Ray)) == 0);
                next += int64_t(count);
                return true;
            },
            first);
        Require(result == StreamResult::Complete && next == layout.rayCount);
    }
    return 0;
}
