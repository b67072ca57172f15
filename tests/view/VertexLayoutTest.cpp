#include <gtest/gtest.h>

#include "view/VertexLayout.h"

TEST(VertexLayout, RayBlocksAndStartIndices) {
    EXPECT_EQ(RayBlockBytes(0), 0u);
    EXPECT_EQ(RayBlockBytes(250000), 6000000u);
    // 200 million rays: past 32 bits, as a full file kept for display would be.
    EXPECT_EQ(RayBlockBytes(200000000u), size_t(4800000000ull));
    EXPECT_TRUE(RayStartIndices(0).empty());
    EXPECT_EQ(RayStartIndices(4), (std::vector<uint32_t>{0, 2, 4, 6}));
}

TEST(VertexLayout, MeshIsInterleavedWithZNegated) {
    const FernVertex vertices[] = {{1, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f}, {4, 5, -6, 1, 1, 1, 1}};
    const FernVertex normals[] = {{0, 0, 1}, {0.6f, 0, -0.8f}};
    const auto card = InterleaveMesh(vertices, normals, 2);
    ASSERT_EQ(card.size(), 2u);
    EXPECT_EQ(card[0].z, -3.0f);
    EXPECT_EQ(card[0].nz, -1.0f);
    EXPECT_EQ(card[0].a, 0.4f);
    EXPECT_EQ(card[1].x, 4.0f);
    EXPECT_EQ(card[1].z, 6.0f);
    EXPECT_EQ(card[1].nx, 0.6f);
    EXPECT_EQ(card[1].nz, 0.8f);
    EXPECT_EQ(InterleaveMesh(vertices, nullptr, 2)[1].nz, -0.0f);
    EXPECT_TRUE(InterleaveMesh(nullptr, normals, 2).empty());
}

TEST(VertexLayout, MeshIndicesAreCornerIndicesAndSkipStrayCorners) {
    FernVertex vertices[4];
    const FernTriangle triangles[] = {
        {{0, 1, 2}},
        {{3, 2, 1}},
        {{0, 4, 1}},           // one past the end
        {{0, 0xFFFFFFFFu, 1}}, // far outside
    };
    EXPECT_EQ(MeshIndices(vertices, 4, triangles, 4), (std::vector<uint32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(MeshIndices(vertices, 4, triangles, 2), (std::vector<uint32_t>{0, 1, 2, 3, 2, 1})) << "all inside";
    EXPECT_TRUE(MeshIndices(vertices, 4, triangles, 0).empty());
    EXPECT_TRUE(MeshIndices(vertices, 4, nullptr, 3).empty());
}
