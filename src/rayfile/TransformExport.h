#pragma once
// The transform preview of a ray document (moved, rotated, mirrored as the
// transform dialog builds it) and the export of every ray of the file
// through it, optionally with each ray's mirror image ("Symmetry XY", ...).
//
// As with the filtered export, an export runs in two halves: the GUI thread
// copies what it needs out of the document (the transform, the paths, the
// rays when the document holds all of them) and clears the preview; the
// export thread then reads only that copy, the file, and those rays, which
// the registered job keeps alive.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "geometry/Matrix.h"
#include "core/JobRegistry.h"
#include "rayfile/RayFileDocument.h"

// ---- the algebra --------------------------------------------------------------

// The transform the document is drawn and exported with: the model matrix
// acts first, then the mirror factors (the first three of `factors`), that
// is F·model with F = diag(fx, fy, fz, 1).
Matrix4d DocumentTransform(const Matrix4d& modelMatrix, const double factors[4]);
// An export is symmetric when any of a, b, c is not 0; each is then the
// factor of the copy along its axis, 0 read as 1: Y = diag(a', b', c', 1).
bool IsSymmetricExport(double a, double b, double c);
Matrix4d SymmetryMatrix(double a, double b, double c);
// The record moved by `transform`: position T·(x, y, z, 1), direction
// T·(l, m, n, 0) (not renormalised), in double precision and rounded to
// float; flux kept, or halved; a Speos wavelength kept. A zero matrix entry
// takes no part, so the identity copies every value bit for bit.
Ray TransformRay(const Ray& ray, const Matrix4d& transform, bool halveFlux);
SpeosRay TransformRay(const SpeosRay& ray, const Matrix4d& transform, bool halveFlux);

// ---- the export -----------------------------------------------------------------

struct TTransformedExport {
    RayFileType type = RayFileUnknown;
    std::string sourcePath;
    std::string outputPath;
    Matrix4d transform;  // T of the document when the export started
    Matrix4d mirror;     // Y·T, for the copies of a symmetric export
    bool symmetric = false;
    int32_t jobId = 0;
    int64_t rayCount = 0;
    const Ray* loadedRays = nullptr;  // every ray of the file, or null: read the file
    double totalFlux = 0;             // the header flux of LightTools text
};

// directory + ExportStem + "-=-" + ExportStamp(local time) + extension.
std::string TransformedOutputPath(const std::string& directory, const std::string& sourcePath, RayFileType type,
                                  const std::tm& localTime);

// GUI thread: copies what a transformed export of `file` with the symmetry
// factors a, b, c needs, its output named now in the output directory.
// False when the document has no file.
bool PrepareTransformedExport(const IFile& file, double a, double b, double c, TTransformedExport& job);

// Writes the output: the source's header with the count of records written
// (a LightTools header with `totalFlux`), then for each block of up to
// 299,592 source rays the transformed rays followed by their mirrored
// copies (text: each ray's line followed by its copy's), each with half
// the flux when symmetric. Expects the job registered under its id and
// ends it: FinishJob (the output opens as a new data set) when the file is
// whole; otherwise the failure is shown ("Failed to open " + path, the
// source's header refusal, "Error reading rays from " + path, "Failed to
// write " + output), the partial output removed, and RemoveJob.
bool RunTransformedExport(const TTransformedExport& job);

// One background transformed export. The constructor runs on the GUI thread.
class CTransformThread final : public CJobThread {
public:
    CTransformThread(IFile* file, double a, double b, double c, double d);
    int Entry() override;
    bool HasWork() const override { return ready_; }
    int32_t JobId() const override { return job_.jobId; }
    std::string JobText() const override { return job_.outputPath; }

private:
    TTransformedExport job_;
    bool ready_ = false;
};

// GUI thread: starts the transformed export of `file` (priority 25) and
// clears the preview. False, the preview kept, when nothing was started:
// the document has no file or a job of the document runs.
bool StartTransformedExport(IFile& file, double a, double b, double c, double d);
