#pragma once
// Rewriting a whole ray file in another of the six formats, streamed from
// disk to disk without a document.
#include <string>

#include "rayfile/RayFormat.h"
#include "core/UserInterface.h"

// The label of a conversion's progress: "Converting : " and the file name.
extern const char* const ConvertingText;
std::string ConvertingLabel(const std::string& sourcePath);

// Writes the rays of the `sourceType` file at `sourcePath` as a
// `targetType` file at `targetPath` (used as given), with the header
// translated from the source's (TranslateHeader): the source's header flux,
// or for LightTools text the sum of the ray fluxes, and the number of
// records written. Speos records get 555 nm; text is written as data lines.
//
// The source header is read and checked first; only then is the target
// created (or emptied). Returns true when the target is whole, and true at
// once, touching nothing, when both formats are the same. Every failure is
// shown through the message sink and returns false: a source that cannot
// be opened or fails its header check (the target is not touched), a
// target that resolves to the source, a target that cannot be created, a
// read error or a short write (the partial target is removed).
// `progress` gets the fraction of the source read and a yield per chunk;
// once it reports Cancelled the conversion stops, removes the partial
// target and returns false without a message.
bool ConvertTo(RayFileType sourceType, const std::string& sourcePath, const std::string& targetPath,
               RayFileType targetType, IProgress* progress = nullptr);

// ---- sizes, for checking the disk before anything is written ---------------

// The longest data line the LightTools writer produces (seven numbers of
// the widest "%e" form, the tabs and the line end).
size_t LightToolsLongestLineBytes();

// An upper bound of the rays of an opened ray file: the whole records of a
// binary file; for LightTools text the lines of its data section, counted
// by reading it (a data line holds at most one ray). -1 when the text
// cannot be read.
int64_t RayCountBound(const RayFileLayout& layout, const std::string& path);

// The bytes a `type` file of `rayCount` rays takes at most when written at
// `path`: its header (for text the header lines, which name the file, and
// the end marker) and a record, or the longest data line, per ray.
// Saturates at INT64_MAX instead of overflowing.
int64_t EstimateRayFileBytes(RayFileType type, int64_t rayCount, const std::string& path);
