/*
 * Holds the process-wide settings. Only the output directory sits behind a mutex, and its setter
 * adds the trailing '/' before it takes the lock.
 */
#include "core/Settings.h"

#include <mutex>

std::atomic<int> RenderedRayBudget{kDefaultRenderedRayBudget};
double FarFieldCStep = 5.0;
double FarFieldGammaStep = 5.0;
std::string AppDirectory;
std::string ConfigFilePath;

namespace {
std::mutex outputDirectoryMutex;
std::string outputDirectory;
}  // namespace

std::string GetOutputDirectory() {
    std::lock_guard<std::mutex> lock(outputDirectoryMutex);
    return outputDirectory;
}

void SetOutputDirectory(const std::string& directory) {
    std::string value = directory;
    // An empty directory is kept empty rather than becoming "/".
    if (!value.empty() && value.back() != '/') value += '/';
    std::lock_guard<std::mutex> lock(outputDirectoryMutex);
    outputDirectory = std::move(value);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (name.empty()) return directory;
    const bool dirSlash = directory.back() == '/';
    const bool nameSlash = name.front() == '/';
    // "a/" and "/b" give "a/b", and so do "a" and "b"; an empty part returns the other part
    // unchanged.
    if (dirSlash && nameSlash) return directory + name.substr(1);
    if (dirSlash || nameSlash) return directory + name;
    return directory + "/" + name;
}
