#pragma once
// What the compare-files dialog computes and writes, without the dialog:
// the list texts, each file's flux and flux vector, the table of how
// closely two vectors point the same way, and its semicolon-separated text.
#include <array>
#include <functional>
#include <string>
#include <vector>

extern const char* const CompareFilesTitle;  // "Compare files  - Left click to add files / Right click to remove files"
extern const char* const VectorInfoTitle;    // "Vector information"
extern const char* const CompareCsvHeader;   // "File;Luminous Flux;Vector X;Vector Y;Vector Z;Vector Intensity"

// "3 - /data/lamp.dat" for number 3.
std::string CompareListItem(int number, const std::string& path);
// The path of a list item: the text after its first '-' and the first blank
// after that; the whole text when it has no '-'.
std::string CompareListItemPath(const std::string& item);
// The items numbered again from 1 in their order.
std::vector<std::string> RenumberCompareList(const std::vector<std::string>& items);

// One file at a comparison.
struct CompareEntry {
    std::string name;                      // the list item, number included
    double flux = 0;                       // lumen
    std::array<float, 3> vector{0, 0, 0};  // flux vector, length 1 (or 0 when it had none)
    float length = 0;                      // its length before normalising
};

enum class CompareColour { None, Red, Orange, Green };
struct CompareCell {
    float value = 0;  // percent
    CompareColour colour = CompareColour::None;
    std::string text;  // "87 %"; empty on the diagonal
};

// Reads one file's flux vector and flux; ProbeRayFileInfo in the program.
using FluxVectorProbe = std::function<std::array<float, 3>(const std::string& path, double& flux)>;

// Each item's entry through `probe`. A file that does not load has flux 0,
// vector 0 and length 0.
std::vector<CompareEntry> CompareFiles(const std::vector<std::string>& items, const FluxVectorProbe& probe);
// The rating of two normalised vectors: 100 less the angle between them in
// degrees, 0 beyond 100 degrees or when either vector is 0; red below 33,
// orange below 66, else green.
CompareCell CompareVectors(const std::array<float, 3>& a, const std::array<float, 3>& b);
// The square table of every pair; the diagonal is an empty cell.
std::vector<std::vector<CompareCell>> CompareTable(const std::vector<CompareEntry>& entries);
// "File (2) vector = x[0.0000]   y[0.0000]   z[1.0000]" for file number 2.
std::string VectorInfoText(int number, const std::array<float, 3>& vector);
// The export: header, one line per file, an empty line, the numbered table;
// every line ends with CR LF; numbers with '.' whatever the locale.
std::string CompareCsv(const std::vector<CompareEntry>& entries, const std::vector<std::vector<CompareCell>>& table);
// Writes `text` to `path` through the commit step. False, with "Can not
// write file " and the path shown, when it fails (an existing file stays).
bool WriteTextFile(const std::string& path, const std::string& text);
