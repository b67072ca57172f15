#include "farfield/RayFarField.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/PathParts.h"
#include "farfield/PhotometricData.h"

namespace {
// The integer part of a length in mm; what no header line can hold (NaN,
// negative, beyond 32 bits) becomes 0 or the largest line value.
int32_t WholeMillimetres(double length) {
    if (!(length > 0)) return 0;
    if (length >= double(INT32_MAX)) return INT32_MAX;
    return int32_t(length);
}

// `flux` printed with two decimals and read back, in the C locale.
float TwoDecimals(double flux) {
    char text[64];
    const auto printed = std::to_chars(text, text + sizeof text, flux, std::chars_format::fixed, 2);
    float value = 0;
    if (printed.ec != std::errc() || std::from_chars(text, printed.ptr, value).ec != std::errc()) return float(flux);
    return value;
}
}  // namespace

void SeedFromRayFile(TLdtInfo& info, const std::array<double, 6>& viewExtent, const std::string& path) {
    info.length = WholeMillimetres(viewExtent[1]);
    info.width = WholeMillimetres(viewExtent[2]);
    info.height = WholeMillimetres(viewExtent[3]);
    info.areaLength = WholeMillimetres(viewExtent[4]);
    info.areaWidth = WholeMillimetres(viewExtent[5]);
    LampSet lamps;
    lamps.flux = std::isfinite(viewExtent[0]) ? TwoDecimals(viewExtent[0] + 0.005) : 0.0f;
    info.lampSets.assign(1, lamps);
    info.name = FileStemOf(path);
}
