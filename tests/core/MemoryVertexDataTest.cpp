// The in-memory vertex data the engine uses until the view installs its GL factory.
#include <gtest/gtest.h>

#include <memory>

#include "core/MemoryVertexData.h"

TEST(MemoryVertexData, KeepsBlocksAndReplacesColours) {
    auto positions = std::make_unique<float[]>(12);
    auto colors = std::make_unique<float[]>(12);
    for (int i = 0; i < 12; ++i) positions[i] = float(i);
    // Twelve floats describe two primitives, six floats each. The arrays are moved in, so the
    // buffer owns them, and the default factory must yield a CMemoryVertexData.
    auto buffer = VertexDataFactory().CreateRayBuffer(std::move(positions), std::move(colors), 2, true);
    auto* memory = dynamic_cast<CMemoryVertexData*>(buffer.get());
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->PrimitiveCount(), 2u);
    EXPECT_EQ(memory->Positions()[7], 7.0f);
    float fresh[12];
    for (int i = 0; i < 12; ++i) fresh[i] = 0.5f;
    // New colours come from the caller's array; the last of the twelve is read back.
    memory->UpdateColors(fresh);
    EXPECT_EQ(memory->Colors()[11], 0.5f);
}
