// The IES reader on any bytes. It either refuses with a reason (the record
// stays as it was) or gives angles and values of the counts it announced,
// and a grid of the size its steps make, with finite values only.
#include <cmath>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "farfield/IesReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IesFile file;
    file.lampCount = -7;
    std::string reason;
    if (!ParseIes(std::string_view(reinterpret_cast<const char*>(data), size), file, reason)) {
        Require(!reason.empty() && file.lampCount == -7 && file.candelas.empty());
        return 0;
    }
    Require(file.verticalAngles.size() >= 2 && !file.horizontalAngles.empty());
    Require(file.candelas.size() == file.verticalAngles.size() * file.horizontalAngles.size());
    Require(file.multiplier > 0 && file.lampCount >= 1);
    const FarField field = BuildIesGrid(file);
    const FarFieldGrid& grid = field.grid;
    Require(grid.cStep >= 0.5 && grid.cStep <= 90 && grid.gammaStep >= 0.5 && grid.gammaStep <= 90);
    Require(grid.planes == PlaneCountForStep(grid.cStep) && grid.Rows() == GammaCountForStep(grid.gammaStep));
    Require(field.cells != nullptr);
    for (size_t i = 0; i < grid.Cells(); ++i) Require(std::isfinite(field.cells[i]));
    return 0;
}
