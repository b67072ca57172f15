#include "farfield/PhotometricSolid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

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

bool AtOrigin(const FernVertex& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// The two triangles of a grid cell between row `upper` (gamma row g) and
// row `lower` (g + 1) at plane c and the next one round the circle, with A,
// A2 on the upper row and B, B2 below: split along A-B2 into (B, A, B2) and
// (B2, A, A2), or along A2-B into (B, A, A2) and (B2, B, A2).
//
// The diagonal a cell takes shapes the solid between its corners, and a
// resample meets that shape. Cells in the first and third quarter of the
// planes take A-B2, those in the second and fourth A2-B: a cell and its
// mirror image in the plane C0-C180 or C90-C270 are then split alike, so a
// table symmetric about those planes resamples to a symmetric table (a cell
// with two corners in one place is one triangle, whichever the split). A
// cell whose diagonal would end in a corner at the origin (a zero value)
// while the other diagonal would not takes the other one: with both of
// its triangles through the origin, where no ray from the origin meets
// them, the lit part of the cell was missing from every resample.
struct Cell {
    int32_t c, next;
    bool flipped = false;  // split along A2-B
    Cell(int32_t plane, int32_t mc, const FernVertex* upper, const FernVertex* lower)
        : c(plane), next(plane + 1 == mc ? 0 : plane + 1) {
        // The quarter of the circle the cell's middle lies in. A cell with
        // two corners in one place (at a pole) is one triangle either way,
        // and keeps the split that gives each corner its normals.
        const FernVertex &A = upper[c], &A2 = upper[next], &B = lower[c], &B2 = lower[next];
        const bool degenerate = SamePosition(A, A2) || SamePosition(B, B2) || SamePosition(A, B) ||
                                SamePosition(A2, B2) || SamePosition(A, B2) || SamePosition(A2, B);
        flipped = !degenerate && ((4 * c + 2) / mc) % 2 == 1;
        const bool a = AtOrigin(A), a2 = AtOrigin(A2), b = AtOrigin(B), b2 = AtOrigin(B2);
        if (flipped ? (a2 || b) && !a && !b2 : (a || b2) && !a2 && !b) flipped = !flipped;
    }
    // Corner k of triangle t in the cell's two rows.
    const FernVertex& Corner(const FernVertex* upper, const FernVertex* lower, int t, int k) const {
        if (flipped) {
            if (k == 2) return upper[next];
            if (t == 0) return k == 0 ? lower[c] : upper[c];
            return k == 0 ? lower[next] : lower[c];
        }
        if (k == 1) return upper[c];
        if (t == 0) return k == 0 ? lower[c] : lower[next];
        return k == 0 ? lower[next] : upper[next];
    }
    // The triangle's vertex indices in a grid of mc planes, the cell in row g.
    FernTriangle Triangle(int32_t g, int32_t mc, int t) const {
        const uint32_t A = uint32_t(g * mc + c), B = uint32_t((g + 1) * mc + c);
        const uint32_t B2 = uint32_t((g + 1) * mc + next), A2 = uint32_t(g * mc + next);
        if (flipped) return t == 0 ? FernTriangle{{B, A, A2}} : FernTriangle{{B2, B, A2}};
        return t == 0 ? FernTriangle{{B, A, B2}} : FernTriangle{{B2, A, A2}};
    }
};

// Kept triangles of the cells between two rows.
size_t KeptBetween(const FernVertex* upper, const FernVertex* lower, int32_t mc) {
    size_t kept = 0;
    for (int32_t c = 0; c < mc; ++c) {
        const Cell cell(c, mc, upper, lower);
        for (int t = 0; t < 2; ++t) {
            const FernVertex &a = cell.Corner(upper, lower, t, 0), &b = cell.Corner(upper, lower, t, 1),
                             &d = cell.Corner(upper, lower, t, 2);
            kept += !(SamePosition(a, b) || SamePosition(a, d) || SamePosition(b, d));
        }
    }
    return kept;
}

// The unit normals of both triangles of each cell between two rows, whether
// each is kept, and how the cell is split.
struct CellNormals {
    FernVertex n[2];
    bool kept[2];
    bool flipped;
};

void NormalsBetween(const FernVertex* upper, const FernVertex* lower, int32_t mc, CellNormals* out) {
    for (int32_t c = 0; c < mc; ++c) {
        const Cell cell(c, mc, upper, lower);
        out[c].flipped = cell.flipped;
        for (int t = 0; t < 2; ++t)
            out[c].kept[t] = UnitNormal(cell.Corner(upper, lower, t, 0), cell.Corner(upper, lower, t, 1),
                                        cell.Corner(upper, lower, t, 2), out[c].n[t]);
    }
}

inline void AddNormal(FernVertex& sum, const CellNormals& cell, int t) {
    if (!cell.kept[t]) return;
    sum.x += cell.n[t].x;
    sum.y += cell.n[t].y;
    sum.z += cell.n[t].z;
}

// The cell's corners by their place in it.
enum class CellCorner { A, A2, B, B2 };

// Adds the normals of the cell's triangles that have the corner, first
// triangle first: split along A-B2, A and B2 are corners of both, A2 only
// of the second and B only of the first; split along A2-B, A2 and B of
// both, A only of the first and B2 only of the second.
inline void AddCornerNormals(FernVertex& sum, const CellNormals& cell, CellCorner corner) {
    const bool diagonal = cell.flipped ? corner == CellCorner::A2 || corner == CellCorner::B
                                       : corner == CellCorner::A || corner == CellCorner::B2;
    const bool first = diagonal || corner == (cell.flipped ? CellCorner::A : CellCorner::B);
    if (first) AddNormal(sum, cell, 0);
    if (!first || diagonal) AddNormal(sum, cell, 1);
}

// The normals of one row of vertices: each the normalised sum of the unit
// normals of its kept triangles, added in the order of one pass over the
// grid (cell row by cell row, plane by plane, a cell's two triangles in
// turn), so that the bits never depend on how the rows were shared out.
// `above` holds the cells of the row above the vertices (null on the first
// row), `below` those below them (null on the last).
void NormalRow(const CellNormals* above, const CellNormals* below, int32_t mc, FernVertex* out) {
    for (int32_t c = 0; c < mc; ++c) {
        const int32_t before = c == 0 ? mc - 1 : c - 1;
        FernVertex sum;
        // Above, the vertex is corner B of cell c and B2 of the cell before;
        // below, corner A of cell c and A2 of the cell before. Plane 0's cell
        // before is the last plane's, which a pass meets last.
        if (above && c > 0) {
            AddCornerNormals(sum, above[before], CellCorner::B2);
            AddCornerNormals(sum, above[c], CellCorner::B);
        } else if (above) {
            AddCornerNormals(sum, above[c], CellCorner::B);
            AddCornerNormals(sum, above[before], CellCorner::B2);
        }
        if (below && c > 0) {
            AddCornerNormals(sum, below[before], CellCorner::A2);
            AddCornerNormals(sum, below[c], CellCorner::A);
        } else if (below) {
            AddCornerNormals(sum, below[c], CellCorner::A);
            AddCornerNormals(sum, below[before], CellCorner::A2);
        }
        out[c] = FernVertexNormalize(sum);
    }
}

// Vertex rows [first, end) of a grid of mc planes and ng rows: their
// normals, and the kept triangles of the cell rows they head, written from
// `out` on. Reads the vertices of rows first - 1 to end.
void NormalsAndTriangles(const FernVertex* v, FernVertex* normals, int32_t mc, int32_t ng, int32_t first, int32_t end,
                         FernTriangle* out) {
    std::vector<CellNormals> aboveCells(static_cast<size_t>(mc)), belowCells(static_cast<size_t>(mc));
    CellNormals* above = nullptr;
    if (first > 0) {
        NormalsBetween(v + size_t(first - 1) * size_t(mc), v + size_t(first) * size_t(mc), mc, aboveCells.data());
        above = aboveCells.data();
    }
    for (int32_t r = first; r < end; ++r) {
        CellNormals* below = nullptr;
        if (r + 1 < ng) {
            below = belowCells.data();
            NormalsBetween(v + size_t(r) * size_t(mc), v + size_t(r + 1) * size_t(mc), mc, below);
        }
        NormalRow(above, below, mc, normals + size_t(r) * size_t(mc));
        if (below)
            for (int32_t c = 0; c < mc; ++c) {
                const Cell cell(c, mc, v + size_t(r) * size_t(mc), v + size_t(r + 1) * size_t(mc));
                for (int t = 0; t < 2; ++t)
                    if (below[c].kept[t]) *out++ = cell.Triangle(r, mc, t);
            }
        if (below) {
            aboveCells.swap(belowCells);
            above = aboveCells.data();
        }
    }
}

size_t TaskCount(int32_t ng) { return size_t((ng + kRowsPerTask - 1) / kRowsPerTask); }

void RunTasks(CWorkerPool* pool, size_t count, const std::function<void(size_t)>& task) {
    if (pool) pool->Run(count, task);
    else
        for (size_t i = 0; i < count; ++i) task(i);
}

// Normals and triangles from the vertices, given the kept triangles of
// every cell row (`keptInRow`, ng - 1 of them).
void Triangulate(PhotometricSolid& solid, int32_t mc, int32_t ng, const std::vector<size_t>& keptInRow,
                 CWorkerPool* pool) {
    std::vector<size_t> rowStart(keptInRow.size() + 1, 0);
    for (size_t g = 0; g < keptInRow.size(); ++g) rowStart[g + 1] = rowStart[g] + keptInRow[g];
    solid.triangles.resize(rowStart.back());
    RunTasks(pool, TaskCount(ng), [&](size_t task) {
        const int32_t first = int32_t(task) * kRowsPerTask, end = std::min(first + kRowsPerTask, ng);
        NormalsAndTriangles(solid.vertices.data(), solid.normals.data(), mc, ng, first, end,
                            solid.triangles.data() + rowStart[size_t(std::min(first, ng - 1))]);
    });
}

// Places row g of the solid: each plane's vertex at its angles, as far out
// as its intensity.
void PlaceRow(const TBaseInfo& info, const AngleTrig* planes, int32_t g, int32_t mc, FernVertex* row) {
    const AngleTrig gamma = DegreeTrig(info.gammaAngles[size_t(g)]);
    for (int32_t c = 0; c < mc; ++c) row[c] = SphericalToCartesian(planes[c], gamma, info.Intensity(c, g));
}

}  // namespace

int SolidHelpersFor(size_t vertices) {
    if (vertices < kSolidVerticesWorthThreads) return 0;
    return std::min(CWorkerPool::DefaultHelpers(), 3);
}

void WithSolidHelpers(int helpers, const std::function<void(CWorkerPool*)>& work) {
    if (helpers <= 0) return work(nullptr);
    static std::atomic<bool> busy{false};
    // Destroyed after the flag and joined at exit, while what it reads lives.
    static std::unique_ptr<CWorkerPool> kept;
    if (busy.exchange(true, std::memory_order_acquire)) {
        CWorkerPool own(helpers);
        return work(&own);
    }
    struct Release {
        ~Release() { busy.store(false, std::memory_order_release); }
    } release;
    if (!kept || kept->Helpers() != helpers) {
        kept.reset();
        kept = std::make_unique<CWorkerPool>(helpers);
    }
    work(kept.get());
}

void ColourVertices(std::vector<FernVertex>& vertices, float maximum, bool compared) {
    if (maximum == 0.0f) return;
    const CColorScheme scheme(0, 1, false);
    ColourRange(vertices.data(), vertices.data() + vertices.size(), maximum, compared, scheme);
}

void TriangulateGrid(PhotometricSolid& solid, int32_t mc, int32_t ng) {
    solid.triangles.clear();
    solid.normals.assign(solid.vertices.size(), FernVertex());
    if (ng < 2 || mc < 1 || solid.vertices.size() < size_t(mc) * size_t(ng)) return;
    WithSolidHelpers(SolidHelpersFor(solid.vertices.size()), [&](CWorkerPool* pool) {
        std::vector<size_t> keptInRow(size_t(ng - 1));
        const FernVertex* v = solid.vertices.data();
        RunTasks(pool, TaskCount(ng - 1), [&](size_t task) {
            const int32_t first = int32_t(task) * kRowsPerTask, end = std::min(first + kRowsPerTask, ng - 1);
            for (int32_t g = first; g < end; ++g)
                keptInRow[size_t(g)] = KeptBetween(v + size_t(g) * size_t(mc), v + size_t(g + 1) * size_t(mc), mc);
        });
        Triangulate(solid, mc, ng, keptInRow, pool);
    });
}

PhotometricSolid BuildPhotometricSolid(const TBaseInfo& info, bool compared, CWorkerPool* givenPool,
                                       const std::function<void()>& beside) {
    PhotometricSolid solid;
    const int32_t mc = std::max(info.Mc, 0), ng = std::max(info.Ng, 0);
    if (info.intensities.size() < size_t(mc) * size_t(ng) || info.cAngles.size() < size_t(mc) ||
        info.gammaAngles.size() < size_t(ng)) {
        if (beside) beside();
        return solid;
    }
    const size_t vertexCount = size_t(mc) * size_t(ng);
    CWorkerPool* pool = nullptr;
    if (vertexCount >= kSolidVerticesWorthThreads) {
        if (givenPool && givenPool->Helpers() > 0) pool = givenPool;
        else if (const int helpers = SolidHelpersFor(vertexCount); helpers > 0) {
            WithSolidHelpers(helpers,
                             [&](CWorkerPool* kept) { solid = BuildPhotometricSolid(info, compared, kept, beside); });
            return solid;
        }
    }
    // The arrays of a fine grid are megabytes: the first touch of each page
    // costs the system more than the arithmetic does, so the three arrays
    // get theirs at the same time, on helpers, while the caller finds the
    // maximum. The helpers' heaps keep that memory for the next solid; the
    // caller's gives megabytes back at once, and they would be fresh pages
    // again. The triangles take room for every cell; dropped ones leave it
    // unused.
    const size_t cellTriangles = 2 * size_t(mc) * size_t(std::max(ng - 1, 0));
    float maximum = 0;
    std::vector<AngleTrig> planes(static_cast<size_t>(mc));
    auto arrays = [&](size_t job) {
        if (job == 0) solid.vertices.resize(vertexCount);
        if (job == 1) solid.normals.resize(vertexCount);
        if (job == 2) solid.triangles.resize(cellTriangles);
    };
    auto onCaller = [&] {
        maximum = TableMaximum(info);
        for (int32_t c = 0; c < mc; ++c) planes[size_t(c)] = DegreeTrig(info.cAngles[size_t(c)]);
    };
    if (pool) pool->RunBeside(3, arrays, onCaller);
    else RunTasks(nullptr, 3, arrays), onCaller();
    const CColorScheme scheme(0, 1, false);
    // Each task places and colours its rows and counts the kept triangles
    // of the cells below them, placing the next task's first row once more.
    // The work beside is handed out first, so that it ends with the rows.
    std::vector<size_t> keptInRow(size_t(std::max(ng - 1, 0)));
    const size_t besideTasks = beside ? 1 : 0;
    RunTasks(pool, besideTasks + TaskCount(ng), [&](size_t task) {
        if (task < besideTasks) return beside();
        task -= besideTasks;
        const int32_t first = int32_t(task) * kRowsPerTask, end = std::min(first + kRowsPerTask, ng);
        FernVertex* const rows = solid.vertices.data();
        for (int32_t g = first; g < end; ++g) {
            FernVertex* row = rows + size_t(g) * size_t(mc);
            PlaceRow(info, planes.data(), g, mc, row);
            if (maximum != 0.0f) ColourRange(row, row + mc, maximum, compared, scheme);
        }
        std::vector<FernVertex> next;
        if (end < ng) {
            next.resize(size_t(mc));
            PlaceRow(info, planes.data(), end, mc, next.data());
        }
        for (int32_t g = first; g < end && g + 1 < ng; ++g) {
            const FernVertex* lower = g + 1 < end ? rows + size_t(g + 1) * size_t(mc) : next.data();
            keptInRow[size_t(g)] = KeptBetween(rows + size_t(g) * size_t(mc), lower, mc);
        }
    });
    if (ng < 2 || mc < 1) {
        solid.triangles.clear();
        return solid;
    }
    Triangulate(solid, mc, ng, keptInRow, pool);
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
