#include "rayfile/Conversion.h"

#include <optional>

#include "rayfile/RayFileTarget.h"

const char* const ConvertingText = "Converting : ";

std::string ConvertingLabel(const std::string& sourcePath) {
    const size_t slash = sourcePath.find_last_of('/');
    return ConvertingText + (slash == std::string::npos ? sourcePath : sourcePath.substr(slash + 1));
}

bool ConvertTo(RayFileType sourceType, const std::string& sourcePath, const std::string& targetPath,
               RayFileType targetType, IProgress* progress) {
    if (targetType == sourceType) return true;
    if (!FindRayFormat(targetType)) return false;
    RayFileLayout source;
    if (!ReadRayFileLayout(sourcePath, sourceType, source, false)) return false;
    if (IsSameFile(sourcePath, targetPath)) {
        ShowError(WriteOntoSourceText + targetPath);
        return false;
    }

    CRayFileTarget target(targetType, targetPath);
    if (!target.Open()) return false;
    // Records that stay as they are need not pass through this process.
    if (source.recordBytes == FindRayFormat(targetType)->recordBytes) {
        const auto copy = target.CopyRecords(sourcePath, source.dataOffset, source.rayCount, progress);
        if (copy == CRayFileTarget::CopyResult::Failed) return false;
        if (copy == CRayFileTarget::CopyResult::Copied)
            return target.Commit(TranslateHeader(PatchedHeader(source, target.RecordsWritten(), std::nullopt), targetType));
    }
    double fluxSum = 0;
    const StreamResult result = StreamRayFile(source, sourcePath, progress, [&](const Ray* rays, size_t count, int64_t) {
        if (!source.hasHeaderFlux)
            for (size_t i = 0; i < count; ++i) fluxSum += rays[i].flux;
        return target.Write(rays, count);
    });
    // A read error was shown by the reader, a write error by the target.
    if (result != StreamResult::Complete) return false;

    // Text has no header flux: its rays tell it.
    const std::optional<double> flux =
        source.hasHeaderFlux ? std::nullopt : std::optional<double>(fluxSum);
    return target.Commit(TranslateHeader(PatchedHeader(source, target.RecordsWritten(), flux), targetType));
}
