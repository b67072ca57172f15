// Mirror and symmetry edits of the far-field document.
#include <cmath>

#include "farfield/Eulumdat.h"
#include "farfield/FarFieldEdit.h"
#include "farfield/FarFieldSymmetry.h"
#include "farfield/LdtFile.h"

int32_t LDTFile::CuttingPlane() const {
    const int32_t planes = GetCPlaneCount();
    if (cuttingPlaneIndex >= 0 && cuttingPlaneIndex < planes) return cuttingPlaneIndex;
    return FindPlaneIndex(cuttingPlaneAngle);
}

void LDTFile::AfterTableEdit(double ratioBefore) {
    CarryLightOutputRatio(*info, ratioBefore);
    BuildMesh();
    UpdatePlaneCurves();
    FarFieldEditYield();
    // The new solid may collapse other triangles than the one the topology
    // was built on: the next smoothing builds it again.
    smoothMesh.reset();
    ApplyFluxPercentage();
    saved = false;
}

void LDTFile::MirrorHalf() {
    FarFieldEditGuard edit;
    if (!edit) return;
    const int32_t plane = CuttingPlane();
    if (plane < 0) return;
    IFarFieldEditHost& host = FarFieldEditHost();
    host.SetOverlay("Processing...", false);
    host.Render();
    const double ratio = StartTableEdit();
    MirrorPlanes(*info, plane, cuttingPlaneSide == 1);
    AfterTableEdit(ratio);
    pickMode = 0;
    mirrorMode = 0;
    // The tools window shows the new maximum and its mirror group unchecked.
    host.UpdateToolsInfo();
    host.SetOverlay("", false);
}

void LDTFile::SymmetrizeAboutPlane() {
    FarFieldEditGuard edit;
    if (!edit) return;
    const int32_t plane = CuttingPlane();
    if (plane < 0) return;
    const double ratio = StartTableEdit();
    SymmetrizePlanes(*info, plane);
    AfterTableEdit(ratio);
    pickMode = 0;
    mirrorMode = 0;
    FarFieldEditHost().UpdateToolsInfo();
}

void LDTFile::MakeRotationallySymmetric() {
    FarFieldEditGuard edit;
    if (!edit || GetCPlaneCount() <= 0 || GetGammaCount() <= 0) return;
    const double ratio = StartTableEdit();
    AverageGammaRows(*info);
    AfterTableEdit(ratio);
}

void LDTFile::FindSymmetryPlane() {
    FarFieldEditGuard edit;
    if (!edit) return;
    const int32_t plane = FindSymmetryPlaneIndex(*info);
    if (plane < 0) return;
    cuttingPlaneIndex = plane;
    cuttingPlaneAngle = info->cAngles[size_t(plane)];
}
