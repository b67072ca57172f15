/*
 * Turns the compare list into numbers and text: items are "N - path" strings whose path is
 * recovered to probe each file, CompareFiles keeps each file's flux and unit flux vector,
 * CompareTable rates every pair of files by the angle between their vectors, and CompareCsv writes
 * entries and table as CR LF text for WriteTextFile, which shows an error when the write fails.
 */
#include "tools/CompareFiles.h"

#include <algorithm>
#include <cmath>

#include "core/FileCommit.h"
#include "core/NumberText.h"
#include "core/UserInterface.h"
#include "rayfile/RayFileTarget.h"

const char* const CompareFilesTitle = "Compare files  - Left click to add files / Right click to remove files";
const char* const VectorInfoTitle = "Vector information";
const char* const CompareCsvHeader = "File;Luminous Flux;Vector X;Vector Y;Vector Z;Vector Intensity";

namespace {
// Squares are summed in double so large float components cannot overflow before the root is taken.
float Length(const std::array<float, 3>& v) {
    return float(std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]));
}
}  // namespace

std::string CompareListItem(int number, const std::string& path) { return std::to_string(number) + " - " + path; }

std::string CompareListItemPath(const std::string& item) {
    // Example: "3 - /data/lamp.dat" has its '-' at 2 and the next blank at 3, giving
    // "/data/lamp.dat"; "3 -x" has no later blank and gives "x".
    const size_t dash = item.find('-');
    if (dash == std::string::npos) return item;
    const size_t blank = item.find(' ', dash);
    return blank == std::string::npos ? item.substr(dash + 1) : item.substr(blank + 1);
}

std::vector<std::string> RenumberCompareList(const std::vector<std::string>& items) {
    std::vector<std::string> renumbered;
    // Old numbers are stripped first, so ["1 - a", "3 - c"] after a removal becomes ["1 - a", "2 -
    // c"].
    for (size_t i = 0; i < items.size(); ++i)
        renumbered.push_back(CompareListItem(int(i + 1), CompareListItemPath(items[i])));
    return renumbered;
}

std::vector<CompareEntry> CompareFiles(const std::vector<std::string>& items, const FluxVectorProbe& probe) {
    std::vector<CompareEntry> entries;
    for (const std::string& item : items) {
        CompareEntry entry;
        entry.name = item;
        double flux = 0;
        const std::array<float, 3> vector = probe(CompareListItemPath(item), flux);
        const float length = Length(vector);
        // A file that did not load, or whose rays cancel out, points nowhere.
        if (std::isfinite(length) && length > 0 && std::isfinite(flux)) {
            // A finite flux is dropped along with a zero vector, so such a file exports flux 0 and
            // rates 0 against every other file.
            entry.flux = flux;
            entry.length = length;
            // Unit vectors let CompareVectors read their dot product as the cosine of the angle
            // between them.
            for (int k = 0; k < 3; ++k) entry.vector[size_t(k)] = vector[size_t(k)] / length;
        }
        entries.push_back(entry);
    }
    return entries;
}

CompareCell CompareVectors(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    CompareCell cell;
    // Red at value 0 is what a zero vector or an angle past 100 degrees ends with.
    cell.colour = CompareColour::Red;
    if (Length(a) > 0 && Length(b) > 0) {
        // Rounding can carry the cosine of parallel vectors past 1.
        const float cosine = std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0f, 1.0f);
        const float angle = float(std::acos(cosine) * 57.29577951308232);
        // The factor converts radians to degrees. Example: vectors 30 degrees apart rate 70,
        // green; 50 rates 50, orange; 80 rates 20, red.
        if (angle <= 100) {
            cell.value = 100 - angle;
            cell.colour = cell.value < 33   ? CompareColour::Red
                          : cell.value < 66 ? CompareColour::Orange
                                            : CompareColour::Green;
        }
    }
    cell.text = FormatInCLocale("%.0f %%", double(cell.value));
    return cell;
}

std::vector<std::vector<CompareCell>> CompareTable(const std::vector<CompareEntry>& entries) {
    // Cells start default-constructed, so the diagonal keeps colour None and empty text.
    std::vector<std::vector<CompareCell>> table(entries.size(), std::vector<CompareCell>(entries.size()));
    for (size_t r = 0; r < entries.size(); ++r)
        for (size_t c = 0; c < entries.size(); ++c)
            if (r != c) table[r][c] = CompareVectors(entries[c].vector, entries[r].vector);
    return table;
}

std::string VectorInfoText(int number, const std::array<float, 3>& v) {
    return FormatInCLocale("File (%d) vector = x[%.4f]   y[%.4f]   z[%.4f]", number, double(v[0]), double(v[1]),
                           double(v[2]));
}

std::string CompareCsv(const std::vector<CompareEntry>& entries, const std::vector<std::vector<CompareCell>>& table) {
    std::string text = std::string(CompareCsvHeader) + "\r\n";
    for (const CompareEntry& e : entries) {
        text += e.name;
        // Example: flux 523.46 prints "; 523.5" and 1234.4 prints "; 1234".
        text += FormatInCLocale(e.flux < 1000.0 ? "; %.1f" : "; %.0f", e.flux);
        text += FormatInCLocale("; %.3f; %.3f; %.3f; %.2f\r\n", double(e.vector[0]), double(e.vector[1]),
                                double(e.vector[2]), double(e.length));
    }
    text += "\r\nCompare table;";
    for (size_t i = 0; i < entries.size(); ++i) text += std::to_string(i + 1) + ";";
    text += "\r\n";
    // Each row starts with its number and the diagonal cell adds an empty field, so row 1 of two
    // files reads "1;;70 %;".
    for (size_t r = 0; r < table.size(); ++r) {
        text += std::to_string(r + 1) + ";";
        for (const CompareCell& cell : table[r]) text += cell.text + ";";
        text += "\r\n";
    }
    return text;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    std::string reason;
    if (!WriteFileReplacing(path, text, &reason)) {
        ShowError(WithReason(CanNotWriteFileText + path, reason));
        return false;
    }
    return true;
}
