#pragma once
// The document of one opened ray file: its statistics, the rays it keeps in
// memory, the sample of them on display, the filter history with one flux
// histogram per step and the far field of its rays. One class per format;
// all six load through one pipeline driven by the format's traits.
//
// The engine draws nothing and builds no vertex data: how the view shows the
// document (draw mode, viewport, filter page, length rule and scale, the
// vertex buffer built from the rays on display) is the view's
// (view/RayDisplayModel.h).
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "geometry/Matrix.h"
#include "rayfile/Ray.h"
#include "rayfile/RayFormat.h"
#include "rayfile/RayStatistics.h"
#include "core/UserInterface.h"
#include "core/ColorScheme.h"

class CGeometry;
class CRecordReader;
class IFilterHistoryView;

// Entries of IFile::histograms: step 0 (the file) and up to 127 filter steps.
constexpr int kHistogramSlots = 128;

extern const char* const NoHistoryHtml;
extern const char* const FindingMinMaxText;
extern const char* const ReadingDataText;
extern const char* const NotEnoughMemoryText;
extern const char* const TooManyRaysText;
extern const char* const NoValidRayText;

// What a load tells of the data it could not use: text lines that are no
// rays (line numbers from 1) and records that are not finite (ray index
// from 0). "" when there was none of either.
std::string UnusableDataText(int64_t badLines, int64_t firstBadLine, int64_t invalidRays, int64_t firstInvalid);

// What the display length and colour of a ray depend on: the flux range and
// the decade length table of a file's statistics.
struct RayAppearance {
    float minFlux = 0, maxFlux = 0, maxRayLength = 0;
    bool singleFlux = false;
    const CColorScheme* colorScheme = nullptr;
    const float* decadeLengths = nullptr;
    int32_t decadeLengthCount = 0;
    float decadeLengthStep = 0;
    int32_t lowestDecade = 0;

    // Linear: proportional to the flux, the brightest ray maxRayLength long.
    // Per decade: the decade's table entry plus a tenth of a step per unit of
    // the leading digit; a flux the table cannot place (no decade, or beyond
    // the highest) takes the nearest entry.
    float Length(float flux, bool linear) const;
    // White for a single-flux file (or without a scheme), else the ramp.
    ColorRGBA Color(float flux) const;
};

// Rays a document hands to the view to show. The first `chosenRuleCount`
// take the length rule the view has chosen; the others, filled in where the
// chosen rays ran short, the linear rule.
struct RaySample {
    std::unique_ptr<Ray[]> rays;
    int64_t count = 0;
    int64_t chosenRuleCount = 0;
};

class IFile {
public:
    // Holds a pass over the document: while one is held, every other pass
    // (load, statistics, filter, undo, export) must be refused, and the
    // document must not be closed. Converts to false when a pass already ran.
    class PassGuard {
    public:
        explicit PassGuard(IFile& file) : file_(file), owns_(!file.passRunning_) { file_.passRunning_ = true; }
        ~PassGuard() {
            if (owns_) file_.passRunning_ = false;
        }
        PassGuard(const PassGuard&) = delete;
        PassGuard& operator=(const PassGuard&) = delete;
        explicit operator bool() const { return owns_; }

    private:
        IFile& file_;
        bool owns_;
    };

    virtual ~IFile();
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;

    // Opens the file, checks its header, runs the statistics pass and, unless
    // `budget` is 0, keeps a display set of about `budget` rays. Every refusal
    // is shown through the message sink; false leaves the document as it was.
    // Refused (false, no message) while a pass on this document runs.
    virtual bool Load(const std::string& path, int budget);
    // The statistics pass over the file at `path`: the full pass, or with a
    // display budget of 0 the reduced one (flux sum, flux vector, far field).
    virtual bool ComputeStatistics();
    // Traces every ray of the file onto `geometry` (Raytrace.h, TraceRayFile):
    // hits into a new file of this format at `outputPath`, misses into its
    // "[DUMP]" companion, then shows the result. Refusals are shown through
    // the message sink (no geometry among them); nothing while a pass runs.
    virtual void TraceFile(const std::string& outputPath);
    // Traces the rays held in memory onto `geometry` and shows all of them,
    // traced, in place of the display set; loadedRays stay as read. Shows
    // the result and returns the dumped flux and count. False, changing
    // nothing and the out values untouched, without a geometry, while a pass
    // runs, or when memory or the tracing threads cannot be had (shown).
    bool TraceLoadedRays(double& dumpedFlux, int32_t& dumpedCount);
    virtual std::string GetFileDialogFilter() const;

    // Display length of a ray (linear or per flux decade) and its colour.
    float RayLength(float flux, bool linear) const;
    ColorRGBA RayColor(float flux) const;
    // What both depend on, for the view that builds the vertex pairs.
    RayAppearance Appearance() const;

    // ---- ray display (RayDisplay.cpp)
    // Reads rays first .. first + count - 1 straight from the file into a
    // sample the caller owns, every ray of it shown with the linear rule; a
    // range past the end is cut to the rays that remain. Refusals, each
    // shown through the message sink with nothing returned: a start outside
    // 0..rayCount, a negative count, a count above half the rendered-ray
    // budget, an unreadable file, short memory. Nothing without a message
    // while a pass on this document runs. The document itself is not changed.
    std::optional<RaySample> LoadRange(int64_t first, int64_t count);
    // Flux, then 1.25 times the x, y and z extents, then the plain x and y
    // extents, of the filter step on show (or the whole file).
    std::array<double, 6> GetViewExtent() const;

    // The far field of the rays, on the grid this document was built for.
    void ClearFarField() { farField.Clear(); }
    void AccumulateFarField(const Ray& ray) { farField.Accumulate(ray); }
    void AccumulateFarFieldSpeos(const SpeosRay& ray);
    void ComputeFarField(bool restore, bool keepCopy);
    // The far field of the step on show gathered once more on `grid` (a
    // change of resolution): every ray of the file, from memory when all are
    // held, else streamed, through the step; `out` then holds intensities as
    // ComputeFarField leaves them. The document is not changed. False, `out`
    // untouched, while a pass runs, when memory is short or the file cannot
    // be read whole (the reason told through the message sink).
    bool GatherFarField(const FarFieldGrid& grid, FarField& out);
    // The far field a pass computed or restored since the view last took it
    // (null when none waits): the view hands it to a far-field document once
    // and then calls FarFieldTaken.
    const FarField* FarFieldToShow() const { return farFieldValid ? &farField : nullptr; }
    void FarFieldTaken() { farFieldValid = false; }

    double HistogramFluxTotal() const;
    // The header's flux and the summed fluxes of the rays agree to three digits.
    bool IsHeaderFluxConsistent() const;
    std::array<float, 3> GetFluxVector() const { return {fluxVector[0], fluxVector[1], fluxVector[2]}; }
    // The filter step on show; a default step (no filter) for the file itself.
    const FilterState& GetCurrentFilter() const;

    // ---- filter steps (FilterApply.cpp, FilterHistory.cpp, FilteredExport.cpp)
    // Runs a step over every ray of the file (from memory when all are held,
    // else streamed again) and shows its statistics, far field and display
    // set. Force off: the step is appended after the current one (later steps
    // are dropped) and becomes current; force on (undo, redo): it is only
    // shown. Refusals are shown through the message sink and change nothing;
    // false also when nothing was to be done or a pass on this document runs.
    virtual bool ApplyFilter(const FilterState* step, bool force);
    // Show the previous or next step; false when there is none, a pass runs
    // or the step could not be shown (the current step then stays).
    bool Undo();
    bool Redo();
    // Shows the rays held in memory unfiltered, as loading showed them;
    // dropHistory also forgets every step. False without rays in memory.
    bool Reload(bool dropHistory);
    // At most 5,000 rays that pass step k (1 .. steps); nothing when none
    // passes, k is out of range or a pass runs. Changes nothing.
    std::optional<RaySample> BuildStepPreview(int step);
    // Where undo and redo show the step they moved to (filter panel,
    // histogram window); null: nowhere.
    void SetHistoryView(IFilterHistoryView* view) { historyView_ = view; }
    // Writes the rays of history step `step` (-1 the last; with reload the
    // panel's `panelState`) that pass into a new file of this format in the
    // output directory, with split the rejected ones into its DIFF
    // companion, and the session report. Runs on the calling thread; the
    // background form is CWriteThread. False when nothing was written.
    virtual bool ExportFiltered(int step, bool split, bool reload, const FilterState* panelState = nullptr);

    // ---- transform preview and transformed export (TransformExport.cpp)
    // The preview back to none: modelMatrix the identity, factors 1.
    void ResetTransform();
    // modelMatrix := modelMatrix·step, so the new step acts on the rays
    // before the earlier ones; the mirror factors are replaced, not combined.
    void ApplyModelTransform(const Matrix4d& step, const double factors[4]);
    // Writes every ray of the file through the preview's transform (with a,
    // b or c not 0, each also mirrored by them, both with half the flux)
    // into a new file of this format in the output directory, and clears
    // the preview. Runs on the calling thread; the background form is
    // CTransformThread. False when nothing was written (d is not used).
    virtual bool ExportTransformed(double a, double b, double c, double d);

    bool IsPassRunning() const { return passRunning_; }
    // Progress (and yields) of the document's passes; overlay of the view.
    void SetProgress(IProgress* progress) { this->progress = progress; }
    IProgress* Progress() const { return progress; }
    void SetLoadingOverlay(ILoadingOverlay* overlay) { loadingOverlay = overlay; }
    // Changes whenever the rays on display change (a load, a filter step,
    // undo, redo, reload, a trace); never the same for two documents, so a
    // view knows when to build its vertex data again.
    uint64_t DisplayRevision() const { return displayRevision_; }

    // ---- what the view and the tools read; only the document's passes (and
    // the few setters below) change it
    int32_t FileType() const { return fileType; }
    const std::string& Path() const { return path; }
    const std::deque<FilterState>& History() const { return history; }
    int32_t CurrentStep() const { return currentStep; }
    // The flux histogram of step k (0 the file), null when there is none.
    const FluxHistogram* HistogramOf(int32_t step) const {
        return step >= 0 && size_t(step) < histograms.size() ? histograms[size_t(step)].get() : nullptr;
    }
    const std::string& HistoryHtml() const { return historyHtml; }
    bool IsSaved() const { return saved; }
    RayBounds Bounds() const;
    double TotalFlux() const { return totalFlux; }
    int32_t RayCount() const { return rayCount; }
    bool IsSingleFlux() const { return singleFlux; }
    float SceneRadius() const { return sceneRadius; }
    const std::string& UnitText() const { return unitText; }
    const Ray* DisplayRays() const { return displayRays.get(); }
    int32_t ShownRayCount() const { return shownRayCount; }
    int32_t ChosenRuleRayCount() const { return chosenRuleRayCount; }
    const std::shared_ptr<CGeometry>& Geometry() const { return geometry; }
    const Matrix4d& ModelMatrix() const { return modelMatrix; }
    const double* TransformFactors() const { return transformFactors; }
    void SetDocumentId(int32_t id) { documentId = id; }
    void SetGeometry(std::shared_ptr<CGeometry> shape) { geometry = std::move(shape); }
    // The file on disk holds what the document shows (a save wrote it).
    void MarkSaved() { saved = true; }

    // ---- identity and history
    int32_t fileType = RayFileUnknown;
    std::string path;
    std::deque<FilterState> history;
    int32_t currentStep = 0;
    std::deque<std::unique_ptr<FluxHistogram>> histograms;
    std::string historyHtml;
    FilterState currentFilter;
    bool busy = false;
    int32_t documentId = 0;
    bool saved = false;

    // ---- statistics
    float minFlux = FLT_MAX, maxFlux = -FLT_MAX;
    float minX = FLT_MAX, maxX = -FLT_MAX;
    float minY = FLT_MAX, maxY = -FLT_MAX;
    float minZ = FLT_MAX, maxZ = -FLT_MAX;
    double totalFlux = 0;
    int32_t rayCount = 0;
    bool singleFlux = false;
    float sceneRadius = 0, maxRayLength = 0;
    float fluxVector[3] = {0, 0, 0};
    // farField.flux, .topCap and .bottomCap are the gathered flux and caps.
    FarField farField;
    FarField farFieldSaved;
    bool farFieldValid = false;

    // ---- rays in memory and on display
    std::unique_ptr<Ray[]> loadedRays;
    int32_t loadedRayCount = 0;
    std::unique_ptr<Ray[]> displayRays;
    int32_t displayRayCount = 0;
    int32_t shownRayCount = 0;
    // The first rays on display that take the view's chosen length rule
    // (RaySample::chosenRuleCount); the others take the linear rule.
    int32_t chosenRuleRayCount = 0;
    int32_t decimationStep = 0;
    int32_t displayBudget = 0;
    // The flux colour ramp and the decade length table the statistics give.
    std::unique_ptr<CColorScheme> colorScheme;
    std::unique_ptr<float[]> decadeLengths;
    int32_t decadeLengthCount = 0;
    float decadeLengthStep = 0;
    int32_t lowestDecade = 0;
    std::string unitText;

    // ---- geometry and transform
    std::shared_ptr<CGeometry> geometry;
    Matrix4d modelMatrix;
    double transformFactors[4] = {1, 1, 1, 1};

protected:
    explicit IFile(RayFileType type);
    IFile();

private:
    struct Staged;
    bool GatherStatistics(const std::string& filePath, const RayFileLayout& layout, bool full, Staged& staged);
    bool GatherDisplaySet(const std::string& filePath, const RayFileLayout& layout, int budget, Staged& staged);
    void CommitStatistics(Staged& staged, bool full);
    // The rays on display changed: every view builds its vertex data again.
    void DisplayChanged();
    void ShowOverlay(const std::string& text, bool withBar);
    void HideOverlay();

    IProgress* progress = nullptr;
    ILoadingOverlay* loadingOverlay = nullptr;
    uint64_t displayRevision_ = 0;
    bool passRunning_ = false;
    IFilterHistoryView* historyView_ = nullptr;
    bool ShowStep(const FilterState& step, bool force);
    // Every ray of the file once, in file order, to `feed`: from memory when
    // the document holds all of them (one call of the reader, yielding
    // between slices), else streamed again (`newCall` marks each call of
    // the reader). With `read`, a binary file streamed again goes to it
    // instead, which it reads itself (false: stop), in batches of several
    // whole calls of the reader (RecordsPerChunk rays each).
    // False when the file could not be read whole.
    bool FeedEveryRay(const std::function<void(const Ray* rays, size_t count, bool newCall)>& feed,
                      const std::function<bool(const CRecordReader& reader, int64_t first, size_t count)>& read = {});
};

// One class per format; they differ only in their format code.
template <RayFileType Type>
class TRayFile : public IFile {
public:
    TRayFile() : IFile(Type) {}
};
using DISFile = TRayFile<RayFileAsap>;
using DATFile = TRayFile<RayFileZemax>;
using RAYFile = TRayFile<RayFileSpeos>;
using LRAYFile = TRayFile<RayFileLucidShape>;
using SRCFile = TRayFile<RayFileTracePro>;

class LToolsFile : public TRayFile<RayFileLightTools> {
public:
    using TRayFile::TRayFile;
    int32_t fluxOffset = 0;
};

// The document class of a format; null for RayFileUnknown.
std::unique_ptr<IFile> CreateRayFileDocument(RayFileType type);

// The session report written beside a ray file: its name with the last
// extension replaced by ".html" (appended when the name has none).
std::string HistoryCompanionPath(const std::string& rayFilePath);
// The text of a report as UTF-8, whatever encoding (UTF-8, UTF-16 with a
// byte-order mark, or Latin-1) it was saved in.
std::string DecodeReportText(const std::string& bytes);

// The flux vector and (through totalFlux) the total flux of a ray file, from
// a statistics-only load of the document its content calls for. Zero vector,
// totalFlux untouched, when the file is of no ray format or does not load.
// A file whose records do not match its header gets the full load's
// warning, after its path.
std::array<float, 3> ProbeRayFileInfo(const std::string& path, double& totalFlux);
