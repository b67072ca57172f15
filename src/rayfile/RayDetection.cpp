/*
 * Tells a ray file's format from its leading bytes by running each registered format's sniff test,
 * and separately recognises refused formats so that the refusal can name them. Path helpers turn a
 * format into a display name or an output file name by stripping format tags and the last
 * extension. The disk-space checks all end in EnoughDiskSpace, and FreeDiskBytes measures a volume
 * through statvfs. CollectSupportedFiles walks a tree with Traverse, keeps files whose extension
 * appears in kPatterns and, for ray formats, whose detected content agrees with it, then reverses
 * the list.
 */
#include "rayfile/RayDetection.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <filesystem>
#include <limits>

#include "core/PathParts.h"
#include "core/InputFile.h"
#include "rayfile/LightTools.h"
#include "core/LittleEndian.h"

RayFileType DetectRayFileTypeInBytes(const char* bytes, size_t size) {
    size = std::min(size, RayFileSniffBytes);
    // The binary tests look at the first 208 bytes at most; a short file
    // reads as zero beyond its end.
    uint8_t head[DatHeader::Bytes] = {};
    std::memcpy(head, bytes, std::min(size, sizeof head));

    RayFileType type = RayFileUnknown;
    // Every format's test runs, and a later match overwrites an earlier one, so the order of
    // RayFormats() decides between two tests that both pass.
    for (const RayFormatTraits* format : RayFormats())
        if (format->sniff(head, bytes, size)) type = format->type;
    return type;
}

RayFileType DetectRayFileType(const std::string& path) {
    CInputFile file;
    if (!file.Open(path)) return RayFileUnknown;
    const int64_t length = file.Length();
    // A negative length makes an empty buffer, so the read returns no bytes and the file reads as
    // unknown.
    std::vector<char> bytes(size_t(std::clamp<int64_t>(length, 0, int64_t(RayFileSniffBytes))));
    const int64_t got = file.Read(bytes.data(), int64_t(bytes.size()));
    if (got <= 0) return RayFileUnknown;
    return DetectRayFileTypeInBytes(bytes.data(), size_t(got));
}

const char* const LightToolsBinaryText =
    "This is a LightTools binary ray file, which cannot be read. Save the rays from LightTools as a text ray file.";
const char* const Tm25BinaryText = "This is an IES TM-25 binary ray file, which cannot be read.";
const char* const ZemaxTextFileText =
    "This is a Zemax text ray file, which cannot be read. Save the rays from Zemax as a binary ray file.";

namespace {
// Numbers in a line of text, split at blanks, tabs and commas; -1 when a
// field is not a whole number.
int CountNumberFields(std::string_view line) {
    int count = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',' && line[end] != '\r')
            ++end;
        // from_chars does not accept a leading '+', so it is stepped over. A field that is only
        // "+" then parses an empty range and fails.
        const char* first = line.data() + i + (line[i] == '+' ? 1 : 0);
        double value = 0;
        const auto result = std::from_chars(first, line.data() + end, value);
        // The whole field must parse, so "1.5x" gives -1 rather than one number. A line of
        // separators only counts 0.
        if (result.ec != std::errc() || result.ptr != line.data() + end) return -1;
        ++count;
        i = end;
    }
    return count;
}

// A first line of numbers (the counts), then rows of at least seven.
bool IsZemaxText(const char* bytes, size_t size) {
    std::string_view text(bytes, size);
    int lines = 0;
    // At most three lines holding numbers are read, and lines with no fields are skipped without
    // counting. Example: "3 100\n0 0 0 0 0 1 1\n" passes with two lines, while a first line
    // holding a single number fails.
    while (!text.empty() && lines < 3) {
        const size_t newline = text.find('\n');
        if (newline == std::string_view::npos) break;  // only whole lines
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline + 1);
        const int numbers = CountNumberFields(line);
        if (numbers == 0) continue;
        if (numbers < 0 || (lines == 0 ? numbers < 2 : numbers < 7)) return false;
        ++lines;
    }
    return lines >= 2;
}
}  // namespace

std::string UnreadableRayFileTextInBytes(const char* bytes, size_t size) {
    // The Zemax text test never looks past the first 64 KiB.
    size = std::min<size_t>(size, 65536);
    // The magic checks come before the text test, so a file starting "LTRF" or "TM25" is named by
    // its magic.
    if (size >= 4 && std::memcmp(bytes, "LTRF", 4) == 0) return LightToolsBinaryText;
    if (size >= 4 && std::memcmp(bytes, "TM25", 4) == 0) return Tm25BinaryText;
    if (IsZemaxText(bytes, size)) return ZemaxTextFileText;
    return {};
}

std::string UnreadableRayFileText(const std::string& path) {
    CInputFile file;
    if (!file.Open(path)) return {};
    // The buffer is a fixed 64 KiB. Only the bytes actually read are passed on, so a shorter file
    // is judged on what it holds.
    std::string bytes(65536, '\0');
    const int64_t got = file.Read(bytes.data(), int64_t(bytes.size()));
    if (got <= 0) return {};
    return UnreadableRayFileTextInBytes(bytes.data(), size_t(got));
}

std::string FormatTypeName(const std::string& path) {
    // A missing file gives "" before anything is read. Detected types for which no traits are
    // found also give "".
    if (!FileExists(path)) return {};
    const RayFormatTraits* traits = FindRayFormat(DetectRayFileType(path));
    return traits ? traits->name : "";
}

void MakeOutputName(std::string& path, RayFileType target) {
    const std::string directory = path.substr(0, FileNameStart(path));
    std::string name = FileNameOf(path);
    // The tags that some formats' extensions put before the dot.
    for (const RayFormatTraits* format : RayFormats()) {
        const std::string_view extension = format->extension;
        // The tag is the part of an extension before its first dot. "_LucidShape.ray" gives
        // "_LucidShape", while ".dis" gives an empty tag and is skipped.
        const std::string_view tag = extension.substr(0, extension.find('.'));
        if (tag.empty()) continue;
        // Only the first occurrence of each tag is erased, so "a_Speos_Speos.ray" becomes
        // "a_Speos.ray".
        if (const size_t at = name.find(tag); at != std::string::npos) name.erase(at, tag.size());
    }
    if (const RayFormatTraits* traits = FindRayFormat(target)) {
        // A leading dot names a hidden file, not an extension.
        const size_t dot = name.rfind('.');
        // Only the last extension goes: "lamp.v2.ray" made into Zemax becomes "lamp.v2.dat".
        if (dot != std::string::npos && dot > 0) name.resize(dot);
        name += traits->extension;
    }
    path = directory + name;
}

bool EnoughDiskSpace(int64_t freeBytes, int64_t sourceBytes, int64_t factor) {
    // Any negative input fails, including the -1 that FreeDiskBytes returns for an unmeasurable
    // volume.
    if (freeBytes < 0 || sourceBytes < 0 || factor < 0) return false;
    // The multiplication is guarded against int64 overflow, and a factor of 0 needs only freeBytes
    // > 0. Example: 100 free bytes, a 40-byte source and factor 2 give 100 > 80, which is true.
    if (factor > 0 && sourceBytes > std::numeric_limits<int64_t>::max() / factor) return false;
    return freeBytes > sourceBytes * factor;
}

int64_t FreeDiskBytes(const std::string& directory) {
    struct statvfs disk {};
    if (directory.empty() || ::statvfs(directory.c_str(), &disk) != 0) return -1;
    // f_bavail counts blocks an unprivileged user may use. The product is taken in 128 bits and
    // clamped to the int64 maximum so that a large volume cannot wrap.
    const unsigned __int128 freeBytes = (unsigned __int128)disk.f_bavail * disk.f_frsize;
    return freeBytes > (unsigned __int128)std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max()
                                                                              : int64_t(freeBytes);
}

bool HasDiskSpace(const std::string& sourcePath, const std::string& directory, int64_t factor) {
    const int64_t sourceBytes = FileLength(sourcePath);
    // A source whose length cannot be read fails here, unlike in HasRoomForFile.
    if (sourceBytes < 0) return false;
    return EnoughDiskSpace(FreeDiskBytes(directory), sourceBytes, factor);
}

bool HasRoomForBytes(int64_t neededBytes, const std::string& directory) {
    return EnoughDiskSpace(FreeDiskBytes(directory), neededBytes, 1);
}

bool HasRoomForFile(const std::string& sourcePath, const std::string& directory) {
    // The volume is measured first, so an unmeasurable directory fails even when the source is
    // missing.
    const int64_t free = FreeDiskBytes(directory);
    if (free < 0) return false;
    const int64_t sourceBytes = FileLength(sourcePath);
    return sourceBytes < 0 || EnoughDiskSpace(free, sourceBytes, 1);
}

namespace {
namespace fs = std::filesystem;

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// Regular files below `directory`, depth-first, each directory's entries in
// name order. Directory links are not followed, so no loop can form.
void Traverse(const fs::path& directory, std::vector<fs::path>& files) {
    std::error_code error;
    // Directories that cannot be read are skipped. An error while opening or advancing the
    // iterator ends this directory with the entries gathered so far.
    fs::directory_iterator it(directory, fs::directory_options::skip_permission_denied, error);
    if (error) return;
    std::vector<fs::directory_entry> entries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        entries.push_back(*it);
    }
    // Entries are sorted by file name alone, so the order does not depend on how the file system
    // lists them.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& entry : entries) {
        std::error_code statError;
        // is_directory follows links, so is_symlink keeps linked directories out. A link to a
        // regular file still passes is_regular_file and is kept.
        if (entry.is_directory(statError) && !entry.is_symlink(statError)) Traverse(entry.path(), files);
        else if (entry.is_regular_file(statError)) files.push_back(entry.path());
    }
}

struct Pattern {
    const char* extension;
    RayFileType first;
    RayFileType second;  // RayFileUnknown when one type fits
    bool farField;       // kept without a test
};
const Pattern kPatterns[] = {
    {".dis", RayFileAsap, RayFileUnknown, false},     {".ray", RayFileSpeos, RayFileLucidShape, false},
    {".dat", RayFileZemax, RayFileUnknown, false},    {".txt", RayFileLightTools, RayFileUnknown, false},
    {".src", RayFileTracePro, RayFileUnknown, false}, {".ldt", RayFileUnknown, RayFileUnknown, true},
    {".ies", RayFileUnknown, RayFileUnknown, true},   {".ttl", RayFileUnknown, RayFileUnknown, true},
};
}  // namespace

std::vector<std::string> CollectSupportedFiles(const std::string& directory) {
    std::vector<fs::path> files;
    Traverse(fs::path(directory), files);
    std::vector<std::string> kept;
    // The pattern loop is outermost, so files are grouped by pattern in table order before the
    // final reverse.
    for (const Pattern& pattern : kPatterns) {
        for (const fs::path& file : files) {
            if (Lower(file.extension().string()) != pattern.extension) continue;
            // Far-field extensions are kept on the extension alone, without opening the file.
            if (!pattern.farField) {
                const RayFileType type = DetectRayFileType(file.string());
                // The explicit Unknown check is needed because most patterns have RayFileUnknown
                // as their second type. A ".ray" file is kept when it detects as either Speos or
                // LucidShape.
                if (type == RayFileUnknown || (type != pattern.first && type != pattern.second)) continue;
            }
            kept.push_back(file.string());
        }
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}
