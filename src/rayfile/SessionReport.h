#pragma once
// The HTML session report written beside every filtered export: the report
// that came with the source file (so that a chain of exports carries its
// whole history), then one section with the flux and ray count that passed
// and the parameters of each filter group switched on. Every number is
// written without the locale.
#include <string>

#include "core/FileCommit.h"
#include "rayfile/Ray.h"

// outputDirectory + stem + "-=-" + stamp + ".html".
std::string SessionReportPath(const std::string& outputDirectory, const std::string& stem, const std::string& stamp);

// The report text: `earlierReport` (may be empty), then the new section for
// `step` with the results of the export. When `diffPath` is not empty the
// tail names that file, the DIFF companion as it was written (its extension
// is the export format's, not always the source's).
std::string BuildSessionReport(const FilterState& step, const std::string& sourcePath, const std::string& earlierReport,
                               const std::string& diffPath);

// Writes the report whole under the temporary name of `report`, to be put
// in place together with the files it tells of (CommitTogether). The
// earlier report is `historyHtml` only while the report beside the source
// (its name with ".html") still exists. False, nothing left and `reason`
// (may be null) saying why, when the file could not be written.
bool WriteSessionReport(const FilterState& step, const std::string& sourcePath, const std::string& historyHtml,
                        const std::string& diffPath, CFileCommit& report, std::string* reason = nullptr);
