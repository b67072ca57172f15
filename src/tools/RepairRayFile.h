#pragma once
// What the repair dialog and the random-check window do, without windows:
// the repaired copy's name and its writing, the window texts and the typed
// numbers they read.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/UserInterface.h"

extern const char* const RepairTitle;             // "Repair rayfile data"
extern const char* const RepairWarningText;       // "The header information and the ray data are not the same!"
extern const char* const RepairHeaderChoiceText;  // "Repair the file using header information"
extern const char* const RepairRaysChoiceText;    // "Repair the file using ray information"
extern const char* const RepairNoDiskSpaceText;   // "Not enough disk space."
extern const char* const NoLongerRayFileText;     // the file is no longer told a ray file; its path follows

// A radio button's label with its flux: "... (1.00e+00 lm)".
std::string RepairChoiceLabel(const char* label, double flux);
// lamp.dat with 1000 lm and 250000 rays -> lamp[1.00e+03][250000].dat.
// The extension is the file name's (a name without '.' gets none).
std::string RepairOutputName(const std::string& path, double flux, int64_t count);

// Writes the whole ray file at `path` (`count` rays) under
// RepairOutputName in its own format, its rays scaled to add up to `flux`
// and its header saying so. True with `produced` (the name the export
// gave it) when the copy is whole. False with one message, nothing written
// and nothing to load, when the file is no longer a ray file, the disk has
// no room, or the export refused (rays summing to 0) or failed.
bool RepairRayFile(const std::string& path, int64_t count, double flux, IProgress* gauge, std::string& produced);

// The random-check window's title: "Rays in file = 11".
std::string RandomCheckTitle(int64_t rays);
// A typed ray number or count by its leading decimal number (C locale);
// 0 without one; saturated to the int64 range.
int64_t ReadFieldCount(std::string_view text);
