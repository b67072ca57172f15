#include "view/FarFieldOfRays.h"

#include "farfield/FarField.h"
#include "farfield/FarFieldSteps.h"
#include "farfield/LdtFile.h"
#include "farfield/RayFarField.h"
#include "rayfile/RayFileDocument.h"
#include "view/DataSet.h"

std::unique_ptr<IFernInterface> FarFieldDocumentOfRays(const IFile& rays, const FarField& field) {
    auto document = std::make_unique<LDTFile>();
    SeedFromRayFile(*document->GetInfo(), rays.GetViewExtent(), rays.path);
    document->path = rays.path;
    if (!SetDocumentGrid(*document, field)) return nullptr;
    return document;
}

bool SetFarFieldOfRays(DataSet& dataSet, const FarField& field) {
    if (!dataSet.RayFile) return false;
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

bool ChangeFarFieldResolution(DataSet& dataSet, double phi, double theta) {
    IFernInterface* far = dataSet.FarField.get();
    if (!far || !FarFieldStepsValid(phi, theta)) return false;
    bool changed = false;
    if (dataSet.RayFile) {
        FarField field;
        if (dataSet.RayFile->GatherFarField(FarFieldGrid::FromSteps(phi, theta), field)) {
            far->PushUndo();
            changed = SetDocumentGrid(*far, field);
            if (!changed) far->PopUndo();
        }
        // Going back to the rays gathers the far field at the usual steps:
        // that loses this one, which the switch asks about first.
        if (changed) far->saved = false;
    }
    if (auto* document = dynamic_cast<LDTFile*>(far)) document->ClearCompared();
    return changed;
}
