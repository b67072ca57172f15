#pragma once
// Splitting a path into its directory, file name and extension. Paths use
// '/'; the file name starts after the last one, and its extension at the
// last '.' inside the file name (a dot in a directory name starts none).
#include <cstddef>
#include <string>

// Where the file name starts: after the last '/', or 0 without one.
size_t FileNameStart(const std::string& path);
// The file name: everything after the last '/' (the whole path without one).
std::string FileNameOf(const std::string& path);
// The file name after the last '/' or '\\', for a path that may have been
// written on Windows.
std::string FileNameOfAnyPath(const std::string& path);
// The index of the dot that starts the file name's extension, or npos when
// the file name has no dot.
size_t ExtensionDot(const std::string& path);
// The file name without its extension.
std::string FileStemOf(const std::string& path);
// The text after the last "." of the file name (not of a directory),
// upper-cased in ASCII; "" when the name has none.
std::string UpperExtension(const std::string& path);
// The directory part of `path`: "." without a '/', "/" for a file in the root.
std::string DirectoryOf(const std::string& path);
// A file-dialog wildcard ("text|*.ies;*.ldt|...") whose patterns match file
// names in any letter case ("*.[iI][eE][sS]"): GTK matches patterns case
// by case, and far-field files come as ".IES" as often as ".ies".
std::string CaseInsensitiveWildcard(const std::string& wildcard);
