// A far-field document's solid written as VRML.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "farfield/FarFieldLoader.h"
#include "farfield/LdtFile.h"
#include "farfield/VrmlExport.h"
#include "support/Fakes.h"

TEST(VrmlExport, WritesTheSolidAtTheUnzoomedExtentAndFailsCleanly) {
    RecordingMessages messages;
    TempDir dir;
    const std::unique_ptr<IFernInterface> far = LoadFarFieldFile(std::string(LS_SHARED_DATA_DIR) + "/ies/cu_3.IES",
                                                                 "IES");
    auto* ldt = dynamic_cast<LDTFile*>(far.get());
    ASSERT_TRUE(ldt);
    const float extent = ldt->GetSceneExtent();
    ldt->Zoom(1);  // zooming must not change the exported sizes
    ScopedGermanLocale german;
    const std::string path = dir.File("cu_3.vrml");
    ASSERT_TRUE(ExportVrml(*ldt, path));
    const std::string scene = ReadBytes(path);
    const float s = extent / 2.25f;
    char viewpoint[64];
    std::snprintf(viewpoint, sizeof viewpoint, "position 0 %f %f", 0.25f * s, 3.0f * s);
    for (char& c : viewpoint)
        if (c == ',') c = '.';
    EXPECT_NE(scene.find(viewpoint), std::string::npos) << viewpoint;
    std::size_t lines = 0;
    for (char c : scene) lines += c == '\n';
    // Two lines per vertex (colour, position) and one per triangle at least.
    EXPECT_GT(lines, 2 * ldt->solid.vertices.size() + ldt->solid.triangles.size());

    // An unwritable place: an error naming it, and the old file untouched.
    const std::string kept = dir.File("kept.vrml");
    WriteBytes(kept, "old");
    chmod(dir.Path().c_str(), 0500);
    const bool written = ExportVrml(*ldt, kept);
    chmod(dir.Path().c_str(), 0700);
    if (getuid() != 0) {
        EXPECT_FALSE(written);
        EXPECT_EQ(ReadBytes(kept), "old");
        ASSERT_FALSE(messages.Texts().empty());
        EXPECT_NE(messages.Texts().back().find(kept), std::string::npos);
    }
    EXPECT_FALSE(ExportVrml(*ldt, dir.File("no/such/dir.vrml")));
    EXPECT_FALSE(ExportVrml(*ldt, dir.Path()));
}
