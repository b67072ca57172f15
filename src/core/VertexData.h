#pragma once
// The drawing interface of a block of vertices, and the factory through which
// engine code (the ray documents) makes one without knowing about OpenGL.
// The GL implementation lives in view/gl; the engine and its tests use the
// in-memory one of core/MemoryVertexData.h.
#include <cstdint>
#include <memory>

// Ray form layout, for n rays: the position block holds 2n points (start,
// then end of each ray) of x, y, z floats, 6n floats in all; the colour block
// holds 2n r, g, b colours in the same order, also 6n floats.
constexpr int kFloatsPerRay = 6;

class IVertexData {
public:
    virtual ~IVertexData() = default;

    // Each ray as a line from its start point in its start colour to its end
    // point in its end colour.
    virtual void DrawLines() = 0;
    // One point per ray at its start point, coloured with the start colour, or
    // with the end colour when `ends` is set.
    virtual void DrawPoints(bool ends) = 0;
    // Replaces the colours of all rays; `colors` is a colour block (6n floats)
    // that the caller keeps.
    virtual void UpdateColors(const float* colors) = 0;
    // The triangle mesh of a far-field solid.
    virtual void DrawTriangles() = 0;

    // Rays (ray form) or triangles (mesh form).
    virtual uint32_t PrimitiveCount() const = 0;
};

class IVertexDataFactory {
public:
    virtual ~IVertexDataFactory() = default;

    // Makes the ray form from a position block and a colour block of
    // `rayCount` rays (layout above). Takes both blocks over: the buffer may
    // free them after an upload. `useBufferObjects` is the document's choice
    // of GL buffer objects; implementations without them ignore it. Returns
    // null only when the buffer could not be made at all.
    virtual std::unique_ptr<IVertexData> CreateRayBuffer(std::unique_ptr<float[]> positions,
                                                         std::unique_ptr<float[]> colors, uint32_t rayCount,
                                                         bool useBufferObjects) = 0;
};

// The process-wide factory that documents use unless they are given their
// own. Until the GUI installs its GL factory this is the in-memory one, so
// the engine works headless. GUI thread only.
IVertexDataFactory& VertexDataFactory();
// Installs a factory (null restores the in-memory one); returns the previous.
IVertexDataFactory* SetVertexDataFactory(IVertexDataFactory* factory);
