#pragma once
// The texts the filter panel's angle fields receive when the 3D view aims
// the direction or plane filter: one decimal, C locale, in the range each
// field expects. A value that is not finite gives no text: the field keeps
// what it shows rather than "nan".
#include <optional>
#include <string>

// The direction's horizontal angle wrapped into [0, 360].
std::optional<std::string> DirectionHorizontalFieldText(double degrees);
// The direction's vertical angle, 180 subtracted when it is above 180.
std::optional<std::string> DirectionVerticalFieldText(double degrees);
// The plane normal's horizontal angle, 360 added when it is negative.
std::optional<std::string> PlaneHorizontalFieldText(double degrees);
// The plane normal's vertical angle as it is.
std::optional<std::string> PlaneVerticalFieldText(double degrees);
