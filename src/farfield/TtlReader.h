#pragma once
// Reading TTL photometric files from their bytes: a sectioned text whose
// section names and keys are German. Pure: no file, no document.
//
//   [Allgemein]  Protokollnummer=<word>  Datum=<days since 30 Dec 1899>
//   [Lampe]      Anzahl=<lamps>  <name line>  Lampart=<word> ...
//                Gesamtlichtstrom=<T, total flux of the lamps>
//   [Leuchte]    Typ=<word>  Nummer=<word>
//   [Lvk]        Lichtstrom=<M, measured flux of the luminaire>
//                Nc=<planes>  Dc=<C step>  Ng=<gamma rows>  Dg=<gamma step>
//   [Lvk/Data]   <one line passed over>, then one line per C plane:
//                <key>=<Ng intensities split by blanks>
//
// Within a section the lines are taken in this order and a value starts after
// the line's first "="; a word ends at the next blank. Lines end with CR LF,
// LF or a lone CR and may be of any length. Decimal commas read as points.
#include <string>
#include <string_view>

#include "farfield/ImportText.h"

struct TtlFile {
    std::string reportNumber;     // EULUMDAT line 8
    std::string luminaireName;    // line 9
    std::string luminaireNumber;  // line 10
    std::string lampType;         // of the one lamp set
    int lampCount = 1;            // 0 in the file keeps 1
    double dateDays = 0;          // days since 30 December 1899
    double totalLampFlux = 0;     // T; 0 when the file gives none
    double measuredFlux = 0;      // M; 0 when the file gives none
    // Nc x Ng intensities, plane-major; a closing 360-degree plane is
    // dropped. Scaled by M / T when the lamps give more than the luminaire.
    FarField field;
    double lightOutputRatio = 100;  // percent
    double lampSetFlux = 0;         // T, or M when the file gives no T
};

// Reads `bytes`. On success fills `file` and returns true. Otherwise returns
// false with one sentence in `reason` and leaves `file` as it was: no
// [Lvk/Data] section or one before [Lvk]; counts that disagree with the
// steps (Nc planes of dC must span 360 degrees, perhaps with a closing 360
// plane, and Ng rows of dG 0 to 180); fewer data lines or values than
// counted; a data line without "="; a value that is no number; T and M both
// missing or not positive. The table is allocated only once its size is
// known to fit the bytes.
bool ParseTtl(std::string_view bytes, TtlFile& file, std::string& reason);

// "KORVA, YYYY-MM-DD": 30 December 1899 plus the whole days of `days`
// (truncated); a value beyond the years 1..9999 gives that start date.
std::string TtlDateLine(double days);
