/*
 * Tests reading OBJ text into a CObjMesh and tracing rays through it. MemorySource hands bytes to
 * ReadObjMesh through IByteSource in pieces of a chosen size, and the Read helper wraps that path.
 * RecordingMessages captures what the reader reports, so the tests can check both the parsed mesh
 * and the exact message text. The intersection tests check that Intersect returns the crossing
 * with the largest t and stores t in w. The property tests require Intersect and
 * IntersectEveryFace to agree bit for bit on random soups, grids with shared edges, and a fan of
 * needle triangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "geometry/GeometryTestUtil.h"
#include "geometry/ObjMesh.h"
#include "geometry/ObjReader.h"
#include "support/Fakes.h"

namespace {
// Serves bytes from memory in reads of at most `largestRead` bytes,
// optionally failing after some of them.
class MemorySource final : public IByteSource {
public:
    // A negative failAfter means the source never fails. largestRead caps every read, so a value
    // of 1 splits byte-order marks, CRLF pairs and UTF-16 code units across calls.
    explicit MemorySource(std::string bytes, std::int64_t failAfter = -1, std::size_t largestRead = SIZE_MAX)
        : bytes_(std::move(bytes)), failAfter_(failAfter), largestRead_(largestRead) {}
    // The failure check runs before copying, so a read that starts below failAfter may still run
    // past it. At the end of the data the min is 0 and the call returns 0.
    std::int64_t Read(char* buffer, std::int64_t want) override {
        if (failAfter_ >= 0 && std::int64_t(pos_) >= failAfter_) return -1;
        const std::size_t n = std::min({std::size_t(want), bytes_.size() - pos_, largestRead_});
        std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
        return std::int64_t(n);
    }

private:
    std::string bytes_;
    // Count of bytes already handed out. It is also the offset compared with failAfter_.
    std::size_t pos_ = 0;
    std::int64_t failAfter_;
    std::size_t largestRead_;
};

// Every read goes through the name "m.obj", which is why the expected messages quote that name.
bool Read(const std::string& text, CObjMesh& mesh, std::size_t largestRead = SIZE_MAX) {
    MemorySource source(text, -1, largestRead);
    return ReadObjMesh(source, "m.obj", mesh);
}

// Uses exact equality, because the coordinates here are exactly representable. A corner read from
// a file is expected to carry w = 1.
void ExpectCorner(const ObjFace& face, int k, double x, double y, double z) {
    EXPECT_EQ(face.corners[k].x, x);
    EXPECT_EQ(face.corners[k].y, y);
    EXPECT_EQ(face.corners[k].z, z);
    EXPECT_EQ(face.corners[k].w, 1.0);
}

// Writes the FF FE mark, then each character followed by a zero byte. This only gives valid UTF-16
// for ASCII input.
std::string Utf16Le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// The smallest mesh that reads successfully: three vertices and one face over them.
const char kTriangle[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
}  // namespace

TEST(ObjReader, TriplesPairsAndPolygons) {
    RecordingMessages messages;
    {
        SCOPED_TRACE("vertex/texture/normal triples");
        CObjMesh mesh;
        // The comment, o, g, usemtl and s lines must be accepted without a message, since the test
        // ends by requiring no messages.
        ASSERT_TRUE(
            Read("# made by hand\no thing\nv 1 2 3\nv 4 5 6\nv 7 8 9\nvt 0.5 0.25\nvt 1 1\nvt 0 0\n"
                 "vn 0 0 1\nvn 0 1 0\nvn 1 0 0\ng part\nusemtl white\ns off\nf 1/1/1 2/2/2 3/3/3\n",
                 mesh));
        EXPECT_EQ(mesh.VertexCount(), 3);
        EXPECT_EQ(mesh.TexCoordCount(), 3);
        EXPECT_EQ(mesh.NormalCount(), 3);
        ASSERT_EQ(mesh.FaceCount(), 1);
        const ObjFace& face = mesh.Faces()[0];
        ExpectCorner(face, 0, 1, 2, 3);
        ExpectCorner(face, 2, 7, 8, 9);
        // Indices stay 1-based as written: corner 1 is "2/2/2", so its texture index is 2.
        EXPECT_EQ(face.texCoordIndex[1], 2u);
        EXPECT_EQ(face.normalIndex[2], 3u);
        EXPECT_EQ(mesh.TexCoords()[0].y, 0.25f);
        // TexCoords hold three components even when the file gives two.
        EXPECT_EQ(mesh.TexCoords()[0].z, 0.0f) << "a missing third texture value is 0";
    }
    {
        SCOPED_TRACE("a polygon keeps its first triangle");
        CObjMesh mesh;
        // The quad "1 2 3 4" keeps only corners 1, 2 and 3, so corner 2 is vertex 3 at (1,1,0).
        ASSERT_TRUE(Read("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", mesh));
        ASSERT_EQ(mesh.FaceCount(), 1);
        ExpectCorner(mesh.Faces()[0], 2, 1, 1, 0);
    }
    {
        SCOPED_TRACE("vertices and normals only: pairs name normals");
        CObjMesh mesh;
        // With normals present and no texture coordinates, "a/b" is read as vertex/normal. A
        // texture index of 0 stands for none.
        ASSERT_TRUE(Read("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 -1\nf 1/2 2/1 3/2\n", mesh));
        const ObjFace& face = mesh.Faces()[0];
        EXPECT_EQ(face.normalIndex[0], 2u);
        EXPECT_EQ(face.normalIndex[1], 1u);
        EXPECT_EQ(face.texCoordIndex[0], 0u);
    }
    {
        SCOPED_TRACE("v//n, tabs, a face before its vertices");
        CObjMesh mesh;
        // The face comes before any vertex or normal, so index checks must compare against the
        // counts at the end of the file. Tabs separate fields like spaces.
        ASSERT_TRUE(Read("f\t1//1 2//1\t3//1\nv\t0 0 0\nv 1\t0 0\nv 0 1 0\nvn 0 0 1\n", mesh));
        EXPECT_EQ(mesh.Faces()[0].normalIndex[2], 1u);
        ExpectCorner(mesh.Faces()[0], 1, 1, 0, 0);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(ObjReader, LineEndsEncodingsAndLocale) {
    RecordingMessages messages;
    // Every case expects 0.5 and 1.5, so number parsing must not follow the decimal separator of
    // ScopedGermanLocale.
    ScopedGermanLocale german;
    struct Case {
        const char* name;
        std::string text;
        // The default gives unlimited reads. A value of 1 forces one byte per Read call.
        std::size_t largestRead = SIZE_MAX;
    };
    const Case cases[] = {
        {"LF", "v 0.5 0 0\nv 1 0 0\nv 0 1.5 0\nf 1 2 3"},
        {"CRLF", "v 0.5 0 0\r\nv 1 0 0\r\nv 0 1.5 0\r\nf 1 2 3\r\n"},
        {"CR alone", "v 0.5 0 0\rv 1 0 0\rv 0 1.5 0\rf 1 2 3\r"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBFv 0.5 0 0\nv 1 0 0\nv 0 1.5 0\nf 1 2 3\n"},
        {"UTF-16 little-endian", Utf16Le("v 0.5 0 0\r\nv 1 0 0\r\nv 0 1.5 0\r\nf 1 2 3\r\n")},
        // Marks, line ends and code units split across reads.
        {"UTF-16 one byte per read", Utf16Le("v 0.5 0 0\r\nv 1 0 0\r\nv 0 1.5 0\r\nf 1 2 3\r\n"), 1},
        {"UTF-8 mark and CRLF one byte per read", "\xEF\xBB\xBFv 0.5 0 0\r\nv 1 0 0\r\nv 0 1.5 0\r\nf 1 2 3", 1},
        {"exponents and plus signs", "v 5e-1 0 0\nv +1 0 0\nv 0 1.5E0 0\nf +1 2 3\n"},
        {"a long comment and blank-led lines", "#" + std::string(200000, 'x') +
                                                   "\n v 9 9 9\nv 0.5 0 0\n"
                                                   "v 1 0 0\nv 0 1.5 0\n\tf 1 1 1\nf 1 2 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CObjMesh mesh;
        ASSERT_TRUE(Read(c.text, mesh, c.largestRead));
        ASSERT_EQ(mesh.VertexCount(), 3);
        ASSERT_EQ(mesh.FaceCount(), 1);
        ExpectCorner(mesh.Faces()[0], 0, 0.5, 0, 0);
        ExpectCorner(mesh.Faces()[0], 2, 0, 1.5, 0);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(ObjReader, WithoutFacesNeverHitsButHasBounds) {
    CObjMesh mesh;
    // Bounds come from the vertices even with no faces: min x -1, min y -5, max z 6.
    ASSERT_TRUE(Read("v -1 2 3\nv 4 -5 6\n", mesh));
    EXPECT_EQ(mesh.FaceCount(), 0);
    EXPECT_EQ(mesh.boundsMin[0], -1.0f);
    EXPECT_EQ(mesh.boundsMin[1], -5.0f);
    EXPECT_EQ(mesh.boundsMax[2], 6.0f);
    Vector4d exit;
    // The ray is written as {origin, direction}. With no faces it cannot hit, even though it
    // passes through the bounds.
    EXPECT_FALSE(mesh.Intersect(exit, {{0, 0, -5, 1}, {0, 0, 1, 1}}));
}

struct BadFileCase {
    const char* name;
    std::string text;
    std::string message;
};

TEST(ObjReader, BadInputIsRefusedWithAMessageAndChangesNothing) {
    const std::string at = "Line 4 of the mesh file \"m.obj\": ";
    const std::string vertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const BadFileCase cases[] = {
        {"vertex index beyond the vertices", vertices + "f 1 2 9\n",
         at + "the face refers to vertex 9, but the file has 3."},
        {"vertex index 0", vertices + "f 0 1 2\n", at + "the face refers to vertex 0, but the file has 3."},
        {"huge vertex index", vertices + "f 1 2 4294967297\n",
         at + "the face refers to vertex 4294967297, but the file has 3."},
        {"negative index", vertices + "f -3 -2 -1\n", at + "negative (relative) indices are not supported."},
        {"faces but no vertices", "# nothing\n\n\nf 1 2 3\n", at + "the face refers to vertex 1, but the file has 0."},
        {"two vertices in a face", vertices + "f 1 2\n", at + "a face needs three vertices."},
        {"a face vertex that is not a number", vertices + "f 1 2 x\n", at + "\"x\" is not a face vertex."},
        {"too many slashes", vertices + "f 1 2 3/1/1/1\n", at + "\"3/1/1/1\" is not a face vertex."},
        {"empty vertex field", vertices + "f 1 2 /1\n", at + "\"/1\" is not a face vertex."},
        {"pair without texture coordinates or normals", vertices + "f 1/1 2/1 3/1\n",
         at + "the face refers to texture coordinate 1, but the file has 0."},
        {"normal beyond the normals", vertices + "f 1//2 2//2 3//2\nvn 0 0 1\n",
         at + "the face refers to normal 2, but the file has 1."},
        {"truncated vertex line", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1", at + "a vertex needs three numbers."},
        {"truncated normal line", vertices + "vn 0 0\n", at + "a normal needs three numbers."},
        {"NaN coordinate", vertices + "v nan 0 0\n", at + "\"nan\" is not a finite number."},
        {"infinite coordinate", vertices + "v 0 1e99 0\n", at + "\"1e99\" is not a finite number."},
        {"decimal comma", vertices + "v 0 1,5 0\n", at + "\"1,5\" is not a finite number."},
        {"junk after a number", vertices + "vt 0.5mm\n", at + "\"0.5mm\" is not a finite number."},
        {"two signs", vertices + "v +-1 0 0\n", at + "\"+-1\" is not a finite number."},
    };
    // Each case gets a fresh mesh and a fresh recorder, so exactly one message per bad file can be
    // required.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        CObjMesh mesh;
        // Preloads one triangle spanning 5 to 6, so that a refused read can be shown to change
        // nothing.
        AssignTriangles(mesh, {{5, 5, 5, 1}, {6, 5, 5, 1}, {5, 6, 5, 1}});
        EXPECT_FALSE(Read(c.text, mesh));
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].text, c.message);
        EXPECT_EQ(messages.Messages()[0].caption, "Error");
        EXPECT_EQ(mesh.FaceCount(), 1) << "the mesh is left as it was";
        EXPECT_EQ(mesh.VertexCount(), 3);
        EXPECT_EQ(mesh.boundsMin[0], 5.0f);
    }
}

TEST(ObjReader, UnreadableAndMissingFilesAreReported) {
    RecordingMessages messages;
    CObjMesh mesh;
    // The data is the triangle followed by 3 MiB of '#', and the source returns -1 once 1 MiB has
    // been served. The expected result is a "could not be read" message, not a mesh.
    MemorySource failing(std::string(kTriangle) + std::string(3 << 20, '#'), 1 << 20);
    EXPECT_FALSE(ReadObjMesh(failing, "m.obj", mesh));
    TempDir dir;
    EXPECT_FALSE(LoadObjMesh(dir.File("absent.obj"), mesh));
    ASSERT_EQ(messages.Texts().size(), 2u);
    EXPECT_EQ(messages.Texts()[0], "The mesh file \"m.obj\" could not be read.");
    EXPECT_EQ(messages.Texts()[1], "The mesh file \"" + dir.File("absent.obj") + "\" could not be opened.");
    // Neither failure may leave faces behind in the mesh.
    EXPECT_EQ(mesh.FaceCount(), 0);

    WriteBytes(dir.File("t.obj"), kTriangle);
    // The same mesh object loads a real file after both failures.
    ASSERT_TRUE(LoadObjMesh(dir.File("t.obj"), mesh));
    EXPECT_EQ(mesh.FaceCount(), 1);
}

TEST(ObjMesh, FarthestCrossingWinsAndCarriesT) {
    CObjMesh mesh;
    // Two parallel triangles at z = 1 and z = 3, and one at z = -2 behind a ray from z = 0.
    AssignTriangles(mesh, {{0, 0, 1, 1},
                           {4, 0, 1, 1},
                           {0, 4, 1, 1},
                           {0, 0, 3, 1},
                           {4, 0, 3, 1},
                           {0, 4, 3, 1},
                           {0, 0, -2, 1},
                           {4, 0, -2, 1},
                           {0, 4, -2, 1}});
    Vector4d exit;
    // Along +z from (1,1,0) the line crosses at t = 1, 3 and -2. The largest, t = 3, wins, so z is
    // 3 and w is 3.
    ASSERT_TRUE(mesh.Intersect(exit, {{1, 1, 0, 1}, {0, 0, 1, 1}}));
    EXPECT_EQ(exit.z, 3.0);
    EXPECT_EQ(exit.w, 3.0) << "w carries t";
    // Looking the other way the farthest crossing along the line is z = -2.
    ASSERT_TRUE(mesh.Intersect(exit, {{1, 1, 0, 1}, {0, 0, -1, 1}}));
    EXPECT_EQ(exit.z, -2.0);
    EXPECT_EQ(exit.w, 2.0);
    // Wholly behind the origin is still hit (t < 0).
    ASSERT_TRUE(mesh.Intersect(exit, {{1, 1, 10, 1}, {0, 0, 1, 1}}));
    EXPECT_EQ(exit.z, 3.0);
    EXPECT_EQ(exit.w, -7.0);
    // The point (5,5) has x + y above 4, so it lies outside all three triangles.
    EXPECT_FALSE(mesh.Intersect(exit, {{5, 5, 0, 1}, {0, 0, 1, 1}}));
    // A NaN coordinate in the origin must give no hit.
    EXPECT_FALSE(mesh.Intersect(exit, {{1, 1, std::numeric_limits<double>::quiet_NaN(), 1}, {0, 0, 1, 1}}));
}

TEST(ObjMesh, ExitPointAtTheOriginIsAHit) {
    CObjMesh mesh;
    AssignTriangles(mesh, {{-1, -1, 0, 1}, {1, -1, 0, 1}, {0, 1, 0, 1}});
    // The exit is preset to 7s, so the checks prove that the hit overwrites it. Here t is 5.
    Vector4d exit{7, 7, 7, 7};
    ASSERT_TRUE(mesh.Intersect(exit, {{0, 0, 5, 1}, {0, 0, -1, 1}}));
    EXPECT_EQ(exit.x, 0.0);
    EXPECT_EQ(exit.z, 0.0);
}

TEST(ObjMesh, MeshesInSmallUnitsAreTraceable) {
    // A 0.1 mm triangle in metres: a fixed determinant bound of 1e-6 would
    // refuse every ray.
    CObjMesh mesh;
    AssignTriangles(mesh, {{0, 0, 0, 1}, {1e-4, 0, 0, 1}, {0, 1e-4, 0, 1}});
    Vector4d exit;
    // The point (2e-5, 2e-5) lies inside the right triangle whose legs are 1e-4 long.
    ASSERT_TRUE(mesh.Intersect(exit, {{2e-5, 2e-5, 1, 1}, {0, 0, -1, 1}}));
    EXPECT_NEAR(exit.x, 2e-5, 1e-12);
    // Still, a ray in the triangle's plane misses.
    EXPECT_FALSE(mesh.Intersect(exit, {{-1, 2e-5, 0, 1}, {1, 0, 0, 1}}));
}

TEST(ObjMesh, TransformTurnsAboutTheWorldOrigin) {
    CObjMesh mesh;
    AssignTriangles(mesh, {{1, 0, 0, 1}, {3, 0, 0, 1}, {1, 2, 0, 1}});
    // Turns 90 degrees about z, mapping (x,y) to (-y,x): the corners (1,0), (3,0) and (1,2) become
    // (0,1), (0,3) and (-2,1).
    mesh.rotation[2] = 90;
    mesh.ApplyTransform();
    const ObjFace& face = mesh.Faces()[0];
    EXPECT_NEAR(face.corners[0].y, 1, 1e-12);
    EXPECT_NEAR(face.corners[1].y, 3, 1e-12);
    EXPECT_NEAR(face.corners[2].x, -2, 1e-12);
    EXPECT_NEAR(mesh.boundsMin[0], -2, 1e-6);
    EXPECT_NEAR(mesh.boundsMax[1], 3, 1e-6);
    // The face corners move, but the stored vertex list keeps the values as read.
    EXPECT_EQ(mesh.Vertices()[1].x, 3.0f) << "the vertices stay as read";
    Vector4d exit;
    // (-0.5,1.5) lies inside the turned triangle. (1.5,0.5) lay inside the old triangle but not
    // the new one.
    ASSERT_TRUE(mesh.Intersect(exit, {{-0.5, 1.5, 5, 1}, {0, 0, -1, 1}}));
    EXPECT_FALSE(mesh.Intersect(exit, {{1.5, 0.5, 5, 1}, {0, 0, -1, 1}})) << "the index follows the transform";
}

// --- The hierarchy returns exactly what testing every face returns --------

namespace {
void ExpectSameAsEveryFace(const CObjMesh& mesh, const TraceRay& ray, uint64_t seed) {
    // The presets differ, so the equality checks also require both methods to leave the same
    // values in their outputs on a miss.
    Vector4d fast{1, 1, 1, 1}, slow{2, 2, 2, 2};
    const bool hitFast = mesh.Intersect(fast, ray), hitSlow = mesh.IntersectEveryFace(slow, ray);
    ASSERT_EQ(hitFast, hitSlow) << "seed " << seed;
    // Bit for bit: the same triangle, the same arithmetic.
    EXPECT_EQ(fast.x, slow.x) << "seed " << seed;
    EXPECT_EQ(fast.y, slow.y) << "seed " << seed;
    EXPECT_EQ(fast.z, slow.z) << "seed " << seed;
    EXPECT_EQ(fast.w, slow.w) << "seed " << seed;
}

// Integer coordinates: rays through shared vertices and edges, equal t on
// neighbouring faces, directions with zero components.
int SmallInt(std::mt19937_64& rng, int range) { return int(rng() % uint64_t(2 * range + 1)) - range; }
}  // namespace

TEST(ObjMeshProperty, HierarchyMatchesEveryFaceOnRandomSoups) {
    for (uint64_t seed = 0; seed < 100; ++seed) {
        std::mt19937_64 rng(seed);
        std::vector<Vector4d> corners;
        // Between 1 and 300 triangles per seed, each placed around a centre within 20 and sized
        // from 0.01 to 5.
        const int triangles = 1 + int(rng() % 300);
        for (int i = 0; i < triangles; ++i) {
            const Vector4d centre = RandomPoint(rng, 20);
            const double size = Uniform(rng, 0.01, 5);
            for (int k = 0; k < 3; ++k) {
                const Vector4d d = RandomPoint(rng, size);
                corners.push_back({centre.x + d.x, centre.y + d.y, centre.z + d.z, 1});
            }
            // Appends a copy of the last three corners, which gives two faces with equal t.
            if (rng() % 10 == 0)  // an exact copy: equal t, the first face must win
                corners.insert(corners.end(), corners.end() - 3, corners.end());
        }
        CObjMesh mesh;
        AssignTriangles(mesh, corners);
        ASSERT_TRUE(mesh.IsIndexed());
        for (int r = 0; r < 50; ++r) {
            // Half the rays aim at a face corner's neighbourhood so that most hit.
            const Vector4d origin = RandomPoint(rng, 40);
            // Odd rays aim at a stored corner, and even rays aim at a random point.
            const Vector4d target = r % 2 ? corners[rng() % corners.size()] : RandomPoint(rng, 25);
            ExpectSameAsEveryFace(mesh, RayTowards(origin, target), seed);
        }
    }
}

TEST(ObjMeshProperty, HierarchyMatchesEveryFaceOnGridsWithSharedEdges) {
    for (uint64_t seed = 0; seed < 100; ++seed) {
        std::mt19937_64 rng(seed);
        // A height field on integer points, plus a closed box around it.
        const int n = 2 + int(rng() % 12);
        std::vector<int> height((n + 1) * (n + 1));
        for (int& h : height) h = SmallInt(rng, 2);
        // Heights are stored row by row: point (i,j) is entry i*(n+1)+j.
        auto at = [&](int i, int j) { return Vector4d{double(i), double(j), double(height[i * (n + 1) + j]), 1}; };
        std::vector<Vector4d> corners = BoxSurface(n + 2, n + 2, 4, 3);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                corners.insert(corners.end(),
                               {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        CObjMesh mesh;
        AssignTriangles(mesh, corners);
        for (int r = 0; r < 100; ++r) {
            const Vector4d origin{double(SmallInt(rng, n + 4)), double(SmallInt(rng, n + 4)), double(SmallInt(rng, 6)),
                                  1};
            Vector4d direction{double(SmallInt(rng, 2)), double(SmallInt(rng, 2)), double(SmallInt(rng, 2)), 1};
            // A zero direction is replaced by +z, so every ray has a direction.
            if (direction.x == 0 && direction.y == 0 && direction.z == 0) direction.z = 1;
            ExpectSameAsEveryFace(mesh, {origin, direction}, seed);
        }
    }
}

TEST(ObjMesh, RaysAtAPoleOfNeedlesLeaveOnTheSphere) {
    // At the south pole of this sphere the repeated vertices lie a rounding
    // apart, and the determinant of such a needle is made of rounding alone:
    // about half the rays aimed at the pole took a "hit" on one, mostly far
    // off the sphere. Only faces of the sphere may be hit, on it.
    const double radius = 20;
    std::vector<ObjFace> faces = PoleFanFaces(radius, 60, 90, false);
    std::vector<Vector3f> vertices;
    for (ObjFace& face : faces)
        for (int k = 0; k < 3; ++k) {
            vertices.push_back({float(face.corners[k].x), float(face.corners[k].y), float(face.corners[k].z)});
            // vertexIndex is 1-based, so it takes the size after the push, and each corner gets
            // its own vertex.
            face.vertexIndex[k] = std::uint32_t(vertices.size());
        }
    // Takes the second-last face as the needle, and asserts its corners 1 and 2 differ by less
    // than 1e-13 but are not equal.
    const ObjFace needle = faces[faces.size() - 2];
    ASSERT_NE(needle.corners[1].x, needle.corners[2].x) << "the south pole's vertices should differ";
    ASSERT_LT(std::fabs(needle.corners[1].x - needle.corners[2].x), 1e-13);
    CObjMesh mesh;
    mesh.Assign(std::move(vertices), {}, {}, faces);
    std::mt19937_64 rng(3);
    int hits = 0;
    for (int r = 0; r < 4000; ++r) {
        // Picks one of the 90 faces at offsets size-2 through size-180 from the end.
        const ObjFace& fan = faces[faces.size() - 2 * (1 + rng() % 90)];
        const Vector4d pole = fan.corners[1 + rng() % 2];
        // Three rays in four aim at a pole corner from a random point within 30. Every fourth runs
        // down the z axis from a random height.
        const TraceRay ray = r % 4 ? RayTowards(RandomPoint(rng, 30), pole)
                                   : TraceRay{{0, 0, Uniform(rng, -30, 30), 1}, {0, 0, -1, 1}};
        Vector4d exit;
        if (!mesh.IntersectEveryFace(exit, ray)) continue;
        ++hits;
        // Each hit must lie on or inside the sphere, within a relative tolerance of 1e-9.
        ASSERT_LE(Vector4dLength({exit.x, exit.y, exit.z, 1}), radius * (1 + 1e-9)) << "ray " << r;
        ExpectSameAsEveryFace(mesh, ray, r);
    }
    // At most 100 of the 4000 rays may miss.
    EXPECT_GT(hits, 3900);
}
