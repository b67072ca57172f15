#pragma once
// The open files of the view: each is a DataSet holding a ray-file document,
// a far-field document, or a ray file together with the far field computed
// from it. Every window reaches the current file through the operations
// here, which dispatch on the data set's kind, so no caller needs to know
// which document lies behind it. The DocumentRegistry is the one table of
// open data sets: ids, reference counts, lookup by path.
//
// Everything here runs on the GUI thread.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "rayfile/Ray.h"
#include "rayfile/RayStatistics.h"
#include "view/RayDisplayModel.h"

class IFile;
class IFernInterface;
class CGeometry;

// ---- what data sets ask of the rest of the program -------------------------

// The background jobs (exports) of the data sets, keyed by data-set id: by
// default the job registry and its export threads; tests install a fake.
class IDataSetJobs {
public:
    virtual ~IDataSetJobs() = default;
    // No job with this id is registered.
    virtual bool IsIdle(int32_t id) = 0;
    // Exports filter step `step` of the file (-1: the last) on a worker
    // thread: its rays that pass, with `split` the rejected ones too, and
    // with `reload` the panel's filter, the output opened when done.
    virtual void StartExport(IFile& file, int32_t step, bool split, bool reload, const FilterState* panelState) = 0;
    // Writes the transformed rays of the file on a worker thread; the four
    // values go to the transformed export unchanged.
    virtual void StartTransformedExport(IFile& file, double a, double b, double c, double d) = 0;
};
IDataSetJobs& DataSetJobs();
// Installs jobs (null restores the job registry's); returns the previous.
IDataSetJobs* SetDataSetJobs(IDataSetJobs* jobs);

// ---- data sets ------------------------------------------------------------------

enum DataSetKind : int32_t {
    KindNearField = 1,  // the ray file is shown as rays
    KindFarField = 2,   // a far field is shown
};

// The bounds of a ray file and its number of rays.
struct RayFileBounds : RayBounds {
    int32_t rayCount = 0;
};
RayFileBounds GetIFileBounds(const IFile& file);

class DataSet {
public:
    // A ray file, shown as rays; or a far-field file.
    explicit DataSet(std::unique_ptr<IFile> rayFile);
    explicit DataSet(std::unique_ptr<IFernInterface> farField);
    // Deletes both documents.
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // Stores the registry id, also in the document shown (the job id of its
    // exports and saves).
    void SetId(int32_t id);
    bool HasRaysAndFarField() const { return RayFile && FarField; }
    // Replaces the far field (computed from the rays), deleting the old one.
    void SetFarField(std::unique_ptr<IFernInterface> farField);

    // ---- queries; neutral values for the other kind
    std::string GetFilePath() const;
    int GetRayFileType() const;
    bool IsSaved() const;
    // A ray file cannot step back or forth while one of its exports runs.
    bool CanUndo() const;
    bool CanRedo() const;
    bool IsFiltered() const;
    bool HasFilterSteps() const;
    // The flux histogram of the step on show (30 bins), or null.
    const HistogramBin* GetCurrentHistogram() const;
    FilterState GetCurrentFilter() const;
    std::deque<FilterState> GetFilterHistory() const;
    // Leaves `bounds` as it is unless rays are shown.
    void GetBounds(RayFileBounds& bounds) const;
    std::string GetHistoryHtml() const;
    std::string GetFileDialogFilter() const;
    // Scene size of the document shown; 0 for neither kind.
    float GetSceneExtent() const;
    int GetDisplayMode() const;
    bool IsGeometryShown() const;
    // The ray file's raytrace shape, or null.
    std::shared_ptr<CGeometry> GetGeometry() const;
    // Rays in the file as counted when it was loaded; -1 without a ray file.
    int64_t GetFileRayCount() const;
    // An export of this data set runs: its ray file must not change now.
    bool IsExporting() const;
    // Rays are shown and may be changed (no export of them runs).
    bool CanChangeRays() const;

    // ---- operations; nothing for the other kind
    void Zoom(float step);
    void SetViewportSize(int32_t width, int32_t height);
    // Ray files: 1 rays, 2 points, 4 coloured points. Far fields: 1 polar
    // diagram, 2 wireframe, 4 solid.
    void SetDisplayMode(int32_t mode);
    // These change the rays and do nothing while an export of them runs.
    void ApplyFilter(const FilterState* filter);
    void Reload();
    void Undo();
    void Redo();
    // Flips a ray-file data set between its rays and its far field; back on
    // the rays it shows the filter panel's filter again, or all rays.
    void ToggleNearFarField();
    // Sets the four page flags of the ray file from bits 1, 2, 4, 8.
    void SetActiveFilterPage(int pageBits);
    void SetGeometry(std::shared_ptr<CGeometry> geometry);
    void ToggleShowGeometry();
    void TraceFile(const std::string& outputPath);
    // Traces the rays on show onto the shape; false (outs untouched) when
    // nothing was traced.
    bool TraceLoadedRays(double& dumpedFlux, int32_t& dumpedCount);
    void UpdatePlaneCurves();
    void ShowVisiblePlanesFrame(bool show);
    // The export tool: a background export of the step on show, or the
    // far field's header editor with its save paths. May delete this data
    // set (the editor closes the file it saved): touch nothing afterwards.
    void Export();
    // Background export of the step on show with the rejected rays.
    void Split();
    // Background export of the last step, reopened when done; only when no
    // export of this data set runs.
    void FilterAndReload();
    // Background transformed export; only when no export of this data set runs.
    void ExportTransformed(double a, double b, double c, double d);

    bool Filtering = false;  // the filter panel's "Filter" runs on this data set
    int32_t RefCount = 0;
    int32_t Kind = KindNearField;
    int32_t Id = 0;
    std::unique_ptr<IFile> RayFile;
    // How the view shows the ray file.
    RayDisplayModel RayDisplay;
    std::unique_ptr<IFernInterface> FarField;

private:
    IFile* Rays() const;          // the ray file when it is shown, else null
    IFernInterface* Far() const;  // the far field when it is shown, else null
};

// Where a far field's visible-planes window goes beside its parent window
// (screen pixels): 2.5 % of the parent's width in from its left edge,
// centred on the parent's height.
struct WindowPosition {
    int x = 0, y = 0;
};
WindowPosition VisiblePlanesWindowPosition(int parentX, int parentY, int parentWidth, int parentHeight,
                                           int windowHeight);

// ---- the registry -------------------------------------------------------------

class DocumentRegistry {
public:
    DocumentRegistry() = default;
    ~DocumentRegistry();
    DocumentRegistry(const DocumentRegistry&) = delete;
    DocumentRegistry& operator=(const DocumentRegistry&) = delete;

    // Takes the data set over under the next id (ids are never reused); its
    // reference count is not touched.
    int32_t Add(DataSet* dataSet);
    // Counts a reference; null when the id is not registered.
    DataSet* Acquire(int32_t id);
    // Drops a reference; the last one deletes the data set and its entry.
    void Release(int32_t id);
    DataSet* Get(int32_t id) const;
    // The first data set, in ascending id, whose file path equals `path`
    // byte for byte.
    DataSet* FindByPath(const std::string& path) const;
    // Deletes every data set whatever its count.
    void DestroyAll();

    size_t Count() const { return Entries.size(); }

    int32_t NextId = 0;
    std::map<int32_t, DataSet*> Entries;
};

// The one registry, made by the view; null before and after it.
extern DocumentRegistry* OpenDocuments;
