#pragma once
// The far field computed from the rays of a ray file, as a far-field
// document: its EULUMDAT header comes from the rays (their extents and flux),
// its table is the gathered far field itself (IFernInterface::SetGrid).
#include <array>
#include <string>

class TLdtInfo;

// Fills the header of a far field of rays. `viewExtent` is the ray file's
// flux, then 1.25 times its x, y and z extents, then the plain x and y
// extents (of the filter step on show); `path` is the ray file's. The
// luminaire's length, width and height and the luminous area's length and
// width are the integer parts of those extents; one lamp set carries the
// flux plus 0.005, rounded to hundredths (12.345 lm gives 12.35); the name is
// the file name up to its last '.'.
void SeedFromRayFile(TLdtInfo& info, const std::array<double, 6>& viewExtent, const std::string& path);
