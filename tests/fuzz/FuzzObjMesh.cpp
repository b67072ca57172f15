// The OBJ reader on any bytes. It either refuses (the mesh stays as it was)
// or gives a mesh whose faces name real vertices and whose corners are those
// vertices; tracing it through the hierarchy agrees with testing every face.
#include <algorithm>
#include <cstring>

#include "FuzzSupport.h"
#include "geometry/ObjReader.h"

namespace {
// Hands out the bytes in small, uneven reads, so that lines, line ends and
// UTF-16 code units fall across read boundaries.
class SplitSource final : public IByteSource {
public:
    SplitSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int64_t Read(char* buffer, int64_t want) override {
        const size_t n = std::min({size_t(want), size_ - pos_, size_t(1 + pos_ % 7)});
        std::memcpy(buffer, data_ + pos_, n);
        pos_ += n;
        return int64_t(n);
    }

private:
    const uint8_t* data_;
    size_t size_, pos_ = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietMessages quiet;
    SetUserMessages(&quiet);
    static MemoryFile file;
    CObjMesh mesh;
    const bool whole = LoadObjMesh(file.Set(data, size), mesh);
    CObjMesh split;
    SplitSource source(data, size);
    Require(ReadObjMesh(source, "fuzz.obj", split) == whole);
    if (!whole) {
        Require(mesh.FaceCount() == 0 && mesh.VertexCount() == 0);
        return 0;
    }
    Require(split.FaceCount() == mesh.FaceCount() && split.VertexCount() == mesh.VertexCount());
    for (const ObjFace& face : mesh.Faces())
        for (int k = 0; k < 3; ++k) {
            Require(face.vertexIndex[k] >= 1 && face.vertexIndex[k] <= uint32_t(mesh.VertexCount()));
            Require(face.normalIndex[k] <= uint32_t(mesh.NormalCount()));
            Require(face.texCoordIndex[k] <= uint32_t(mesh.TexCoordCount()));
            const Vector3f& v = mesh.Vertices()[face.vertexIndex[k] - 1];
            Require(face.corners[k].x == v.x && face.corners[k].y == v.y && face.corners[k].z == v.z);
        }
    const TraceRay rays[] = {{{0.1, 0.2, 5, 1}, {0, 0, -1, 1}},
                             {{-3, 0.5, 0.25, 1}, {0.8, 0, 0.6, 1}},
                             {{0, 0, 0, 1}, {0, 1, 0, 1}}};
    for (const TraceRay& ray : rays) {
        Vector4d a, b;
        const bool ha = mesh.Intersect(a, ray), hb = mesh.IntersectEveryFace(b, ray);
        Require(ha == hb && (!ha || (a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w)));
    }
    return 0;
}
