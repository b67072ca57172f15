#include "view/FarFieldOfRays.h"

#include "farfield/Eulumdat.h"
#include "farfield/FarField.h"
#include "farfield/FarFieldEdit.h"
#include "farfield/FarFieldSteps.h"
#include "farfield/LdtFile.h"
#include "farfield/RayFarField.h"
#include "rayfile/RayFileDocument.h"
#include "view/DataSet.h"

std::unique_ptr<IFernInterface> FarFieldDocumentOfRays(const IFile& rays, const FarField& field) {
    auto document = std::make_unique<LDTFile>();
    SeedFromRayFile(*document->GetInfo(), rays.GetViewExtent(), rays.Path());
    document->path = rays.Path();
    if (!document->SetGrid(field)) return nullptr;
    return document;
}

bool SetFarFieldOfRays(DataSet& dataSet, const FarField& field) {
    if (!dataSet.RayFile || FarFieldEditRunning()) return false;
    std::unique_ptr<IFernInterface> document = FarFieldDocumentOfRays(*dataSet.RayFile, field);
    if (!document) return false;
    document->id = dataSet.Id;
    if (dataSet.FarField) {
        // The new far field is drawn where the old one was.
        document->SetViewportSize(dataSet.FarField->viewportWidth, dataSet.FarField->viewportHeight);
    }
    dataSet.SetFarField(std::move(document));
    return true;
}

namespace {
// The progress of a pass that belongs to a far-field edit: shown in the
// edit's overlay, yielding as edits do, so that no other edit starts from
// an event meanwhile.
class CEditProgress final : public IProgress {
public:
    void SetProgress(double fraction) override { FarFieldEditHost().SetOverlayProgress(fraction); }
    void Yield() override { FarFieldEditYield(); }
};

// Lends the ray file another progress for one pass.
class ScopedProgress {
public:
    ScopedProgress(IFile& file, IProgress* progress) : file_(file), previous_(file.Progress()) {
        file.SetProgress(progress);
    }
    ~ScopedProgress() { file_.SetProgress(previous_); }
    ScopedProgress(const ScopedProgress&) = delete;
    ScopedProgress& operator=(const ScopedProgress&) = delete;

private:
    IFile& file_;
    IProgress* previous_;
};
}  // namespace

bool ChangeFarFieldResolution(DataSet& dataSet, double phi, double theta) {
    IFernInterface* far = dataSet.FarField.get();
    if (!far || !FarFieldStepsValid(phi, theta)) return false;
    // A far field of its own samples its solid at the new steps (and drops
    // the comparison itself).
    if (!dataSet.RayFile) return far->ChangeResolution(phi, theta);
    FarFieldEditGuard edit;
    if (!edit) return false;
    bool changed = false;
    FarField field;
    CEditProgress progress;
    bool gathered = false;
    {
        const ScopedProgress lent(*dataSet.RayFile, &progress);
        gathered = dataSet.RayFile->GatherFarField(FarFieldGrid::FromSteps(phi, theta), field);
    }
    if (gathered) {
        far->PushUndo();
        const TLdtInfo* before = far->GetInfo();
        const float lorl = before ? before->LORL : 0;
        const double ratio = before ? WrittenTableRatio(*before) : 0;
        changed = far->SetGrid(field);
        if (changed) {
            far->ClearRedo();
            // SetGrid states the new table's own light; a ratio the user set
            // moves with the light instead, as every other table edit's does.
            if (TLdtInfo* now = far->GetInfo(); now && before) {
                now->LORL = lorl;
                CarryLightOutputRatio(*now, ratio);
            }
        } else far->PopUndo();
    }
    // Going back to the rays gathers the far field at the usual steps: that
    // loses this one, which the switch asks about first.
    if (changed) far->saved = false;
    if (auto* document = dynamic_cast<LDTFile*>(far)) document->ClearCompared();
    return changed;
}
