/*
 * Writes a document's solid as a VRML file. It flattens the triangles into one corner-index list,
 * builds the scene text with the current year, and writes that text through a replacing write. A
 * failure is shown to the user together with its reason.
 */
#include "farfield/VrmlExport.h"

#include <ctime>
#include <vector>

#include "core/FileCommit.h"
#include "core/UserInterface.h"
#include "farfield/Eulumdat.h"
#include "farfield/LdtFile.h"
#include "farfield/VrmlScene.h"

namespace {
int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // gmtime_r gives the UTC year; the year only fills the scene's comment line.
    gmtime_r(&now, &parts);
    return parts.tm_year + 1900;
}
}  // namespace

bool ExportVrml(const LDTFile& document, const std::string& path) {
    std::vector<uint32_t> corners;
    corners.reserve(document.solid.triangles.size() * 3);
    // Three indices per triangle, in triangle order, as BuildVrmlScene reads them.
    for (const FernTriangle& triangle : document.solid.triangles)
        corners.insert(corners.end(), {triangle.corners[0], triangle.corners[1], triangle.corners[2]});
    const std::string scene = BuildVrmlScene(document.solid.vertices, corners, document.GetSceneExtent(),
                                             CurrentYear());
    std::string reason;
    if (!WriteFileReplacing(path, scene, &reason)) {
        ShowError(WithReason(LdtCanNotWriteText + path, reason));
        return false;
    }
    return true;
}
