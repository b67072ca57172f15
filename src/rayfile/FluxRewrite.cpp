/*
 * Copies a Zemax or Speos ray file to a new destination, changing the flux in the last float of
 * every record by one FluxRule (lumen to watt, normalised to the header's lumen total, watt to
 * lumen, or unchanged for a recount). The header is copied first and the records then stream
 * through in chunks; ConvertFluxes changes each chunk where it lies and adds the new fluxes into a
 * running total. Once every record is written, the header is patched with that total and the
 * record count and written again at offset 0. The destination is put in place through a
 * CFileCommit only when all of this succeeds.
 */
#include "rayfile/FluxRewrite.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "rayfile/ChunkReader.h"
#include "core/FileCommit.h"
#include "core/OutputFailure.h"
#include "core/OutputFile.h"
#include "rayfile/Ray.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayFileTarget.h"
#include "rayfile/RayFormat.h"

const char* const NoLumenTotalText =
    "The header of this file holds no lumen total, so its rays can not be normalised: ";

namespace {
float ReadFloat(const std::vector<char>& bytes, size_t at) {
    float value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}
void WriteFloat(std::vector<char>& bytes, size_t at, float value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Offsets in the header: Zemax keeps its totals at 108 and 112; Speos its
// watt at 0 and its lumen in the last word of the header (24, or 20 in the
// short form).
constexpr size_t kZemaxRayCount = 4;
constexpr size_t kZemaxSourceFlux = 108;
constexpr size_t kZemaxFlux = 112;

// One rule over n records in place; `total` gathers in record order, so the
// header's sum does not depend on how the file was cut into chunks.
template <FluxRule rule>
void ConvertFluxes(char* bytes, size_t n, size_t recordBytes, size_t fluxAt, double normaliser, double& total) {
    double sum = total;
    for (size_t i = 0; i < n; ++i) {
        char* at = bytes + i * recordBytes + fluxAt;
        float stored;
        std::memcpy(&stored, at, sizeof stored);
        const double f = stored;
        float changed = float(f);
        if constexpr (rule == FluxRule::LumenToWatt) {
            changed = float(f / LumenPerWatt);
            sum += changed;
        } else if constexpr (rule == FluxRule::LumenToWattNormalised) {
            changed = float((f / LumenPerWatt) / normaliser);
        } else if constexpr (rule == FluxRule::WattToLumen) {
            changed = float(f * LumenPerWatt);
            sum += changed;
        } else {
            // Recount leaves the stored value as it is and only sums it, at double precision.
            sum += f;
        }
        std::memcpy(at, &changed, sizeof changed);
    }
    total = sum;
}
}  // namespace

bool IsFluxRewriteFormat(RayFileType type) { return type == RayFileZemax || type == RayFileSpeos; }

FluxRewriteResult RewriteRayFileFlux(const std::string& source, const std::string& destination, FluxRule rule,
                                     FluxUnit sourceUnit, IProgress* progress, IByteSource* records) {
    FluxRewriteResult result;
    const RayFileType type = DetectRayFileType(source);
    // `handled` stays false only for other formats, so from here the caller knows this function
    // dealt with the file, even when it fails further on.
    if (!IsFluxRewriteFormat(type)) return result;
    result.handled = true;

    RayFileLayout layout;
    if (!ReadRayFileLayout(source, type, layout, false)) return result;
    std::vector<char> header(size_t(layout.dataOffset));
    CInputFile in(source);
    if (!in.IsOpen() || in.Read(header.data(), layout.dataOffset) != layout.dataOffset || !in.Seek(layout.dataOffset)) {
        ShowError(CanNotOpenFileText + source);
        return result;
    }
    // In Speos files the lumen total is the header's last float, so its offset follows from the
    // header's length.
    const size_t lumenAt = type == RayFileZemax ? kZemaxFlux : header.size() - sizeof(float);
    double normaliser = 1.0;
    if (rule == FluxRule::LumenToWattNormalised) {
        normaliser = double(ReadFloat(header, lumenAt)) / LumenPerWatt;
        // A header lumen of 0 or NaN would make every normalised flux infinite or NaN, so the
        // rewrite is refused before anything is created.
        if (!std::isfinite(normaliser) || normaliser == 0) {
            ShowError(NoLumenTotalText + source);
            return result;
        }
    }
    if (IsSameFile(source, destination)) {
        ShowError(WriteOntoSourceText + destination);
        return result;
    }

    CFileCommit commit(destination);
    COutputFile out;
    std::string reason;
    if (!CreateAndOpen(commit, out, &reason)) {
        ShowError(WithReason(CanNotCreateFileText + destination, reason));
        return result;
    }
    // This copy is only a placeholder until the totals are known. A failure here is remembered,
    // and the final write then reports it.
    bool writeFailed = !out.Write(header.data(), int64_t(header.size()));

    const size_t recordBytes = size_t(layout.recordBytes);
    const size_t fluxAt = recordBytes - sizeof(float);
    // The normalised rule never adds to the total, so the header states 1.0, the sum that
    // normalising aims at.
    double total = rule == FluxRule::LumenToWattNormalised ? 1.0 : 0.0;
    int64_t whole = 0;
    const StreamResult streamed = StreamChunks(
        records ? *records : in, layout.chunkBytes, layout.fileBytes - layout.dataOffset, progress,
        [&](const RayChunk& chunk) {
            // The chunk is ours until we return: its fluxes change where they
            // stand instead of in a copy of 8 MB.
            char* bytes = chunk.data.get();
            const size_t n = size_t(chunk.bytes) / recordBytes;
            switch (rule) {
                case FluxRule::LumenToWatt:
                    ConvertFluxes<FluxRule::LumenToWatt>(bytes, n, recordBytes, fluxAt, normaliser, total);
                    break;
                case FluxRule::LumenToWattNormalised:
                    ConvertFluxes<FluxRule::LumenToWattNormalised>(bytes, n, recordBytes, fluxAt, normaliser, total);
                    break;
                case FluxRule::WattToLumen:
                    ConvertFluxes<FluxRule::WattToLumen>(bytes, n, recordBytes, fluxAt, normaliser, total);
                    break;
                case FluxRule::Recount:
                    ConvertFluxes<FluxRule::Recount>(bytes, n, recordBytes, fluxAt, normaliser, total);
                    break;
            }
            whole += int64_t(n);
            if (!out.Write(bytes, chunk.bytes)) {
                writeFailed = true;
                return false;
            }
            return true;
        });
    // The reader told the user already, also of a source that was cut.
    if (streamed == StreamResult::Failed) return result;
    // Cancelled before every record came: nothing is put in place.
    if (streamed == StreamResult::Stopped && !writeFailed) return result;

    if (type == RayFileZemax) {
        const float flux = float(total);
        WriteFloat(header, kZemaxSourceFlux, flux);
        WriteFloat(header, kZemaxFlux, flux);
        // The count states the records written, whatever the source's said.
        const int32_t count = SaturatingCount(whole);
        std::memcpy(header.data() + kZemaxRayCount, &count, sizeof count);
        result.rayCount = count;
        result.lumen = flux;
    } else {
        double lumen = total;
        // These rules leave the total in watt, so it is turned back into lumen; after WattToLumen
        // it is already lumen. The watt value is then taken from the stored float lumen, so the
        // two header values agree.
        if (rule == FluxRule::LumenToWatt || rule == FluxRule::LumenToWattNormalised ||
            (rule == FluxRule::Recount && sourceUnit == FluxUnit::Watt))
            lumen = total * LumenPerWatt;
        result.lumen = float(lumen);
        result.watt = float(double(result.lumen) / LumenPerWatt);
        WriteFloat(header, lumenAt, result.lumen);
        WriteFloat(header, 0, *result.watt);
        result.rayCount = whole;
    }
    // Seeking to 0 overwrites the placeholder header with the patched one, now that all records
    // lie after it.
    const bool written = !writeFailed && out.Seek(0) && out.Write(header.data(), int64_t(header.size()));
    if (!written) reason = out.Reason();
    if (!written || !CloseAndCommit(commit, out, &reason)) {
        ShowError(WithReason(CanNotWriteFileText + destination, reason));
        return result;
    }
    result.written = true;
    return result;
}
