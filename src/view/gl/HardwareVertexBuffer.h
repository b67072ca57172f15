#pragma once
// Vertex data on OpenGL 1.5 buffer objects, with the same pictures drawn from
// client-side arrays when buffer objects are missing or the card runs out of
// memory. Every call, construction and destruction included, needs the GL
// context of the canvas current; every call leaves no buffer bound.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "farfield/FernVertex.h"
#include "farfield/PhotometricSolid.h"
#include "core/VertexData.h"

class CWorkerPool;

class CHardwareVertexBuffer final : public IVertexData {
public:
    // Ray form (layout in VertexData.h). After an upload the blocks are
    // freed, so the rays live only on the card; otherwise they are kept as
    // client arrays. Blocks that are null give an empty buffer.
    CHardwareVertexBuffer(std::unique_ptr<float[]> positions, std::unique_ptr<float[]> colors, uint32_t rayCount,
                          bool useBufferObjects);
    // Mesh form over the far-field document's arrays, which the document
    // keeps and must keep alive as long as this buffer (client mode draws
    // from them). Normals may be null. Triangles with a corner outside the
    // vertex array are left out.
    CHardwareVertexBuffer(const FernVertex* vertices, const FernVertex* normals, uint32_t vertexCount,
                          const FernTriangle* triangles, uint32_t triangleCount, bool useBufferObjects,
                          CWorkerPool* pool = nullptr);
    ~CHardwareVertexBuffer() override;
    CHardwareVertexBuffer(const CHardwareVertexBuffer&) = delete;
    CHardwareVertexBuffer& operator=(const CHardwareVertexBuffer&) = delete;

    void DrawLines() override;
    void DrawPoints(bool ends) override;
    void UpdateColors(const float* colors) override;
    void DrawTriangles() override;
    // Rays, or the triangles that are drawn.
    uint32_t PrimitiveCount() const override { return primitiveCount_; }

    bool VerticesOnCard() const { return !clientVertices_; }
    bool IndicesOnCard() const { return !clientIndices_; }

private:
    void KeepRayBlocksInClientMemory(std::unique_ptr<float[]> positions, std::unique_ptr<float[]> colors);
    void UploadIndices(size_t count, const std::function<void(uint32_t*)>& write);
    void BindVertexSource() const;
    void UnbindAll() const;

    bool meshForm_ = false;
    uint32_t primitiveCount_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    bool clientIndices_ = false;
    bool clientVertices_ = false;
    std::unique_ptr<float[]> positions_;  // ray form, client mode
    std::unique_ptr<float[]> colors_;
    std::vector<uint32_t> indices_;             // client indices
    size_t indexCount_ = 0;                     // indices drawn, wherever they are
    const FernVertex* meshVertices_ = nullptr;  // mesh form, client mode; not owned
    const FernVertex* meshNormals_ = nullptr;
};

// Makes CHardwareVertexBuffer for the ray documents once the GUI has a GL
// context (install it with SetVertexDataFactory).
class CGlVertexDataFactory final : public IVertexDataFactory {
public:
    std::unique_ptr<IVertexData> CreateRayBuffer(std::unique_ptr<float[]> positions, std::unique_ptr<float[]> colors,
                                                 uint32_t rayCount, bool useBufferObjects) override;
};

// Makes the GL buffers of far-field solids (install it with
// SetSolidBufferFactory once a context exists).
class CGlSolidBufferFactory final : public ISolidBufferFactory {
public:
    std::unique_ptr<ISolidBuffer> Create(const PhotometricSolid& solid, bool useBufferObjects,
                                         CWorkerPool* pool) override;
};

// Test seam for the card's failures: while set, a step for which it returns
// true fails as the card would (an allocation as out of memory, a map with
// no pointer). Null clears it.
enum class BufferStep { ArrayStore, ArrayMap, ElementStore, ElementMap };
void SetBufferFaultForTesting(std::function<bool(BufferStep)> fails);
