// The far field of a ray-file data set: made from its rays, replaced once,
// and gathered again at other steps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "core/Settings.h"
#include "farfield/Eulumdat.h"
#include "farfield/FarField.h"
#include "farfield/FarFieldEdit.h"
#include "farfield/LdtFile.h"
#include "rayfile/FilterFixtures.h"
#include "rayfile/RayFileDocument.h"
#include "support/Fakes.h"
#include "view/DataSet.h"
#include "view/FarFieldOfRays.h"

namespace {
// A data set of a Zemax file of spread rays, loaded with `budget`.
struct RayDataSet {
    // Temporary file of 4000 spread Zemax rays, loaded into a data set with id 7.
    TempDir dir;
    std::string path = dir.File("lamp.dat");
    std::unique_ptr<DataSet> dataSet;

    explicit RayDataSet(int budget = 20000) {
        WriteBytes(path, FormatFileBytes(RayFileZemax, SpreadRays(4000), 1.0f));
        auto file = CreateRayFileDocument(RayFileZemax);
        // The default budget of 20000 loads all 4000 rays; a budget of 300 loads only part of
        // them.
        EXPECT_TRUE(file->Load(path, budget));
        dataSet = std::make_unique<DataSet>(std::move(file));
        dataSet->Id = 7;
    }
    IFile& Rays() { return *dataSet->RayFile; }
    // dynamic_cast to a reference throws std::bad_cast if the far field is not an LDTFile.
    LDTFile& Far() { return dynamic_cast<LDTFile&>(*dataSet->FarField); }
};
}  // namespace

TEST(FarFieldOfRays, TheRaysFarFieldBecomesTheDataSetsDocument) {
    RecordingMessages messages;
    RayDataSet rays;
    ASSERT_TRUE(SetFarFieldOfRays(*rays.dataSet, rays.Rays().farField));
    LDTFile& far = rays.Far();
    // The default 5-degree grid gives 360/5 = 72 C-planes and 37 gamma angles from 0 to 180
    // inclusive.
    EXPECT_EQ(far.GetCPlaneCount(), 72);
    EXPECT_EQ(far.GetGammaCount(), 37);
    const FarFieldGrid& grid = rays.Rays().farField.grid;
    EXPECT_FLOAT_EQ(far.GetInfo()->Intensity(10, 20), float(rays.Rays().farField.cells[grid.Index(10, 20)]));
    // The name is the file's stem, and the path and id are the data set's. The single lamp set
    // carries the rays' total flux.
    EXPECT_EQ(far.GetName(), "lamp");
    EXPECT_EQ(far.path, rays.path);
    EXPECT_EQ(far.id, 7);
    EXPECT_EQ(far.viewMode, FarFieldSolid);
    ASSERT_EQ(far.GetInfo()->lampSets.size(), 1u);
    EXPECT_NEAR(far.GetInfo()->lampSets[0].flux, rays.Rays().totalFlux, 0.01);

    // Replaced: the new document where the old one was drawn.
    far.SetViewportSize(300, 200);
    ASSERT_TRUE(SetFarFieldOfRays(*rays.dataSet, rays.Rays().farField));
    EXPECT_NE(&rays.Far(), &far);
    EXPECT_EQ(rays.Far().viewportWidth, 300);
    EXPECT_EQ(rays.Far().viewportHeight, 200);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(FarFieldOfRays, NothingToMakeAFarFieldOfChangesNothing) {
    RayDataSet rays;
    ASSERT_TRUE(SetFarFieldOfRays(*rays.dataSet, rays.Rays().farField));
    IFernInterface* before = rays.dataSet->FarField.get();
    FarField empty;
    // An empty far field, or a data set without rays, returns false and keeps the current
    // document.
    EXPECT_FALSE(SetFarFieldOfRays(*rays.dataSet, empty));
    EXPECT_EQ(rays.dataSet->FarField.get(), before);

    DataSet farOnly(std::make_unique<LDTFile>());
    IFernInterface* own = farOnly.FarField.get();
    EXPECT_FALSE(SetFarFieldOfRays(farOnly, rays.Rays().farField)) << "no rays: no far field of rays";
    EXPECT_EQ(farOnly.FarField.get(), own);
}

TEST(FarFieldOfRays, ChangeResolutionGathersTheRaysAgainAtTheNewSteps) {
    RecordingMessages messages;
    RayDataSet rays;
    ASSERT_TRUE(SetFarFieldOfRays(*rays.dataSet, rays.Rays().farField));
    LDTFile& far = rays.Far();
    far.compared = std::make_unique<LDTFile>();

    // Refused steps change nothing; the comparison stays too.
    for (const auto& steps : {std::pair{7.0, 5.0}, std::pair{5.0, 7.0}, std::pair{0.05, 5.0}, std::pair{-5.0, 5.0}}) {
        EXPECT_FALSE(ChangeFarFieldResolution(*rays.dataSet, steps.first, steps.second));
        EXPECT_EQ(far.GetCPlaneCount(), 72);
        EXPECT_TRUE(far.saved);
    }
    ASSERT_TRUE(far.compared);
    // A ratio stated apart from the light the table holds keeps its
    // proportion to the light of the new table.
    far.GetInfo()->LORL = float(WrittenTableRatio(*far.GetInfo()) * 1.005);
    const float statedLorl = far.GetInfo()->LORL;

    // At 2.5 degrees there are 144 C-planes ending at 357.5 and 73 gammas ending at 180. The cells
    // match a fresh gather of the rays at that grid, and the global steps and the rays' own far
    // field stay at 5.
    ASSERT_TRUE(ChangeFarFieldResolution(*rays.dataSet, 2.5, 2.5));
    EXPECT_NEAR(far.GetInfo()->LORL / WrittenTableRatio(*far.GetInfo()), 1.005, 1e-5);
    EXPECT_EQ(&rays.Far(), &far) << "the same document takes the new grid";
    EXPECT_EQ(far.GetCPlaneCount(), 144);
    EXPECT_EQ(far.GetGammaCount(), 73);
    EXPECT_FLOAT_EQ(far.GetCAngles()[143], 357.5f);
    EXPECT_FLOAT_EQ(far.GetGammaAngles()[72], 180.0f);
    FarField expected;
    ASSERT_TRUE(rays.Rays().GatherFarField(FarFieldGrid::FromSteps(2.5, 2.5), expected));
    EXPECT_FLOAT_EQ(far.GetInfo()->Intensity(100, 30), float(expected.cells[expected.grid.Index(100, 30)]));
    EXPECT_FALSE(far.compared) << "the comparison is dropped";
    EXPECT_FALSE(far.saved) << "switching back to the rays would lose it";
    EXPECT_EQ(FarFieldCStep, 5.0);
    EXPECT_EQ(FarFieldGammaStep, 5.0);
    EXPECT_EQ(rays.Rays().farField.grid, FarFieldGrid::FromSteps(5, 5)) << "the rays keep their own far field";

    // One undo brings the rays' 5-degree far field back, one redo the new one.
    ASSERT_TRUE(far.CanUndo());
    EXPECT_FALSE(far.CanRedo());
    // Kind is set to far field so that Undo and Redo go to the far-field document. Undo restores
    // the 5-degree table and the stated LORL.
    rays.dataSet->Kind = KindFarField;
    rays.dataSet->Undo();
    EXPECT_EQ(far.GetCPlaneCount(), 72);
    EXPECT_EQ(far.GetGammaCount(), 37);
    EXPECT_FLOAT_EQ(far.GetInfo()->Intensity(10, 20),
                    float(rays.Rays().farField.cells[FarFieldGrid::FromSteps(5, 5).Index(10, 20)]));
    EXPECT_EQ(far.GetInfo()->LORL, statedLorl);
    rays.dataSet->Redo();
    EXPECT_EQ(far.GetCPlaneCount(), 144);
    EXPECT_TRUE(messages.Texts().empty());
}

// Without rays the far field samples its own solid at the new steps.
TEST(FarFieldOfRays, AFarFieldWithoutRaysResamplesItsSolid) {
    RayDataSet rays;
    auto own = FarFieldDocumentOfRays(rays.Rays(), rays.Rays().farField);
    ASSERT_TRUE(own);
    DataSet farOnly(std::move(own));
    // 10 degrees gives 36 C-planes and 19 gammas, and the change can be undone; 7 degrees is
    // refused and leaves 36.
    ASSERT_TRUE(ChangeFarFieldResolution(farOnly, 10, 10));
    EXPECT_EQ(farOnly.FarField->GetCPlaneCount(), 36);
    EXPECT_EQ(farOnly.FarField->GetGammaCount(), 19);
    EXPECT_TRUE(farOnly.FarField->CanUndo());
    EXPECT_FALSE(ChangeFarFieldResolution(farOnly, 7, 10));
    EXPECT_EQ(farOnly.FarField->GetCPlaneCount(), 36);
}

// While an edit of the far field runs, the far field of new rays waits.
TEST(FarFieldOfRays, ANewFarFieldWaitsWhileAnEditRuns) {
    RayDataSet rays;
    ASSERT_TRUE(SetFarFieldOfRays(*rays.dataSet, rays.Rays().farField));
    IFernInterface* before = rays.dataSet->FarField.get();
    {
        // While the guard lives, SetFarFieldOfRays refuses and keeps the old document; once the
        // guard's scope ends, it replaces it.
        FarFieldEditGuard edit;
        ASSERT_TRUE(edit);
        EXPECT_FALSE(SetFarFieldOfRays(*rays.dataSet, rays.Rays().farField));
        EXPECT_EQ(rays.dataSet->FarField.get(), before);
    }
    EXPECT_TRUE(SetFarFieldOfRays(*rays.dataSet, rays.Rays().farField));
    EXPECT_NE(rays.dataSet->FarField.get(), before);
}

TEST(FarFieldOfRays, RaysThatCanNoLongerBeReadLeaveTheFarFieldAsItWas) {
    RecordingMessages messages;
    // Only part of the rays was loaded, so a new resolution must read the file again. Once the
    // file is deleted the change fails, the table and saved flag stay, the comparison is still
    // dropped and a message is shown.
    RayDataSet rays(300);
    ASSERT_LT(rays.Rays().loadedRayCount, rays.Rays().rayCount);
    ASSERT_TRUE(SetFarFieldOfRays(*rays.dataSet, rays.Rays().farField));
    rays.Far().compared = std::make_unique<LDTFile>();
    ASSERT_EQ(0, std::remove(rays.path.c_str()));
    EXPECT_FALSE(ChangeFarFieldResolution(*rays.dataSet, 2.5, 2.5));
    EXPECT_EQ(rays.Far().GetCPlaneCount(), 72);
    EXPECT_TRUE(rays.Far().saved);
    EXPECT_FALSE(rays.Far().compared) << "dropped whatever the outcome";
    EXPECT_FALSE(messages.Texts().empty());
}
