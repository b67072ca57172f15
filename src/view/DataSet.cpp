/*
 * Implements the data set as a dispatcher over its two documents, and the registry that owns data
 * sets. Rays() and Far() return a document only when the data set's Kind shows it, so most queries
 * fall back to a neutral value and most operations do nothing for the other kind, even when the
 * hidden document exists. Background exports go through DataSetJobs(). While a job runs for a data
 * set's id, undo, redo, filtering, reloading and transformed exports of its rays are refused. The
 * registry maps ids to heap data sets and deletes one when its last reference is released or when
 * all are destroyed.
 */
#include "view/DataSet.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "farfield/FernInterface.h"
#include "rayfile/FilteredExport.h"
#include "core/JobRegistry.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/TransformExport.h"
#include "view/FileLoading.h"
#include "view/FilterPanel.h"
#include "view/ServiceSlot.h"
#include "view/WindowHost.h"

DocumentRegistry* OpenDocuments = nullptr;

namespace {
const char* const AllFilesFilter = "All files|*.*";

class CRegistryJobs final : public IDataSetJobs {
public:
    bool IsIdle(int32_t id) override { return JobRegistry::IsIdle(id); }
    void StartExport(IFile& file, int32_t step, bool split, bool reload, const FilterState* panelState) override {
        StartFilteredExport(file, step, split, reload, panelState);
    }
    void StartTransformedExport(IFile& file, double a, double b, double c, double d) override {
        ::StartTransformedExport(file, a, b, c, d);
    }
};

CRegistryJobs registryJobs;
// The slot is built around registryJobs, which forwards each call to the job registry and the
// export functions; SetDataSetJobs changes what DataSetJobs returns.
ServiceSlot<IDataSetJobs> jobSlot(registryJobs);

}  // namespace

IDataSetJobs& DataSetJobs() { return jobSlot.Get(); }
IDataSetJobs* SetDataSetJobs(IDataSetJobs* jobs) { return jobSlot.Set(jobs); }

RayFileBounds GetIFileBounds(const IFile& file) {
    RayFileBounds b;
    // Assigning through a base reference copies only the RayBounds part, so rayCount is filled in
    // separately.
    static_cast<RayBounds&>(b) = file.Bounds();
    b.rayCount = file.RayCount();
    return b;
}

// ---- data set -----------------------------------------------------------------

DataSet::DataSet(std::unique_ptr<IFile> rayFile) : Kind(KindNearField), RayFile(std::move(rayFile)) {
    // The zoom extent starts at the file's scene radius; a null file leaves it at its default.
    if (RayFile) RayDisplay.zoomExtent = RayFile->SceneRadius();
}

DataSet::DataSet(std::unique_ptr<IFernInterface> farField) : Kind(KindFarField), FarField(std::move(farField)) {}

DataSet::~DataSet() = default;

IFile* DataSet::Rays() const { return Kind == KindNearField ? RayFile.get() : nullptr; }

IFernInterface* DataSet::Far() const { return Kind == KindFarField ? FarField.get() : nullptr; }

void DataSet::SetId(int32_t id) {
    Id = id;
    // Each of these two lines reaches only the document that Kind shows, so the hidden far field
    // or ray file keeps its former id.
    if (IFile* file = Rays()) file->SetDocumentId(id);
    if (IFernInterface* far = Far()) far->id = id;
}

void DataSet::SetFarField(std::unique_ptr<IFernInterface> farField) { FarField = std::move(farField); }

std::string DataSet::GetFilePath() const {
    if (const IFile* file = Rays()) return file->Path();
    if (const IFernInterface* far = Far()) return far->path;
    return {};
}

int DataSet::GetRayFileType() const {
    const IFile* file = Rays();
    return file ? file->FileType() : RayFileUnknown;
}

bool DataSet::IsSaved() const {
    if (const IFile* file = Rays()) return file->IsSaved();
    if (const IFernInterface* far = Far()) return far->saved;
    return true;
}

bool DataSet::CanUndo() const {
    // Step 0 is the unfiltered file, so there is nothing to undo before the first filter.
    if (const IFile* file = Rays()) return file->CurrentStep() != 0 && !IsExporting();
    if (const IFernInterface* far = Far()) return far->CanUndo();
    return false;
}

bool DataSet::CanRedo() const {
    if (const IFile* file = Rays())
        return uint32_t(file->CurrentStep()) < uint32_t(file->History().size()) && !IsExporting();
    if (const IFernInterface* far = Far()) return far->CanRedo();
    return false;
}

bool DataSet::IsFiltered() const {
    const IFile* file = Rays();
    return file && file->CurrentStep() != 0;
}

bool DataSet::HasFilterSteps() const {
    const IFile* file = Rays();
    return file && !file->History().empty();
}

const HistogramBin* DataSet::GetCurrentHistogram() const {
    const IFile* file = Rays();
    const FluxHistogram* histogram = file ? file->HistogramOf(file->CurrentStep()) : nullptr;
    return histogram ? histogram->data() : nullptr;
}

FilterState DataSet::GetCurrentFilter() const {
    const IFile* file = Rays();
    return file ? file->GetCurrentFilter() : FilterState();
}

std::deque<FilterState> DataSet::GetFilterHistory() const {
    const IFile* file = Rays();
    return file ? file->History() : std::deque<FilterState>();
}

void DataSet::GetBounds(RayFileBounds& bounds) const {
    if (const IFile* file = Rays()) bounds = GetIFileBounds(*file);
}

std::string DataSet::GetHistoryHtml() const {
    const IFile* file = Rays();
    return file ? file->HistoryHtml() : std::string(NoHistoryHtml);
}

std::string DataSet::GetFileDialogFilter() const {
    if (const IFile* file = Rays()) return file->GetFileDialogFilter();
    if (const IFernInterface* far = Far()) return far->GetSaveFilter();
    return AllFilesFilter;
}

float DataSet::GetSceneExtent() const {
    if (const IFile* file = Rays()) return file->SceneRadius();
    if (const IFernInterface* far = Far()) return far->GetSceneExtent();
    return 0;
}

int DataSet::GetDisplayMode() const {
    if (Rays()) return RayDisplay.displayMode;
    if (const IFernInterface* far = Far()) return far->viewMode;
    // For neither kind, 1 is returned, the first mode of either kind (rays, polar diagram).
    return 1;
}

// Geometry counts as shown only while the rays are shown.
bool DataSet::IsGeometryShown() const { return Rays() && RayDisplay.showGeometry; }

// Export threads read the document without a lock, so its rays, steps and
// transform must stay as they are until the job ends.
bool DataSet::IsExporting() const { return RayFile && !DataSetJobs().IsIdle(Id); }

bool DataSet::CanChangeRays() const { return Rays() && !IsExporting(); }

void DataSet::Zoom(float step) {
    if (IFile* file = Rays()) {
        // Each step moves the extent by half the scene radius. With radius 10, extent 3 and step
        // -1 the result is -2, which is clamped to 0.5; a non-finite result keeps the old extent.
        const float extent = RayDisplay.zoomExtent + file->SceneRadius() * 0.5f * step;
        if (std::isfinite(extent)) RayDisplay.zoomExtent = std::max(extent, 0.5f);
    } else if (IFernInterface* far = Far()) {
        far->Zoom(step);
    }
}

void DataSet::SetViewportSize(int32_t width, int32_t height) {
    if (Rays()) {
        RayDisplay.viewportWidth = width;
        RayDisplay.viewportHeight = height;
    } else if (IFernInterface* far = Far()) {
        far->SetViewportSize(width, height);
    }
}

void DataSet::SetDisplayMode(int32_t mode) {
    if (Rays()) RayDisplay.displayMode = mode;
    else if (IFernInterface* far = Far()) far->SetViewMode(mode);
}

void DataSet::ApplyFilter(const FilterState* filter) {
    // Refused while an export runs or while the far field is shown; a null filter is ignored too.
    if (CanChangeRays() && filter) Rays()->ApplyFilter(filter, false);
}

void DataSet::Reload() {
    // When rays are shown but an export runs, Far() is null as well, so the else branch does
    // nothing instead of touching the far field.
    if (CanChangeRays()) Rays()->Reload(true);
    else if (IFernInterface* far = Far()) far->Revert();
}

void DataSet::Undo() {
    if (CanChangeRays()) Rays()->Undo();
    else if (IFernInterface* far = Far()) far->Undo();
}

void DataSet::Redo() {
    if (CanChangeRays()) Rays()->Redo();
    else if (IFernInterface* far = Far()) far->Redo();
}

void DataSet::ToggleNearFarField() {
    // Only a data set with a ray file can flip; a data set holding only a far field has no rays to
    // return to.
    if (!RayFile || IsExporting()) return;
    if (Kind == KindNearField) {
        Kind = KindFarField;
    } else {
        // Kind must change first, because ApplyFilter and Reload reach the ray file through
        // Rays(), which is null while the far field is shown. A filtered file then reapplies the
        // panel's current filter, and an unfiltered one reloads all rays.
        Kind = KindNearField;
        RayDisplay.SetFilterPage(0);
        if (RayFile->CurrentStep() != 0) {
            const FilterState filter = FilterPanel().ReadFilterState();
            ApplyFilter(&filter);
        } else {
            Reload();
        }
    }
    WindowHost().UpdateUI();
}

void DataSet::SetActiveFilterPage(int pageBits) {
    if (Rays()) RayDisplay.SetFilterPage(pageBits);
}

void DataSet::SetGeometry(std::shared_ptr<CGeometry> geometry) {
    if (IFile* file = Rays()) file->SetGeometry(std::move(geometry));
}

void DataSet::ToggleShowGeometry() {
    if (Rays()) RayDisplay.showGeometry = !RayDisplay.showGeometry;
}

void DataSet::TraceFile(const std::string& outputPath) {
    if (IFile* file = Rays()) file->TraceFile(outputPath);
}

bool DataSet::TraceLoadedRays(double& dumpedFlux, int32_t& dumpedCount) {
    IFile* file = Rays();
    return file && file->TraceLoadedRays(dumpedFlux, dumpedCount);
}

std::shared_ptr<CGeometry> DataSet::GetGeometry() const {
    const IFile* file = Rays();
    return file ? file->Geometry() : nullptr;
}

// Counts the ray file whichever kind is shown, unlike the queries above.
int64_t DataSet::GetFileRayCount() const { return RayFile ? RayFile->RayCount() : -1; }

void DataSet::UpdatePlaneCurves() {
    if (IFernInterface* far = Far()) far->UpdatePlaneCurves();
}

void DataSet::ShowVisiblePlanesFrame(bool show) {
    if (IFernInterface* far = Far()) far->ShowVisiblePlanesWindow(show);
}

void DataSet::Export() {
    if (IFile* file = Rays()) {
        DataSetJobs().StartExport(*file, file->CurrentStep(), false, false, nullptr);
        return;
    }
    IFernInterface* far = Far();
    if (!far) return;
    // Pushed before the dialog opens, so the PopUndo on the unsaved path returns to exactly this
    // state.
    far->PushUndo();
    // Far fields made from rays, and imported IES and TTL files, lack header
    // fields that EULUMDAT needs.
    const std::string extension = UpperExtension(GetFilePath());
    const bool markRequired = HasRaysAndFarField() || extension == "TTL" || extension == "IES";
    IWindowHost& mainWindow = WindowHost();
    if (mainWindow.RunFarFieldSaveDialog(*this, markRequired)) {
        // The dialog saved the file and closed this data set: it is gone.
        mainWindow.FocusMainWindow();
        return;
    }
    // Whatever was applied inside the dialog is undone.
    far->PopUndo();
    mainWindow.FocusMainWindow();
}

void DataSet::Split() {
    if (IFile* file = Rays()) DataSetJobs().StartExport(*file, file->CurrentStep(), true, false, nullptr);
}

void DataSet::FilterAndReload() {
    if (!CanChangeRays()) return;
    // The step as entered on the panel, read here on the GUI thread.
    const FilterState panelState = FilterPanel().ReadFilterState();
    DataSetJobs().StartExport(*Rays(), -1, false, true, &panelState);
}

void DataSet::ExportTransformed(double a, double b, double c, double d) {
    if (CanChangeRays()) DataSetJobs().StartTransformedExport(*Rays(), a, b, c, d);
}

WindowPosition VisiblePlanesWindowPosition(int parentX, int parentY, int parentWidth, int parentHeight,
                                           int windowHeight) {
    // Example: a parent at (100, 50), 800 x 600, and a window 200 high give x = 100 + 20 = 120 and
    // y = 50 + 300 - 100 = 250.
    return {parentX + int(parentWidth * 0.025), parentY + parentHeight / 2 - windowHeight / 2};
}

// ---- registry -------------------------------------------------------------------

DocumentRegistry::~DocumentRegistry() { DestroyAll(); }

int32_t DocumentRegistry::Add(DataSet* dataSet) {
    // Post-increment, so the first id is 0 and a removed id is never handed out again.
    const int32_t id = NextId++;
    Entries[id] = dataSet;
    return id;
}

DataSet* DocumentRegistry::Acquire(int32_t id) {
    DataSet* dataSet = Get(id);
    if (dataSet) ++dataSet->RefCount;
    return dataSet;
}

// An unknown id is ignored. A data set that was only added and never acquired is deleted by its
// first Release, because the count drops from 0 to -1, which is not above 0.
void DocumentRegistry::Release(int32_t id) {
    const auto it = Entries.find(id);
    if (it == Entries.end()) return;
    DataSet* dataSet = it->second;
    // A release without a matching acquire would leave the count below 0
    // and the data set registered for ever.
    if (--dataSet->RefCount > 0) return;
    Entries.erase(it);
    delete dataSet;
}

DataSet* DocumentRegistry::Get(int32_t id) const {
    const auto it = Entries.find(id);
    return it == Entries.end() ? nullptr : it->second;
}

DataSet* DocumentRegistry::FindByPath(const std::string& path) const {
    for (const auto& [id, dataSet] : Entries)
        if (dataSet && dataSet->GetFilePath() == path) return dataSet;
    return nullptr;
}

void DocumentRegistry::DestroyAll() {
    // Taken out first: a document's destructor must not find itself listed.
    std::map<int32_t, DataSet*> entries;
    entries.swap(Entries);
    // Reference counts are ignored here. The destructor calls this too, so every data set still
    // listed is deleted with the registry.
    for (auto& [id, dataSet] : entries) delete dataSet;
}
