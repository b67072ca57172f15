// The same rays and meshes drawn from buffer objects and from client arrays
// must give the same pixels, whichever allocation fails. The suite runs twice:
// normally and with buffer objects switched off (MESA_GL_VERSION_OVERRIDE=1.4).
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>

#include "view/gl/GlSetup.h"
#include "view/gl/GlTestCanvas.h"
#include "view/gl/HardwareVertexBuffer.h"

namespace {

constexpr uint32_t kRays = 60;

struct RayBlocks {
    std::unique_ptr<float[]> positions;
    std::unique_ptr<float[]> colors;
};

// Rays in window pixels on a 10 x 6 grid, each a short slanted line whose
// start colour and end colour differ, so that a mixed-up colour shows.
RayBlocks MakeRays(uint32_t count, float colorShift = 0) {
    RayBlocks b{std::make_unique<float[]>(size_t(count) * 6), std::make_unique<float[]>(size_t(count) * 6)};
    for (uint32_t i = 0; i < count; ++i) {
        const float x = 15.0f + 30.0f * float(i % 10), y = 15.0f + 35.0f * float(i / 10);
        const float start[3] = {x, y, 0}, end[3] = {x + 20, y + 25, 0};
        const float startColor[3] = {1, 0.1f * float(i % 10), colorShift};
        const float endColor[3] = {colorShift, 1, 0.15f * float(i / 10)};
        std::memcpy(&b.positions[i * 6], start, sizeof start);
        std::memcpy(&b.positions[i * 6 + 3], end, sizeof end);
        std::memcpy(&b.colors[i * 6], startColor, sizeof startColor);
        std::memcpy(&b.colors[i * 6 + 3], endColor, sizeof endColor);
    }
    return b;
}

void PixelProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, GlTestCanvas::Width(), 0, GlTestCanvas::Height(), -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

enum class Draw { Lines, StartPoints, EndPoints, Recoloured };

wxImage Render(IVertexData& buffer, Draw what) {
    if (!GlTestCanvas::Begin()) return {};
    PixelProjection();
    switch (what) {
        case Draw::Lines: buffer.DrawLines(); break;
        case Draw::StartPoints: buffer.DrawPoints(false); break;
        case Draw::EndPoints: buffer.DrawPoints(true); break;
        case Draw::Recoloured: {
            const RayBlocks other = MakeRays(buffer.PrimitiveCount(), 1.0f);
            buffer.UpdateColors(other.colors.get());
            buffer.DrawLines();
            buffer.DrawPoints(true);
            break;
        }
    }
    return GlTestCanvas::Read();
}

int DifferentPixels(const wxImage& a, const wxImage& b) {
    if (a.GetSize() != b.GetSize()) return -1;
    int different = 0;
    const size_t pixels = size_t(a.GetWidth()) * size_t(a.GetHeight());
    for (size_t i = 0; i < pixels; ++i)
        if (std::memcmp(a.GetData() + 3 * i, b.GetData() + 3 * i, 3) != 0) ++different;
    return different;
}

// Every binding the buffer may touch is 0 again and no error is pending.
void ExpectCleanState() {
    GLint arrayBuffer = -1, elementBuffer = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    EXPECT_EQ(arrayBuffer, 0);
    EXPECT_EQ(elementBuffer, 0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

class HardwareVertexBuffer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GlTestCanvas::Begin()); }
    void TearDown() override { SetBufferFaultForTesting(nullptr); }
};

struct FaultCase {
    const char* name;
    BufferStep failing;
    bool injected;
    bool verticesOnCard;  // when the driver has buffer objects
    bool indicesOnCard;
};
const FaultCase kFaultCases[] = {
    {"no fault", BufferStep::ArrayStore, false, true, true},
    {"card out of memory for the vertices", BufferStep::ArrayStore, true, false, false},
    {"card out of memory for the indices alone", BufferStep::ElementStore, true, true, false},
    {"element buffer maps to no pointer", BufferStep::ElementMap, true, true, true},
    {"array buffer maps to no pointer", BufferStep::ArrayMap, true, true, true},
};

}  // namespace

TEST_F(HardwareVertexBuffer, RaysFromTheCardAndFromClientArraysGiveEqualPixels) {
    RayBlocks clientBlocks = MakeRays(kRays);
    CHardwareVertexBuffer client(std::move(clientBlocks.positions), std::move(clientBlocks.colors), kRays, false);
    EXPECT_FALSE(client.VerticesOnCard());
    EXPECT_FALSE(client.IndicesOnCard());
    const Draw draws[] = {Draw::Lines, Draw::StartPoints, Draw::EndPoints, Draw::Recoloured};
    std::vector<wxImage> reference;
    for (Draw d : draws) reference.push_back(Render(client, d));
    EXPECT_GT(LitPixels(reference[0], 0, 0, GlTestCanvas::Width(), GlTestCanvas::Height()), int(kRays) * 20);

    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        SetBufferFaultForTesting([&c](BufferStep step) { return c.injected && step == c.failing; });
        RayBlocks blocks = MakeRays(kRays);
        CHardwareVertexBuffer buffer(std::move(blocks.positions), std::move(blocks.colors), kRays, true);
        SetBufferFaultForTesting(nullptr);
        EXPECT_EQ(buffer.PrimitiveCount(), kRays);
        if (HasBufferObjects()) {
            EXPECT_EQ(buffer.VerticesOnCard(), c.verticesOnCard);
            EXPECT_EQ(buffer.IndicesOnCard(), c.indicesOnCard);
        } else {
            EXPECT_FALSE(buffer.VerticesOnCard()) << "no buffer objects: client arrays";
        }
        ExpectCleanState();
        for (size_t i = 0; i < std::size(draws); ++i) {
            SCOPED_TRACE(int(draws[i]));
            EXPECT_EQ(DifferentPixels(Render(buffer, draws[i]), reference[i]), 0);
            ExpectCleanState();
        }
    }
}

TEST_F(HardwareVertexBuffer, PointsTakeTheStartOrTheEndColour) {
    RayBlocks blocks = MakeRays(kRays);
    CHardwareVertexBuffer buffer(std::move(blocks.positions), std::move(blocks.colors), kRays, HasBufferObjects());
    // Ray 0 starts at (15, 15): its start colour is (1, 0, 0), its end colour (0, 1, 0).
    const wxImage starts = Render(buffer, Draw::StartPoints);
    const wxImage ends = Render(buffer, Draw::EndPoints);
    const int row = GlTestCanvas::Height() - 1 - 15;
    EXPECT_GT(starts.GetRed(15, row), 240);
    EXPECT_LT(starts.GetGreen(15, row), 16);
    EXPECT_LT(ends.GetRed(15, row), 16);
    EXPECT_GT(ends.GetGreen(15, row), 240);
    // Only the start points are drawn: nothing at the end point (35, 40).
    EXPECT_EQ(LitPixels(ends, 33, 38, 38, 43), 0);
}

TEST_F(HardwareVertexBuffer, NoRaysDrawNothing) {
    for (bool card : {false, true}) {
        SCOPED_TRACE(card);
        RayBlocks blocks = MakeRays(0);
        CHardwareVertexBuffer buffer(std::move(blocks.positions), std::move(blocks.colors), 0, card);
        CHardwareVertexBuffer missing(nullptr, nullptr, 5, card);  // no blocks: treated as empty
        EXPECT_EQ(missing.PrimitiveCount(), 0u);
        for (IVertexData* b : {static_cast<IVertexData*>(&buffer), static_cast<IVertexData*>(&missing)}) {
            for (Draw d : {Draw::Lines, Draw::StartPoints, Draw::Recoloured})
                EXPECT_EQ(LitPixels(Render(*b, d), 0, 0, GlTestCanvas::Width(), GlTestCanvas::Height()), 0);
            b->DrawTriangles();  // the wrong form draws nothing either
        }
        ExpectCleanState();
    }
}

namespace {
// Two overlapping triangles: red at z = +5, green at z = -5, and a blue one
// of its own. Drawn with the depth test, the z mirroring decides which of
// red and green is in front.
struct Mesh {
    FernVertex vertices[9] = {
        {-60, -40, 5, 1, 0, 0, 1},  {40, -40, 5, 1, 0, 0, 1},  {-10, 50, 5, 1, 0, 0, 1},
        {-40, -50, -5, 0, 1, 0, 1}, {60, -50, -5, 0, 1, 0, 1}, {10, 40, -5, 0, 1, 0, 1},
        {70, 50, 0, 0, 0, 1, 1},    {100, 50, 0, 0, 0, 1, 1},  {85, 80, 0, 0, 0, 1, 1},
    };
    FernVertex normals[9] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1},
                             {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    FernTriangle triangles[3] = {{{0, 1, 2}}, {{3, 4, 5}}, {{6, 7, 8}}};
};

wxImage RenderMesh(IVertexData& buffer) {
    if (!GlTestCanvas::Begin()) return {};
    const double aspect = double(GlTestCanvas::Width()) / GlTestCanvas::Height();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100 * aspect, 100 * aspect, -100, 100, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    buffer.DrawTriangles();
    glDisable(GL_DEPTH_TEST);
    return GlTestCanvas::Read();
}
}  // namespace

TEST_F(HardwareVertexBuffer, MeshFromTheCardAndFromClientArraysIsMirroredAlike) {
    Mesh mesh;
    CHardwareVertexBuffer client(mesh.vertices, mesh.normals, 9, mesh.triangles, 3, false);
    EXPECT_EQ(client.PrimitiveCount(), 3u);
    const wxImage reference = RenderMesh(client);
    ExpectCleanState();
    // Where red and green overlap, green is in front: z is mirrored, so the
    // triangle at z = -5 comes nearer than the one at z = +5.
    const int cx = GlTestCanvas::Width() / 2, cy = GlTestCanvas::Height() / 2;
    EXPECT_GT(reference.GetGreen(cx, GlTestCanvas::Height() - 1 - cy), 240);
    EXPECT_EQ(reference.GetRed(cx, GlTestCanvas::Height() - 1 - cy), 0);

    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        SetBufferFaultForTesting([&c](BufferStep step) { return c.injected && step == c.failing; });
        CHardwareVertexBuffer buffer(mesh.vertices, mesh.normals, 9, mesh.triangles, 3, true);
        SetBufferFaultForTesting(nullptr);
        if (HasBufferObjects()) {
            EXPECT_EQ(buffer.VerticesOnCard(), c.verticesOnCard);
            EXPECT_EQ(buffer.IndicesOnCard(), c.indicesOnCard);
        }
        EXPECT_EQ(DifferentPixels(RenderMesh(buffer), reference), 0);
        ExpectCleanState();
    }
}

TEST_F(HardwareVertexBuffer, TriangleWithAStrayCornerIsLeftOut) {
    Mesh mesh;
    mesh.triangles[2].corners[1] = 9;  // one past the vertices
    for (bool card : {false, true}) {
        SCOPED_TRACE(card);
        CHardwareVertexBuffer buffer(mesh.vertices, mesh.normals, 9, mesh.triangles, 3, card);
        EXPECT_EQ(buffer.PrimitiveCount(), 2u);
        const wxImage image = RenderMesh(buffer);
        // The blue triangle (x 70..100) is gone; red and green end at x = 60.
        const int x65 = GlTestCanvas::Width() / 2 + int(65.0 * GlTestCanvas::Height() / 200.0);
        EXPECT_EQ(LitPixels(image, x65, 0, GlTestCanvas::Width(), GlTestCanvas::Height()), 0);
        EXPECT_GT(LitPixels(image, 0, 0, x65, GlTestCanvas::Height()), 1000);
        ExpectCleanState();
    }
}

TEST_F(HardwareVertexBuffer, FactoryMakesGlBuffers) {
    CGlVertexDataFactory factory;
    RayBlocks blocks = MakeRays(3);
    auto buffer = factory.CreateRayBuffer(std::move(blocks.positions), std::move(blocks.colors), 3, HasBufferObjects());
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->PrimitiveCount(), 3u);
    EXPECT_GT(LitPixels(Render(*buffer, Draw::Lines), 0, 0, 120, 60), 20);
}

// Proves that each of the two runs tests what it claims: buffer objects on a
// normal run, none when Mesa is told to report OpenGL 1.4.
TEST(GlDriver, BufferObjectsFollowTheReportedVersion) {
    ASSERT_TRUE(GlTestCanvas::Begin());
    const char* override = std::getenv("MESA_GL_VERSION_OVERRIDE");
    const bool old = override && std::string(override) == "1.4";
    EXPECT_EQ(HasBufferObjects(), !old) << "GL_VERSION " << reinterpret_cast<const char*>(glGetString(GL_VERSION));
}
