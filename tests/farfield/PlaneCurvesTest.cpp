// The plane curves a far field keeps for the choices of its visible-planes
// window, through a fake window.
#include <gtest/gtest.h>

#include <algorithm>

#include "farfield/FarField.h"
#include "farfield/FarFieldLoader.h"
#include "farfield/LdtFile.h"
#include "support/Fakes.h"
#include "support/FarFieldEditFakes.h"

namespace {
using FakeChoices = RecordingPlaneChoices;
using FakeFactory = RecordingPlaneChoicesFactory;

// Every sample lies in the ldt folder under the shared data directory, so each test reads real LDT
// files.
std::string Sample(const char* name) { return std::string(LS_SHARED_DATA_DIR) + "/ldt/" + name; }
}  // namespace

// Loading makes the visible-planes window once through the factory and fills it. With the default
// selections, UpdatePlaneCurves builds one curve per chosen pair.
TEST(PlaneCurves, ChoicesDecideTheCurves) {
    RecordingMessages messages;
    FakeFactory factory;
    LDTFile doc;
    ASSERT_TRUE(doc.Load(Sample("pyldt_sample4.ldt")));
    ASSERT_EQ(factory.made, 1);
    // This reference to the window stays valid after the second load below, because the load
    // refills the same object instead of making a new one.
    FakeChoices& choices = *factory.last;
    // Entry 1 pairs C0 with C180 and entry 7 pairs C90 with C270, which matches the angles 0 and
    // 90 of the two curves built next.
    EXPECT_EQ(choices.texts[1], "C_0.00 / C_180.00");
    EXPECT_EQ(choices.texts[7], "C_90.00 / C_270.00");
    doc.UpdatePlaneCurves();
    ASSERT_EQ(doc.planeCurves.size(), 2u);
    // Colour levels go by choice slot: 0.6 for the first and 0.2 for the second. CurveColor in the
    // polar diagram turns these into red and blue.
    EXPECT_EQ(doc.planeCurves[0].colorLevel, 0.6f);
    EXPECT_EQ(doc.planeCurves[1].colorLevel, 0.2f);
    EXPECT_EQ(doc.planeCurves[1].angle, 90);
    // Both half-planes of the pair add 37 vertices each, so there are 74 in all.
    EXPECT_EQ(doc.planeCurves[0].VertexCount(), 2 * 37);
    EXPECT_GT(doc.planeCurves[0].maxRadius, 0);
    // The diagram points at the document's own vector, so every later rebuild shows without
    // calling SetCurves again.
    EXPECT_EQ(doc.polarDiagram.Curves(), &doc.planeCurves);
    // "No Plain" in choice 1 leaves one curve; a pair in choice 5 adds black.
    choices.selections[0] = 0;
    // Clearing slot 1 leaves only the slot-2 curve. It keeps level 0.2, so the level follows the
    // slot and not the curve's place in the list.
    doc.UpdatePlaneCurves();
    ASSERT_EQ(doc.planeCurves.size(), 1u);
    EXPECT_EQ(doc.planeCurves[0].colorLevel, 0.2f);
    // Entry 3 of slot 5 gives angle 30 at level 0.0, which CurveColor draws in black.
    choices.selections[4] = 3;
    doc.UpdatePlaneCurves();
    ASSERT_EQ(doc.planeCurves.size(), 2u);
    EXPECT_EQ(doc.planeCurves[1].colorLevel, 0.0f);
    EXPECT_EQ(doc.planeCurves[1].angle, 30);
    for (int& s : choices.selections) s = 0;
    doc.UpdatePlaneCurves();
    EXPECT_TRUE(doc.planeCurves.empty());
    // A second load keeps the window and lists its planes again.
    ASSERT_TRUE(doc.Load(Sample("lidrs_example.ldt")));
    // The reload does not call the factory again. It fills the same window a second time with this
    // file's 11 entries and resets the selections to {1, 6, 0, 0, 0}.
    EXPECT_EQ(factory.made, 1);
    EXPECT_EQ(choices.fills, 2);
    EXPECT_EQ(choices.texts.size(), 11u);
    EXPECT_EQ(choices.selections, (std::vector<int>{1, 6, 0, 0, 0}));
    doc.ShowVisiblePlanesWindow(true);
    EXPECT_TRUE(choices.shown);
}

// The compared far field takes its curves from the main document's window selections, and it also
// takes the main document's view mode.
TEST(PlaneCurves, ComparedFarFieldFollowsTheChoices) {
    RecordingMessages messages;
    FakeFactory factory;
    LDTFile doc;
    ASSERT_TRUE(doc.Load(Sample("pyldt_sample4.ldt")));
    auto compared = std::make_unique<LDTFile>();
    compared->isCompared = true;
    ASSERT_TRUE(compared->Load(Sample("pyldt_sample10.ldt")));
    // This raw pointer is kept before the move so the test can still inspect the compared document
    // once doc owns it.
    LDTFile* second = compared.get();
    doc.compared = std::move(compared);
    doc.SetViewMode(FarFieldWireframe);
    factory.last->selections = {1, 7, 0, 0, 0};
    doc.UpdatePlaneCurves();
    ASSERT_EQ(second->planeCurves.size(), 2u);
    EXPECT_EQ(second->planeCurves[0].colorLevel, 0.6f);
    EXPECT_EQ(second->planeCurves[1].colorLevel, 0.2f);
    EXPECT_EQ(second->viewMode, FarFieldWireframe);
    // The compared document's solid is checked to carry alpha 0.55 in its vertices.
    EXPECT_EQ(second->solid.vertices[0].a, 0.55f);
    doc.ClearCompared();
    EXPECT_FALSE(doc.compared);
}

// LoadFarFieldFile picks the reader from the extension argument and accepts LDT in any letter
// case. Asking for IES or TTL on LDT content fails, and the last message ends with the path.
TEST(FarFieldLoader, LdtInAnyCaseOpensImportsRefuseOtherContent) {
    RecordingMessages messages;
    TempDir dir;
    const std::string upper = dir.File("LAMP.LDT");
    // The copy gets an upper-case name, so both the file name and the extension argument are upper
    // case.
    WriteBytes(upper, ReadBytes(Sample("pyldt_sample4.ldt")));
    for (const char* extension : {"LDT", "ldt", "Ldt"}) {
        SCOPED_TRACE(extension);
        const std::unique_ptr<IFernInterface> far = LoadFarFieldFile(upper, extension);
        ASSERT_TRUE(far);
        EXPECT_EQ(far->GetCPlaneCount(), 24);
        EXPECT_EQ(far->viewMode, FarFieldPolarDiagram);
        EXPECT_EQ(far->path, upper);
    }
    EXPECT_TRUE(messages.Texts().empty());
    for (const char* extension : {"IES", "TTL"}) {
        EXPECT_FALSE(LoadFarFieldFile(Sample("pyldt_sample4.ldt"), extension));
        const std::string text = messages.Texts().back();
        // The tail of the message is compared with the full path, so the path must end the text.
        EXPECT_EQ(text.substr(text.size() - Sample("pyldt_sample4.ldt").size()), Sample("pyldt_sample4.ldt"));
    }
    // A file that does not exist yields a null pointer.
    EXPECT_FALSE(LoadFarFieldFile(dir.File("none.ldt"), "LDT"));
}

// The view shows the path with a bar while a far field loads, and never
// keeps the overlay up after the load, however it ended.
TEST(FarFieldLoader, OverlayShowsThePathWhileLoadingAndGoesWhateverTheEnd) {
    RecordingMessages messages;
    TempDir dir;
    // Cutting the file to 900 bytes makes the LDT read fail partway, which checks the teardown on
    // a failed load.
    WriteBytes(dir.File("cut.ldt"), ReadBytes(Sample("pyldt_sample7.ldt")).substr(0, 900));
    struct Case {
        std::string path;
        const char* extension;
        bool opens;
    };
    const Case cases[] = {
        {Sample("pyldt_sample7.ldt"), "LDT", true},
        {std::string(LS_SHARED_DATA_DIR) + "/ies/cu_3.IES", "IES", true},
        {dir.File("cut.ldt"), "ldt", false},
        {dir.File("none.ies"), "ies", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingOverlay overlay;
        RecordingProgress progress;
        // For loads that open and loads that fail alike, the overlay is shown exactly once as path
        // plus " [bar]" and is hidden at the end. Progress runs without going down from 0.0 to
        // 1.0.
        EXPECT_EQ(bool(LoadFarFieldFile(c.path, c.extension, &progress, &overlay)), c.opens);
        EXPECT_EQ(overlay.shown, std::vector<std::string>{c.path + " [bar]"});
        EXPECT_FALSE(overlay.visible);
        ASSERT_GE(progress.fractions.size(), 2u);
        EXPECT_EQ(progress.fractions.front(), 0.0);
        EXPECT_EQ(progress.fractions.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
    }
}

// The far field computed from rays becomes a document's grid: the same
// record, solid and curves as a file's.
TEST(FarFieldOfRays, FillsADocument) {
    FarField field;
    // Steps of 5 degrees give 360/5 = 72 C-planes and 180/5 + 1 = 37 gamma rows, as the checks
    // below confirm.
    ASSERT_TRUE(field.Allocate(FarFieldGrid::FromSteps(5, 5)));
    // Each plane holds 10 plus its index in every row, so Intensity(3, 10) reads 13.
    for (int plane = 0; plane < field.grid.planes; ++plane)
        for (int row = 0; row < field.grid.Rows(); ++row) field.cells[field.grid.Index(plane, row)] = 10 + plane;
    LDTFile doc;
    ASSERT_TRUE(doc.SetGrid(field));
    EXPECT_EQ(doc.GetCPlaneCount(), 72);
    EXPECT_EQ(doc.GetGammaCount(), 37);
    EXPECT_FLOAT_EQ(doc.GetInfo()->Intensity(3, 10), 13);
    // The solid has one vertex per cell: 72 × 37.
    EXPECT_EQ(doc.solid.vertices.size(), 72u * 37u);
    EXPECT_FALSE(doc.GetPlanePairCurve(90).empty());
    FarField empty;
    // An unallocated field is refused.
    EXPECT_FALSE(doc.SetGrid(empty));
    FarField odd;
    // A rejected grid leaves the document's earlier 72-plane grid in place, as the check after it
    // shows.
    ASSERT_TRUE(odd.Allocate(FarFieldGrid::FromSteps(0.05, 5)));  // 7200 planes: more than a document holds
    EXPECT_FALSE(doc.SetGrid(odd));
    EXPECT_EQ(doc.GetCPlaneCount(), 72);
}
