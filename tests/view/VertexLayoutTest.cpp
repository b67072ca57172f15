/*
 * Tests the helpers that turn ray and mesh data into arrays ready for display. The first tests
 * cover ray block byte sizes and per-ray start indices, interleaving of vertices with normals with
 * z negated, and the flattening of triangle corners into an index list that drops any triangle
 * naming a vertex out of range. The last test checks that the pool-backed writers, which write
 * into a caller's buffer, give the same bytes as the builders that return whole arrays, and that
 * WriteMeshIndices reports a stray corner by returning false.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/WorkerPool.h"
#include "view/VertexLayout.h"

TEST(VertexLayout, RayBlocksAndStartIndices) {
    EXPECT_EQ(RayBlockBytes(0), 0u);
    // 250000 rays take 6000000 bytes, which is 24 bytes a ray. The next line keeps that ratio,
    // 200000000 * 24 = 4800000000, which only holds if the sum is done in size_t.
    EXPECT_EQ(RayBlockBytes(250000), 6000000u);
    // 200 million rays: past 32 bits, as a full file kept for display would be.
    EXPECT_EQ(RayBlockBytes(200000000u), size_t(4800000000ull));
    EXPECT_TRUE(RayStartIndices(0).empty());
    // Each ray has two vertices, so ray i starts at vertex 2 * i: four rays give 0, 2, 4, 6.
    EXPECT_EQ(RayStartIndices(4), (std::vector<uint32_t>{0, 2, 4, 6}));
}

TEST(VertexLayout, MeshIsInterleavedWithZNegated) {
    // Each vertex takes seven values: a position, then colour values whose last is read back as a.
    // Normals set only x, y and z.
    const FernVertex vertices[] = {{1, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f}, {4, 5, -6, 1, 1, 1, 1}};
    const FernVertex normals[] = {{0, 0, 1}, {0.6f, 0, -0.8f}};
    const auto card = InterleaveMesh(vertices, normals, 2);
    ASSERT_EQ(card.size(), 2u);
    // z = 3 comes out as -3 and the normal's 1 as -1. The second vertex's -6 and -0.8 turn
    // positive, while x and nx pass through unchanged.
    EXPECT_EQ(card[0].z, -3.0f);
    EXPECT_EQ(card[0].nz, -1.0f);
    EXPECT_EQ(card[0].a, 0.4f);
    EXPECT_EQ(card[1].x, 4.0f);
    EXPECT_EQ(card[1].z, 6.0f);
    EXPECT_EQ(card[1].nx, 0.6f);
    EXPECT_EQ(card[1].nz, 0.8f);
    // With no normal array the normals come out zero, and EXPECT_EQ compares with ==, so either
    // sign of zero passes. With no vertex array nothing is built at all.
    EXPECT_EQ(InterleaveMesh(vertices, nullptr, 2)[1].nz, -0.0f);
    EXPECT_TRUE(InterleaveMesh(nullptr, normals, 2).empty());
}

TEST(VertexLayout, MeshIndicesAreCornerIndicesAndSkipStrayCorners) {
    FernVertex vertices[4];
    const FernTriangle triangles[] = {
        {{0, 1, 2}},
        {{3, 2, 1}},
        {{0, 4, 1}},            // one past the end
        {{0, 0xFFFFFFFFu, 1}},  // far outside
    };
    // The whole triangle is dropped, not just its bad corner: index 4 is one past a four-vertex
    // mesh, and 0xFFFFFFFF is far past it. Only the first two triangles remain, giving 6 indices.
    EXPECT_EQ(MeshIndices(vertices, 4, triangles, 4), (std::vector<uint32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(MeshIndices(vertices, 4, triangles, 2), (std::vector<uint32_t>{0, 1, 2, 3, 2, 1})) << "all inside";
    EXPECT_TRUE(MeshIndices(vertices, 4, triangles, 0).empty());
    EXPECT_TRUE(MeshIndices(vertices, 4, nullptr, 3).empty());
}

// A large mesh written in pieces on helpers, straight into a store of its
// own: the same records and indices as built whole; a stray corner in the
// last piece is still found.
TEST(VertexLayout, LargeMeshWrittenInPiecesIsTheSame) {
    const uint32_t count = 70000;
    std::vector<FernVertex> vertices(count), normals(count);
    std::vector<FernTriangle> triangles(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The corners (i + 1) % count and (i * 7) % count are always below count, and i * 7 stays
        // within 32 bits, so the first write must succeed.
        vertices[i] = {float(i), -float(i) / 3, float(i % 977), 0.25f, 0.5f, float(i % 3), 1};
        normals[i] = {0.6f, float(i % 5) / 5, -0.8f};
        triangles[i] = {{i, (i + 1) % count, (i * 7) % count}};
    }
    CWorkerPool pool(3);
    const std::vector<MeshCardVertex> whole = InterleaveMesh(vertices.data(), normals.data(), count);
    std::vector<MeshCardVertex> pieces(count);
    InterleaveMeshInto(pieces.data(), vertices.data(), normals.data(), count, &pool);
    // memcmp compares raw bytes, so the pieces must match the whole bit for bit, padding and sign
    // of zero included.
    EXPECT_EQ(std::memcmp(pieces.data(), whole.data(), count * sizeof(MeshCardVertex)), 0);

    std::vector<uint32_t> indices(3 * size_t(count));
    ASSERT_TRUE(WriteMeshIndices(indices.data(), count, triangles.data(), count, &pool));
    EXPECT_EQ(indices, MeshIndices(vertices.data(), count, triangles.data(), count));
    triangles[count - 2].corners[2] = count;
    EXPECT_FALSE(WriteMeshIndices(indices.data(), count, triangles.data(), count, &pool));
    // Only the spoiled triangle is dropped: 3 * (70000 - 1) indices remain.
    EXPECT_EQ(MeshIndices(vertices.data(), count, triangles.data(), count).size(), 3 * size_t(count - 1));
}
