/*
 * Builds the 4×4 transforms of a ray document's preview and applies them in an export.
 * PrepareTransformedExport, on the GUI thread, copies into a TTransformedExport the document
 * transform, the mirror transform for symmetric copies, the paths and, when the document holds
 * every ray of a file without wavelengths, a pointer to those rays. RunTransformedExport opens the
 * source, reads its layout and opens a CRayFileTarget, and WriteTransformed streams blocks from
 * memory or from the file, writing each block's moved rays and their mirror copies. Each exit of
 * RunTransformedExport ends the registered job: RemoveJob on a failure, FinishJob after the header
 * is committed. ApplyModelTransform composes preview steps, and ResetTransform clears them once an
 * export has its copy.
 */
#include "rayfile/TransformExport.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <type_traits>
#include <vector>

#include "rayfile/ChunkReader.h"
#include "rayfile/FilteredExport.h"
#include "core/InputFile.h"
#include "rayfile/RayFileTarget.h"
#include "core/Settings.h"

// ---- the algebra --------------------------------------------------------------

Matrix4d DocumentTransform(const Matrix4d& modelMatrix, const double factors[4]) {
    Matrix4d mirror;
    // Only the three diagonal entries are set; factors[3] is not read.
    for (int axis = 0; axis < 3; ++axis) mirror(axis, axis) = factors[axis];
    return Mat4Mul(modelMatrix, mirror);
}

bool IsSymmetricExport(double a, double b, double c) { return a != 0 || b != 0 || c != 0; }

Matrix4d SymmetryMatrix(double a, double b, double c) {
    Matrix4d symmetry;
    const double factors[3] = {a, b, c};
    // Example: a = -1, b = 0, c = 0 gives diag(-1, 1, 1, 1), the copy mirrored across x = 0 with y
    // and z unchanged.
    for (int axis = 0; axis < 3; ++axis) symmetry(axis, axis) = factors[axis] != 0 ? factors[axis] : 1.0;
    return symmetry;
}

namespace {
// Row `row` of M times (v, w) over the first `columns` columns. Entries that
// are 0 take no part: a NaN or an infinity in one coordinate must not leak
// into the others, and -0.0 stays -0.0 under the identity.
double Row(const Matrix4d& M, int row, const double (&v)[4], int columns) {
    double sum = 0;
    bool any = false;
    for (int column = 0; column < columns; ++column) {
        const double entry = M(row, column);
        if (entry == 0) continue;
        const double term = entry * v[column];
        // The first term replaces the sum instead of being added to 0, because 0 + -0.0 would give
        // +0.0. Example: the identity's row 0 on (-0.0, NaN, 5, 1) yields -0.0, with neither the
        // NaN nor the 1 taking part.
        sum = any ? sum + term : term;
        any = true;
    }
    // A row whose entries are all 0 gives 0.
    return sum;
}

template <class Record>
Record Transformed(const Record& ray, const Matrix4d& transform, bool halveFlux) {
    Record out = ray;
    // A w of 1 brings in the translation column for positions; directions pass only three columns,
    // so they are never translated.
    const double position[4] = {ray.x, ray.y, ray.z, 1.0};
    const double direction[4] = {ray.l, ray.m, ray.n, 0.0};
    out.x = float(Row(transform, 0, position, 4));
    out.y = float(Row(transform, 1, position, 4));
    out.z = float(Row(transform, 2, position, 4));
    out.l = float(Row(transform, 0, direction, 3));
    out.m = float(Row(transform, 1, direction, 3));
    out.n = float(Row(transform, 2, direction, 3));
    // Each source ray and its copy carry half, so a symmetric export keeps the total flux.
    if (halveFlux) out.flux = float(double(ray.flux) * 0.5);
    return out;
}
}  // namespace

Ray TransformRay(const Ray& ray, const Matrix4d& transform, bool halveFlux) {
    return Transformed(ray, transform, halveFlux);
}

SpeosRay TransformRay(const SpeosRay& ray, const Matrix4d& transform, bool halveFlux) {
    return Transformed(ray, transform, halveFlux);
}

// ---- the export -----------------------------------------------------------------

std::string TransformedOutputPath(const std::string& directory, const std::string& sourcePath, RayFileType type,
                                  const std::tm& localTime) {
    return directory + ExportStem(sourcePath) + "-=-" + ExportStamp(localTime) + ExportExtension(type);
}

bool PrepareTransformedExport(const IFile& file, double a, double b, double c, TTransformedExport& job) {
    job.type = RayFileType(file.fileType);
    if (file.path.empty() || !FindRayFormat(job.type)) return false;
    job.sourcePath = file.path;
    job.transform = DocumentTransform(file.modelMatrix, file.transformFactors);
    job.symmetric = IsSymmetricExport(a, b, c);
    job.mirror = Mat4Mul(job.transform, SymmetryMatrix(a, b, c));
    std::string directory = GetOutputDirectory();
    // The slash joins the file name into the directory; an empty directory is left empty, so the
    // name stays relative.
    if (!directory.empty() && directory.back() != '/') directory += '/';
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    job.outputPath = TransformedOutputPath(directory, file.path, job.type, local);
    job.jobId = file.documentId;
    job.rayCount = file.rayCount;
    // Rays in memory lack the Speos wavelength, which the copy keeps.
    const bool allInMemory = file.loadedRays && file.loadedRayCount == file.rayCount;
    // The pointer is taken only when the loaded count equals the file's count.
    job.loadedRays = allInMemory && !HasWavelengthRecords(job.type) ? file.loadedRays.get() : nullptr;
    job.totalFlux = file.totalFlux;
    return true;
}

namespace {
// Transforms and writes the records, block by block: the moved records and
// then their copies, or for text each line followed by its copy's.
template <class Record>
StreamResult WriteTransformed(const TTransformedExport& job, const RayFileLayout& layout, CRayFileTarget& target) {
    const bool interleave = IsTextFormat(job.type) && job.symmetric;
    // total only drives the progress: the document's count for memory rays, otherwise the layout's
    // count when it is known (0 or more), else the document's.
    const int64_t total = job.loadedRays ? job.rayCount : layout.rayCount >= 0 ? layout.rayCount : job.rayCount;
    std::vector<Record> out;
    int64_t done = 0;
    auto writeBlock = [&](const Record* records, size_t count) {
        if (interleave) {
            out.resize(2 * count);
            for (size_t i = 0; i < count; ++i) {
                // Interleaving happens only when symmetric, so both halves are halved.
                out[2 * i] = TransformRay(records[i], job.transform, true);
                out[2 * i + 1] = TransformRay(records[i], job.mirror, true);
            }
            if (!target.Write(out.data(), out.size())) return false;
        } else {
            out.resize(count);
            // Flux is halved only when a mirrored copy follows.
            for (size_t i = 0; i < count; ++i) out[i] = TransformRay(records[i], job.transform, job.symmetric);
            if (!target.Write(out.data(), count)) return false;
            if (job.symmetric) {
                for (size_t i = 0; i < count; ++i) out[i] = TransformRay(records[i], job.mirror, true);
                if (!target.Write(out.data(), count)) return false;
            }
        }
        done += int64_t(count);
        // The fraction is capped at 1, and a total of 0 reports 1 at once.
        JobRegistry::SetProgress(job.jobId, total > 0 ? float(std::min(1.0, double(done) / double(total))) : 1.0f);
        return true;
    };
    // The memory path exists only for Ray records, since loadedRays points at Ray and is null for
    // wavelength formats.
    if constexpr (std::is_same_v<Record, Ray>) {
        if (job.loadedRays) {
            for (int64_t first = 0; first < job.rayCount; first += RecordsPerChunk)
                if (!writeBlock(job.loadedRays + first,
                                size_t(std::min<int64_t>(RecordsPerChunk, job.rayCount - first))))
                    return StreamResult::Stopped;
            return StreamResult::Complete;
        }
    }
    return StreamSourceRecords<Record>(layout, job.sourcePath, nullptr,
                                       [&](const Record* records, size_t count, int64_t) {
                                           return writeBlock(records, count);
                                       });
}

// EndJob returns false so that callers can return its result directly.
bool EndJob(int32_t id) {
    JobRegistry::RemoveJob(id);
    return false;
}
}  // namespace

bool RunTransformedExport(const TTransformedExport& job) {
    {
        // The CInputFile ends with the block, before ReadRayFileLayout reads the file again; this
        // step only gives an unopenable source its own message.
        CInputFile source;
        if (!source.Open(job.sourcePath)) {
            ShowError(FailedToOpenText + job.sourcePath, ExportErrorCaption);
            return EndJob(job.jobId);
        }
    }
    // A source shorter than its header, or without a ray, is refused here.
    RayFileLayout layout;
    if (!ReadRayFileLayout(job.sourcePath, job.type, layout, true)) return EndJob(job.jobId);

    CRayFileTarget target(job.type, job.outputPath);
    target.SetFailureTexts(FailedToOpenText, FailedToWriteText, ExportErrorCaption);
    target.SetDataName(job.sourcePath);
    if (!target.Open()) return EndJob(job.jobId);
    const StreamResult result = HasWavelengthRecords(job.type) ? WriteTransformed<SpeosRay>(job, layout, target)
                                                               : WriteTransformed<Ray>(job, layout, target);
    if (result == StreamResult::Failed) {
        ShowError(ErrorReadingRaysText + job.sourcePath);
        return EndJob(job.jobId);
    }
    // Stopped: a write failed, which the target has shown.
    if (result != StreamResult::Complete) return EndJob(job.jobId);
    // A header that states no flux of its own (text) states the rays' total.
    const std::optional<double> flux = layout.hasHeaderFlux ? std::nullopt : std::optional<double>(job.totalFlux);
    if (!target.Commit(PatchedHeader(layout, target.RecordsWritten(), flux))) return EndJob(job.jobId);
    JobRegistry::FinishJob(job.jobId);
    return true;
}

CTransformThread::CTransformThread(IFile* file, double a, double b, double c, double) {
    // When ready_ is false, Entry does nothing and HasWork reports that there is no work.
    ready_ = file && PrepareTransformedExport(*file, a, b, c, job_);
}

int CTransformThread::Entry() {
    if (ready_) RunTransformedExport(job_);
    return 0;
}

bool StartTransformedExport(IFile& file, double a, double b, double c, double d) {
    // A document with a running job starts nothing and keeps its preview.
    if (!JobRegistry::IsIdle(file.documentId)) return false;
    if (!RunJobThread(std::make_unique<CTransformThread>(&file, a, b, c, d), kExportThreadPriority)) return false;
    // The thread works with its own copy of the transform.
    file.ResetTransform();
    return true;
}

// ---- the document's preview -----------------------------------------------------

void IFile::ResetTransform() {
    modelMatrix = IdentityMatrix4d;
    std::fill(std::begin(transformFactors), std::end(transformFactors), 1.0);
}

void IFile::ApplyModelTransform(const Matrix4d& step, const double factors[4]) {
    // Each new step multiplies on the left, so it acts after the earlier ones.
    modelMatrix = Mat4Mul(step, modelMatrix);
    // The factors are replaced, not composed with the earlier ones.
    std::copy(factors, factors + 4, transformFactors);
}

bool IFile::ExportTransformed(double a, double b, double c, double) {
    TTransformedExport job;
    if (!PrepareTransformedExport(*this, a, b, c, job)) return false;
    // When the job cannot be registered, the preview is kept.
    if (!JobRegistry::TryAddJob(job.jobId, job.outputPath)) return false;
    ResetTransform();
    // This export runs on the calling thread and returns only when the output is committed or
    // refused.
    return RunTransformedExport(job);
}
