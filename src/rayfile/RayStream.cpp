#include "rayfile/RayStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "rayfile/LightTools.h"
#include "rayfile/UserInterface.h"

// Ray records are copied byte for byte into Ray: the host must share the
// files' byte order.
static_assert(std::endian::native == std::endian::little, "ray records are little-endian");

StreamResult StreamRaySource(const RayFileLayout& layout, IByteSource& source, int64_t totalBytes,
                             IProgress* progress, const RayBatchConsumer& onRays, int64_t firstIndex) {
    if (layout.type == RayFileLightTools) {
        CLightToolsDecoder decoder([&](const Ray* rays, size_t count, int64_t first) {
            return onRays(rays, count, firstIndex + first);
        });
        const StreamResult result = StreamChunks(source, layout.chunkBytes, totalBytes, progress, [&](const RayChunk& chunk) {
            return decoder.Feed(chunk.data.get(), size_t(chunk.bytes));
        });
        if (decoder.StoppedBySink()) return StreamResult::Stopped;
        if (result == StreamResult::Failed) return result;
        // The end marker stops reading early; that is the end of the data.
        return decoder.Finish() ? StreamResult::Complete : StreamResult::Stopped;
    }

    if (layout.recordBytes != int32_t(sizeof(Ray)) && layout.recordBytes != int32_t(sizeof(SpeosRay)))
        return StreamResult::Failed;
    int64_t next = firstIndex;
    // Records may not outrun the count the layout promised (a file that grows
    // while it is read keeps its count).
    const int64_t limit = layout.rayCount;
    std::vector<Ray> narrowed;
    bool consumerStopped = false;
    const StreamResult result = StreamChunks(source, layout.chunkBytes, totalBytes, progress, [&](const RayChunk& chunk) {
        size_t count = size_t(chunk.bytes) / size_t(layout.recordBytes);
        count = size_t(std::clamp<int64_t>(limit - next, 0, int64_t(count)));
        if (count == 0) return false;
        const Ray* rays = reinterpret_cast<const Ray*>(chunk.data.get());
        if (layout.recordBytes == int32_t(sizeof(SpeosRay))) {
            narrowed.resize(count);
            for (size_t i = 0; i < count; ++i) {
                SpeosRay record;
                std::memcpy(&record, chunk.data.get() + i * sizeof(SpeosRay), sizeof record);
                SpeosRayToRay(record, narrowed[i]);
            }
            rays = narrowed.data();
        }
        const int64_t first = next;
        next += int64_t(count);
        consumerStopped = !onRays(rays, count, first);
        return !consumerStopped;
    });
    return result == StreamResult::Stopped && !consumerStopped ? StreamResult::Complete : result;
}

StreamResult StreamRayFile(const RayFileLayout& layout, const std::string& path, IProgress* progress,
                           const RayBatchConsumer& onRays, int64_t firstRay) {
    CInputFile file;
    if (!file.Open(path)) {
        ShowError(CanNotOpenFileText);
        return StreamResult::Failed;
    }
    firstRay = std::max<int64_t>(0, firstRay);
    int64_t start = layout.dataOffset;
    if (layout.type == RayFileLightTools) {
        if (firstRay > 0) {
            const int64_t offset = FindLineOffset(path, firstRay);
            if (offset < 0) {
                ShowError(CanNotOpenFileText);
                return StreamResult::Failed;
            }
            start += offset;
        }
    } else {
        if (firstRay >= layout.rayCount) return StreamResult::Complete;
        start += firstRay * layout.recordBytes;
    }
    const int64_t fileBytes = file.Length();
    if (start >= fileBytes) return StreamResult::Complete;
    if (!file.Seek(start)) {
        ShowError(CanNotOpenFileText);
        return StreamResult::Failed;
    }
    return StreamRaySource(layout, file, fileBytes - start, progress, onRays, firstRay);
}
