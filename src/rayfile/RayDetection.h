#pragma once
// Telling a ray file's format by its content (never by its extension: two
// formats share ".ray" and users rename files), naming formats, building
// output names, checking disk space and gathering the supported files of a
// directory tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rayfile/RayFormat.h"

// Detection looks at no more than the first 512 KiB of a file.
constexpr size_t RayFileSniffBytes = 524288;

// The format of the bytes at the start of a file (at most the sniff size is
// looked at; bytes beyond `size` count as zero). The tests run in this
// order and the last one that passes wins: ASAP (int32 7 at byte 52), Zemax
// (identifier 8675309 or 1010), TracePro, LucidShape (marker below 0),
// Speos (five markers 2.0 or 1.0), LightTools text.
RayFileType DetectRayFileTypeInBytes(const char* bytes, size_t size);
// RayFileUnknown when the file is missing, unreadable, empty or matches nothing.
RayFileType DetectRayFileType(const std::string& path);

// Ray files of formats we do not read, told by their content so that the
// refusal can say what the file is: a LightTools binary ray file ("LTRF"),
// an IES TM-25 binary ray file ("TM25"), a Zemax text ray file (a first line
// of numbers, then rows of at least seven numbers). The refusal text, or ""
// when the bytes are none of these. Looks at the first 64 KiB at most.
std::string UnreadableRayFileTextInBytes(const char* bytes, size_t size);
std::string UnreadableRayFileText(const std::string& path);
extern const char* const LightToolsBinaryText;
extern const char* const Tm25BinaryText;
extern const char* const ZemaxTextFileText;
// "ASAP", "ZEMAX", "TRACEPRO", "LUCIDSHAPE", "SPEOS" or "LIGHT TOOLS" by the
// same tests; "" when the file does not exist or matches nothing.
std::string FormatTypeName(const std::string& path);

// Rewrites `path` to name the same file in the `target` format: the
// directory stays, the file name loses a "_LucidShape" or "_Speos" tag and
// its last extension, and gets the target's suffix (".dis", ".dat",
// "_Speos.ray", ".txt", "_LucidShape.ray", ".src"). Directory names are
// never touched. For an unknown target only the tags are removed.
void MakeOutputName(std::string& path, RayFileType target);

// True when the disk holding `directory` has more free bytes than `factor`
// times the size of `sourcePath`; false when anything cannot be measured.
bool HasDiskSpace(const std::string& sourcePath, const std::string& directory, int64_t factor);
// The comparison itself: strictly more free bytes than needed, no overflow.
bool EnoughDiskSpace(int64_t freeBytes, int64_t sourceBytes, int64_t factor);

// Bytes an unprivileged writer may still put on the volume that holds
// `directory`; -1 when that cannot be queried (a missing directory).
int64_t FreeDiskBytes(const std::string& directory);
// True when the volume of `directory` has strictly more free bytes than
// `neededBytes` (what the caller estimates it will write); false when the
// free space cannot be queried or the need is negative.
bool HasRoomForBytes(int64_t neededBytes, const std::string& directory);
// Room in `directory` for a file as long as `sourcePath`: for a rewrite in
// the source's own format, where the output is as long as its source. A
// source that cannot be opened passes, so that the operation that follows
// says why it cannot read it; a directory without a measurable volume has
// no room. Outputs of another size are checked with HasRoomForBytes.
bool HasRoomForFile(const std::string& sourcePath, const std::string& directory);

// Every ray file (whose content fits its extension) and far-field file
// (.ldt, .ies, .ttl, not tested) below `directory`, hidden ones included,
// extensions matched in any case. Groups in reverse pattern order (".ttl"
// first, ".dis" last), each in reverse traversal order; the traversal is
// depth-first with the entries of each directory in name order.
std::vector<std::string> CollectSupportedFiles(const std::string& directory);
