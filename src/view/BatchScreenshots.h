#pragma once
// Batch screenshots without windows: the image names of a batch, the
// checks before it starts and the removal of list entries.
#include <string>
#include <vector>

// `path` with "_<n>" before the extension of its file name, or at its end
// when the name has none (a dot in a directory, or a hidden file's leading
// dot, starts no extension).
std::string NumberedPath(const std::string& path, int n);

// One image path per listed file, in list order: the directory, the file's
// name without its directory and last extension, and ".png" for the format
// "PNG", else ".bmp". Files of the same name from different directories
// would overwrite each other's image: a repeated name gets "_2", "_3", ...
// before its extension, skipping names another file of the batch takes.
std::vector<std::string> BatchScreenshotImagePaths(const std::string& directory, const std::vector<std::string>& files,
                                                   const std::string& format);

// Why "Take screenshots" cannot start, checked in this order; null when it can.
const char* BatchStartRefusal(bool directoryExists, bool listEmpty, bool dataSetCurrent);

// The list entries left after removing the selected ones (indices in any order,
// out-of-range ones ignored).
std::vector<std::string> WithoutEntries(const std::vector<std::string>& entries, std::vector<int> selected);
