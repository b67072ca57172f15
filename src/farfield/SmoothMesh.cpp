/*
 * Builds the mesh that smoothing of the photometric solid runs on, from a width x height grid of
 * vertices, and rebinds it to a new vertex array of the same size. BuildSmoothMesh first makes one
 * node per grid vertex. It then splits each cell between two rows into two triangles, wrapping the
 * last column onto the first and leaving out triangles with coinciding corners. Next it finds each
 * face's neighbours among faces that touch the same corner positions. Last, it records the faces
 * around each node. RebindSmoothMesh keeps all of those lists and only recomputes node indices and
 * face geometry.
 */
#include "farfield/SmoothMesh.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

void FaceGeometry(SmoothFace& face, const SmoothMesh& mesh, const FernVertex* vertices) {
    const FernVertex& p = vertices[mesh.nodes[face.P].vertex];
    const FernVertex& q = vertices[mesh.nodes[face.Q].vertex];
    const FernVertex& r = vertices[mesh.nodes[face.R].vertex];
    // The operand order (p - r) x (p - q) fixes which way the normal points; swapping the two
    // differences flips every normal.
    face.normal = FernVertexNormalize(FernVertexCross(SubtractFernVertex(p, r), SubtractFernVertex(p, q)));
    UpdateFaceCentroid(face, mesh, vertices);
    // Reset to the default vertex, so a rebind leaves no filtered normal that was derived from the
    // old positions.
    face.filteredNormal = FernVertex();
}

// A position as a hash key: -0 and +0 are one position.
struct PositionKey {
    float x, y, z;
    bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PositionHash {
    size_t operator()(const PositionKey& k) const {
        uint32_t bits[3];
        // -0 == +0 already holds in operator==, but the two have different bits; mapping both to
        // +0 keeps equal keys hashing equally.
        const float values[3] = {k.x == 0 ? 0.0f : k.x, k.y == 0 ? 0.0f : k.y, k.z == 0 ? 0.0f : k.z};
        std::memcpy(bits, values, sizeof bits);
        return (size_t(bits[0]) * 0x9E3779B97F4A7C15ull) ^ (size_t(bits[1]) * 0xC2B2AE3D27D4EB4Full) ^ bits[2];
    }
};
PositionKey KeyOf(const FernVertex& v) { return {v.x, v.y, v.z}; }

}  // namespace

void UpdateFaceCentroid(SmoothFace& face, const SmoothMesh& mesh, const FernVertex* vertices) {
    const FernVertex& p = vertices[mesh.nodes[face.P].vertex];
    const FernVertex& q = vertices[mesh.nodes[face.Q].vertex];
    const FernVertex& r = vertices[mesh.nodes[face.R].vertex];
    const float third = float(1.0 / 3.0);
    face.centroid = FernVertex();
    // The rounding steps (q + p rounded to float, then r added in double and scaled by a float
    // third) fix the exact bits of the centroid; summing in another order can change its last bit.
    face.centroid.x = float((double(r.x) + float(double(q.x) + p.x)) * third);
    face.centroid.y = float((double(r.y) + float(double(q.y) + p.y)) * third);
    face.centroid.z = float((double(r.z) + float(double(q.z) + p.z)) * third);
}

bool AreGridNeighbours(const SmoothNode& a, const SmoothNode& b, const SmoothMesh& mesh) {
    const int32_t w = mesh.width;
    // Guards the modulo below against a zero width.
    if (w <= 0) return false;
    // m is b's column half a turn round, the opposite plane: with w = 8 (halfWidth 4) a column of
    // 6 gives m = 2.
    const int32_t m = (b.column + mesh.halfWidth) % w;
    if (std::abs(a.row - b.row) <= 1 && std::abs(a.column - b.column) <= 1) return true;
    // This test and the two after it ignore rows, so they hold at any distance in gamma.
    if (std::abs(a.column - m) <= 1) return true;
    if ((a.column == w - 1 && b.column == 0) || (a.column == 0 && b.column == w - 1)) return true;
    return (m == w - 1 && a.column == 0) || (m == 0 && a.column == w - 1);
}

std::unique_ptr<SmoothMesh> BuildSmoothMesh(const FernVertex* vertices, int32_t width, int32_t height,
                                            float threshold) {
    auto mesh = std::make_unique<SmoothMesh>();
    // Negative sizes become 0, so the node and face loops below run zero times.
    mesh->width = std::max(width, 0);
    mesh->height = std::max(height, 0);
    mesh->halfWidth = mesh->width / 2;
    mesh->threshold = threshold;
    const size_t w = size_t(mesh->width), h = size_t(mesh->height);
    mesh->nodes.resize(w * h);
    for (size_t r = 0; r < h; ++r)
        for (size_t c = 0; c < w; ++c) {
            SmoothNode& node = mesh->nodes[r * w + c];
            node.vertex = uint32_t(r * w + c);
            node.row = int32_t(r);
            node.column = int32_t(c);
        }
    // Without vertices or columns the mesh has its nodes but no faces.
    if (!vertices || w == 0) return mesh;

    mesh->faces.reserve(2 * w * h);
    auto add = [&](uint32_t p, uint32_t q, uint32_t r) {
        const FernVertex &a = vertices[p], &b = vertices[q], &c = vertices[r];
        if (SamePosition(a, b) || SamePosition(a, c) || SamePosition(b, c)) return;
        SmoothFace face;
        face.P = p, face.Q = q, face.R = r;
        FaceGeometry(face, *mesh, vertices);
        mesh->faces.push_back(std::move(face));
    };
    for (size_t r = 0; r + 1 < h; ++r)
        for (size_t c = 0; c < w; ++c) {
            // Column w - 1 pairs with column 0, closing the mesh across the C seam.
            const size_t next = (c + 1) % w;
            const uint32_t A = uint32_t(r * w + c), B = uint32_t((r + 1) * w + c);
            const uint32_t Cn = uint32_t((r + 1) * w + next), D = uint32_t(r * w + next);
            // Faces come row band by row band, at most 2 x width per band, which is what the index
            // window of NeighbourWindow relies on.
            add(B, A, Cn);
            add(Cn, A, D);
        }

    // Two faces are neighbours when they share a corner position, lie within
    // the window of each other and pass the grid test. Faces are found
    // through the positions they touch instead of by comparing every pair in
    // the window, which at fine grids would be some 10^8 comparisons: every
    // vertex is named by the first vertex at its position, and each such
    // name lists its faces in face order.
    const size_t vertexCount = w * h;
    std::vector<uint32_t> named(vertexCount);
    {
        std::unordered_map<PositionKey, uint32_t, PositionHash> first;
        first.reserve(vertexCount);
        // try_emplace keeps the first index at a position. If vertices 0 to 7 of a row all sit at
        // one point, each of them is named 0.
        for (uint32_t v = 0; v < vertexCount; ++v) named[v] = first.try_emplace(KeyOf(vertices[v]), v).first->second;
    }
    const uint32_t faceCount32 = uint32_t(mesh->faces.size());
    auto cornersOf = [&](const SmoothFace& face, uint32_t(&out)[3]) {
        int count = 0;
        for (uint32_t node : {face.P, face.Q, face.R}) {
            const uint32_t name = named[node];
            // A name is taken once per face, so a face with two corners at one position is not
            // listed twice under it.
            if (std::find(out, out + count, name) == out + count) out[count++] = name;
        }
        return count;
    };
    std::vector<uint32_t> offsets(vertexCount + 1, 0);
    for (const SmoothFace& face : mesh->faces) {
        uint32_t names[3];
        const int count = cornersOf(face, names);
        for (int k = 0; k < count; ++k) ++offsets[names[k] + 1];
    }
    // Prefix sums turn the counts into ranges: the faces named n lie in facesAt[offsets[n],
    // offsets[n + 1]).
    for (size_t v = 0; v < vertexCount; ++v) offsets[v + 1] += offsets[v];
    std::vector<uint32_t> facesAt(offsets.back());
    {
        std::vector<uint32_t> fill(offsets.begin(), offsets.end() - 1);
        for (uint32_t f = 0; f < faceCount32; ++f) {
            uint32_t names[3];
            const int count = cornersOf(mesh->faces[f], names);
            // Faces are placed in ascending f, so each range is sorted, which lower_bound below
            // requires.
            for (int k = 0; k < count; ++k) facesAt[fill[names[k]]++] = f;
        }
    }
    const int64_t window = NeighbourWindow(*mesh);
    const int64_t faceCount = int64_t(faceCount32);
    std::vector<uint32_t> candidates;
    for (int64_t i = 0; i < faceCount; ++i) {
        SmoothFace& face = mesh->faces[size_t(i)];
        const SmoothNode& corner = mesh->nodes[face.P];
        const uint32_t low = uint32_t(std::max<int64_t>(0, i - window));
        // The window is half-open: faces from i - window up to but not including i + window.
        const uint32_t high = uint32_t(std::min<int64_t>(faceCount, i + window));
        candidates.clear();
        uint32_t names[3];
        const int count = cornersOf(face, names);
        for (int k = 0; k < count; ++k) {
            const auto first = facesAt.begin() + offsets[names[k]], last = facesAt.begin() + offsets[names[k] + 1];
            for (auto it = std::lower_bound(first, last, low); it != last && *it < high; ++it) {
                if (int64_t(*it) == i) continue;
                const SmoothFace& other = mesh->faces[*it];
                // Only face i's P node is tested, against all three corners of the other face.
                if (AreGridNeighbours(corner, mesh->nodes[other.P], *mesh) ||
                    AreGridNeighbours(corner, mesh->nodes[other.Q], *mesh) ||
                    AreGridNeighbours(corner, mesh->nodes[other.R], *mesh))
                    candidates.push_back(*it);
            }
        }
        std::sort(candidates.begin(), candidates.end());
        // A face that shares several names with face i is found once per name; sort and unique
        // leave each once, in ascending order.
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        face.neighbours = candidates;
    }

    for (uint32_t f = 0; f < mesh->faces.size(); ++f)
        for (uint32_t node : {mesh->faces[f].P, mesh->faces[f].Q, mesh->faces[f].R}) {
            std::vector<uint32_t>& faces = mesh->nodes[node].faces;
            // Faces are visited in order, so a repeat can only be the last entry; this keeps a
            // node that appears twice in one face from listing that face twice.
            if (faces.empty() || faces.back() != f) faces.push_back(f);
        }
    return mesh;
}

void RebindSmoothMesh(SmoothMesh& mesh, const FernVertex* vertices) {
    const size_t w = size_t(mesh.width);
    for (size_t i = 0; i < mesh.nodes.size(); ++i) {
        mesh.nodes[i].vertex = uint32_t(i);
        // With a zero width every node gets row and column 0.
        mesh.nodes[i].row = int32_t(w ? i / w : 0);
        mesh.nodes[i].column = int32_t(w ? i % w : 0);
    }
    if (vertices)
        for (SmoothFace& face : mesh.faces) FaceGeometry(face, mesh, vertices);
    mesh.smoothed = false;
}
