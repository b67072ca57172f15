/*
 * Builds the labels of the repair choices and writes a repaired copy of a ray file whose header
 * disagrees with its rays. The copy is a re-export with the chosen ray count and total flux, under
 * a name tagged with both. RepairRayFile detects the type again from content and checks disk room.
 * It then runs ExportSubset with the source format as the output format and returns the final name
 * through `produced`.
 */
#include "tools/RepairRayFile.h"

#include <cmath>

#include "core/FileCommit.h"
#include "core/NumberText.h"
#include "rayfile/RayDetection.h"
#include "rayfile/SubsetExport.h"
#include "tools/FilterPanelFields.h"

const char* const RepairTitle = "Repair rayfile data";
const char* const RepairWarningText = "The header information and the ray data are not the same!";
const char* const RepairHeaderChoiceText = "Repair the file using header information";
const char* const RepairRaysChoiceText = "Repair the file using ray information";
const char* const RepairNoDiskSpaceText = "Not enough disk space.";
const char* const NoLongerRayFileText = "This file is no longer a ray file and can not be repaired: ";

std::string RepairChoiceLabel(const char* label, double flux) {
    return std::string(label) + FormatInCLocale(" (%.2e lm)", flux);
}

std::string RepairOutputName(const std::string& path, double flux, int64_t count) {
    // For example, flux 1234.5 and count 10 give the tag "[1.23e+03][10]", which goes before the
    // extension, or at the end when there is none.
    const std::string tag = FormatInCLocale("[%.2e][%lld]", flux, static_cast<long long>(count));
    const size_t dot = ExtensionDot(path);
    if (dot == std::string::npos) return path + tag;
    return path.substr(0, dot) + tag + path.substr(dot);
}

bool RepairRayFile(const std::string& path, int64_t count, double flux, IProgress* gauge, std::string& produced) {
    const RayFileType type = DetectRayFileType(path);
    if (type == RayFileUnknown) {
        ShowError(NoLongerRayFileText + path);
        return false;
    }
    std::string output = RepairOutputName(path, flux, count);
    if (!HasRoomForFile(path, DirectoryOf(output))) {
        ShowError(RepairNoDiskSpaceText);
        return false;
    }
    // For text formats the count is also passed as the ray total. On failure `produced` is left
    // untouched.
    if (!ExportSubset(type, path, count, output, gauge, 1, type, false, flux, IsTextFormat(type) ? count : -1))
        return false;
    // The tagged name is adjusted to the name the export writes before it is handed back.
    MakeOutputName(output, type);
    produced = output;
    return true;
}

std::string RandomCheckTitle(int64_t rays) { return "Rays in file = " + std::to_string(rays); }

int64_t ReadFieldCount(std::string_view text) {
    const double value = ReadFieldDouble(text);
    // Clamping comes before the int64 conversion, which would be undefined outside the range;
    // 9.2e18 lies just under INT64_MAX (about 9.22e18). Fractions truncate toward zero, so "12.9"
    // gives 12.
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return int64_t(value);
}
