/*
 * Runs the stages of solid smoothing on a SmoothMesh. In the normal filter each face's filtered
 * normal is computed in blocks on a worker pool and copied back after each pass. In the vertex fit
 * the solid's vertices move and the face centroids are refreshed afterwards. The pole-row collapse
 * and the per-row flux rescale work directly on the width x height vertex array. Sums go through
 * double and are rounded back to float32 at each step, so results follow that exact rounding
 * order.
 */
#include "farfield/FarFieldSmoothing.h"

#include <algorithm>
#include <cmath>

#include "core/WorkerPool.h"
#include "farfield/PhotometricData.h"
#include "farfield/SmoothMesh.h"

namespace {
// Faces filtered by one task: enough that handing it out costs nothing.
constexpr size_t kFacesPerBlock = 4096;
}  // namespace

void FilterFaceNormals(SmoothMesh& mesh) {
    const float threshold = mesh.threshold;
    // A face keeps 1 - threshold of its own normal, and each neighbour with dot product d above
    // the threshold adds its normal times d - threshold. With threshold 0.5, a neighbour at d 0.9
    // adds weight 0.4 against the face's own 0.5.
    const float own = float(1.0 - threshold);
    auto filter = [&](SmoothFace& face) {
        const FernVertex& n = face.normal;
        FernVertex f;
        f.x = n.x * own;
        f.y = n.y * own;
        f.z = n.z * own;
        for (uint32_t j : face.neighbours) {
            const FernVertex& m = mesh.faces[j].normal;
            const float d = float(double(n.x) * m.x + double(n.y) * m.y + double(n.z) * m.z);
            // Negated so that a NaN dot product is skipped too.
            if (!(d > threshold)) continue;
            const float weight = d - threshold;
            f.x = float(f.x + double(m.x) * weight);
            f.y = float(f.y + double(m.y) * weight);
            f.z = float(f.z + double(m.z) * weight);
        }
        face.filteredNormal = FernVertexNormalize(f);
    };
    // Each face reads only the normals of the pass before: blocks of faces
    // are filtered on several threads with the same result as on one.
    const size_t faces = mesh.faces.size(), blocks = (faces + kFacesPerBlock - 1) / kFacesPerBlock;
    // A mesh that fits in one block runs with no helper threads.
    CWorkerPool pool(blocks > 1 ? CWorkerPool::DefaultHelpers() : 0);
    for (int32_t pass = 0; pass < mesh.normalIterations; ++pass) {
        pool.Run(blocks, [&](size_t block) {
            const size_t end = std::min(faces, (block + 1) * kFacesPerBlock);
            for (size_t i = block * kFacesPerBlock; i < end; ++i) filter(mesh.faces[i]);
        });
        // Copied only after the whole pass, so no face of this pass sees a neighbour's already
        // filtered normal.
        for (SmoothFace& face : mesh.faces) face.normal = face.filteredNormal;
    }
}

void FitVerticesToNormals(SmoothMesh& mesh, FernVertex* vertices) {
    for (int32_t pass = 0; pass < mesh.vertexIterations; ++pass) {
        for (const SmoothNode& node : mesh.nodes) {
            if (node.faces.empty()) continue;
            FernVertex& x = vertices[node.vertex];
            const float weight = float(1.0 / double(node.faces.size()));
            float sx = 0, sy = 0, sz = 0;
            for (uint32_t f : node.faces) {
                const SmoothFace& face = mesh.faces[f];
                const FernVertex& n = face.normal;
                const FernVertex& c = face.centroid;
                // `along` is the distance from the vertex to the face's plane along its normal; n
                // * along moves the vertex onto that plane, and the node moves by the mean of
                // these moves over its faces.
                const float along = float(double(n.x) * float(c.x - x.x) + double(n.y) * float(c.y - x.y) +
                                          double(n.z) * float(c.z - x.z));
                sx = float(double(sx) + float(double(n.x) * along));
                sy = float(double(sy) + float(double(n.y) * along));
                sz = float(double(sz) + float(double(n.z) * along));
            }
            x.x = float(double(x.x) + float(double(sx) * weight));
            x.y = float(double(x.y) + float(double(sy) * weight));
            x.z = float(double(x.z) + float(double(sz) * weight));
        }
        // Centroids are refreshed only after every node has moved, so within a pass all nodes use
        // the centroids from before it.
        for (SmoothFace& face : mesh.faces) UpdateFaceCentroid(face, mesh, vertices);
    }
}

void CollapsePoleRows(FernVertex* vertices, int32_t width, int32_t height) {
    if (!vertices || width <= 0 || height <= 0) return;
    const float inverse = float(1.0 / width);
    for (const int32_t row : {0, height - 1}) {
        FernVertex* first = vertices + size_t(row) * size_t(width);
        float x = 0, y = 0, z = 0;
        for (int32_t c = 0; c < width; ++c) {
            x = float(double(x) + first[c].x);
            y = float(double(y) + first[c].y);
            z = float(double(z) + first[c].z);
        }
        // Starting from first[0] and overwriting only x, y and z keeps that vertex's other fields,
        // such as its colour, for the whole row.
        FernVertex mean = first[0];
        mean.x = float(double(x) * inverse);
        mean.y = float(double(y) * inverse);
        mean.z = float(double(z) * inverse);
        for (int32_t c = 0; c < width; ++c) first[c] = mean;
    }
}

std::vector<float> TableRowFluxes(const TBaseInfo& info) {
    // A negative Ng gives an empty vector instead of a huge allocation.
    std::vector<float> rows(size_t(std::max(info.Ng, 0)));
    for (int32_t r = 0; r < info.Ng; ++r) rows[size_t(r)] = info.ComputeRowFlux(r);
    return rows;
}

void RescaleRowsTowardsFlux(FernVertex* vertices, int32_t width, int32_t height, const std::vector<float>& reference,
                            const TBaseInfo& current) {
    if (!vertices || width <= 0) return;
    const auto usable = [](double flux) { return std::isfinite(flux) && flux > 0; };
    // Rows beyond the reference's length are left unscaled.
    for (int32_t r = 0; r < height && size_t(r) < reference.size(); ++r) {
        const double before = reference[size_t(r)], now = current.ComputeRowFlux(r);
        if (!usable(before) || !usable(now)) continue;
        // The cube root of the flux ratio: a reference of 8 against a current 1 gives a factor of
        // 2, a reference of 1 against a current 8 gives 0.5.
        const float factor = float(std::pow(before / now, 0.3333333333333333));
        // A finite double ratio can still overflow float32; such a row is skipped.
        if (!std::isfinite(factor)) continue;
        FernVertex* row = vertices + size_t(r) * size_t(width);
        for (int32_t c = 0; c < width; ++c) {
            row[c].x *= factor;
            row[c].y *= factor;
            row[c].z *= factor;
        }
    }
}
