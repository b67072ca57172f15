/*
 * Implements the in-memory vertex data and chooses which factory creates vertex data: an installed
 * factory when one is set, else a built-in memory factory. SetVertexDataFactory swaps the
 * installed pointer and returns the previous one so a caller can restore it; installing null
 * reverts to memory.
 */
#include "core/MemoryVertexData.h"

#include <algorithm>

CMemoryVertexData::CMemoryVertexData(std::unique_ptr<float[]> positions, std::unique_ptr<float[]> colors,
                                     uint32_t rayCount)
    : positions_(std::move(positions)), colors_(std::move(colors)), rayCount_(rayCount) {}

void CMemoryVertexData::UpdateColors(const float* colors) {
    if (!colors || !colors_) return;
    // Copies rayCount_ * kFloatsPerRay floats, so the caller's array must hold that many; nothing
    // happens when either array is null.
    std::copy(colors, colors + size_t(rayCount_) * kFloatsPerRay, colors_.get());
}

std::unique_ptr<IVertexData> CMemoryVertexDataFactory::CreateRayBuffer(std::unique_ptr<float[]> positions,
                                                                       std::unique_ptr<float[]> colors,
                                                                       uint32_t rayCount, bool) {
    // The buffer-object flag is ignored, as nothing is uploaded.
    return std::make_unique<CMemoryVertexData>(std::move(positions), std::move(colors), rayCount);
}

namespace {
CMemoryVertexDataFactory memoryFactory;
IVertexDataFactory* installedFactory = nullptr;
}  // namespace

IVertexDataFactory& VertexDataFactory() { return installedFactory ? *installedFactory : memoryFactory; }

IVertexDataFactory* SetVertexDataFactory(IVertexDataFactory* factory) {
    IVertexDataFactory* previous = installedFactory;
    installedFactory = factory;
    return previous;
}
