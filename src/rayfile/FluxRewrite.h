#pragma once
// A copy of a Zemax or Speos ray file in which every ray's flux is
// converted between lumen and watt (or kept), and whose header totals are
// computed afresh from the rays. Positions, directions, wavelengths and
// every other header byte are copied as they are.
#include <cstdint>
#include <optional>
#include <string>

#include "core/InputFile.h"
#include "core/UserInterface.h"
#include "rayfile/RayFormat.h"

enum class FluxRule {
    LumenToWatt,            // f / 683; totals the new values
    LumenToWattNormalised,  // (f / 683) / W, W the header's lumen total / 683; total 1 W
    WattToLumen,            // f x 683; totals the new values
    Recount,                // f kept; totals the rays in the source's unit
};
enum class FluxUnit { Watt, Lumen };

// The two formats whose headers the rewrite knows: Zemax, whose totals are
// lumen, and Speos, which states watt beside them. The unit converter
// takes no other.
bool IsFluxRewriteFormat(RayFileType type);

extern const char* const NoLumenTotalText;  // a normalisation without a usable header total

struct FluxRewriteResult {
    bool handled = false;  // the source is a Zemax or Speos file
    bool written = false;  // the destination is whole
    int64_t rayCount = 0;
    float lumen = 0;
    std::optional<float> watt;  // Speos only
};

// Writes `destination` from `source` by `rule`; `sourceUnit` is the unit
// of a Speos source's rays for Recount. A source of another format (or one
// missing) is not handled: nothing is written and nothing shown. A Zemax
// spectral source, a normalisation whose header lumen total is 0 or not
// finite, a destination that is the source, a reader failure or a failed
// write show one message and leave no destination (an existing file of the
// name stays as it was). Bytes of a last, partial record are copied and not
// counted. `progress` gets the fraction read and a yield per chunk.
// `records`, when given, replaces the source's records after its header
// (tests inject read failures through it).
FluxRewriteResult RewriteRayFileFlux(const std::string& source, const std::string& destination, FluxRule rule,
                                     FluxUnit sourceUnit, IProgress* progress, IByteSource* records = nullptr);
