/*
 * Exports a subset of a ray file's records. ExportSubset checks the request, counting the rays of
 * a text source by streaming it unless the caller passed a count, and turns start and count into a
 * Selection of first index, stride and count. It hands that to WriteSubset, using the Speos record
 * type only when both formats keep the wavelength. WriteSubset walks the selection through
 * WalkSelection twice when rescaling (sum, then write) and once otherwise, and the gauge spreads
 * over those passes. Records go to a CRayFileTarget, which is committed only when every selected
 * ray was written, with a header patched to the records written and their flux.
 */
#include "rayfile/SubsetExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "rayfile/RayDetection.h"
#include "rayfile/RayFileTarget.h"

const char* const InvalidRayCountText = "Please enter a valid target rays count.";
const char* const InvalidTargetFluxText = "Please enter a valid target lightflux.";

bool IsValidTargetFlux(double flux) {
    // NaN fails isfinite, and the upper bound is float's largest value, so 1e39 is refused.
    return std::isfinite(flux) && flux > 0 && flux <= double(std::numeric_limits<float>::max());
}
const char* const NoFluxToRescaleText = "The selected rays carry no flux, so their flux can not be rescaled.";

namespace {

// The rays first, first + stride, ... (count of them), as file indices.
struct Selection {
    int64_t first = 0;
    int64_t stride = 1;
    int64_t count = 0;
};

// Visits the selected records in file order. `onBatch`(records, stride,
// take) gets the records of one batch from the first selected one on, to be
// read at 0, stride, 2 x stride, ... (take of them); it returns false to
// stop the pass. The pass ends as soon as every selected ray was seen.
// `failed` tells whether onBatch stopped it.
template <class Record, class OnBatch>
StreamResult WalkSelection(const RayFileLayout& layout, const std::string& path, const Selection& selection,
                           IProgress* yields, int64_t& visited, bool& failed, OnBatch&& onBatch,
                           const std::function<void()>& report) {
    visited = 0;
    failed = false;
    return StreamSourceRecords<Record>(
        layout, path, yields,
        [&](const Record* records, size_t count, int64_t firstIndex) {
            // Worked case: a batch at firstIndex 100 with 50 records ends at 150. With first 0,
            // stride 30 and 4 rays visited, next is 120 and take is min(29 / 30 + 1, count - 4) =
            // 1. Ray 150 falls to the next batch.
            const int64_t end = firstIndex + int64_t(count);
            const int64_t next = selection.first + visited * selection.stride;
            // A batch holding no selected ray, as when the stride exceeds the batch size, is
            // passed over but still reported.
            if (next >= firstIndex && next < end) {
                const int64_t take = std::min((end - 1 - next) / selection.stride + 1, selection.count - visited);
                if (!onBatch(records + (next - firstIndex), selection.stride, take)) {
                    failed = true;
                    return false;
                }
                visited += take;
            }
            report();
            // Returning false once every selected ray is seen ends the stream, so the rest of the
            // file is not read.
            return visited < selection.count;
        },
        selection.first);
}

template <class Record>
bool WriteSubset(const RayFileLayout& layout, const std::string& sourcePath, const Selection& selection,
                 const std::string& targetPath, RayFileType targetType, bool equalFlux, double targetFlux,
                 IProgress* gauge) {
    CYieldOnlyProgress yields(gauge);
    const int passes = equalFlux ? 1 : 2;
    int pass = 0;
    int64_t visited = 0;
    bool failed = false;
    // Example: in the writing pass of a rescale (pass 1 of 2), with 50 of 100 rays visited, the
    // gauge shows (1 + 0.5) / 2 = 0.75.
    const auto report = [&] {
        if (gauge) gauge->SetProgress((double(pass) + double(visited) / double(selection.count)) / double(passes));
    };

    double scale = 1.0;
    if (!equalFlux) {
        double sum = 0;
        const StreamResult result = WalkSelection<Record>(
            layout, sourcePath, selection, &yields, visited, failed,
            [&](const Record* records, int64_t stride, int64_t take) {
                // The float fluxes are summed in double.
                for (int64_t k = 0; k < take; ++k) sum += records[k * stride].flux;
                return true;
            },
            report);
        // Stopped before the last selected ray (the program closes): no subset.
        if (result == StreamResult::Failed || visited < selection.count) return false;
        // A sum of 0 makes scale infinite or NaN, which the next check catches along with a
        // non-finite sum. Example: target 10 over a sum of 40 gives 0.25.
        scale = targetFlux / sum;
        if (!std::isfinite(sum) || sum == 0 || !std::isfinite(scale)) {
            ShowError(NoFluxToRescaleText);
            return false;
        }
        // The writing walk then reports from 0.5 up to 1.
        ++pass;
    }

    CRayFileTarget target(targetType, targetPath);
    if (!target.Open()) return false;
    // Example: target 10 over 4 rays gives 2.5 each.
    const double equalShare = targetFlux / double(selection.count);
    double writtenFlux = 0;
    std::vector<Record> block;
    const StreamResult result = WalkSelection<Record>(
        layout, sourcePath, selection, &yields, visited, failed,
        [&](const Record* records, int64_t stride, int64_t take) {
            // The block is reused from batch to batch, sized to that batch's take.
            block.resize(size_t(take));
            for (int64_t k = 0; k < take; ++k) {
                Record record = records[k * stride];
                record.flux = float(equalFlux ? equalShare : double(record.flux) * scale);
                // The flux is summed after rounding to float, so the header states the flux
                // actually written.
                writtenFlux += record.flux;
                block[size_t(k)] = record;
            }
            return target.Write(block.data(), block.size());
        },
        report);
    // failed is set when target.Write refused a block.
    if (result == StreamResult::Failed || failed || visited < selection.count) return false;
    return target.Commit(TranslateHeader(PatchedHeader(layout, target.RecordsWritten(), writtenFlux), targetType));
}

int64_t CountRays(const RayFileLayout& layout, const std::string& path, IProgress* gauge, bool& ok) {
    CYieldOnlyProgress yields(gauge);
    int64_t rays = 0;
    // The callback never stops the stream, so ok is false only for a Failed read.
    ok = StreamRayFile(layout, path, &yields, [&](const Ray*, size_t count, int64_t) {
             rays += int64_t(count);
             return true;
         }) != StreamResult::Failed;
    return rays;
}

}  // namespace

bool ExportSubset(RayFileType sourceType, const std::string& sourcePath, int64_t count, std::string targetPath,
                  IProgress* gauge, int64_t start, RayFileType targetType, bool equalFlux, double targetFlux,
                  int64_t totalRays) {
    if (!FindRayFormat(targetType)) return false;
    MakeOutputName(targetPath, targetType);
    RayFileLayout layout;
    if (!ReadRayFileLayout(sourcePath, sourceType, layout, !IsTextFormat(sourceType))) return false;
    int64_t rays = layout.rayCount;
    if (IsTextFormat(sourceType)) {
        bool ok = true;
        // A totalRays of 0 or more skips the counting pass.
        rays = totalRays >= 0 ? totalRays : CountRays(layout, sourcePath, gauge, ok);
        if (!ok) return false;
    }

    // Example: with 100 rays, start 91 leaves 10 rays. Start 150 gives max(0, -49) = 0, so every
    // count is refused.
    const int64_t available = start == 0 ? rays : std::max<int64_t>(0, rays - start + 1);
    if (start < 0 || count < 1 || count > available) {
        ShowError(InvalidRayCountText);
        return false;
    }
    if (!IsValidTargetFlux(targetFlux)) {
        ShowError(InvalidTargetFluxText);
        return false;
    }
    if (IsSameFile(sourcePath, targetPath)) {
        ShowError(WriteOntoSourceText + targetPath);
        return false;
    }

    Selection selection;
    selection.count = count;
    // start counts from 1, so start 1 selects index 0 with stride 1, whereas start 0 spreads the
    // rays evenly.
    selection.first = start == 0 ? 0 : start - 1;
    // Because count is at most rays, the stride is at least 1. Example: 1000 rays and count 300
    // give stride 3, reading indices 0, 3, ..., 897.
    selection.stride = start == 0 ? rays / count : 1;
    if (HasWavelengthRecords(sourceType) && HasWavelengthRecords(targetType))
        return WriteSubset<SpeosRay>(layout, sourcePath, selection, targetPath, targetType, equalFlux, targetFlux,
                                     gauge);
    return WriteSubset<Ray>(layout, sourcePath, selection, targetPath, targetType, equalFlux, targetFlux, gauge);
}
