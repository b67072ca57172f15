// The mirror and symmetry edits of the far-field document: one undoable
// snapshot each, the solid and flux following the table, the pick mode
// ended, and refusal while another far-field edit runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "farfield/FarFieldEdit.h"
#include "farfield/FarFieldSymmetry.h"
#include "farfield/LdtFile.h"
#include "support/Fakes.h"
#include "support/FarFieldEditFakes.h"

namespace {
std::string LdtPath(const std::string& name) { return std::string(LS_SHARED_DATA_DIR) + "/ldt/" + name; }

// Members are built in declaration order, so the recording fakes exist before the document loads
// its file.
struct Loaded {
    RecordingMessages messages;
    RecordingEditHost host;
    LDTFile doc;
    explicit Loaded(const char* name) { EXPECT_TRUE(doc.Load(LdtPath(name))); }
    std::vector<float> Table() const { return doc.GetInfo()->intensities; }
};

// The pick mode and cutting plane as the tools window's check box and
// plane steps leave them.
void PickAt(LDTFile& doc, int32_t mode, int32_t plane) {
    // Sets the modes and the cutting plane as the tools window would leave them; the plane must be
    // below the file's C plane count.
    doc.pickMode = mode;
    doc.mirrorMode = 1;
    doc.cuttingPlaneIndex = plane;
    doc.cuttingPlaneAngle = doc.GetInfo()->cAngles[size_t(plane)];
}

// Rebuilds a solid from the current table and requires the document's solid to match it vertex by
// vertex.
void ExpectSolidOfTable(LDTFile& doc) {
    const PhotometricSolid fresh = BuildPhotometricSolid(*doc.GetInfo(), false);
    ASSERT_EQ(doc.solid.vertices.size(), fresh.vertices.size());
    for (size_t i = 0; i < fresh.vertices.size(); ++i)
        ASSERT_TRUE(SamePosition(doc.solid.vertices[i], fresh.vertices[i])) << i;
}
}  // namespace

TEST(MirrorHalf, CopiesTheSideUnderThePointerAsOneUndoableEdit) {
    for (const uint8_t side : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(side));
        Loaded file("pyldt_sample3.ldt");
        LDTFile& doc = file.doc;
        const std::vector<float> before = file.Table();
        // A smoothing topology is built here so the test can see the mirror drop it.
        doc.EnsureSmoothMesh();
        PickAt(doc, 1, 3);  // C 45 of 24 planes, about which the file is not symmetric
        doc.cuttingPlaneSide = side;
        // Pushing a snapshot and undoing it leaves one redo step, which the mirror must clear.
        doc.PushUndo();
        doc.Undo();
        ASSERT_TRUE(doc.CanRedo());
        file.host.toolsUpdates = 0;
        file.host.overlays.clear();
        file.host.overlayBars.clear();

        doc.MirrorHalf();
        // The expected table is a clone of the record with its pre-edit values, mirrored directly
        // with the same plane and side.
        TLdtInfo expected = *doc.CloneInfo();
        expected.intensities = before;
        MirrorPlanes(expected, 3, side == 1);
        EXPECT_EQ(file.Table(), expected.intensities);
        EXPECT_NE(file.Table(), before);
        EXPECT_EQ(doc.undoStack.size(), 1u);
        EXPECT_FALSE(doc.CanRedo());
        EXPECT_EQ(doc.pickMode, 0);
        EXPECT_EQ(doc.mirrorMode, 0);
        EXPECT_FALSE(doc.saved);
        EXPECT_FALSE(doc.smoothMesh) << "the next smoothing builds the topology of the new solid";
        ExpectSolidOfTable(doc);
        EXPECT_FLOAT_EQ(doc.GetInfo()->fluxPercentage, FluxPercentage(doc.GetInfo()->ComputeFlux(), doc.fluxAtLoad));
        // The edit must first show "Processing..." without a progress bar and finish by clearing
        // the overlay.
        ASSERT_GE(file.host.overlays.size(), 2u);
        EXPECT_EQ(file.host.overlays.front(), "Processing...");
        EXPECT_FALSE(file.host.overlayBars.front());
        EXPECT_EQ(file.host.overlays.back(), "");
        EXPECT_EQ(file.host.toolsUpdates, 1) << "the tools window follows the new table and the ended mode";

        doc.Undo();
        EXPECT_EQ(file.Table(), before);
    }
}

// Symmetrizing about plane 10 twice leaves the table unchanged yet still pushes a snapshot and
// marks the document unsaved. Making it rotationally symmetric twice agrees within a relative
// 1e-4, the rounding of the float row means. Two undos then return to the plane-symmetric table.
TEST(SymmetryEdits, EachIsOneSnapshotAndRepeatsChangeNothing) {
    Loaded file("pyldt_sample6.ldt");
    LDTFile& doc = file.doc;
    PickAt(doc, 2, 10);
    doc.SymmetrizeAboutPlane();
    const std::vector<float> once = file.Table();
    EXPECT_EQ(doc.pickMode, 0);
    EXPECT_EQ(doc.mirrorMode, 0);
    doc.saved = true;
    doc.SymmetrizeAboutPlane();
    EXPECT_EQ(file.Table(), once);
    EXPECT_EQ(doc.undoStack.size(), 2u) << "still an edit";
    EXPECT_FALSE(doc.saved);
    ExpectSolidOfTable(doc);

    doc.pickMode = 1;
    doc.MakeRotationallySymmetric();
    const std::vector<float> round = file.Table();
    EXPECT_EQ(doc.pickMode, 1) << "rotational symmetry leaves the pick mode";
    doc.MakeRotationallySymmetric();
    for (size_t k = 0; k < round.size(); ++k) EXPECT_NEAR(file.Table()[k], round[k], 1e-4f * round[k]);
    EXPECT_EQ(doc.undoStack.size(), 4u);
    ExpectSolidOfTable(doc);
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(file.Table(), once);
}

// Starting from plane 3, the search moves both the cutting plane index and its angle to the plane
// found. It is not an edit, so nothing is pushed and the document stays saved.
TEST(FindSymmetryPlane, RealFilesThroughTheDocument) {
    struct Case {
        const char* name;
        float angle;
    };
    const Case cases[] = {{"pyldt_sample2.ldt", 0}, {"pyldt_sample6.ldt", 90}, {"pyldt_sample3.ldt", 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded file(c.name);
        file.doc.cuttingPlaneIndex = 3;
        file.doc.cuttingPlaneAngle = file.doc.GetInfo()->cAngles[3];
        file.doc.FindSymmetryPlane();
        EXPECT_FLOAT_EQ(file.doc.cuttingPlaneAngle, c.angle);
        EXPECT_FLOAT_EQ(file.doc.GetInfo()->cAngles[size_t(file.doc.cuttingPlaneIndex)], c.angle);
        EXPECT_FALSE(file.doc.CanUndo()) << "not an edit";
        EXPECT_TRUE(file.doc.saved);
    }
}

TEST(SymmetryEdits, RefusedWhileAnotherFarFieldEditYields) {
    Loaded file("pyldt_sample3.ldt");
    LDTFile& doc = file.doc;
    PickAt(doc, 1, 2);
    int attempts = 0;
    // A rotation's yields deliver a right click, "Find" and the other edits.
    file.host.onYield = [&] {
        ++attempts;
        const std::vector<float> table = file.Table();
        const size_t snapshots = doc.undoStack.size();
        doc.MirrorHalf();
        doc.SymmetrizeAboutPlane();
        doc.MakeRotationallySymmetric();
        doc.FindSymmetryPlane();
        EXPECT_EQ(file.Table(), table);
        EXPECT_EQ(doc.undoStack.size(), snapshots);
        EXPECT_EQ(doc.cuttingPlaneIndex, 2);
        EXPECT_EQ(doc.pickMode, 1);
    };
    // With a tick of 1 every paced step of the rotation yields, so the refusals are tried many
    // times.
    file.host.tick = 1;  // every paced step is due
    doc.Rotate(0, 0, 30);
    file.host.onYield = nullptr;
    EXPECT_GT(attempts, 0);
    EXPECT_EQ(doc.undoStack.size(), 1u);
    // Nothing was kept for later: the refused requests are gone.
    EXPECT_EQ(doc.pickMode, 1);
    // Once the rotation has ended the search runs again, so it moves the plane away from 2.
    doc.FindSymmetryPlane();
    EXPECT_NE(doc.cuttingPlaneIndex, 2);
}
