/*
 * Builds and draws OpenGL vertex data in two forms: rays, drawn as line segments or points from a
 * position block and a colour block, and meshes, drawn as triangles with colours and normals. Each
 * constructor tries to put vertices and indices into buffer objects. The vertices and the indices
 * fall back to client memory separately, when buffer objects are off or not callable or the card
 * has no room. The flags clientVertices_ and clientIndices_ record where each part ended up, and
 * every draw method reads them to choose between real pointers and buffer offsets. A test hook can
 * force any allocation or mapping step to fail.
 */
#include "view/gl/HardwareVertexBuffer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "view/VertexLayout.h"
#include "view/gl/GlSetup.h"

namespace {

// A function-local static, so the hook exists on first use; it stays empty until a test installs
// one.
std::function<bool(BufferStep)>& FaultInjector() {
    static std::function<bool(BufferStep)> injector;
    return injector;
}

// True only when a hook is installed and it answers true for this step.
bool Injected(BufferStep step) { return FaultInjector() && FaultInjector()(step); }

// GLEW loads the 1.5 entry points only when the driver offers 1.5; a caller
// that asks for buffer objects anyway gets client arrays, not a null call.
bool BufferObjectsCallable() {
    return glGenBuffers && glBindBuffer && glBufferData && glBufferSubData && glMapBuffer && glUnmapBuffer &&
           glDeleteBuffers;
}

// Gives the bound buffer a store of `bytes`. A stale error from earlier
// drawing is drained first so that only this allocation is judged; any
// error means there is no store and the data must stay in client memory.
bool AllocateStore(GLenum target, size_t bytes, const void* data, BufferStep step) {
    DrainGlErrors();
    if (Injected(step)) return false;
    // A null `data` leaves the new store unfilled; callers fill it afterwards by mapping it or
    // with glBufferSubData.
    glBufferData(target, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    return glGetError() == GL_NO_ERROR;
}

// A new buffer bound to `target` with a store, or 0 (nothing bound, name
// freed) when the card has no room.
GLuint CreateBuffer(GLenum target, size_t bytes, const void* data, BufferStep step) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    // A zero name means glGenBuffers gave nothing, so there is nothing to bind or free.
    if (name == 0) return 0;
    glBindBuffer(target, name);
    if (!AllocateStore(target, bytes, data, step)) {
        // Unbinding first keeps the promise that nothing is left bound on failure.
        glBindBuffer(target, 0);
        glDeleteBuffers(1, &name);
        return 0;
    }
    return name;
}

// While a buffer is bound, the pointer arguments of the array calls are byte offsets into its
// store, passed in pointer form.
const GLvoid* Offset(size_t bytes) { return reinterpret_cast<const GLvoid*>(bytes); }

}  // namespace

// Passing an empty function turns the hook off again.
void SetBufferFaultForTesting(std::function<bool(BufferStep)> fails) { FaultInjector() = std::move(fails); }

// --- ray form -------------------------------------------------------------

CHardwareVertexBuffer::CHardwareVertexBuffer(std::unique_ptr<float[]> positions, std::unique_ptr<float[]> colors,
                                             uint32_t rayCount, bool useBufferObjects)
    : primitiveCount_(positions && colors ? rayCount : 0) {
    const size_t blockBytes = RayBlockBytes(primitiveCount_);
    if (!useBufferObjects || !BufferObjectsCallable()) {
        KeepRayBlocksInClientMemory(std::move(positions), std::move(colors));
        return;
    }
    // One store holds both blocks: positions from offset 0 and colours from offset blockBytes. For
    // example, a blockBytes of 24 gives a 48-byte store with the colours starting at byte 24.
    vertexBuffer_ = CreateBuffer(GL_ARRAY_BUFFER, 2 * blockBytes, nullptr, BufferStep::ArrayStore);
    if (vertexBuffer_ == 0) {
        KeepRayBlocksInClientMemory(std::move(positions), std::move(colors));
        return;
    }
    // With no rays there is nothing to upload; the empty store still gives the buffer a name.
    if (blockBytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(blockBytes), positions.get());
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(blockBytes), GLsizeiptr(blockBytes), colors.get());
    }
    // Unbinding here means later client-array calls are not taken as offsets into this buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The card now holds the only copy, so DrawLines and DrawPoints must use offsets from here on.
    positions.reset();
    colors.reset();
    const std::vector<uint32_t> starts = RayStartIndices(primitiveCount_);
    UploadIndices(starts.size(), [&](uint32_t* out) { std::copy(starts.begin(), starts.end(), out); });
}

void CHardwareVertexBuffer::KeepRayBlocksInClientMemory(std::unique_ptr<float[]> positions,
                                                        std::unique_ptr<float[]> colors) {
    // Positions may be null here. Then primitiveCount_ is 0 and every draw returns early.
    clientVertices_ = clientIndices_ = true;
    positions_ = std::move(positions);
    colors_ = std::move(colors);
    indices_ = RayStartIndices(primitiveCount_);
    indexCount_ = indices_.size();
}

// The indices go into an element buffer, or stay in client memory when the
// card has no room for them (the vertex data may still be on the card).
// `write` fills room for `count` indices: the mapped store, or a list.
void CHardwareVertexBuffer::UploadIndices(size_t count, const std::function<void(uint32_t*)>& write) {
    // Set before the allocation so that the card path and the client path both report the same
    // count.
    indexCount_ = count;
    const size_t bytes = count * sizeof(uint32_t);
    indexBuffer_ = CreateBuffer(GL_ELEMENT_ARRAY_BUFFER, bytes, nullptr, BufferStep::ElementStore);
    if (indexBuffer_ == 0) {
        // Only the indices move to client memory; the vertices may still be on the card.
        clientIndices_ = true;
        indices_.resize(count);
        write(indices_.data());
        return;
    }
    if (bytes > 0) {
        // Writing straight into the mapped store avoids building a copy; the hook can simulate a
        // failed map.
        void* mapped = Injected(BufferStep::ElementMap) ? nullptr : glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY);
        bool written = false;
        if (mapped) {
            write(static_cast<uint32_t*>(mapped));
            // False means the store was lost while mapped: write it again.
            written = glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER) == GL_TRUE;
        }
        // Reached when mapping failed or the unmap lost the store. The indices are then built in a
        // list and uploaded in one call.
        if (!written) {
            std::vector<uint32_t> indices(count);
            write(indices.data());
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(bytes), indices.data());
        }
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// --- mesh form ------------------------------------------------------------

CHardwareVertexBuffer::CHardwareVertexBuffer(const FernVertex* vertices, const FernVertex* normals,
                                             uint32_t vertexCount, const FernTriangle* triangles,
                                             uint32_t triangleCount, bool useBufferObjects, CWorkerPool* pool)
    : meshForm_(true) {
    // Keeps the caller's pointers, not copies, so the vertex and normal arrays must outlive this
    // buffer.
    auto keepInClientMemory = [&] {
        clientVertices_ = clientIndices_ = true;
        meshVertices_ = vertices;
        meshNormals_ = normals;
        // Three indices make one triangle, so 9 indices give a primitive count of 3.
        indices_ = MeshIndices(vertices, vertexCount, triangles, triangleCount);
        indexCount_ = indices_.size();
        primitiveCount_ = uint32_t(indexCount_ / 3);
    };
    // With null vertices the client path is taken, and DrawTriangles later returns early because
    // meshVertices_ is null.
    if (!useBufferObjects || !BufferObjectsCallable() || !vertices) {
        keepInClientMemory();
        return;
    }
    // The records are written straight into the card's store, the indices
    // too when every corner lies inside: no copy is built on the way.
    const size_t cardBytes = size_t(vertexCount) * sizeof(MeshCardVertex);
    vertexBuffer_ = CreateBuffer(GL_ARRAY_BUFFER, cardBytes, nullptr, BufferStep::ArrayStore);
    if (vertexBuffer_ == 0) {
        keepInClientMemory();
        return;
    }
    if (cardBytes > 0) {
        // Same map-or-upload pattern as UploadIndices. The pool is passed along for the
        // interleaving.
        void* mapped = Injected(BufferStep::ArrayMap) ? nullptr : glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
        bool written = false;
        if (mapped) {
            InterleaveMeshInto(static_cast<MeshCardVertex*>(mapped), vertices, normals, vertexCount, pool);
            written = glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
        }
        if (!written) {
            // The fallback interleaves into an ordinary vector and uploads it in one call.
            const std::vector<MeshCardVertex> card = InterleaveMesh(vertices, normals, vertexCount);
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(cardBytes), card.data());
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Null triangles count as none. all_of over an empty range is then true, and zero indices are
    // uploaded.
    if (!triangles) triangleCount = 0;
    // Every corner must be below vertexCount for the indices to be written straight into the
    // store. For example, with vertexCount 4, a corner of 4 fails this test.
    if (std::all_of(triangles, triangles + triangleCount, [&](const FernTriangle& t) {
            return t.corners[0] < vertexCount && t.corners[1] < vertexCount && t.corners[2] < vertexCount;
        })) {
        primitiveCount_ = triangleCount;
        UploadIndices(size_t(triangleCount) * 3,
                      [&](uint32_t* out) { WriteMeshIndices(out, vertexCount, triangles, triangleCount, pool); });
        return;
    }
    // Otherwise MeshIndices builds the list, and the primitive count follows its length at three
    // indices per triangle.
    const std::vector<uint32_t> indices = MeshIndices(vertices, vertexCount, triangles, triangleCount);
    primitiveCount_ = uint32_t(indices.size() / 3);
    UploadIndices(indices.size(), [&](uint32_t* out) { std::copy(indices.begin(), indices.end(), out); });
}

CHardwareVertexBuffer::~CHardwareVertexBuffer() {
    // A name of 0 marks a part held in client memory; such parts have nothing to free.
    if (vertexBuffer_ != 0) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_ != 0) glDeleteBuffers(1, &indexBuffer_);
}

// --- drawing --------------------------------------------------------------

void CHardwareVertexBuffer::BindVertexSource() const {
    // For client vertices the array pointers are real addresses, so the array buffer must stay
    // unbound.
    if (!clientVertices_) glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
}

void CHardwareVertexBuffer::UnbindAll() const {
    // Only the targets this object could have bound are reset.
    if (vertexBuffer_ != 0) glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (indexBuffer_ != 0) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CHardwareVertexBuffer::DrawLines() {
    // Rays only. Nothing is drawn when there are no rays or when client positions are missing.
    if (meshForm_ || primitiveCount_ == 0 || (clientVertices_ && !positions_)) return;
    const size_t blockBytes = RayBlockBytes(primitiveCount_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    BindVertexSource();
    glVertexPointer(3, GL_FLOAT, 0, clientVertices_ ? positions_.get() : Offset(0));
    glColorPointer(3, GL_FLOAT, 0, clientVertices_ ? colors_.get() : Offset(blockBytes));
    // Two vertices per ray, so 5 rays draw 10 vertices as 5 separate lines.
    glDrawArrays(GL_LINES, 0, GLsizei(2 * size_t(primitiveCount_)));
    UnbindAll();
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void CHardwareVertexBuffer::DrawPoints(bool ends) {
    if (meshForm_ || primitiveCount_ == 0 || (clientVertices_ && !positions_)) return;
    // Colour 2i + 1, the end colour, is one colour further on.
    const size_t colorOffset = RayBlockBytes(primitiveCount_) + (ends ? 3 * sizeof(float) : 0);
    // The size is put back to 1 afterwards, not to whatever it was before.
    glPointSize(2);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    BindVertexSource();
    glVertexPointer(3, GL_FLOAT, 0, clientVertices_ ? positions_.get() : Offset(0));
    glColorPointer(3, GL_FLOAT, 0, clientVertices_ ? colors_.get() + (ends ? 3 : 0) : Offset(colorOffset));
    // The index source is chosen independently of the vertex source, because either one may have
    // fallen back alone.
    if (clientIndices_) {
        glDrawElements(GL_POINTS, GLsizei(indexCount_), GL_UNSIGNED_INT, indices_.data());
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glDrawElements(GL_POINTS, GLsizei(indexCount_), GL_UNSIGNED_INT, Offset(0));
    }
    UnbindAll();
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPointSize(1);
}

void CHardwareVertexBuffer::UpdateColors(const float* colors) {
    if (meshForm_ || !colors || primitiveCount_ == 0) return;
    const size_t blockBytes = RayBlockBytes(primitiveCount_);
    if (clientVertices_) {
        // In client memory the colour block is overwritten in place with the same byte count as at
        // construction.
        if (colors_) std::memcpy(colors_.get(), colors, blockBytes);
        return;
    }
    // Only the second half of the store, the colour block, is replaced; the positions are
    // untouched.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(blockBytes), GLsizeiptr(blockBytes), colors);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void CHardwareVertexBuffer::DrawTriangles() {
    // Meshes only. Nothing is drawn without indices or without client vertices.
    if (!meshForm_ || indexCount_ == 0 || (clientVertices_ && !meshVertices_)) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Card records always carry normals; client arrays carry them only when a normal pointer was
    // given.
    const bool withNormals = !clientVertices_ || meshNormals_;
    if (withNormals) glEnableClientState(GL_NORMAL_ARRAY);
    if (clientVertices_) {
        // The card's copy has z negated; mirroring the model-view gives the
        // client arrays the same picture.
        constexpr GLsizei stride = sizeof(FernVertex);
        glVertexPointer(3, GL_FLOAT, stride, &meshVertices_[0].x);
        glColorPointer(4, GL_FLOAT, stride, &meshVertices_[0].r);
        if (meshNormals_) glNormalPointer(GL_FLOAT, stride, &meshNormals_[0].x);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // Pushes the model-view matrix, which is popped again right after drawing.
        glScalef(1, 1, -1);
    } else {
        constexpr GLsizei stride = sizeof(MeshCardVertex);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glVertexPointer(3, GL_FLOAT, stride, Offset(offsetof(MeshCardVertex, x)));
        glColorPointer(4, GL_FLOAT, stride, Offset(offsetof(MeshCardVertex, r)));
        glNormalPointer(GL_FLOAT, stride, Offset(offsetof(MeshCardVertex, nx)));
    }
    if (clientIndices_) {
        glDrawElements(GL_TRIANGLES, GLsizei(indexCount_), GL_UNSIGNED_INT, indices_.data());
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glDrawElements(GL_TRIANGLES, GLsizei(indexCount_), GL_UNSIGNED_INT, Offset(0));
    }
    // Popped before unbinding, so the model-view stack is back as it was when the call returns.
    if (clientVertices_) glPopMatrix();
    UnbindAll();
    if (withNormals) glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Hands the caller ownership of a ray buffer built from the two blocks.
std::unique_ptr<IVertexData> CGlVertexDataFactory::CreateRayBuffer(std::unique_ptr<float[]> positions,
                                                                   std::unique_ptr<float[]> colors, uint32_t rayCount,
                                                                   bool useBufferObjects) {
    return std::make_unique<CHardwareVertexBuffer>(std::move(positions), std::move(colors), rayCount, useBufferObjects);
}

namespace {
// Exposes a mesh-form buffer through the solid interface; it draws and counts triangles.
class CGlSolidBuffer final : public ISolidBuffer {
public:
    // Passes pointers into the solid's vectors, so the solid must outlive this object whenever
    // client memory is used.
    CGlSolidBuffer(const PhotometricSolid& solid, bool useBufferObjects, CWorkerPool* pool)
        : buffer_(solid.vertices.data(), solid.normals.data(), uint32_t(solid.vertices.size()), solid.triangles.data(),
                  uint32_t(solid.triangles.size()), useBufferObjects, pool) {}
    void DrawTriangles() override { buffer_.DrawTriangles(); }
    // The primitive count of the mesh form is its triangle count.
    uint32_t TriangleCount() const override { return buffer_.PrimitiveCount(); }

private:
    CHardwareVertexBuffer buffer_;
};
}  // namespace

std::unique_ptr<ISolidBuffer> CGlSolidBufferFactory::Create(const PhotometricSolid& solid, bool useBufferObjects,
                                                            CWorkerPool* pool) {
    // Builds the mesh at once, so the GL context must be current here.
    return std::make_unique<CGlSolidBuffer>(solid, useBufferObjects, pool);
}
