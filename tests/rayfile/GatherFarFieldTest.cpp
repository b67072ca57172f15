// The far field of a ray file gathered again at other steps, as a change of
// resolution asks: it must be the far field a load (or the step on show) at
// those steps would have given, and leave the document as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "FilterFixtures.h"
#include "core/Settings.h"
#include "rayfile/RayFileDocument.h"
#include "support/Fakes.h"

namespace {
// The process-wide steps a document takes its far-field grid from when it
// is made; put back whatever happens.
struct ScopedFarFieldSteps {
    ScopedFarFieldSteps(double c, double gamma) : c_(FarFieldCStep), gamma_(FarFieldGammaStep) {
        FarFieldCStep = c;
        FarFieldGammaStep = gamma;
    }
    ~ScopedFarFieldSteps() {
        FarFieldCStep = c_;
        FarFieldGammaStep = gamma_;
    }
    double c_, gamma_;
};

void ExpectSameField(const FarField& a, const FarField& b) {
    ASSERT_EQ(a.grid, b.grid);
    ASSERT_TRUE(a.cells && b.cells);
    EXPECT_EQ(0, std::memcmp(a.cells.get(), b.cells.get(), a.grid.Cells() * sizeof(double)));
    EXPECT_EQ(a.flux, b.flux);
}

FarField CopyOf(const FarField& field) {
    FarField copy;
    EXPECT_TRUE(copy.Allocate(field.grid));
    std::memcpy(copy.cells.get(), field.cells.get(), field.grid.Cells() * sizeof(double));
    copy.flux = field.flux;
    return copy;
}
}  // namespace

TEST(GatherFarField, GivesTheFieldOfTheStepOnShowAtTheNewStepsAndChangesNothing) {
    TempDir dir;
    RecordingMessages messages;
    const std::string path = dir.File("lamp.dat");
    WriteBytes(path, FormatFileBytes(RayFileZemax, SpreadRays(6000), 1.0f));
    const FarFieldGrid fine = FarFieldGrid::FromSteps(2.5, 2.5);
    ASSERT_EQ(fine.planes, 144);
    ASSERT_EQ(fine.Rows(), 73);

    std::vector<NamedStep> steps = StepsOfEveryKind();
    steps.insert(steps.begin(), NamedStep{"no filter", FilterState()});
    for (const int budget : {20000, 500}) {
        SCOPED_TRACE(budget == 20000 ? "every ray in memory" : "thinned: the file is streamed again");
        DATFile file;
        ASSERT_TRUE(file.Load(path, budget));
        for (const NamedStep& named : steps) {
            SCOPED_TRACE(named.name);
            if (named.step.flags != 0) {
                ASSERT_TRUE(file.ApplyFilter(&named.step, false));
            }
            const FarField before = CopyOf(file.farField);
            const int32_t stepBefore = file.currentStep;

            // The reference: a document made at the fine steps, showing the same step.
            std::unique_ptr<IFile> reference = CreateRayFileDocument(RayFileZemax);
            {
                const ScopedFarFieldSteps fineSteps(2.5, 2.5);
                ASSERT_TRUE(reference->Load(path, budget));
            }
            if (named.step.flags != 0) {
                ASSERT_TRUE(reference->ApplyFilter(&named.step, false));
            }
            ASSERT_EQ(reference->farField.grid, fine);

            FarField gathered;
            ASSERT_TRUE(file.GatherFarField(fine, gathered));
            ExpectSameField(gathered, reference->farField);
            // Never the global steps: they stay as they were.
            EXPECT_EQ(FarFieldCStep, 5.0);
            EXPECT_EQ(FarFieldGammaStep, 5.0);
            ExpectSameField(file.farField, before);
            EXPECT_EQ(file.currentStep, stepBefore);
        }
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(GatherFarField, AFileThatCanNoLongerBeReadLeavesTheOutputUntouched) {
    TempDir dir;
    RecordingMessages messages;
    const std::string path = dir.File("lamp.dat");
    WriteBytes(path, FormatFileBytes(RayFileZemax, SpreadRays(3000), 1.0f));
    DATFile file;
    ASSERT_TRUE(file.Load(path, 300));
    ASSERT_LT(file.loadedRayCount, file.rayCount) << "only a thinned set is held: the file must be read again";
    ASSERT_EQ(0, std::remove(path.c_str()));
    FarField out;
    EXPECT_FALSE(file.GatherFarField(FarFieldGrid::FromSteps(2.5, 2.5), out));
    EXPECT_FALSE(out.cells);
    EXPECT_FALSE(messages.Texts().empty()) << "the reason is told";
}
