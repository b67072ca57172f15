#pragma once
// EULUMDAT (.ldt) read from and written to bytes. The reader validates the
// whole file before it builds anything, expands the stored symmetry to every
// C-plane and brings the table onto the regular grid the far field works on:
// C over the full circle and gamma over 0-180 degrees in even steps. Files
// with uneven angles are resampled onto the finest step they use; files that
// cover only one hemisphere get zero rows for the other.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "farfield/PhotometricData.h"

class CWorkerPool;
class IProgress;

// Texts of the validator (kept as users know them, spelling included).
extern const char* const LdtTypeOutOfRangeText;      // "Type indicator out of range [line 2].\n"
extern const char* const LdtSymmetryOutOfRangeText;  // "Symmetry indicator out of range [line 3].\n"
extern const char* const LdtBadCPlaneCountText;      // "Bad number of C-planes [line 4].\n"
extern const char* const LdtBadCDistanceText;        // "Bad distance between C-planes [line 5].\n"
extern const char* const LdtBadGammaCountText;       // "Bad number of intensities in each C-planes [line 6].\n"
extern const char* const LdtBadGammaDistanceText;    // "Bad distance between intensities [line 7].\n"
extern const char* const LdtNoLampSetsText;          // "Standart sets of lamps is null [line 26].\n"
extern const char* const LdtIncompleteText;          // "There is not enough information in file. File is not complete."

// The largest grid a file may declare: 0.1 degree steps.
constexpr int64_t kMaxLdtCPlanes = 3600;
constexpr int64_t kMaxLdtGammas = 1801;
constexpr int64_t kMaxLdtLampSets = 1000;

// Lines as the format reads them: CR LF, LF and a lone CR each end a line;
// a last line without a line end counts. A leading UTF-8 byte-order mark is
// not part of line 1.
std::vector<std::string_view> SplitLdtLines(std::string_view bytes);

// The leading decimal integer of a line (0 when it starts with none);
// saturates far beyond any count the format allows.
int64_t LdtLeadingInteger(std::string_view line);
// The leading decimal number of a line, a decimal comma read as a point
// (0 when it starts with none; never NaN or infinite).
double LdtLeadingReal(std::string_view line);

// The refusal text of a file, "" when it may be read. Every message ends in a
// line feed except the two of an incomplete file, which are joined by one.
// A file with fewer lines than it needs gets those two alone: the lines its
// header asks for, or the 26 header lines when it cannot hold even those.
std::string ValidateEulumdat(std::string_view bytes);

struct LdtReadResult {
    std::unique_ptr<TLdtInfo> record;   // null when the file was refused
    std::string error;                  // why it was refused
    std::vector<std::string> warnings;  // read anyway: show them
    bool resampled = false;             // angles were uneven: the grid is not the file's
    float fileLorl = 0;                 // line 23 as read
    float integratedLor = 0;            // percent, from the table as read
    bool lorlCorrected = false;
};

// Reads a whole file. The record holds the regular grid (Isym 0, C over the
// full circle, gamma 0-180), poles averaged, LORL corrected when the table
// says otherwise by more than one point. Progress gets fractions and yields.
// With a pool, the value lines of a large table are read on its helpers too;
// the result is the same to the bit, refusals included.
LdtReadResult ReadEulumdat(std::string_view bytes, IProgress* progress = nullptr, CWorkerPool* pool = nullptr);

// Symmetric planes filled in a plane-major table of mc planes of ng values.
void ExpandIsym2(std::vector<float>& table, int32_t mc, int32_t ng);
void ExpandIsym3(std::vector<float>& table, int32_t mc, int32_t ng);
void ExpandIsym4(std::vector<float>& table, int32_t mc, int32_t ng);

// The light output ratio `lorl` (percent) of a file against `integrated`,
// the percent its table holds (TableLight / 10): more than one point apart,
// the table wins. Then `lorl` becomes `integrated` and the warning users
// know is returned; a table without light keeps `lorl`.
std::optional<std::string> CheckLightOutputRatio(float& lorl, float integrated);

// The light output ratio the table states as a save writes it: the light of
// the written rows (TableLight over the file's own angles) / 10, percent of
// the lamps' flux. This is what reading the saved file checks its LORL by.
double WrittenTableRatio(const TLdtInfo& record);

// After an edit replaced the table (rotation, resolution, mirror, symmetry,
// smoothing): LORL x WrittenTableRatio(now) / `ratioBefore`, so that the
// ratio moves with the light the table holds. A table that agreed with its
// LORL still agrees, and a stated ratio keeps its offset from the table's.
// A table without light, before or after, keeps its LORL.
void CarryLightOutputRatio(TLdtInfo& record, double ratioBefore);

// The file's bytes: every line ended by CR LF, line 3 as 0 and every plane,
// line 11 as `title`. Negative intensities are written as their magnitude,
// angles as the shortest decimal that reads back as the same float. The
// gamma rows are those that span the data's own range (dataGammaFirst to
// dataGammaLast, with the row beyond an end that falls between rows) while
// the rows outside them are still zero, else all. Read back, the file gives
// the same grid, not resampled.
std::string WriteEulumdat(const TLdtInfo& record, const std::string& title);

// DFF as line 22 writes it: a value already at two decimals stays, others
// round up to the next hundredth (45.121 -> "45.13", 45.1199 -> "45.12");
// the hundredths are then written as every real is ("87", not "87.00").
std::string FormatLdtDff(float dff);
// A lamp set's flux as line 26c writes it: to hundredths below 100 lm, to
// whole lumens from there on, then written as every real is (1234.56 ->
// "1235", 56.789 -> "56.79", 87 -> "87").
std::string FormatLdtLampFlux(float flux);

// The title of a path: after the last '/' or '\', up to its last '.'; ""
// when it has no '.'.
std::string LdtPathTitle(const std::string& path);
