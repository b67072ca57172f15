// The smoothing edit of the far-field document.
#include "farfield/Eulumdat.h"
#include "farfield/FarFieldEdit.h"
#include "farfield/FarFieldSmoothing.h"
#include "farfield/LdtFile.h"

namespace {
// The largest threshold the normal filter takes: at 1 a face would weigh
// its own normal by 0 and could be left with none.
constexpr float kHighestThreshold = 0.99f;
}  // namespace

void LDTFile::Smooth(float threshold, int32_t normalIterations, int32_t vertexIterations) {
    if (!(threshold >= 0 && threshold <= kHighestThreshold)) return;
    FarFieldEditGuard edit;
    if (!edit) return;
    const int32_t nC = GetCPlaneCount(), nG = GetGammaCount();
    if (nC <= 0 || nG < 2 || solid.vertices.size() != size_t(nC) * size_t(nG)) return;
    SmoothMesh& mesh = EnsureSmoothMesh();
    mesh.threshold = threshold;
    mesh.normalIterations = normalIterations;
    mesh.vertexIterations = vertexIterations;
    const double ratio = StartTableEdit();
    SmoothSolid(mesh, *this);
    RecomputeNormals();
    Resample();
    CarryLightOutputRatio(*info, ratio);
    UpdatePlaneCurves();
    FarFieldEditYield();
    UpdateVertexBuffer();
    ApplyFluxPercentage();
}

void SmoothSolid(SmoothMesh& mesh, LDTFile& document) {
    FernVertex* vertices = document.solid.vertices.data();
    // Each row is rescaled towards the flux it has now, computed from the
    // table: the record's row flux table is only refreshed by a total, and a
    // rotation since then would pull the beam back to its old shape.
    const std::vector<float> reference = TableRowFluxes(*document.GetInfo());
    // Always from the current positions: a rotation moves the vertices in
    // place without telling the topology.
    RebindSmoothMesh(mesh, vertices);
    FilterFaceNormals(mesh);
    FitVerticesToNormals(mesh, vertices);
    CollapsePoleRows(vertices, mesh.width, mesh.height);
    document.Resample();
    RescaleRowsTowardsFlux(vertices, mesh.width, mesh.height, reference, *document.GetInfo());
    mesh.smoothed = true;
}
