/*
 * Converts a ray file to another format and bounds the size of the output. ConvertTo reads and
 * checks the source layout, refuses a target that is the source, and opens a CRayFileTarget.
 * Ray-sized source records go to a Ray- or SpeosRay-sized target by a block copy. Everything else
 * streams through StreamRayFile into target.Write, summing ray flux when the source header has
 * none. Commit then writes the translated header, patched with the records actually written.
 * RayCountBound and EstimateRayFileBytes give upper bounds for a disk check, with
 * LightToolsLongestLineBytes as the per-ray text width.
 */
#include "rayfile/Conversion.h"

#include <cfloat>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "core/PathParts.h"
#include "core/InputFile.h"
#include "rayfile/LightTools.h"
#include "rayfile/RayFileTarget.h"

const char* const ConvertingText = "Converting : ";

std::string ConvertingLabel(const std::string& sourcePath) { return ConvertingText + FileNameOf(sourcePath); }

bool ConvertTo(RayFileType sourceType, const std::string& sourcePath, const std::string& targetPath,
               RayFileType targetType, IProgress* progress) {
    // Same type: success before either file is opened.
    if (targetType == sourceType) return true;
    if (!FindRayFormat(targetType)) return false;
    RayFileLayout source;
    // The source header is checked before the target exists, so a bad source leaves the target
    // untouched.
    if (!ReadRayFileLayout(sourcePath, sourceType, source, false)) return false;
    if (IsSameFile(sourcePath, targetPath)) {
        ShowError(WriteOntoSourceText + targetPath);
        return false;
    }

    CRayFileTarget target(targetType, targetPath);
    if (!target.Open()) return false;
    // Records that stay as they are or only get a wavelength are copied
    // block by block on helper threads.
    const int32_t targetRecordBytes = FindRayFormat(targetType)->recordBytes;
    // Fast path: the source record is a plain Ray and the target record is Ray- or SpeosRay-sized.
    if (source.recordBytes == int32_t(sizeof(Ray)) &&
        (targetRecordBytes == int32_t(sizeof(Ray)) || targetRecordBytes == int32_t(sizeof(SpeosRay)))) {
        const auto copy = target.CopyRecords(sourcePath, source.dataOffset, source.rayCount, progress);
        if (copy != CRayFileTarget::CopyResult::Copied) return false;
        // No flux is passed, so the source header flux is kept; the count is what the copy wrote.
        return target.Commit(TranslateHeader(PatchedHeader(source, target.RecordsWritten(), std::nullopt), targetType));
    }
    double fluxSum = 0;
    const StreamResult result = StreamRayFile(source, sourcePath, progress,
                                              [&](const Ray* rays, size_t count, int64_t) {
                                                  // Flux is summed only when the header gives none;
                                                  // Write's result is returned, so a failed write ends
                                                  // the stream.
                                                  if (!source.hasHeaderFlux)
                                                      for (size_t i = 0; i < count; ++i) fluxSum += rays[i].flux;
                                                  return target.Write(rays, count);
                                              });
    // A read error was shown by the reader, a write error by the target.
    if (result != StreamResult::Complete) return false;

    // Text has no header flux: its rays tell it.
    const std::optional<double> flux = source.hasHeaderFlux ? std::nullopt : std::optional<double>(fluxSum);
    return target.Commit(TranslateHeader(PatchedHeader(source, target.RecordsWritten(), flux), targetType));
}

size_t LightToolsLongestLineBytes() {
    // "%e" is widest for the largest negative magnitude with a two-digit
    // exponent: NaN and infinity are written shorter.
    const Ray widest{-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
    char line[LightToolsMaxLineBytes];
    return FormatLightToolsRay(widest, line);
}

int64_t RayCountBound(const RayFileLayout& layout, const std::string& path) {
    // Binary files: the record count from the layout is already a bound.
    if (!IsTextFormat(layout.type)) return layout.rayCount;
    CInputFile file;
    if (!file.Open(path) || !file.Seek(layout.dataOffset)) return -1;
    // Lines are counted in 4 MiB reads from the start of the data section.
    std::vector<char> buffer(size_t(4) << 20);
    int64_t lines = 0;
    bool pending = false;  // bytes after the last line end form one more line
    for (;;) {
        const int64_t got = file.Read(buffer.data(), int64_t(buffer.size()));
        if (got < 0) return -1;
        if (got == 0) break;
        const char* cursor = buffer.data();
        const char* end = cursor + got;
        while (const void* found = std::memchr(cursor, '\n', size_t(end - cursor))) {
            ++lines;
            cursor = static_cast<const char*>(found) + 1;
        }
        // Recomputed per buffer: a line split across two reads is counted once. Example: "a\nb"
        // gives one newline and pending true, so 2; "a\nb\n" also gives 2.
        pending = cursor != end;
    }
    return lines + (pending ? 1 : 0);
}

int64_t EstimateRayFileBytes(RayFileType type, int64_t rayCount, const std::string& path) {
    const RayFormatTraits* traits = FindRayFormat(type);
    if (!traits || rayCount < 0) return 0;
    int64_t fixed = traits->headerBytes;
    int64_t perRay = traits->recordBytes;
    if (IsTextFormat(type)) {
        // The header is formatted with a blank flux field of full width, so any flux written later
        // fits in the same bytes.
        fixed = int64_t(FormatLightToolsHeader(path, std::string(LightToolsFluxFieldBytes, ' ')).size() +
                        std::strlen(LightToolsEndMarker));
        perRay = int64_t(LightToolsLongestLineBytes());
    }
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // The total overflows exactly when rayCount exceeds (max − fixed) / perRay. For fixed 140 and
    // perRay 28, the limit is (2^63 − 1 − 140) / 28.
    if (rayCount > (kMax - fixed) / perRay) return kMax;
    return fixed + rayCount * perRay;
}
