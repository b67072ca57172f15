#pragma once
// Reading IES LM-63 photometric files (photometric type C) from their bytes.
// Pure: no file, no document. The import turns the result into a far-field
// document; tests and the fuzzer call it directly.
//
// Every header form reads alike (no version line, IESNA91, IESNA95,
// LM-63-1995, "IESNA: LM-63-2002"): the keyword lines are passed over up to
// the line that starts with "TILT=". After that line the file is a stream of
// numbers split by blanks, tabs and line ends (CR LF, LF or a lone CR): the
// tilt table when the line says TILT=INCLUDE, 10 lamp values, 3 ballast
// values, the vertical angles, the horizontal angles and the candela values,
// one row of vertical values per horizontal angle. A decimal comma reads as a
// point. Text after the last candela value (" END", a DOS end-of-file byte)
// is ignored. Bytes are never decoded, so Latin-1 in keyword lines is
// harmless.
#include <string>
#include <string_view>
#include <vector>

#include "farfield/ImportText.h"

// The refusal of a file of photometric type A or B.
extern const char* const IesOnlyTypeCText;

// Which part of the C circle the horizontal angles cover, told by the first
// and the last one; the rest of the circle follows by symmetry.
enum class IesCoverage {
    Rotational,   // one horizontal angle: every plane alike
    Quadrant,     // 0 to 90
    HalfC0C180,   // 0 to 180, mirrored at the C0-C180 plane
    HalfC90C270,  // 90 to 270, mirrored at the C90-C270 plane
    Full,         // 0 to beyond 180 (360, if present, is C 0 again)
};

struct IesFile {
    int lampCount = 0;
    double lumensPerLamp = 0;  // -1 (or any value <= 0): absolute photometry
    double multiplier = 1;     // > 0
    int photometricType = 0;   // always 1 (type C) in a file that was read
    int unitsType = 0;
    double width = 0, length = 0, height = 0;
    double ballastFactor = 0, inputWatts = 0;
    std::vector<double> verticalAngles;    // >= 2, rising, within 0..180
    std::vector<double> horizontalAngles;  // >= 1, rising
    std::vector<double> candelas;          // horizontal-major, as written (no multiplier)
    IesCoverage coverage = IesCoverage::Rotational;
};

// Reads `bytes`. On success fills `file` and returns true. Otherwise returns
// false with one sentence in `reason` (IesOnlyTypeCText for type A or B) and
// leaves `file` as it was. Counts are checked against the bytes that remain
// before anything is allocated for them.
bool ParseIes(std::string_view bytes, IesFile& file, std::string& reason);

// The regular grid step for a set of rising angles: the finest spacing used,
// reduced to the next 90 / n (so that 90, 180 and 270 fall on the grid) and
// not below 0.5 degrees. `closingGap` (> 0) is one more spacing to respect,
// the gap from the last C angle round to 360 of a full file; 0 for none.
double IesGridStep(const std::vector<double>& angles, double closingGap);

// The full C 0..360 x gamma 0..180 grid of a file that ParseIes read, in
// candela with the multiplier applied. Angles between the file's angles are
// interpolated linearly; planes outside the covered range follow by the
// coverage's symmetry, and a full file interpolates past its last plane
// towards C 360 = C 0. Gamma rows outside the file's vertical range are 0.
// The C step of a rotational file is the gamma step, but at least 5 degrees.
// No cells when memory is short.
FarField BuildIesGrid(const IesFile& file);

// The luminaire's flux in lm: the light of the candela table (multiplier
// applied) over the file's own angles, its symmetry repeating the covered
// part round the circle (TableLight).
double IesLuminaireFlux(const IesFile& file);

// The flux of the whole lamp set, which the document keeps as both the lamp
// set's flux and its lamp flux total: lumens per lamp x lamps, or, for
// absolute photometry, the integrated flux of the grid.
double IesLampSetFlux(const IesFile& file, double integratedFlux);
