/*
 * Path and list helpers for batch screenshots. BatchScreenshotImagePaths builds each file's image
 * path and, through NumberedPath, gives repeated paths a number. BatchStartRefusal picks the
 * message that blocks a start, and WithoutEntries drops the selected list rows.
 */
#include "view/BatchScreenshots.h"

#include <algorithm>
#include <set>

#include "core/PathParts.h"
#include "view/RenderLoop.h"

std::string NumberedPath(const std::string& path, int n) {
    size_t dot = ExtensionDot(path);
    // A hidden file's leading dot starts its name, not an extension.
    if (dot == FileNameStart(path)) dot = std::string::npos;
    // Without an extension the number goes at the end: "d/a.png" with 2 gives "d/a_2.png", and
    // "d/.rc" with 2 gives "d/.rc_2".
    const size_t cut = dot == std::string::npos ? path.size() : dot;
    return path.substr(0, cut) + "_" + std::to_string(n) + path.substr(cut);
}

std::vector<std::string> BatchScreenshotImagePaths(const std::string& directory, const std::vector<std::string>& files,
                                                   const std::string& format) {
    std::vector<std::string> plain;
    plain.reserve(files.size());
    for (const std::string& file : files) plain.push_back(BatchScreenshotPath(directory, file, format));
    // A plain name is kept by the first file that has it; a later file whose
    // own plain name it is must not lose it to a numbered duplicate either.
    const std::set<std::string> reserved(plain.begin(), plain.end());
    std::set<std::string> taken;
    std::vector<std::string> result;
    result.reserve(files.size());
    for (const std::string& path : plain) {
        if (taken.insert(path).second) {
            result.push_back(path);
            continue;
        }
        for (int n = 2;; ++n) {
            std::string candidate = NumberedPath(path, n);
            // A reserved name is skipped even while it is still free, and the short-circuit keeps
            // it out of taken, so its own file still gets it later. For example, plain [a.png,
            // a.png, a_2.png] yields [a.png, a_3.png, a_2.png].
            if (!reserved.count(candidate) && taken.insert(candidate).second) {
                result.push_back(std::move(candidate));
                break;
            }
        }
    }
    return result;
}

const char* BatchStartRefusal(bool directoryExists, bool listEmpty, bool dataSetCurrent) {
    if (!directoryExists) return "Enter a valid directory, where the image files have to be stored.";
    if (listEmpty) return "File list is empty.";
    if (!dataSetCurrent) return "Wait until a file is loaded and a camera is right oriented.";
    return nullptr;
}

std::vector<std::string> WithoutEntries(const std::vector<std::string>& entries, std::vector<int> selected) {
    // Sorting and removing duplicates lets one forward walk match the indices. Entries [a, b, c,
    // d] with selected [3, 1, 1, 9] keep [a, c]; 9 and any negative index never match.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    std::vector<std::string> kept;
    size_t next = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        while (next < selected.size() && selected[next] < int(i)) ++next;
        if (next < selected.size() && selected[next] == int(i)) continue;
        kept.push_back(entries[i]);
    }
    return kept;
}
