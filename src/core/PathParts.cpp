/*
 * Splits '/'-separated paths by position. FileNameStart finds where the name begins, and
 * ExtensionDot accepts only a dot at or after that point; FileStemOf and UpperExtension build on
 * it. CaseInsensitiveWildcard rewrites file-dialog wildcards letter by letter.
 */
#include "core/PathParts.h"

#include <cctype>

size_t FileNameStart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string FileNameOf(const std::string& path) { return path.substr(FileNameStart(path)); }

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "a.txt" gives ".", "/a.txt" gives "/", and "x/y/a.txt" gives "x/y".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileNameOfAnyPath(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

size_t ExtensionDot(const std::string& path) {
    const size_t dot = path.rfind('.');
    // In "dir.d/name" the dot at 3 lies before the name start 6, so the result is npos.
    return dot != std::string::npos && dot >= FileNameStart(path) ? dot : std::string::npos;
}

std::string FileStemOf(const std::string& path) {
    const size_t start = FileNameStart(path), dot = ExtensionDot(path);
    // Without a dot, npos takes the rest of the name. "x/a.b.c" gives start 2 and dot 5, so the
    // length is 3 and the stem is "a.b".
    return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string UpperExtension(const std::string& path) {
    const size_t dot = ExtensionDot(path);
    if (dot == std::string::npos) return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return extension;
}

std::string CaseInsensitiveWildcard(const std::string& wildcard) {
    std::string out;
    bool pattern = false;  // fields alternate: description, patterns
    for (char c : wildcard) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '|') {
            // Each '|' switches between a description field and a pattern field, so only letters
            // in every second field are bracketed.
            pattern = !pattern;
            out += c;
        } else if (pattern && std::isalpha(u) && u < 0x80) {
            out += '[';
            out += char(std::tolower(u));
            out += char(std::toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}
