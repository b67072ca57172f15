#include "farfield/PhotometricSolid.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/ColorScheme.h"
#include "core/WorkerPool.h"
#include "farfield/SphericalCoordinates.h"

float TableMaximum(const TBaseInfo& info, float* cAngle, float* gamma) {
    float best = 0;
    int32_t bestC = -1, bestG = 0;
    if (info.intensities.size() >= size_t(std::max(info.Mc, 0)) * size_t(std::max(info.Ng, 0)))
        for (int32_t c = 0; c < info.Mc; ++c)
            for (int32_t g = 0; g < info.Ng; ++g)
                if (info.Intensity(c, g) > best) best = info.Intensity(c, g), bestC = c, bestG = g;
    if (cAngle) *cAngle = bestC < 0 || size_t(bestC) >= info.cAngles.size() ? 0.0f : info.cAngles[size_t(bestC)];
    if (gamma) *gamma = bestC < 0 || size_t(bestG) >= info.gammaAngles.size() ? 0.0f : info.gammaAngles[size_t(bestG)];
    return best;
}

namespace {

// Rows of the grid one task takes; with the row above it, that a task
// computes again, the repeated work stays small.
constexpr int32_t kRowsPerTask = 8;

void ColourRange(FernVertex* first, FernVertex* last, float maximum, bool compared, const CColorScheme& scheme) {
    for (FernVertex* v = first; v != last; ++v) {
        float t = float(std::sqrt(double(v->x) * v->x + double(v->y) * v->y + double(v->z) * v->z) / maximum);
        if (t > 0.05f) t -= 0.05f;
        const ColorRGBA colour = scheme.GetColor(t);
        v->r = colour.red;
        v->g = colour.green;
        v->b = colour.blue;
        v->a = compared ? 0.55f : 1.0f;
    }
}

// The unit normal of triangle (a, b, c), false when two corners coincide
// (such a triangle is dropped).
inline bool UnitNormal(const FernVertex& a, const FernVertex& b, const FernVertex& c, FernVertex& n) {
    if (SamePosition(a, b) || SamePosition(a, c) || SamePosition(b, c)) return false;
    n = FernVertexNormalize(TriangleNormal(a, b, c));
    return true;
}

// The two triangles of grid cell (g, c): rows g and g + 1, planes c and the
// next one round the circle.
struct Cell {
    uint32_t corners[2][3];
    Cell(int32_t g, int32_t c, int32_t mc) {
        const int32_t next = c + 1 == mc ? 0 : c + 1;
        const uint32_t A = uint32_t(g * mc + c), B = uint32_t((g + 1) * mc + c);
        const uint32_t B2 = uint32_t((g + 1) * mc + next), A2 = uint32_t(g * mc + next);
        corners[0][0] = B, corners[0][1] = A, corners[0][2] = B2;
        corners[1][0] = B2, corners[1][1] = A, corners[1][2] = A2;
    }
};

// Normals summed over the triangles of cell rows `firstCellRow` up to
// `endCellRow`, in the order of the whole grid, into the vertices numbered
// from `firstVertex` up to `endVertex` alone (the sums of other vertices are
// another task's). The kept triangles of cell rows from `emitFrom` on go to
// `out`, in order. Every vertex's sum takes its triangles in the order one
// pass over the whole grid gives, so the bits never depend on the split.
void SumNormals(const FernVertex* v, FernVertex* normals, int32_t mc, int32_t firstCellRow, int32_t endCellRow,
                uint32_t firstVertex, uint32_t endVertex, int32_t emitFrom, FernTriangle* out) {
    for (int32_t g = firstCellRow; g < endCellRow; ++g)
        for (int32_t c = 0; c < mc; ++c) {
            const Cell cell(g, c, mc);
            for (const uint32_t* t : cell.corners) {
                FernVertex n;
                if (!UnitNormal(v[t[0]], v[t[1]], v[t[2]], n)) continue;
                for (int k = 0; k < 3; ++k) {
                    if (t[k] < firstVertex || t[k] >= endVertex) continue;
                    FernVertex& sum = normals[t[k]];
                    sum.x += n.x;
                    sum.y += n.y;
                    sum.z += n.z;
                }
                if (g >= emitFrom) *out++ = FernTriangle{{t[0], t[1], t[2]}};
            }
        }
}

// Kept triangles of cell row g.
size_t KeptInRow(const FernVertex* v, int32_t mc, int32_t g) {
    size_t kept = 0;
    for (int32_t c = 0; c < mc; ++c) {
        const Cell cell(g, c, mc);
        for (const uint32_t* t : cell.corners)
            kept += !(SamePosition(v[t[0]], v[t[1]]) || SamePosition(v[t[0]], v[t[2]]) || SamePosition(v[t[1]], v[t[2]]));
    }
    return kept;
}

void Triangulate(PhotometricSolid& solid, int32_t mc, int32_t ng, CWorkerPool* pool) {
    solid.triangles.clear();
    const std::vector<FernVertex>& v = solid.vertices;
    solid.normals.assign(v.size(), FernVertex());
    if (ng < 2 || mc < 1 || v.size() < size_t(mc) * size_t(ng)) return;
    const int32_t cellRows = ng - 1;
    const size_t tasks = size_t((ng + kRowsPerTask - 1) / kRowsPerTask);
    // Where each task's triangles start: the kept ones of the rows before.
    std::vector<size_t> rowStart(size_t(cellRows) + 1, 0);
    auto count = [&](size_t task) {
        const int32_t first = int32_t(task) * kRowsPerTask, end = std::min(first + kRowsPerTask, cellRows);
        for (int32_t g = first; g < end; ++g) rowStart[size_t(g) + 1] = KeptInRow(v.data(), mc, g);
    };
    if (pool) pool->Run(tasks, count);
    else for (size_t task = 0; task < tasks; ++task) count(task);
    for (size_t g = 0; g < size_t(cellRows); ++g) rowStart[g + 1] += rowStart[g];
    solid.triangles.resize(rowStart.back());
    // Task k owns vertex rows [8k, 8k + 8): their sums take the cell rows
    // above and below them, and it emits the cells of its own rows.
    auto build = [&](size_t task) {
        const int32_t first = int32_t(task) * kRowsPerTask, end = std::min(first + kRowsPerTask, ng);
        const uint32_t firstVertex = uint32_t(size_t(first) * size_t(mc)), endVertex = uint32_t(size_t(end) * size_t(mc));
        SumNormals(v.data(), solid.normals.data(), mc, std::max(first - 1, 0), std::min(end, cellRows), firstVertex,
                   endVertex, first, solid.triangles.data() + rowStart[size_t(std::min(first, cellRows))]);
        for (uint32_t i = firstVertex; i < endVertex; ++i) solid.normals[i] = FernVertexNormalize(solid.normals[i]);
    };
    if (pool) pool->Run(tasks, build);
    else for (size_t task = 0; task < tasks; ++task) build(task);
}

}  // namespace

int SolidHelpersFor(size_t vertices) {
    if (vertices < kSolidVerticesWorthThreads) return 0;
    return std::min(CWorkerPool::DefaultHelpers(), 3);
}

void ColourVertices(std::vector<FernVertex>& vertices, float maximum, bool compared) {
    if (maximum == 0.0f) return;
    const CColorScheme scheme(0, 1, false);
    ColourRange(vertices.data(), vertices.data() + vertices.size(), maximum, compared, scheme);
}

void TriangulateGrid(PhotometricSolid& solid, int32_t mc, int32_t ng) {
    std::optional<CWorkerPool> pool;
    if (const int helpers = SolidHelpersFor(solid.vertices.size()); helpers > 0) pool.emplace(helpers);
    Triangulate(solid, mc, ng, pool ? &*pool : nullptr);
}

PhotometricSolid BuildPhotometricSolid(const TBaseInfo& info, bool compared, CWorkerPool* givenPool) {
    PhotometricSolid solid;
    const int32_t mc = std::max(info.Mc, 0), ng = std::max(info.Ng, 0);
    if (info.intensities.size() < size_t(mc) * size_t(ng) || info.cAngles.size() < size_t(mc) ||
        info.gammaAngles.size() < size_t(ng))
        return solid;
    const size_t vertexCount = size_t(mc) * size_t(ng);
    std::optional<CWorkerPool> ownPool;
    CWorkerPool* pool = nullptr;
    if (vertexCount >= kSolidVerticesWorthThreads) {
        if (givenPool && givenPool->Helpers() > 0)
            pool = givenPool;
        else if (const int helpers = SolidHelpersFor(vertexCount); helpers > 0)
            pool = &ownPool.emplace(helpers);
    }
    if (pool) {
        // The arrays of a fine grid are megabytes of fresh pages: the first
        // touch of each page costs the system more than the arithmetic
        // does, so the three arrays get theirs at the same time. The
        // triangles take room for every cell; dropped ones leave it unused.
        pool->Run(3, [&](size_t array) {
            if (array == 0) solid.vertices.resize(vertexCount);
            if (array == 1) solid.normals.resize(vertexCount);
            if (array == 2) solid.triangles.resize(2 * size_t(mc) * size_t(std::max(ng - 1, 0)));
        });
    } else {
        solid.vertices.resize(vertexCount);
    }
    std::vector<AngleTrig> planes(static_cast<size_t>(mc));
    for (int32_t c = 0; c < mc; ++c) planes[size_t(c)] = DegreeTrig(info.cAngles[size_t(c)]);
    const float maximum = TableMaximum(info);
    const CColorScheme scheme(0, 1, false);
    auto place = [&](size_t task) {
        const int32_t first = int32_t(task) * kRowsPerTask, end = std::min(first + kRowsPerTask, ng);
        for (int32_t g = first; g < end; ++g) {
            const AngleTrig gamma = DegreeTrig(info.gammaAngles[size_t(g)]);
            FernVertex* row = solid.vertices.data() + size_t(g) * size_t(mc);
            for (int32_t c = 0; c < mc; ++c) row[c] = SphericalToCartesian(planes[size_t(c)], gamma, info.Intensity(c, g));
            if (maximum != 0.0f) ColourRange(row, row + mc, maximum, compared, scheme);
        }
    };
    const size_t tasks = size_t((ng + kRowsPerTask - 1) / kRowsPerTask);
    if (pool) pool->Run(tasks, place);
    else for (size_t task = 0; task < tasks; ++task) place(task);
    Triangulate(solid, mc, ng, pool);
    return solid;
}

namespace {
ISolidBufferFactory* gSolidBufferFactory = nullptr;
}

ISolidBufferFactory* SolidBufferFactory() { return gSolidBufferFactory; }

ISolidBufferFactory* SetSolidBufferFactory(ISolidBufferFactory* factory) {
    ISolidBufferFactory* previous = gSolidBufferFactory;
    gSolidBufferFactory = factory;
    return previous;
}
