// The VRML scene of a photometric solid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "farfield/VrmlScene.h"
#include "support/Fakes.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Braces and brackets close in order, outside strings and comments.
bool Balanced(const std::string& text) {
    // open is a stack of unclosed openers, and each closer must match the last one pushed. For
    // example, "{[}" fails at the }.
    std::string open;
    bool inString = false, inComment = false;
    for (char c : text) {
        if (inComment) {
            // A # comment runs to the end of its line. The newline itself ends it and is otherwise
            // skipped.
            inComment = c != '\n';
            continue;
        }
        // The quote toggle comes before the comment and bracket checks, so # and brackets inside a
        // string are ignored.
        if (c == '"') inString = !inString;
        if (inString) continue;
        if (c == '#') inComment = true;
        else if (c == '{' || c == '[') open += c;
        else if (c == '}' || c == ']') {
            if (open.empty() || open.back() != (c == '}' ? '{' : '[')) return false;
            open.pop_back();
        }
    }
    // An unclosed string counts as unbalanced, just as an unclosed bracket does.
    return open.empty() && !inString;
}

}  // namespace

// Sizes scale with extent / 2.25. At 2.25 the viewpoint is at 0 0.25 3, the axis labels use scale
// 0.2, and they sit 1.4 out along their axes.
TEST(VrmlScene, SizesFollowTheSceneExtent) {
    ScopedGermanLocale german;
    std::vector<FernVertex> vertices(3);
    // The fourth to sixth values come out as the vertex colour, as the colour list at 362 shows.
    vertices[0] = {1.5f, 0, 2, 1, 0.5f, 0.25f, 1};
    vertices[1] = {0, 1, 0, 0, 0, 1, 1};
    vertices[2] = {0, 0, -0.125f, 0.1f, 0.2f, 0.3f, 1};
    const std::string scene = BuildVrmlScene(vertices, {0, 1, 2, 2, 1, 0}, 2.25f, 2026);
    EXPECT_EQ(scene.rfind("#VRML V2.0 utf8\n\n# ", 0), 0u);
    EXPECT_TRUE(Contains(scene, "2026"));
    EXPECT_TRUE(Contains(scene, "position 0 0.250000 3.000000"));
    EXPECT_TRUE(Contains(scene, "scale 0.200000 0.200000 0.200000"));
    EXPECT_TRUE(
        Contains(scene,
                 "DEF Z Transform {\n\tscale 0.200000 0.200000 0.200000\n\ttranslation 0.000000 0.050000 1.400000"));
    EXPECT_TRUE(
        Contains(scene,
                 "DEF X Transform {\n\tscale 0.200000 0.200000 0.200000\n\ttranslation 1.400000 0.050000 0.000000"));
    EXPECT_TRUE(Contains(scene, "translation 0.200000 1.400000 0.000000"));
    EXPECT_TRUE(Contains(scene, "scale 0.019624 0.984487 0.019624"));
    EXPECT_TRUE(Contains(scene, "string \"+Y\""));
    // Colours, then positions with z negated, then the triangles.
    EXPECT_TRUE(Contains(scene, " color [ \n1 0.5 0.25\n0 0 1\n0.1 0.2 0.3\n ]"));
    // z is negated: 2 becomes -2 and -0.125 becomes 0.125.
    EXPECT_TRUE(Contains(scene, "point [ \n1.5 0 -2\n0 1 0\n0 0 0.125\n\t\t  ]"));
    // Each triangle lists its three corner indices and ends with -1.
    EXPECT_TRUE(Contains(scene, "coordIndex [\n0 1 2 -1\n2 1 0 -1\n\t]\n }\n}"));
    EXPECT_EQ(scene.back(), '}');
    EXPECT_TRUE(Balanced(scene));
}

TEST(VrmlScene, WithoutTrianglesTheSceneIsStillComplete) {
    const std::string scene = BuildVrmlScene({}, {}, 9.0f, 2026);
    // An extent of 9 gives a factor of 4, so the viewpoint 0 0.25 3 becomes 0 1 12.
    EXPECT_TRUE(Contains(scene, "position 0 1.000000 12.000000"));
    EXPECT_TRUE(Contains(scene, "coordIndex [\n\t]\n }\n}"));
    EXPECT_TRUE(Balanced(scene));
}

// A VRML reader of its own (tovrmlx3d, Debian package view3dscene) parses the
// scene: it exits 0 on errors too, so its complaints are read from stderr.
TEST(VrmlScene, AnIndependentReaderParsesItWithoutComplaint) {
    if (access("/usr/bin/tovrmlx3d", X_OK) != 0) GTEST_SKIP() << "tovrmlx3d (view3dscene) is not installed";
    TempDir dir;
    std::vector<FernVertex> vertices;
    std::vector<uint32_t> corners;
    // A 4 by 4 grid of vertices. Its z grows with c * g, so the surface is not flat.
    for (int g = 0; g < 4; ++g)
        for (int c = 0; c < 4; ++c) vertices.push_back({float(c), float(g), float(c * g) / 3, 0.5f, 0.25f, 1, 1});
    // Nine triangles, one per grid cell. Each joins a vertex, its neighbour in the same row, and
    // the vertex one row up (index + 4).
    for (uint32_t g = 0; g < 3; ++g)
        for (uint32_t c = 0; c < 3; ++c) corners.insert(corners.end(), {g * 4 + c, g * 4 + c + 1, g * 4 + c + 4});
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "no triangles" : "a mesh");
        WriteBytes(dir.File("solid.wrl"), BuildVrmlScene(empty ? std::vector<FernVertex>() : vertices,
                                                         empty ? std::vector<uint32_t>() : corners, 3.5f, 2026));
        const std::string command = "/usr/bin/tovrmlx3d '" + dir.File("solid.wrl") + "' > '" + dir.File("out.x3dv") +
                                    "' 2> '" + dir.File("err.txt") + "'";
        // The command also fails if the shell cannot run it. A zero status alone proves nothing,
        // so the checks below read the files.
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(ReadBytes(dir.File("err.txt")), "");
        // The output must hold an IndexedFaceSet even in the case with no triangles.
        EXPECT_NE(ReadBytes(dir.File("out.x3dv")).find("IndexedFaceSet"), std::string::npos);
    }
}
