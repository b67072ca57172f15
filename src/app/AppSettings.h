#pragma once
// Start-up settings: where the program lives and what Config.ini says.
// Plain functions so that the rules are tested without a window.
#include <functional>
#include <string>
#include <string_view>

// What a Config.ini holds. Line 1: two words (ignored) and the rendered-ray
// budget; line 2: the output directory.
struct ConfigValues {
    bool hasBudget = false;
    int budget = 0;
    bool hasOutputDirectory = false;
    std::string outputDirectory;
};

// Budgets outside this range would break loading later and keep the default.
constexpr int kMinRenderedRayBudget = 1;
constexpr int kMaxRenderedRayBudget = 50000000;
// Longest line and word taken from Config.ini; longer ones count as missing.
constexpr size_t kMaxConfigLine = 1023;
constexpr size_t kMaxConfigWord = 255;

ConfigValues ParseConfig(std::string_view text);
// The two lines every settings command writes, each ending in "\n".
std::string FormatConfig(int budget, const std::string& outputDirectory);
// Rewrites the whole file; false, the previous file left as it was, when it
// cannot be written.
bool WriteConfigFile(const std::string& path, int budget, const std::string& outputDirectory);

// The directory holding the program: argv[0] when absolute, else relative to
// the working directory, else looked up in the ':'-separated PATH list.
// Returns "" when none of these names an existing file.
std::string FindAppPath(const std::string& programPath, const std::string& workingDirectory,
                        const std::string& pathList, const std::function<bool(const std::string&)>& isFile);
// The same against the real file system and environment, falling back to the
// running executable's own location so that nothing is ever written at "/".
std::string FindAppPath(const std::string& programPath);

// Steps of start-up after the application directory is known: read
// Config.ini (budget and output directory), create "Output" below the
// application directory, and set OutputDirectory and ConfigFilePath.
void LoadSettings(const std::string& appDirectory);
