/*
 * Holds one far field as a TLdtInfo record and keeps what is drawn from it in step: the
 * photometric solid, its vertex buffer, the smoothing mesh built on demand, the plane curves of
 * the polar diagram and the visible-planes window. Load reads a file's bytes, and LoadBytes parses
 * them with ReadEulumdat. Adopt installs the parsed record; SetGrid installs one built from a
 * computed FarField. Both rebuild the solid and buffer, drop the smoothing mesh and refresh the
 * plane choices. Save writes the record through a replacing file write and then forgets which
 * snapshots matched the file.
 */
#include "farfield/LdtFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "farfield/Eulumdat.h"
#include "farfield/FarField.h"
#include "farfield/SolidRayCast.h"
#include "farfield/SphericalCoordinates.h"
#include "core/JobRegistry.h"
#include "core/WorkerPool.h"
#include "core/FileCommit.h"
#include "core/UserInterface.h"

const char* const LdtCanNotOpenText = "Can't open ";
const char* const LdtTooLargeText = "The file is far too large for a EULUMDAT file: ";
const char* const LdtCanNotWriteText = "Can not write file ";

namespace {
// The largest table the reader accepts (3600 x 1801 values) with room for
// long lines: anything larger is no EULUMDAT file.
constexpr int64_t kMaxLdtFileBytes = int64_t(256) << 20;
// Files from this size on hold grids fine enough to read and build on helpers.
constexpr size_t kLdtBytesWorthHelpers = size_t(96) << 10;
// Half-size of the drawing volume of a far field that emits nothing.
constexpr float kMinimumSceneExtent = 1.0f;
}  // namespace

namespace {
// The colour levels of the five plane choices: red, blue, green, yellow, black.
constexpr float kChoiceLevels[5] = {0.6f, 0.2f, 0.4f, 0.8f, 0.0f};
}  // namespace

// The polar diagram keeps a pointer to planeCurves; copying is deleted, so that pointer stays
// valid for the document's life.
LDTFile::LDTFile() : info(std::make_unique<TLdtInfo>()) { polarDiagram.SetCurves(&planeCurves); }

LDTFile::~LDTFile() = default;

bool LDTFile::Load(const std::string& filePath) {
    if (filePath.empty()) return false;
    struct stat status {};
    std::ifstream in(filePath, std::ios::binary);
    if (!in || stat(filePath.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
        ShowError(LdtCanNotOpenText + filePath + ".");
        return false;
    }
    // The size is checked before the buffer is allocated, so a file over 256 MiB is refused
    // without being read.
    if (status.st_size > kMaxLdtFileBytes) {
        ShowError(LdtTooLargeText + filePath);
        return false;
    }
    std::string bytes(size_t(status.st_size), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    // The buffer shrinks to the bytes actually read if the file got shorter after stat. Only a bad
    // stream is refused, not a short read.
    bytes.resize(size_t(in.gcount()));
    if (in.bad()) {
        ShowError(LdtCanNotOpenText + filePath + ".");
        return false;
    }
    return LoadBytes(filePath, bytes);
}

bool LDTFile::LoadBytes(const std::string& filePath, std::string_view bytes) {
    // A file of a fine grid is read and its solid built on the same helpers.
    LdtReadResult read;
    // Only files of 96 KiB or more get helpers; smaller ones pass 0.
    const int helpers = bytes.size() >= kLdtBytesWorthHelpers ? SolidHelpersFor(kSolidVerticesWorthThreads) : 0;
    WithSolidHelpers(helpers, [&](CWorkerPool* workers) {
        read = ReadEulumdat(bytes, progress, workers);
        // A refused read returns before the path, flags or record change, so the document stays as
        // it was.
        if (!read.record) return;
        path = filePath;
        resampled = read.resampled;
        integratedLor = read.integratedLor;
        Adopt(std::move(read.record), workers);
    });
    if (!read.error.empty()) {
        // The file is named as the imports name theirs: several may be opened at once.
        std::string_view reasons = read.error;
        while (!reasons.empty() && reasons.back() == '\n') reasons.remove_suffix(1);
        ShowError(std::string(reasons) + "\n" + filePath);
        return false;
    }
    for (const std::string& warning : read.warnings)
        UserMessages().ShowMessage(warning, "Warning", MessageIcon::Warning);
    return true;
}

void LDTFile::Adopt(std::unique_ptr<TLdtInfo> record, CWorkerPool* pool) {
    info = std::move(record);
    lampFluxTotal = 0;
    for (const LampSet& set : info->lampSets) lampFluxTotal += set.flux;
    // The cutting plane goes back to plane 0 at angle 0, since the new grid may hold fewer planes.
    cuttingPlaneIndex = 0;
    cuttingPlaneAngle = 0;
    // The flux, a sum in one fixed order, and the scene's extent go beside
    // the solid: they write only the row fluxes and members the solid never
    // reads.
    BuildMesh(pool, [this] {
        fluxAtLoad = info->ComputeFlux();
        sceneExtent = GetSceneExtent();
    });
    // The smoothing topology is built by the first smoothing (EnsureSmoothMesh):
    // at fine grids it costs several times the whole read.
    smoothMesh.reset();
    MakePlaneChoices();
}

void LDTFile::MakePlaneChoices() {
    // An existing window is refilled for the new grid. Without one, a factory creates it; if no
    // factory is registered, the document has none and UpdatePlaneCurves does nothing.
    if (planeChoices) {
        planeChoices->FillPlaneChoices();
        return;
    }
    if (IPlaneChoicesFactory* factory = PlaneChoicesFactory()) planeChoices = factory->Create(*this);
}

bool LDTFile::SetGrid(const FarField& field) {
    // The record keeps float32 values and steps, as a file gives them: its
    // sums must agree to the bit with those of a read file. The grid narrows
    // here, the one copy between the field and the record.
    const float dC = float(field.grid.cStep), dG = float(field.grid.gammaStep);
    const double* values = field.cells.get();
    // The steps are tested after narrowing to float, so a step that becomes 0 or infinite as a
    // float is refused.
    if (!values || !(dC > 0) || !(dG > 0) || !std::isfinite(dC) || !std::isfinite(dG)) return false;
    // Uses the same rounding as PlaneCountForStep and GammaCountForStep: a 15-degree C step gives
    // 24 planes, a 5-degree gamma step gives 37 rows.
    const double planes = std::floor(360.0 / dC + 0.5), rows = std::floor(180.0 / dG + 0.5) + 1;
    // At least two rows (0 and 180) are needed. The counts from the narrowed steps must equal the
    // field's own, or the cells would not fit the grid.
    if (planes < 1 || planes > kMaxLdtCPlanes || rows < 2 || rows > kMaxLdtGammas || planes != field.grid.planes ||
        rows != field.grid.Rows())
        return false;
    const size_t count = field.grid.Cells();
    // Every cell is checked before the record is touched, so one NaN or infinity refuses the grid
    // and keeps the old table.
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    TLdtInfo& r = *info;
    r.MakeEvenGrid(int32_t(planes), int32_t(rows), dC, dG);
    for (size_t i = 0; i < count; ++i) r.intensities[i] = float(values[i]);
    smoothMesh.reset();
    lampFluxTotal = 0;
    // Each set adds flux times lamp count, summed in double and narrowed to float after every set.
    for (const LampSet& set : r.lampSets) lampFluxTotal = float(lampFluxTotal + double(set.flux) * set.lampCount);
    cuttingPlaneIndex = 0;
    cuttingPlaneAngle = 0;
    BuildMesh();
    sceneExtent = GetSceneExtent();
    viewMode = FarFieldSolid;
    fluxAtLoad = r.ComputeFlux();
    r.UpdateDerived();
    if (progress) progress->Yield();
    MakePlaneChoices();
    return true;
}

SmoothMesh& LDTFile::EnsureSmoothMesh() {
    // Rebuilt when absent or when the grid's size has changed. Adopt and SetGrid reset it, so a
    // new table of the same size is rebuilt too. It reads solid.vertices, so the solid must
    // already be current.
    if (!smoothMesh || smoothMesh->width != info->Mc || smoothMesh->height != info->Ng)
        smoothMesh = BuildSmoothMesh(solid.vertices.data(), info->Mc, info->Ng, 0);
    return *smoothMesh;
}

void LDTFile::BuildMesh(CWorkerPool* pool, const std::function<void()>& beside) {
    solid = BuildPhotometricSolid(*info, isCompared, pool, beside);
    UpdateVertexBuffer(pool);
}

void LDTFile::UpdateVertexBuffer(CWorkerPool* pool) {
    vertexBuffer.reset();
    if (ISolidBufferFactory* factory = SolidBufferFactory())
        vertexBuffer = factory->Create(solid, useBufferObjects, pool);
}

int32_t LDTFile::GetCPlaneCount() const { return info->Mc; }
int32_t LDTFile::GetGammaCount() const { return info->Ng; }
const float* LDTFile::GetCAngles() const { return info->cAngles.empty() ? nullptr : info->cAngles.data(); }
const float* LDTFile::GetGammaAngles() const { return info->gammaAngles.empty() ? nullptr : info->gammaAngles.data(); }
std::string LDTFile::GetName() const { return info->name; }

int32_t LDTFile::FindPlaneIndex(float phi) const {
    // The search assumes cAngles is ascending, and it stops at whichever of Mc and the list's size
    // is smaller.
    int32_t low = 0, high = std::min<int32_t>(info->Mc, int32_t(info->cAngles.size())) - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const float angle = info->cAngles[size_t(middle)];
        // The tolerance is 0.1 degree: with planes every 15 degrees, 90.05 finds the 90 plane and
        // 90.2 finds none.
        if (std::fabs(float(angle - phi)) <= 0.1f) return middle;
        if (angle < phi) low = middle + 1;
        else high = middle - 1;
    }
    return -1;
}

bool LDTFile::HasPlane(float phi) const { return FindPlaneIndex(phi) >= 0; }

std::vector<FernVertex> LDTFile::GetPlaneCurve(float phi) const {
    const int32_t plane = FindPlaneIndex(phi);
    std::vector<FernVertex> curve;
    if (plane < 0) return curve;
    curve.resize(size_t(info->Ng));
    for (int32_t g = 0; g < info->Ng; ++g)
        curve[size_t(g)] = SphericalToCartesian(phi, info->gammaAngles[size_t(g)], info->Intensity(plane, g));
    return curve;
}

std::vector<FernVertex> LDTFile::GetPlanePairCurve(float phi) const {
    const float opposite = phi + 180.0f;
    const int32_t first = FindPlaneIndex(phi), second = FindPlaneIndex(opposite);
    std::vector<FernVertex> curve;
    // Both planes must exist; otherwise the curve is empty and AddPlaneCurve adds nothing.
    if (first < 0 || second < 0) return curve;
    const int32_t ng = info->Ng;
    curve.resize(2 * size_t(ng));
    for (int32_t g = 0; g < ng; ++g) {
        curve[size_t(g)] = SphericalToCartesian(phi, info->gammaAngles[size_t(g)], info->Intensity(first, g));
        // The opposite plane is walked from the last gamma back to the first, so the outline runs
        // down one half-plane and back up the other as one path; Ng = 37 gives 74 points.
        const int32_t back = ng - 1 - g;
        curve[size_t(ng + g)] = SphericalToCartesian(opposite, info->gammaAngles[size_t(back)],
                                                     info->Intensity(second, back));
    }
    return curve;
}

float LDTFile::GetMaximum(double& cAngle, double& gamma) const {
    float c = 0, g = 0;
    const float maximum = TableMaximum(*info, &c, &g);
    cAngle = c;
    gamma = g;
    return maximum;
}

float LDTFile::GetSceneExtent() const {
    const float maximum = TableMaximum(*info);
    // 1.85 times the largest intensity: a maximum of 1000 gives 1850. A table with no positive
    // maximum gets 1.
    const float extent = maximum * 0.85f + maximum;
    return extent > 0 ? extent : kMinimumSceneExtent;
}

std::string LDTFile::GetSaveFilter() const {
    const size_t dot = path.rfind('.');
    // A path with no '.' is compared whole; the case of the extension does not matter.
    std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
    for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (extension == "TTL") return "TTL/Import files|*.ldt";
    if (extension == "IES") return "IES/Import files|*.ldt";
    return "Eulumdat files|*.ldt";
}

void LDTFile::Zoom(float step) {
    // Each step changes the extent by 75 percent of itself: 1000 becomes 1750 at step 1 and 250 at
    // step -1.
    sceneExtent = sceneExtent + sceneExtent * 0.75f * step;
    const float maximum = TableMaximum(*info);
    if (maximum > 0) {
        // Kept within half to twice the maximum: with a maximum of 1000, an extent of 250 is
        // raised to 500, and 1750 stays.
        if (sceneExtent > 2 * maximum) sceneExtent = 2 * maximum;
        else if (sceneExtent < 0.5f * maximum) sceneExtent = 0.5f * maximum;
    } else {
        sceneExtent = kMinimumSceneExtent;
    }
    // A compared far field zooms by the same step and applies its own bounds.
    if (compared) compared->Zoom(step);
}

void LDTFile::SetViewMode(int32_t mode) {
    viewMode = mode;
    if (compared) compared->SetViewMode(mode);
}

void LDTFile::SetViewportSize(int32_t width, int32_t height) {
    viewportWidth = width;
    viewportHeight = height;
    if (compared) compared->SetViewportSize(width, height);
}

void LDTFile::AddPlaneCurve(float phi, float level) {
    PlaneCurve curve;
    curve.angle = phi;
    curve.colorLevel = level;
    curve.vertices = GetPlanePairCurve(phi);
    if (curve.vertices.empty()) return;
    for (const FernVertex& v : curve.vertices)
        curve.maxRadius = std::max(curve.maxRadius,
                                   float(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z)));
    planeCurves.push_back(std::move(curve));
}

void LDTFile::ClearPlaneCurves() { planeCurves.clear(); }

void LDTFile::UpdatePlaneCurves() {
    if (!planeChoices) return;
    ClearPlaneCurves();
    // Choices 1 to 5 take their colour levels from kChoiceLevels in that order; a choice with no
    // selected plane adds no curve.
    for (int n = 1; n <= 5; ++n) {
        double angle = 0;
        if (planeChoices->GetSelectedPlaneAngle(n, angle)) AddPlaneCurve(float(angle), kChoiceLevels[n - 1]);
    }
    AddComparedPlaneCurves();
}

void LDTFile::AddComparedPlaneCurves() {
    if (!planeChoices || !compared) return;
    compared->ClearPlaneCurves();
    // The compared far field takes this view mode before its curves are made.
    compared->SetViewMode(viewMode);
    for (int n = 1; n <= 5; ++n) {
        double angle = 0;
        if (planeChoices->GetSelectedPlaneAngle(n, angle)) compared->AddPlaneCurve(float(angle), kChoiceLevels[n - 1]);
    }
}

void LDTFile::ClearCompared() { compared.reset(); }

void LDTFile::ShowVisiblePlanesWindow(bool show) {
    if (planeChoices) planeChoices->ShowBesideParent(show);
}

std::unique_ptr<TLdtInfo> LDTFile::CloneInfo() const { return std::make_unique<TLdtInfo>(*info); }

bool LDTFile::Save(const std::string& filePath) {
    if (filePath.empty()) return false;
    // The title passed to WriteEulumdat comes from the target path; it becomes the record's name
    // only after the write succeeds.
    const std::string title = LdtPathTitle(filePath);
    const std::string bytes = WriteEulumdat(*info, title);
    // The job is registered only around the write and is removed whether or not the write
    // succeeds.
    JobRegistry::AddJob(id, filePath);
    std::string reason;
    const bool written = WriteFileReplacing(filePath, bytes, &reason);
    JobRegistry::RemoveJob(id);
    if (!written) {
        ShowError(WithReason(LdtCanNotWriteText + filePath, reason));
        return false;
    }
    info->name = title;
    // After a successful write, the record's intensities are made non-negative in place.
    for (float& value : info->intensities) value = std::fabs(value);
    saved = true;
    ForgetSavedSnapshots();
    return true;
}
