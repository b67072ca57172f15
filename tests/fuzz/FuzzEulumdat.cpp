// The EULUMDAT reader on any bytes. It refuses with a reason or gives a
// regular grid (C over the full circle, gamma 0-180, every value finite and
// not negative); what it accepts it writes, and reading that back gives the
// same record within the printed precision, and the same bytes again.
#include <algorithm>
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "farfield/Eulumdat.h"

namespace {
bool Near(double a, double b, double relative, double absolute) {
    return std::fabs(a - b) <= absolute + relative * std::max(std::fabs(a), std::fabs(b));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietMessages quiet;
    SetUserMessages(&quiet);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LdtReadResult first = ReadEulumdat(bytes);
    if (!first.record) {
        Require(!first.error.empty());
        return 0;
    }
    const TLdtInfo& a = *first.record;
    Require(a.Isym == 0 && a.Mc >= 1 && a.Ng >= 2);
    Require(a.cAngles.size() == size_t(a.Mc) && a.gammaAngles.size() == size_t(a.Ng));
    Require(a.intensities.size() == size_t(a.Mc) * size_t(a.Ng));
    Require(a.cAngles[0] == 0 && a.gammaAngles[0] == 0 && std::fabs(a.gammaAngles.back() - 180) < 1e-3);
    for (float v : a.intensities) Require(std::isfinite(v) && v >= 0);

    const std::string written = WriteEulumdat(a, "fuzz");
    const LdtReadResult second = ReadEulumdat(written);
    Require(second.record != nullptr);
    const TLdtInfo& b = *second.record;
    Require(!second.resampled);
    Require(b.Mc == a.Mc && b.Ng == a.Ng && b.Dc == a.Dc && b.Dg == a.Dg && b.Ityp == a.Ityp);
    Require(b.company == a.company && b.luminaireName == a.luminaireName && b.dateAndUser == a.dateAndUser);
    Require(b.name == "fuzz" && b.length == a.length && b.areaHeights[3] == a.areaHeights[3]);
    Require(b.lampSets.size() == a.lampSets.size());
    for (size_t s = 0; s < a.lampSets.size(); ++s) {
        Require(b.lampSets[s].lampCount == a.lampSets[s].lampCount && b.lampSets[s].lampType == a.lampSets[s].lampType);
        Require(b.lampSets[s].wattage == a.lampSets[s].wattage &&
                b.lampSets[s].wattageText == a.lampSets[s].wattageText);
        // Rounded to whole lumens from 100 on, then six printed digits.
        Require(Near(b.lampSets[s].flux, a.lampSets[s].flux, 1e-5, 0.51));
    }
    for (size_t i = 0; i < a.cAngles.size(); ++i) Require(Near(b.cAngles[i], a.cAngles[i], 1e-5, 1e-4));
    // Six printed digits; values that print below 0.005 read as 0.
    for (size_t i = 0; i < a.intensities.size(); ++i) Require(Near(b.intensities[i], a.intensities[i], 1e-5, 0.005));
    // Line 22 rounds up to the next hundredth, then six printed digits.
    Require(Near(b.DFF, a.DFF, 1e-5, 0.0101));
    // A table whose held grid integrates more than a point away from its
    // listed rows may be corrected on the second read only.
    Require(second.lorlCorrected || Near(b.LORL, a.LORL, 1e-5, 0));
    if (!second.lorlCorrected) Require(WriteEulumdat(b, "fuzz") == written);
    return 0;
}
