#pragma once
// The texts and legend values the view shows over a ray file, computed
// without GL so that their wording and number formats are tested headless.
#include <string>
#include <vector>

class IFile;

// One line of the bitmap-font overlay: x = 40 pixels, y from the bottom.
struct OverlayLine {
    int y = 0;
    std::string text;  // Latin-1 bytes, numbers in the C locale
};

// The statistics lines of the step on show (or of the file): the shown and
// total ray counts with flux and percentage, the flux range (one flux when
// all rays share it), and the z, y and x ranges with the length unit. A step
// that passed no ray gives the single line "There are no rays in current
// filter".
std::vector<OverlayLine> RayOverlayLines(const IFile& file);

// The colour legend over the file's flux range: the lowest value and a fifth
// of the range (0 when every ray has one flux).
struct LegendRange {
    float minimum = 0;
    float step = 0;
};
LegendRange RayLegendRange(const IFile& file);
