#include "app/AppSettings.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/FileCommit.h"
#include "core/InputFile.h"
#include "core/NumberText.h"
#include "core/PathParts.h"
#include "core/Settings.h"

namespace {
// Splits off the next line, without its "\n" or "\r\n"; false when there is none.
bool NextLine(std::string_view& text, std::string_view& line) {
    // No text left means no line. After a final "\n" the text is left empty, so no extra empty
    // line is reported.
    if (text.empty()) return false;
    const size_t end = text.find('\n');
    line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Drops the "\r" of files saved with "\r\n" line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

// Reads a white-space separated word like scanf's "%s".
bool ScanWord(std::string_view& s) {
    size_t i = 0;
    while (i < s.size() && IsSpaceOrLineEnd(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !IsSpaceOrLineEnd(s[i])) ++i;
    // A word longer than kMaxConfigWord fails, so the line counts as having no budget.
    if (i == start || i - start > kMaxConfigWord) return false;
    s.remove_prefix(i);
    return true;
}

// Reads a decimal integer like scanf's "%d" (junk after the digits is left).
bool ScanInt(std::string_view s, int& value) {
    size_t i = 0;
    while (i < s.size() && IsSpaceOrLineEnd(s[i])) ++i;
    if (i < s.size() && s[i] == '+') ++i;  // from_chars refuses a plus sign
    // A value beyond the range of int also fails. For example, "  +42x" gives 42.
    const auto result = std::from_chars(s.data() + i, s.data() + s.size(), value);
    return result.ec == std::errc();
}
}  // namespace

ConfigValues ParseConfig(std::string_view text) {
    ConfigValues values;
    std::string_view line;
    // For "[Anzahl_rendered_rays] = 5000" the two words are "[Anzahl_rendered_rays]" and "=", then
    // 5000 is read. A budget outside kMinRenderedRayBudget..kMaxRenderedRayBudget leaves hasBudget
    // false.
    if (NextLine(text, line) && line.size() <= kMaxConfigLine) {
        std::string_view rest = line;
        int budget = 0;
        if (ScanWord(rest) && ScanWord(rest) && ScanInt(rest, budget) && budget >= kMinRenderedRayBudget &&
            budget <= kMaxRenderedRayBudget) {
            values.hasBudget = true;
            values.budget = budget;
        }
    }
    if (NextLine(text, line) && !line.empty() && line.size() <= kMaxConfigLine) {
        values.hasOutputDirectory = true;
        values.outputDirectory = std::string(line);
    }
    return values;
}

std::string FormatConfig(int budget, const std::string& outputDirectory) {
    return "[Anzahl_rendered_rays] = " + std::to_string(budget) + "\n" + outputDirectory + "\n";
}

bool WriteConfigFile(const std::string& path, int budget, const std::string& outputDirectory) {
    // Through the commit step: on a full disk or a read-only folder the
    // settings of the last start survive instead of an emptied file.
    return WriteFileReplacing(path, FormatConfig(budget, outputDirectory));
}

std::string FindAppPath(const std::string& programPath, const std::string& workingDirectory,
                        const std::string& pathList, const std::function<bool(const std::string&)>& isFile) {
    if (programPath.empty()) return "";
    // An absolute argv[0] is taken without checking that the file exists.
    if (programPath.front() == '/') return DirectoryOf(programPath);
    if (!workingDirectory.empty()) {
        const std::string candidate = JoinPath(workingDirectory, programPath);
        if (isFile(candidate)) return DirectoryOf(candidate);
    }
    size_t start = 0;
    // The "<=" visits the entry after the last ':'. Empty and relative entries are skipped, so
    // "/usr/bin::bin" tries only /usr/bin.
    while (start <= pathList.size()) {
        size_t end = pathList.find(':', start);
        if (end == std::string::npos) end = pathList.size();
        const std::string dir = pathList.substr(start, end - start);
        if (!dir.empty() && dir.front() == '/') {
            const std::string candidate = JoinPath(dir, programPath);
            if (isFile(candidate)) return DirectoryOf(candidate);
        }
        start = end + 1;
    }
    return "";
}

std::string FindAppPath(const std::string& programPath) {
    std::vector<char> cwd(PATH_MAX + 1, '\0');
    const std::string workingDirectory = ::getcwd(cwd.data(), cwd.size()) ? cwd.data() : "";
    const char* pathEnv = std::getenv("PATH");
    std::string found = FindAppPath(programPath, workingDirectory, pathEnv ? pathEnv : "", FileExists);
    // "/" is treated as not found, so that nothing is written at the root.
    if (found.empty() || found == "/") {
        std::vector<char> exe(PATH_MAX + 1, '\0');
        // readlink does not add a terminator; the length n it returns bounds the string.
        const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
        if (n > 0) found = DirectoryOf(std::string(exe.data(), static_cast<size_t>(n)));
    }
    // The last fallback is the working directory, which is "" when getcwd failed.
    if (found.empty() || found == "/") found = workingDirectory;
    return found;
}

void LoadSettings(const std::string& appDirectory) {
    const std::string configPath = JoinPath(appDirectory, "Config.ini");
    ConfigValues values;
    // Without the file, values keep their defaults and RenderedRayBudget is left as it was.
    if (FileExists(configPath)) {
        std::ifstream in(configPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        values = ParseConfig(text.str());
    }
    if (values.hasBudget) RenderedRayBudget = values.budget;

    const std::string defaultOutput = JoinPath(appDirectory, "Output") + "/";
    if (!DirectoryExists(defaultOutput)) {
        // EEXIST is not an error. Any other failure is only reported, and the default path is
        // still used below.
        if (::mkdir(defaultOutput.c_str(), 0777) != 0 && errno != EEXIST)
            std::fprintf(stderr, "Cannot create the output directory %s\n", defaultOutput.c_str());
    }
    // A configured directory is taken as written, without checking that it exists.
    SetOutputDirectory(values.hasOutputDirectory ? values.outputDirectory : defaultOutput);
    ConfigFilePath = configPath;
}
