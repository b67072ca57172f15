// The TTL reader on any bytes. It either refuses with a reason (the record
// stays as it was) or gives a table of the size its steps make, finite
// values, a positive lamp flux and a ratio within 0..100 percent.
#include <cmath>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "farfield/TtlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TtlFile file;
    file.lampCount = -7;
    std::string reason;
    if (!ParseTtl(std::string_view(reinterpret_cast<const char*>(data), size), file, reason)) {
        Require(!reason.empty() && file.lampCount == -7 && !file.field.cells);
        return 0;
    }
    const FarFieldGrid& grid = file.field.grid;
    Require(grid.planes == PlaneCountForStep(grid.cStep) && grid.Rows() == GammaCountForStep(grid.gammaStep));
    Require(file.field.cells != nullptr);
    for (size_t i = 0; i < grid.Cells(); ++i) Require(std::isfinite(file.field.cells[i]));
    Require(file.lampSetFlux > 0 && file.lightOutputRatio >= 0 && file.lightOutputRatio <= 100);
    Require(file.lampCount != 0);
    Require(TtlDateLine(file.dateDays).size() == 17);
    return 0;
}
