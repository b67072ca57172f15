// The far-field document's undo and redo stacks.
#include "farfield/Eulumdat.h"
#include "farfield/FarFieldEdit.h"
#include "farfield/LdtFile.h"

FernSnapshot LDTFile::TakeSnapshot() const {
    FernSnapshot snapshot;
    snapshot.vertices = solid.vertices;
    snapshot.normals = solid.normals;
    snapshot.triangles = solid.triangles;
    snapshot.triangleCount = int32_t(solid.triangles.size());
    snapshot.info = CloneInfo();
    snapshot.saved = saved;
    return snapshot;
}

void LDTFile::PushUndo() { undoStack.push_back(TakeSnapshot()); }

double LDTFile::StartTableEdit() {
    PushUndo();
    ClearRedo();
    return WrittenTableRatio(*info);
}

void LDTFile::ClearRedo() {
    for (FernSnapshot& snapshot : redoStack) snapshot.Release();
    redoStack.clear();
}

void LDTFile::Install(FernSnapshot snapshot) {
    const std::vector<float> previousCAngles = info->cAngles;
    info = std::move(snapshot.info);
    solid.vertices = std::move(snapshot.vertices);
    solid.normals = std::move(snapshot.normals);
    solid.triangles = std::move(snapshot.triangles);
    saved = snapshot.saved;
    // A buffer drawing from client arrays still points into the arrays just
    // released: it goes before anything can draw.
    UpdateVertexBuffer();
    if (smoothMesh) {
        if (smoothMesh->width == info->Mc && smoothMesh->height == info->Ng)
            RebindSmoothMesh(*smoothMesh, solid.vertices.data());
        else smoothMesh.reset();
    }
    if (info->cAngles != previousCAngles) {
        // The plane choices and the cutting plane name planes of the grid
        // that went: they follow the restored one, wherever it has them.
        if (planeChoices) planeChoices->RefillPlaneChoices();
        cuttingPlaneIndex = FindPlaneIndex(cuttingPlaneAngle);
        if (cuttingPlaneIndex < 0) {
            cuttingPlaneIndex = 0;
            cuttingPlaneAngle = 0;
        }
    }
}

void LDTFile::ForgetSavedSnapshots() {
    // The file now holds the current state: no other state is the saved one.
    for (FernSnapshot& snapshot : undoStack) snapshot.saved = false;
    for (FernSnapshot& snapshot : redoStack) snapshot.saved = false;
}

void LDTFile::PopUndo() {
    FarFieldEditGuard edit;
    if (!edit || undoStack.empty()) return;
    FernSnapshot top = std::move(undoStack.back());
    undoStack.pop_back();
    Install(std::move(top));
}

void LDTFile::Undo() { Exchange(undoStack, redoStack); }

void LDTFile::Redo() { Exchange(redoStack, undoStack); }

void LDTFile::Exchange(std::vector<FernSnapshot>& from, std::vector<FernSnapshot>& to) {
    FarFieldEditGuard edit;
    if (!edit || from.empty()) return;
    to.push_back(TakeSnapshot());
    FernSnapshot top = std::move(from.back());
    from.pop_back();
    Install(std::move(top));
    UpdatePlaneCurves();
    FarFieldEditHost().UpdateToolsInfo();
}

void LDTFile::Revert() {
    FarFieldEditGuard edit;
    if (!edit || undoStack.empty()) return;
    IFarFieldEditHost& host = FarFieldEditHost();
    host.SetOverlay("Reloading...", true);
    host.Render();
    FernSnapshot first = std::move(undoStack.front());
    undoStack.erase(undoStack.begin());
    Install(std::move(first));
    UpdatePlaneCurves();
    host.SetOverlayProgress(0.5);
    for (FernSnapshot& snapshot : undoStack) snapshot.Release();
    undoStack.clear();
    ClearRedo();
    host.UpdateToolsInfo();
    host.SetOverlay("", false);
    host.Render();
}
