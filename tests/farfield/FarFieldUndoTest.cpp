// The far-field document's undo and redo stacks, driven through the edits
// that push them, against a recording host and plane-choices window.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "farfield/Eulumdat.h"
#include "farfield/LdtFile.h"
#include "support/Fakes.h"
#include "support/FarFieldEditFakes.h"

namespace {
std::string Sample(const char* name) { return std::string(LS_SHARED_DATA_DIR) + "/ldt/" + name; }

// Everything a snapshot holds, compared bit for bit (the saved bytes stand
// for the record's header).
bool SameState(const FernSnapshot& a, const FernSnapshot& b) {
    auto sameBytes = [](const auto& x, const auto& y) {
        return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0);
    };
    return sameBytes(a.vertices, b.vertices) && sameBytes(a.normals, b.normals) &&
           sameBytes(a.triangles, b.triangles) && a.triangleCount == b.triangleCount &&
           sameBytes(a.info->intensities, b.info->intensities) && sameBytes(a.info->cAngles, b.info->cAngles) &&
           sameBytes(a.info->gammaAngles, b.info->gammaAngles) && a.info->fluxPercentage == b.info->fluxPercentage &&
           WriteEulumdat(*a.info, "x") == WriteEulumdat(*b.info, "x");
}

struct Loaded {
    RecordingMessages messages;
    RecordingEditHost host;
    RecordingPlaneChoicesFactory choices;
    LDTFile doc;
    explicit Loaded(const char* name = "pyldt_sample2.ldt") { EXPECT_TRUE(doc.Load(Sample(name))); }
    std::pair<size_t, size_t> Stacks() const { return {doc.undoStack.size(), doc.redoStack.size()}; }
};
}  // namespace

TEST(FarFieldUndo, EditUndoRedoRevertScenarios) {
    using Stacks = std::pair<size_t, size_t>;
    Loaded f;
    const FernSnapshot loaded = f.doc.TakeSnapshot();
    EXPECT_FALSE(f.doc.CanUndo());
    EXPECT_FALSE(f.doc.CanRedo());

    // On empty stacks undo, redo and revert do nothing, and show nothing.
    f.doc.Undo();
    f.doc.Redo();
    f.doc.Revert();
    EXPECT_TRUE(SameState(f.doc.TakeSnapshot(), loaded));
    EXPECT_TRUE(f.host.overlays.empty());
    EXPECT_EQ(f.host.toolsUpdates, 0);

    f.doc.Rotate(90, 0, 0);
    const FernSnapshot rotated = f.doc.TakeSnapshot();
    EXPECT_EQ(f.Stacks(), Stacks(1, 0));
    EXPECT_FALSE(f.doc.saved);
    f.doc.Undo();
    EXPECT_EQ(f.Stacks(), Stacks(0, 1));
    EXPECT_TRUE(SameState(f.doc.TakeSnapshot(), loaded));
    EXPECT_EQ(f.host.toolsUpdates, 1);
    f.doc.Redo();
    EXPECT_EQ(f.Stacks(), Stacks(1, 0));
    EXPECT_TRUE(SameState(f.doc.TakeSnapshot(), rotated));

    // A second edit after an undo empties the redo stack.
    f.doc.Undo();
    f.doc.Rotate(0, 0, 45);
    EXPECT_EQ(f.Stacks(), Stacks(1, 0));
    f.doc.Rotate(0, 30, 0);
    EXPECT_EQ(f.Stacks(), Stacks(2, 0));
    f.doc.Undo();
    EXPECT_EQ(f.Stacks(), Stacks(1, 1));

    // Revert: the state as loaded, both stacks empty, the overlay shown and hidden.
    f.host.overlays.clear();
    f.doc.Revert();
    EXPECT_EQ(f.Stacks(), Stacks(0, 0));
    EXPECT_TRUE(SameState(f.doc.TakeSnapshot(), loaded));
    ASSERT_GE(f.host.overlays.size(), 2u);
    EXPECT_EQ(f.host.overlays.front(), "Reloading...");
    EXPECT_EQ(f.host.overlays.back(), "");
    EXPECT_FALSE(f.doc.CanUndo());
    EXPECT_FALSE(f.doc.CanRedo());
}

TEST(FarFieldUndo, ResolutionUndoFollowsTheGridItRestores) {
    Loaded f;
    RecordingPlaneChoices& choices = *f.choices.last;
    // The user shows C 45 / 225 in the third choice: the 5-degree grid has it.
    choices.selections[2] = int(std::find(choices.texts.begin(), choices.texts.end(), "C_45.00 / C_225.00") -
                                choices.texts.begin());
    ASSERT_EQ(choices.Chosen(3), "C_45.00 / C_225.00");
    f.doc.EnsureSmoothMesh();
    const std::string before = WriteEulumdat(*f.doc.info, "x");

    ASSERT_TRUE(f.doc.ChangeResolution(2.5, 2.5));
    EXPECT_EQ(f.doc.info->Mc, 144);
    EXPECT_EQ(f.doc.info->Ng, 73);
    EXPECT_EQ(f.doc.smoothMesh, nullptr) << "built again by the smoothing that needs it";
    f.doc.EnsureSmoothMesh();
    // The user moves the cutting plane to a plane the 5-degree grid lacks.
    f.doc.cuttingPlaneIndex = 101;
    f.doc.cuttingPlaneAngle = 252.5f;
    choices.selections[2] = int(std::find(choices.texts.begin(), choices.texts.end(), "C_47.50 / C_227.50") -
                                choices.texts.begin());
    const int refills = choices.refills;

    f.doc.Undo();
    EXPECT_EQ(f.doc.info->Mc, 72);
    EXPECT_EQ(f.doc.info->Ng, 37);
    EXPECT_EQ(WriteEulumdat(*f.doc.info, "x"), before);
    EXPECT_EQ(f.doc.smoothMesh, nullptr) << "the mesh of the 2.5-degree grid goes";
    EXPECT_EQ(choices.refills, refills + 1);
    EXPECT_EQ(choices.Chosen(1), "C_0.00 / C_180.00");
    EXPECT_EQ(choices.Chosen(3), NoPlaneText) << "C 47.5 is gone: the choice takes its default";
    EXPECT_EQ(f.doc.cuttingPlaneIndex, 0);
    EXPECT_EQ(f.doc.cuttingPlaneAngle, 0.0f);

    // Redo to 2.5 degrees and back: pairs both grids have stay chosen.
    f.doc.Redo();
    choices.selections[2] = int(std::find(choices.texts.begin(), choices.texts.end(), "C_45.00 / C_225.00") -
                                choices.texts.begin());
    f.doc.cuttingPlaneIndex = 18;
    f.doc.cuttingPlaneAngle = 45;
    f.doc.Undo();
    EXPECT_EQ(choices.Chosen(3), "C_45.00 / C_225.00");
    EXPECT_EQ(f.doc.cuttingPlaneIndex, 9);
    EXPECT_EQ(f.doc.cuttingPlaneAngle, 45.0f);
}

TEST(FarFieldUndo, SameGridUndoKeepsTheSmoothingMeshBoundToTheRestoredVertices) {
    Loaded f;
    SmoothMesh* mesh = &f.doc.EnsureSmoothMesh();
    const int refills = f.choices.last->refills;
    f.doc.Rotate(0, 0, 90);
    f.doc.Undo();
    ASSERT_EQ(f.doc.smoothMesh.get(), mesh);
    EXPECT_EQ(f.choices.last->refills, refills) << "same C angles: the choices stay as they are";
    // Face geometry is that of the restored vertices.
    const std::unique_ptr<SmoothMesh> fresh = BuildSmoothMesh(f.doc.solid.vertices.data(), mesh->width, mesh->height,
                                                              0);
    ASSERT_EQ(fresh->faces.size(), mesh->faces.size());
    for (size_t i = 0; i < mesh->faces.size(); ++i) {
        EXPECT_EQ(mesh->faces[i].centroid.x, fresh->faces[i].centroid.x);
        EXPECT_EQ(mesh->faces[i].normal.z, fresh->faces[i].normal.z);
    }
}

TEST(FarFieldUndo, PopUndoRestoresWhatTheEditorApplied) {
    Loaded f;
    const FernSnapshot loaded = f.doc.TakeSnapshot();
    f.doc.PushUndo();
    EXPECT_EQ(f.Stacks(), std::make_pair(size_t(1), size_t(0)));
    f.doc.ScaleIntensities(2);
    EXPECT_EQ(f.doc.info->intensities[5], loaded.info->intensities[5] * 2);
    f.doc.PopUndo();
    EXPECT_EQ(f.Stacks(), std::make_pair(size_t(0), size_t(0)));
    EXPECT_TRUE(SameState(f.doc.TakeSnapshot(), loaded));
    f.doc.PopUndo();  // empty: nothing
    EXPECT_TRUE(SameState(f.doc.TakeSnapshot(), loaded));
}

TEST(FarFieldUndo, SnapshotOutlivesItsDocument) {
    FernSnapshot snapshot;
    std::vector<float> table;
    {
        Loaded f;
        snapshot = f.doc.TakeSnapshot();
        table = f.doc.info->intensities;
        f.doc.Rotate(10, 20, 30);
        f.doc.ChangeResolution(10, 10);
    }
    ASSERT_NE(snapshot.info, nullptr);
    EXPECT_EQ(snapshot.info->intensities, table);
    EXPECT_EQ(size_t(snapshot.triangleCount), snapshot.triangles.size());
    for (const FernTriangle& t : snapshot.triangles)
        for (uint32_t corner : t.corners) ASSERT_LT(corner, snapshot.vertices.size());
    snapshot.Release();
    EXPECT_EQ(snapshot.info, nullptr);
    EXPECT_TRUE(snapshot.vertices.empty());
    EXPECT_GT(snapshot.triangleCount, 0) << "the count stays";
}

TEST(FarFieldUndo, KeptSelectionsTakeDefaultsForPairsThatWent) {
    const std::vector<std::string> texts = PlanePairTexts(std::vector<float>{0, 90, 180, 270}.data(), 4);
    // texts: "No Plain", "C_0.00 / C_180.00", "C_90.00 / C_270.00"
    EXPECT_EQ(KeptPlaneSelections(texts, {"C_90.00 / C_270.00", "", "C_45.00 / C_225.00", "No Plain", ""}),
              (std::vector<int>{2, 2, 0, 0, 0}));
    EXPECT_EQ(KeptPlaneSelections(texts, {}), DefaultPlaneSelections(texts));
}

// A state that undo, redo, revert or the editor's restore bring back is as
// saved as it was when it was current: back at the file's state nothing is
// left to save, and after a save only the saved state is.
TEST(FarFieldUndo, TheSavedFlagTravelsWithTheState) {
    struct Case {
        const char* name;
        const char* steps;  // r rotate, u undo, d redo, v revert, s save, p push, o pop
        bool saved;
    };
    const Case cases[] = {
        {"an edit", "r", false},
        {"an edit undone", "ru", true},
        {"an edit undone and redone", "rud", false},
        {"two edits, one undone", "rru", false},
        {"two edits reverted", "rrv", true},
        {"the editor closed without saving", "po", true},
        {"an edit, then the editor closed without saving", "rpo", false},
        {"saved after an edit", "rs", true},
        {"saved after an edit, then undone", "rsu", false},
        {"saved, undone and redone", "rsud", true},
        {"saved after an edit, then reverted", "rsv", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded f;
        ASSERT_TRUE(f.doc.saved);
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
                case 'r': f.doc.Rotate(0, 0, 30); break;
                case 'u': f.doc.Undo(); break;
                case 'd': f.doc.Redo(); break;
                case 'v': f.doc.Revert(); break;
                case 's': ASSERT_TRUE(f.doc.Save(dir.File("saved.ldt"))); break;
                case 'p': f.doc.PushUndo(); break;
                case 'o': f.doc.PopUndo(); break;
            }
        }
        EXPECT_EQ(f.doc.saved, c.saved);
    }
}
