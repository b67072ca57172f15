#pragma once
// Vertex data that stays in plain memory and draws nothing: what the engine
// uses without a window, and what tests read back to check the vertex pairs.
#include <vector>

#include "core/VertexData.h"

class CMemoryVertexData final : public IVertexData {
public:
    CMemoryVertexData(std::unique_ptr<float[]> positions, std::unique_ptr<float[]> colors, uint32_t rayCount);

    void DrawLines() override { ++drawCalls_; }
    void DrawPoints(bool) override { ++drawCalls_; }
    void UpdateColors(const float* colors) override;
    void DrawTriangles() override { ++drawCalls_; }
    uint32_t PrimitiveCount() const override { return rayCount_; }

    // 6 * PrimitiveCount() floats each; null when the count is 0.
    const float* Positions() const { return positions_.get(); }
    const float* Colors() const { return colors_.get(); }
    int DrawCalls() const { return drawCalls_; }

private:
    std::unique_ptr<float[]> positions_;
    std::unique_ptr<float[]> colors_;
    uint32_t rayCount_;
    int drawCalls_ = 0;
};

class CMemoryVertexDataFactory final : public IVertexDataFactory {
public:
    std::unique_ptr<IVertexData> CreateRayBuffer(std::unique_ptr<float[]> positions, std::unique_ptr<float[]> colors,
                                                 uint32_t rayCount, bool useBufferObjects) override;
};
