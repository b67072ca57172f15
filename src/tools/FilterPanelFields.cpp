#include "tools/FilterPanelFields.h"

#include <cmath>

#include "view/TextFormat.h"

namespace {
std::optional<std::string> OneDecimal(double degrees) {
    if (!std::isfinite(degrees)) return std::nullopt;
    return FormatGlText("%.1f", degrees);
}
}  // namespace

std::optional<std::string> DirectionHorizontalFieldText(double degrees) {
    if (!std::isfinite(degrees)) return std::nullopt;
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    // A whole turn stays 360 rather than falling back to 0.
    if (wrapped == 0 && degrees > 0) wrapped = 360.0;
    return OneDecimal(wrapped);
}

std::optional<std::string> DirectionVerticalFieldText(double degrees) {
    return OneDecimal(degrees > 180.0 ? degrees - 180.0 : degrees);
}

std::optional<std::string> PlaneHorizontalFieldText(double degrees) {
    return OneDecimal(degrees < 0 ? degrees + 360.0 : degrees);
}

std::optional<std::string> PlaneVerticalFieldText(double degrees) { return OneDecimal(degrees); }
