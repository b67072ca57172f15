#pragma once
// The far-field document: one far field read from EULUMDAT (or set from a
// grid), its photometric solid, smoothing mesh and visible-planes window.
#include <memory>
#include <string>

#include "farfield/FernInterface.h"
#include "farfield/FernSnapshot.h"
#include "farfield/PhotometricData.h"
#include "farfield/PhotometricSolid.h"
#include "farfield/PolarDiagram.h"
#include "farfield/SmoothMesh.h"
#include "farfield/VisiblePlanes.h"

class IProgress;
class CSolidRayCaster;
class CWorkerPool;

// Refusals of the document; the path follows.
extern const char* const LdtCanNotOpenText;   // "Can't open %s."
extern const char* const LdtTooLargeText;     // a file far beyond any EULUMDAT table
extern const char* const LdtCanNotWriteText;  // "Can not write file "

class LDTFile : public IFernInterface {
public:
    LDTFile();
    ~LDTFile() override;
    LDTFile(const LDTFile&) = delete;
    LDTFile& operator=(const LDTFile&) = delete;

    TLdtInfo* GetInfo() override { return info.get(); }
    const TLdtInfo* GetInfo() const override { return info.get(); }

    // Reads the file at `path`. A refused file shows its reasons as one
    // error and leaves the document as it was; warnings (resampling, a
    // corrected LORL, a header step the angles contradict) are shown and the
    // file is read.
    bool Load(const std::string& filePath) override;
    // Reads bytes as Load reads a file's; `filePath` names them.
    bool LoadBytes(const std::string& filePath, std::string_view bytes);
    // Writes through a temporary beside `path`. On failure the target, the
    // saved flag and the record's name stay as they were.
    bool Save(const std::string& filePath) override;
    bool SetGrid(const FarField& field) override;

    int32_t GetCPlaneCount() const override;
    int32_t GetGammaCount() const override;
    const float* GetCAngles() const override;
    const float* GetGammaAngles() const override;
    std::string GetName() const override;
    bool HasPlane(float phi) const override;
    std::vector<FernVertex> GetPlaneCurve(float phi) const override;
    std::vector<FernVertex> GetPlanePairCurve(float phi) const override;
    float GetMaximum(double& cAngle, double& gamma) const override;
    float GetSceneExtent() const override;
    std::string GetSaveFilter() const override;
    void Zoom(float step) override;
    void SetViewMode(int32_t mode) override;
    void SetViewportSize(int32_t width, int32_t height) override;
    void ShowVisiblePlanesWindow(bool show) override;
    void UpdatePlaneCurves() override;
    void AddPlaneCurve(float phi, float level) override;
    void ClearPlaneCurves() override;
    // The compared far field's curves for this window's choices.
    void AddComparedPlaneCurves();

    // Undo and redo (LdtFileUndo.cpp). Undo, Redo and Revert are far-field
    // edits: refused while another runs; on an empty stack they do nothing.
    bool CanUndo() const override { return !undoStack.empty(); }
    bool CanRedo() const override { return !redoStack.empty(); }
    void PushUndo() override;
    void PopUndo() override;
    void Undo() override;
    void Redo() override;
    void Revert() override;
    void ClearRedo() override;
    // A copy of the current state; the document is not changed.
    FernSnapshot TakeSnapshot() const;

    // Resampling, rotation and resolution (LdtFileResample.cpp).
    float RayCastIntensity(float cAngle, float gamma, float* planeMaximum, float* gammaOfMaximum) override;
    void Resample() override;
    void RecomputeNormals() override;
    void Rotate(double ax, double ay, double az) override;
    void OrientToMaximum() override;
    bool ChangeResolution(double dC, double dG) override;
    void ScaleIntensities(float factor) override;
    // The total flux again and the flux percentage against the flux at load.
    void ApplyFluxPercentage();

    // Mirror and symmetry (LdtFileSymmetry.cpp), smoothing (LdtFileSmoothing.cpp).
    void MirrorHalf() override;
    void SymmetrizeAboutPlane() override;
    void MakeRotationallySymmetric() override;
    void FindSymmetryPlane() override;
    void Smooth(float threshold, int32_t normalIterations, int32_t vertexIterations) override;
    // The cutting plane's index in the grid (its angle's plane when the
    // index lies outside), -1 when there is none.
    int32_t CuttingPlane() const;
    // Ends the comparison: the compared far field goes.
    void ClearCompared();

    // Index of the C-plane within 0.1 degree of `phi` (binary search), -1.
    int32_t FindPlaneIndex(float phi) const;
    // A deep copy of the record.
    std::unique_ptr<TLdtInfo> CloneInfo() const;
    // Solid, colours and triangles again from the record; then the buffer.
    // A fine grid's solid is built on `pool` when one is given; `beside`
    // runs meanwhile (BuildPhotometricSolid).
    void BuildMesh(CWorkerPool* pool = nullptr, const std::function<void()>& beside = {});
    // The smoothing mesh of the current grid, built when there is none.
    SmoothMesh& EnsureSmoothMesh();
    void UpdateVertexBuffer(CWorkerPool* pool = nullptr);

    std::unique_ptr<TLdtInfo> info;
    PhotometricSolid solid;
    std::unique_ptr<ISolidBuffer> vertexBuffer;
    std::unique_ptr<SmoothMesh> smoothMesh;
    std::unique_ptr<IPlaneChoices> planeChoices;
    std::vector<PlaneCurve> planeCurves;
    CPolarDiagram polarDiagram;  // draws planeCurves
    bool isCompared = false;
    bool resampled = false;  // the grid is not the file's own (uneven angles)
    bool useBufferObjects = true;
    float integratedLor = 0;  // percent, of the table as the file held it
    float fluxAtLoad = 0;
    float lampFluxTotal = 0;
    float sceneExtent = 0;
    float measuredFlux = 0;
    int32_t cuttingPlaneIndex = 0;
    float cuttingPlaneAngle = 0;
    IProgress* progress = nullptr;                   // of reading; not owned
    std::vector<FernSnapshot> undoStack, redoStack;  // tops last

private:
    // Takes a read record: solid, flux, mesh, window and extent follow.
    void Adopt(std::unique_ptr<TLdtInfo> record, CWorkerPool* pool);
    void MakePlaneChoices();
    // The start of every edit that replaces the table: the state before it
    // onto the undo stack, the redo stack emptied; returns the table's
    // WrittenTableRatio, from which the edit carries LORL.
    double StartTableEdit();
    // After an edit of the table: LORL carried from `ratioBefore`, solid,
    // curves, smoothing topology, flux.
    void AfterTableEdit(double ratioBefore);
    // Makes `snapshot` the current state (LdtFileUndo.cpp).
    void Install(FernSnapshot snapshot);
    // Undo and redo: the current state onto `to`, the top of `from` current.
    void Exchange(std::vector<FernSnapshot>& from, std::vector<FernSnapshot>& to);
    // After a save: every snapshot differs from what the file holds.
    void ForgetSavedSnapshots();
    // The index the ray casts go through, kept for the current solid.
    std::unique_ptr<CSolidRayCaster> rayCaster_;
    CSolidRayCaster& RayCaster();
};
