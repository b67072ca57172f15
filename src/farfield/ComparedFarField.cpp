/*
 * Lays a second far field over the current one, once their C-plane counts are found to match.
 */
#include "farfield/ComparedFarField.h"

#include "farfield/LdtFile.h"

const char* const PhiCountDiffersText = "Phi count of both files must be equal.";
const char* const FarFieldFilesWildcard =
    "All supported far-field files|*.ldt;*.ttl;*.ies|Eulum files (*.ldt)|*.ldt|Import form TTL files "
    "(*.ttl)|*.ttl|Import from IES files (*.ies)|*.ies";

bool AttachComparedFarField(IFernInterface& owner, std::unique_ptr<IFernInterface> second, std::string& error) {
    if (!second) return false;
    // This check runs before anything changes, so on a mismatch the owner keeps its state and
    // `second` is freed on return.
    if (second->GetCPlaneCount() != owner.GetCPlaneCount()) {
        error = PhiCountDiffersText;
        return false;
    }
    if (auto* far = dynamic_cast<LDTFile*>(second.get())) {
        far->planeChoices.reset();
        far->isCompared = true;
        far->textOverlay = false;
        far->BuildMesh();  // translucent colours, and the buffer again
    }
    // Assigning here replaces, and so frees, any earlier compared far field.
    owner.compared = std::move(second);
    if (auto* far = dynamic_cast<LDTFile*>(&owner)) far->AddComparedPlaneCurves();
    return true;
}
