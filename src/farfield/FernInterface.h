#pragma once
// The far-field document as the view and the data sets see it. The far-field
// files (EULUMDAT, IES, TTL) and the far field computed from rays implement
// it; until they do, every operation has a harmless default so that the
// data sets and the view can already hold and dispatch to one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "farfield/FernVertex.h"

class TLdtInfo;
struct FarField;

enum FarFieldViewMode : int32_t { FarFieldPolarDiagram = 1, FarFieldWireframe = 2, FarFieldSolid = 4 };

class IFernInterface {
public:
    virtual ~IFernInterface() = default;

    // The photometric record; null until a file was read or a grid set.
    virtual TLdtInfo* GetInfo() { return nullptr; }
    virtual const TLdtInfo* GetInfo() const { return nullptr; }
    // Reads the file at `path`; false, with the reason shown, when it cannot.
    virtual bool Load(const std::string& filePath) {
        path = filePath;
        return false;
    }
    // Writes the far field to `path`; false, with the reason shown, when it cannot.
    virtual bool Save(const std::string&) { return false; }
    // Replaces the grid by the even grid of `field` (intensities in cd/klm),
    // as the far field of rays, an IES or a TTL import hands it over: the
    // steps narrowed to float32 must give round(360 / dC) planes of
    // round(180 / dG) + 1 values. False, changing nothing, when they do not,
    // the field holds no cells or a value that is not finite.
    virtual bool SetGrid(const FarField& /*field*/) { return false; }

    virtual int32_t GetCPlaneCount() const { return 0; }
    virtual int32_t GetGammaCount() const { return 0; }
    virtual const float* GetCAngles() const { return nullptr; }
    virtual const float* GetGammaAngles() const { return nullptr; }
    virtual std::string GetName() const { return {}; }
    // A C-plane lies within 0.1 degree of `phi`.
    virtual bool HasPlane(float) const { return false; }
    // The outline of the plane at `phi` (Ng vertices from gamma 0 up), empty
    // when there is no such plane.
    virtual std::vector<FernVertex> GetPlaneCurve(float) const { return {}; }
    // The closed outline of the planes phi and phi + 180 (2 Ng vertices: phi
    // upward, then phi + 180 downward), empty unless both exist.
    virtual std::vector<FernVertex> GetPlanePairCurve(float) const { return {}; }

    virtual bool CanUndo() const { return false; }
    virtual bool CanRedo() const { return false; }
    virtual void PushUndo() {}
    virtual void PopUndo() {}
    virtual void Undo() {}
    virtual void Redo() {}
    // Back to the first snapshot.
    virtual void Revert() {}
    virtual void ClearRedo() {}

    // The distance of the solid from the origin in the direction (C, gamma),
    // 0 where no triangle is met; with both pointers, also the largest such
    // distance along the C-plane and its gamma.
    virtual float RayCastIntensity(float /*cAngle*/, float /*gamma*/, float* /*planeMaximum*/,
                                   float* /*gammaOfMaximum*/) {
        return 0;
    }
    // The intensity table again from the solid.
    virtual void Resample() {}
    virtual void RecomputeNormals() {}
    // Undoable edits; each refuses to start while another far-field edit
    // runs (FarFieldEdit.h).
    virtual void Rotate(double /*ax*/, double /*ay*/, double /*az*/) {}
    virtual void OrientToMaximum() {}
    // False, changing nothing, for a step that is not positive and finite or
    // gives no grid (beyond 3600 planes or 1801 rows, or fewer than 1 plane
    // or 2 rows).
    virtual bool ChangeResolution(double /*dC*/, double /*dG*/) { return false; }
    // Every intensity times `factor`; mesh and flux stay.
    virtual void ScaleIntensities(float /*factor*/) {}
    // The mirror, symmetry and smoothing edits are undoable, and each is
    // refused while another far-field edit runs.
    // Copies the half on the pointer's side of the cutting plane onto the other.
    virtual void MirrorHalf() {}
    // Each mirrored pair of planes becomes its mean.
    virtual void SymmetrizeAboutPlane() {}
    // Every gamma row becomes its mean over all planes.
    virtual void MakeRotationallySymmetric() {}
    // The cutting plane goes to the plane of best symmetry; not an edit.
    virtual void FindSymmetryPlane() {}
    // Threshold in 0 .. 0.99 (anything else is refused), passes of the
    // normal filter and of the vertex fit.
    virtual void Smooth(float /*threshold*/, int32_t /*normalIterations*/, int32_t /*vertexIterations*/) {}

    // Sets the mode here and along the compared chain.
    virtual void SetViewMode(int32_t mode) { viewMode = mode; }
    virtual void SetViewportSize(int32_t width, int32_t height) {
        viewportWidth = width;
        viewportHeight = height;
    }
    // The curves of the planes chosen in the visible-planes window, here and
    // on the compared far field.
    virtual void UpdatePlaneCurves() {}
    // Appends the curve of the pair phi / phi + 180 at a colour level of the
    // diagram's scheme; nothing when the pair does not exist.
    virtual void AddPlaneCurve(float /*phi*/, float /*level*/) {}
    virtual void ClearPlaneCurves() {}
    // Extent := extent * (1 + 0.75 * step), kept between 0.5 and 2 times the
    // maximum intensity.
    virtual void Zoom(float) {}
    // The largest intensity in cd/klm and where it lies (degrees).
    virtual float GetMaximum(double& cAngle, double& gamma) const {
        cAngle = gamma = 0;
        return 0;
    }
    // 1.85 times the maximum intensity.
    virtual float GetSceneExtent() const { return 0; }
    virtual std::string GetSaveFilter() const { return "All files|*.*"; }
    // Places the visible-planes window beside its parent and shows or hides
    // it; nothing when the far field has none.
    virtual void ShowVisiblePlanesWindow(bool) {}

    bool saved = true;
    int32_t id = 0;
    int32_t viewMode = FarFieldPolarDiagram;
    int32_t mirrorMode = 0;  // 1 while the mirror tool's cutting plane is shown
    // What a right click on the solid picks: 0 nothing, 1 the half the mirror
    // command copies (its prompt replaces the texts), 2 the symmetry's half.
    int32_t pickMode = 0;
    uint8_t cuttingPlaneSide = 0;  // the pointer is on the cutting plane's mirror side
    bool textOverlay = true;
    std::unique_ptr<IFernInterface> compared;  // the second far field, shown with this one
    std::string path;
    int32_t viewportWidth = 0, viewportHeight = 0;
};
