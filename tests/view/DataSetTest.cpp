// Data sets dispatch every command to the document they show; the registry
// hands out ids and deletes data sets with their last reference.
#include <gtest/gtest.h>

#include <memory>

#include "farfield/FernInterface.h"
#include "core/JobRegistry.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFileFixtures.h"
#include "support/Fakes.h"
#include "view/DataSet.h"
#include "view/WindowHost.h"
#include "view/FilterPanel.h"
#include "view/SceneWidgets.h"

namespace {
// What happened to a fake document, kept outside it so that it can be read
// after the document is gone.
struct DocumentLog {
    // Counters raised by the fakes' overrides and destructors. filters and forced record each
    // ApplyFilter call's step and force flag in call order.
    int deleted = 0;
    int pushUndo = 0, popUndo = 0, undo = 0, redo = 0, revert = 0;
    std::vector<FilterState> filters;
    std::vector<bool> forced;
};

// Far-field document fake: undo is always possible, extent 185, a fixed save filter, and every
// call is counted in the shared log.
class FakeFarField final : public IFernInterface {
public:
    FakeFarField(DocumentLog& log, const std::string& filePath) : log_(log) { path = filePath; }
    ~FakeFarField() override { ++log_.deleted; }
    bool CanUndo() const override { return true; }
    void PushUndo() override { ++log_.pushUndo; }
    void PopUndo() override { ++log_.popUndo; }
    void Undo() override { ++log_.undo; }
    void Redo() override { ++log_.redo; }
    void Revert() override { ++log_.revert; }
    float GetSceneExtent() const override { return 185; }
    std::string GetSaveFilter() const override { return "Eulumdat files|*.ldt"; }

private:
    DocumentLog& log_;
};

// Ray-file fake of Zemax type. ApplyFilter copies the step it is given into the log and reports
// success.
class FakeRayFile final : public IFile {
public:
    explicit FakeRayFile(DocumentLog& log, const std::string& filePath = "/data/lamp.dat")
        : IFile(RayFileZemax), log_(log) {
        path = filePath;
    }
    ~FakeRayFile() override { ++log_.deleted; }
    bool ApplyFilter(const FilterState* step, bool force) override {
        log_.filters.push_back(*step);
        log_.forced.push_back(force);
        return true;
    }

private:
    DocumentLog& log_;
};

// Installs itself with SetDataSetJobs and puts back the previous jobs when destroyed, so data sets
// in the test reach it. IsIdle is false only for busyId; with -1 no id used here is busy.
class RecordingJobs final : public IDataSetJobs {
public:
    RecordingJobs() { previous_ = SetDataSetJobs(this); }
    ~RecordingJobs() override { SetDataSetJobs(previous_); }
    bool IsIdle(int32_t id) override { return id != busyId; }
    void StartExport(IFile& file, int32_t step, bool split, bool reload, const FilterState* panelState) override {
        // The panel radius stands in for the whole panel state, or -1 when none was passed.
        exports.push_back({&file, step, split, reload, panelState ? panelState->sphereRadius : -1.0f});
    }
    void StartTransformedExport(IFile& file, double a, double b, double c, double d) override {
        transforms.push_back({&file, a, b, c, d});
    }
    struct Export {
        IFile* file;
        int32_t step;
        bool split, reload;
        float panelRadius;  // -1 without a panel state
    };
    struct Transform {
        IFile* file;
        double a, b, c, d;
    };
    int32_t busyId = -1;
    std::vector<Export> exports;
    std::vector<Transform> transforms;

private:
    IDataSetJobs* previous_;
};

// Installs itself as the window host for the test's lifetime and counts UI updates and focus
// calls.
class RecordingShell final : public CNoWindowHost {
public:
    RecordingShell() { previous_ = SetWindowHost(this); }
    ~RecordingShell() override { SetWindowHost(previous_); }
    void UpdateUI() override { ++updates; }
    void FocusMainWindow() override { ++focused; }
    bool RunFarFieldSaveDialog(DataSet& dataSet, bool markRequired) override {
        marks.push_back(markRequired);
        // Returning false acts as closing the dialog without saving. With saveAndClose it releases
        // the data set from OpenDocuments, which needs a ScopedRegistry installed.
        if (!saveAndClose) return false;
        // The dialog's save path closes the document it saved.
        OpenDocuments->Release(dataSet.Id);
        return true;
    }
    bool IsTransformDialogShown() override { return false; }
    int updates = 0, focused = 0;
    std::vector<bool> marks;
    bool saveAndClose = false;

private:
    IWindowHost* previous_;
};

// Filter panel whose flags and state are whatever the test puts in state.
class FixedPanel final : public CNullFilterPanel {
public:
    FixedPanel() { previous_ = SetFilterPanel(this); }
    ~FixedPanel() override { SetFilterPanel(previous_); }
    int GetFilterFlags() override { return state.flags; }
    FilterState ReadFilterState() override { return state; }
    FilterState state;

private:
    IFilterPanel* previous_;
};

// A registry installed as OpenDocuments for the test's lifetime.
class ScopedRegistry {
public:
    // OpenDocuments points at this registry until the object ends, then goes back to null.
    ScopedRegistry() { OpenDocuments = &registry; }
    ~ScopedRegistry() { OpenDocuments = nullptr; }
    DocumentRegistry registry;
};

// Registers as the loader does: Add, SetId, Acquire.
int32_t Register(DocumentRegistry& registry, DataSet* dataSet) {
    // Add returns the id, SetId passes it to the documents and Acquire takes the first reference,
    // so a single Release frees the data set.
    const int32_t id = registry.Add(dataSet);
    dataSet->SetId(id);
    registry.Acquire(id);
    return id;
}
}  // namespace

// Ids count up from 0 and a freed id is not handed out again. SetId also stores the id as the ray
// file's documentId.
TEST(DocumentRegistry, IdsAreNeverReused) {
    DocumentLog log;
    DocumentRegistry registry;
    const int32_t first = Register(registry, new DataSet(std::make_unique<FakeRayFile>(log)));
    EXPECT_EQ(first, 0);
    registry.Release(first);
    EXPECT_EQ(registry.Get(first), nullptr);
    const int32_t second = Register(registry, new DataSet(std::make_unique<FakeRayFile>(log)));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(registry.Get(second)->RayFile->documentId, 1) << "the id is the job id of the file's exports";
    EXPECT_EQ(registry.NextId, 2);
}

TEST(DocumentRegistry, LastReleaseDeletesTheDataSetAndItsDocuments) {
    DocumentLog rays, far;
    DocumentRegistry registry;
    auto* dataSet = new DataSet(std::make_unique<FakeRayFile>(rays));
    dataSet->SetFarField(std::make_unique<FakeFarField>(far, "/data/lamp.dat"));
    const int32_t id = Register(registry, dataSet);
    // A second Acquire raises the count to 2, so the first Release only lowers it and the second
    // deletes the data set with both documents.
    EXPECT_EQ(registry.Acquire(id), dataSet);
    EXPECT_EQ(dataSet->RefCount, 2);

    registry.Release(id);
    EXPECT_EQ(registry.Get(id), dataSet);
    EXPECT_EQ(dataSet->RefCount, 1);
    EXPECT_EQ(rays.deleted + far.deleted, 0);

    registry.Release(id);
    EXPECT_EQ(registry.Get(id), nullptr);
    EXPECT_EQ(rays.deleted, 1);
    EXPECT_EQ(far.deleted, 1);

    // Unknown ids: nothing, and nothing breaks.
    registry.Release(id);
    registry.Release(99);
    EXPECT_EQ(registry.Acquire(99), nullptr);
    EXPECT_EQ(registry.Count(), 0u);
}

// Paths match only byte for byte: a case change, a "./" or an empty path finds nothing. Of two
// data sets with one path, the lower id is found.
TEST(DocumentRegistry, FindByPathComparesBytes) {
    DocumentLog log;
    DocumentRegistry registry;
    auto* lower = new DataSet(std::make_unique<FakeRayFile>(log, "/data/lamp.dat"));
    auto* twin = new DataSet(std::make_unique<FakeFarField>(log, "/data/lamp.dat"));
    Register(registry, lower);
    Register(registry, twin);
    EXPECT_EQ(registry.FindByPath("/data/lamp.dat"), lower) << "the first in ascending id";
    EXPECT_EQ(registry.FindByPath("/data/LAMP.dat"), nullptr);
    EXPECT_EQ(registry.FindByPath("/data/./lamp.dat"), nullptr);
    EXPECT_EQ(registry.FindByPath(""), nullptr);
}

// The first data set holds two references, yet DestroyAll deletes both. The registry stays usable,
// and its destructor deletes what is added later.
TEST(DocumentRegistry, DestroyAllIgnoresCounts) {
    DocumentLog log;
    {
        DocumentRegistry registry;
        const int32_t id = Register(registry, new DataSet(std::make_unique<FakeRayFile>(log)));
        registry.Acquire(id);
        Register(registry, new DataSet(std::make_unique<FakeFarField>(log, "a.ldt")));
        registry.DestroyAll();
        EXPECT_EQ(registry.Count(), 0u);
        EXPECT_EQ(log.deleted, 2);
        Register(registry, new DataSet(std::make_unique<FakeRayFile>(log)));
    }
    EXPECT_EQ(log.deleted, 3) << "the registry's end deletes what is left";
}

// rays holds only a ray file, far only a far field, and neither has Kind set to far field with no
// far-field document, so each getter's fallback shows.
TEST(DataSet, DispatchesOnItsKind) {
    DocumentLog log;
    DataSet rays(std::make_unique<FakeRayFile>(log, "/data/lamp.dat"));
    rays.RayFile->sceneRadius = 12;
    rays.RayDisplay.displayMode = 4;
    rays.RayFile->saved = false;
    rays.RayFile->history.resize(2);
    rays.RayFile->currentStep = 1;
    rays.RayFile->historyHtml = "<p>steps</p>";
    DataSet far(std::make_unique<FakeFarField>(log, "/data/lamp.ies"));
    far.FarField->viewMode = FarFieldWireframe;
    // A ray file switched to a far field it does not have shows neither.
    DataSet neither(std::make_unique<FakeRayFile>(log));
    neither.Kind = KindFarField;

    EXPECT_EQ(rays.GetFilePath(), "/data/lamp.dat");
    EXPECT_EQ(far.GetFilePath(), "/data/lamp.ies");
    EXPECT_EQ(neither.GetFilePath(), "");
    EXPECT_EQ(rays.GetRayFileType(), RayFileZemax);
    EXPECT_EQ(far.GetRayFileType(), -1);
    EXPECT_FALSE(rays.IsSaved());
    EXPECT_TRUE(far.IsSaved());
    EXPECT_TRUE(neither.IsSaved());
    // With two history entries and currentStep 1 there is a step to undo and one to redo.
    EXPECT_TRUE(rays.CanUndo());
    EXPECT_TRUE(rays.CanRedo());
    EXPECT_TRUE(far.CanUndo());
    EXPECT_FALSE(far.CanRedo());
    EXPECT_FALSE(neither.CanUndo());
    EXPECT_TRUE(rays.IsFiltered());
    EXPECT_FALSE(far.IsFiltered());
    EXPECT_TRUE(rays.HasFilterSteps());
    EXPECT_FALSE(neither.HasFilterSteps());
    EXPECT_EQ(rays.GetFilterHistory().size(), 2u);
    EXPECT_TRUE(far.GetFilterHistory().empty());
    EXPECT_EQ(rays.GetHistoryHtml(), "<p>steps</p>");
    // Any data set without a ray file returns this fixed HTML.
    EXPECT_EQ(far.GetHistoryHtml(),
              "<center><b><font color=\"#7E3117\">File does not have history.</b></font></center>");
    EXPECT_EQ(neither.GetHistoryHtml(), far.GetHistoryHtml());
    EXPECT_EQ(rays.GetFileDialogFilter(), rays.RayFile->GetFileDialogFilter());
    EXPECT_EQ(far.GetFileDialogFilter(), "Eulumdat files|*.ldt");
    EXPECT_EQ(neither.GetFileDialogFilter(), "All files|*.*");
    EXPECT_EQ(rays.GetSceneExtent(), 12.0f);
    EXPECT_EQ(far.GetSceneExtent(), 185.0f);
    EXPECT_EQ(neither.GetSceneExtent(), 0.0f);
    EXPECT_EQ(rays.GetDisplayMode(), 4);
    EXPECT_EQ(far.GetDisplayMode(), FarFieldWireframe);
    // The fallbacks for neither are an empty path, saved, no undo, "All files|*.*", extent 0 and
    // display mode 1.
    EXPECT_EQ(neither.GetDisplayMode(), 1);

    RayFileBounds bounds;
    bounds.rayCount = 77;
    // GetBounds leaves the bounds untouched when there are no rays.
    far.GetBounds(bounds);
    EXPECT_EQ(bounds.rayCount, 77) << "left as it was";
    rays.RayFile->rayCount = 5;
    rays.RayFile->minX = -3;
    rays.GetBounds(bounds);
    EXPECT_EQ(bounds.rayCount, 5);
    EXPECT_EQ(bounds.minX, -3.0f);

    rays.SetDisplayMode(2);
    far.SetDisplayMode(FarFieldPolarDiagram);
    EXPECT_EQ(rays.RayDisplay.displayMode, 2);
    EXPECT_EQ(far.FarField->viewMode, FarFieldPolarDiagram);
    rays.SetViewportSize(640, 480);
    far.SetViewportSize(320, 200);
    EXPECT_EQ(rays.RayDisplay.viewportWidth, 640);
    EXPECT_EQ(far.FarField->viewportHeight, 200);
    // The page bits map to the three page flags; a bit not passed clears its flag.
    rays.SetActiveFilterPage(PositionPage | PlanePage);
    EXPECT_TRUE(rays.RayDisplay.positionPageActive);
    EXPECT_FALSE(rays.RayDisplay.directionPageActive);
    EXPECT_TRUE(rays.RayDisplay.planePageActive);
    rays.ToggleShowGeometry();
    EXPECT_TRUE(rays.IsGeometryShown());
    EXPECT_FALSE(far.IsGeometryShown());

    far.SetId(7);
    EXPECT_EQ(far.FarField->id, 7);
    // For a far field Reload is counted as Revert.
    far.Reload();
    far.Undo();
    far.Redo();
    EXPECT_EQ(log.revert, 1);
    EXPECT_EQ(log.undo, 1);
    EXPECT_EQ(log.redo, 1);
}

TEST(DataSet, ZoomNeverGoesBelowHalfAUnit) {
    DocumentLog log;
    DataSet rays(std::make_unique<FakeRayFile>(log));
    rays.RayFile->sceneRadius = 10;
    rays.RayDisplay.zoomExtent = 10;
    // With scene radius 10 one step takes the extent from 10 to 15.
    rays.Zoom(1);
    EXPECT_EQ(rays.RayDisplay.zoomExtent, 15.0f);
    // Every negative step, however large, stops at 0.5, and a NaN step leaves the extent where it
    // was.
    for (const float step : {-1.0f, -100.0f, -1e30f}) {
        rays.Zoom(step);
        EXPECT_GE(rays.RayDisplay.zoomExtent, 0.5f) << step;
    }
    EXPECT_EQ(rays.RayDisplay.zoomExtent, 0.5f);
    rays.Zoom(std::nanf(""));
    EXPECT_EQ(rays.RayDisplay.zoomExtent, 0.5f);
}

TEST(DataSet, SwitchingToTheFarFieldAndBack) {
    DocumentLog rays, far;
    RecordingShell shell;
    FixedPanel panel;
    panel.state.sphereRadius = 3;
    panel.state.flags = SphereFilter;

    // Filtered: back on the rays the panel's filter is applied again.
    DataSet filtered(std::make_unique<FakeRayFile>(rays));
    filtered.SetFarField(std::make_unique<FakeFarField>(far, "/data/lamp.dat"));
    filtered.RayFile->history.resize(1);
    filtered.RayFile->currentStep = 1;
    filtered.SetActiveFilterPage(PositionPage);
    // Two toggles, to the far field and back, give two UI updates.
    filtered.ToggleNearFarField();
    EXPECT_EQ(filtered.Kind, KindFarField);
    EXPECT_TRUE(filtered.HasRaysAndFarField());
    EXPECT_EQ(filtered.GetFilePath(), "/data/lamp.dat") << "the far field of rays carries the ray file's path";
    filtered.ToggleNearFarField();
    EXPECT_EQ(filtered.Kind, KindNearField);
    EXPECT_TRUE(filtered.HasRaysAndFarField());
    // Coming back to the rays reapplies the panel's filter once, unforced, and clears the active
    // position page.
    EXPECT_FALSE(filtered.RayDisplay.positionPageActive);
    ASSERT_EQ(rays.filters.size(), 1u);
    EXPECT_EQ(rays.filters[0].sphereRadius, 3.0f);
    EXPECT_FALSE(rays.forced[0]);
    EXPECT_EQ(shell.updates, 2);

    // Unfiltered: back on the rays every ray is shown again, the history gone.
    TempDir dir;
    const std::string path = dir.File("lamp.dat");
    DatHeader header;
    header.magic = ZemaxMagic;
    header.rayCount = 3;
    // Writes a real Zemax file of three rays, loaded with a budget of 100.
    WriteBytes(path, HeaderBytes(header) + RecordBytes(NumberedRays(3)));
    DataSet plain(CreateRayFileDocument(RayFileZemax));
    ASSERT_TRUE(plain.RayFile->Load(path, 100));
    plain.RayFile->history.resize(1);  // an undone step
    plain.ToggleNearFarField();
    plain.ToggleNearFarField();
    // An unfiltered data set drops its history on coming back, and afterwards it has no far field
    // beside the rays.
    EXPECT_TRUE(plain.RayFile->history.empty());
    EXPECT_FALSE(plain.HasRaysAndFarField());

    // A far-field file has no rays to switch to.
    DataSet farFile(std::make_unique<FakeFarField>(far, "a.ldt"));
    // With no ray file the toggle leaves Kind at far field.
    farFile.ToggleNearFarField();
    EXPECT_EQ(farFile.Kind, KindFarField);
}

TEST(DataSet, ExportsGoToTheJobRegistry) {
    DocumentLog log;
    RecordingJobs jobs;
    FixedPanel panel;
    panel.state.sphereRadius = 2.5f;
    DataSet rays(std::make_unique<FakeRayFile>(log));
    rays.SetId(4);
    rays.RayFile->history.resize(3);
    rays.RayFile->currentStep = 2;
    rays.Export();
    rays.Split();
    rays.FilterAndReload();
    rays.ExportTransformed(0, 0, -1, 1);
    ASSERT_EQ(jobs.exports.size(), 3u);
    // Filter and Reload exports the filter as entered on the panel.
    const struct {
        int32_t step;
        bool split, reload;
        float panelRadius;
    } expected[] = {{2, false, false, -1}, {2, true, false, -1}, {-1, false, true, 2.5f}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(jobs.exports[i].file, rays.RayFile.get());
        EXPECT_EQ(jobs.exports[i].step, expected[i].step);
        EXPECT_EQ(jobs.exports[i].split, expected[i].split);
        EXPECT_EQ(jobs.exports[i].reload, expected[i].reload);
        EXPECT_EQ(jobs.exports[i].panelRadius, expected[i].panelRadius);
    }
    ASSERT_EQ(jobs.transforms.size(), 1u);
    EXPECT_EQ(jobs.transforms[0].c, -1.0);
    EXPECT_EQ(jobs.transforms[0].d, 1.0);
}

TEST(DataSet, RaysStayAsTheyAreWhileTheirExportRuns) {
    DocumentLog log;
    RecordingJobs jobs;
    RecordingShell shell;
    DataSet rays(std::make_unique<FakeRayFile>(log));
    rays.SetFarField(std::make_unique<FakeFarField>(log, "/data/lamp.dat"));
    rays.SetId(4);
    rays.RayFile->history.resize(2);
    rays.RayFile->currentStep = 1;
    // busyId equals the data set's id, so its export counts as running.
    jobs.busyId = 4;

    EXPECT_TRUE(rays.IsExporting());
    EXPECT_FALSE(rays.CanChangeRays());
    EXPECT_FALSE(rays.CanUndo()) << "the undo tool is disabled";
    EXPECT_FALSE(rays.CanRedo());
    FilterState step;
    rays.ApplyFilter(&step);
    rays.Reload();
    rays.Undo();
    rays.Redo();
    rays.ToggleNearFarField();
    rays.FilterAndReload();
    rays.ExportTransformed(0, 0, 0, 0);
    // Each filter, reload, undo, redo, toggle or export call above changed nothing and started no
    // job or UI update.
    EXPECT_TRUE(log.filters.empty());
    EXPECT_EQ(rays.RayFile->currentStep, 1);
    EXPECT_EQ(rays.RayFile->history.size(), 2u);
    EXPECT_EQ(rays.Kind, KindNearField);
    EXPECT_TRUE(jobs.exports.empty());
    EXPECT_TRUE(jobs.transforms.empty());
    EXPECT_EQ(shell.updates, 0);

    // Another data set's export does not hold this one.
    jobs.busyId = 5;
    EXPECT_TRUE(rays.CanChangeRays());
    rays.ApplyFilter(&step);
    EXPECT_EQ(log.filters.size(), 1u);
}

TEST(DataSet, FarFieldSaveMarksRequiredFieldsAndUndoesAnAbandonedEdit) {
    struct Case {
        const char* name;
        const char* path;
        bool fromRays;
        bool marked;
    };
    // markRequired is true for .ies, for .TTL in any case, and for a far field computed from rays;
    // it is false for .ldt and for a name without an extension.
    const Case cases[] = {
        {"EULUMDAT", "/data/lamp.ldt", false, false},         {"IES", "/data/lamp.ies", false, true},
        {"TTL in upper case", "/data/LAMP.TTL", false, true}, {"computed from rays", "/data/lamp.dat", true, true},
        {"no extension", "/data/lamp", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentLog log;
        RecordingShell shell;
        DataSet dataSet(std::make_unique<FakeFarField>(log, c.path));
        if (c.fromRays) dataSet.RayFile = std::make_unique<FakeRayFile>(log, c.path);
        dataSet.Export();
        // Export on a far field opens the save dialog once, pushes an undo step before it, pops it
        // after an unsaved close and focuses the main window.
        EXPECT_EQ(shell.marks, std::vector<bool>{c.marked});
        EXPECT_EQ(log.pushUndo, 1);
        EXPECT_EQ(log.popUndo, 1) << "closing without saving undoes the dialog's edits";
        EXPECT_EQ(shell.focused, 1);
    }
}

TEST(DataSet, FarFieldSaveThatClosesTheDocumentLeavesItAlone) {
    ScopedRegistry documents;
    DocumentLog log;
    RecordingShell shell;
    shell.saveAndClose = true;
    auto* dataSet = new DataSet(std::make_unique<FakeFarField>(log, "/data/lamp.ldt"));
    Register(documents.registry, dataSet);
    // Export runs on a data set that its own dialog deletes; under the
    // address sanitizer any later touch of it fails this test.
    dataSet->Export();
    // The dialog deleted the data set, so no undo step is popped, yet the main window is still
    // focused and the registry is empty.
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(log.pushUndo, 1);
    EXPECT_EQ(log.popUndo, 0);
    EXPECT_EQ(shell.focused, 1);
    EXPECT_EQ(documents.registry.Count(), 0u);
}

TEST(DataSet, VisiblePlanesWindowSitsBesideItsParent) {
    const WindowPosition p = VisiblePlanesWindowPosition(100, 50, 1000, 801, 301);
    EXPECT_EQ(p.x, 125);
    // The expected y is the first value 50 plus 801 halved and minus 301 halved, both by integer
    // division: 50 + 400 - 150 = 300.
    EXPECT_EQ(p.y, 50 + 400 - 150);
}

// With no recording jobs installed, a job added to JobRegistry under the data set's id marks it as
// exporting until the job is removed.
TEST(DataSet, TheJobRegistryTellsWhetherAnExportRuns) {
    DocumentLog log;
    DataSet rays(std::make_unique<FakeRayFile>(log));
    rays.SetId(31);
    EXPECT_FALSE(rays.IsExporting());
    JobRegistry::AddJob(31, "/out/lamp.dat");
    EXPECT_TRUE(rays.IsExporting());
    EXPECT_FALSE(rays.CanChangeRays());
    JobRegistry::RemoveJob(31);
    EXPECT_TRUE(rays.CanChangeRays());
}
