/*
 * Reads memory figures from Linux's /proc files, with sysinfo as a fallback, and tunes glibc
 * malloc so that freed memory goes back to the system. ParseMemAvailable works on text it is
 * given, apart from reading the file.
 */
#include "core/Platform.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <malloc.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {
// The kB figure of one "Name:   1234 kB" line, or -1.
int64_t Field(std::string_view text, std::string_view name) {
    size_t pos = 0;
    while ((pos = text.find(name, pos)) != std::string_view::npos) {
        // A match counts only at the start of a line and when ':' follows, so "Cached" does not
        // match inside "SwapCached".
        if (pos == 0 || text[pos - 1] == '\n') {
            size_t i = pos + name.size();
            if (i < text.size() && text[i] == ':') {
                ++i;
                while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
                int64_t kb = 0;
                const auto r = std::from_chars(text.data() + i, text.data() + text.size(), kb);
                // "MemFree:   1234 kB" gives 1234 × 1024 = 1263616 bytes; the unit text is not
                // checked.
                if (r.ec == std::errc()) return kb * 1024;
            }
        }
        // After a rejected match, the search resumes past it, so later lines are still tried.
        pos += name.size();
    }
    return -1;
}
}  // namespace

int64_t ParseMemAvailable(std::string_view meminfo) {
    const int64_t available = Field(meminfo, "MemAvailable");
    if (available >= 0) return available;
    const int64_t free = Field(meminfo, "MemFree");
    if (free < 0) return -1;
    const int64_t buffers = Field(meminfo, "Buffers");
    const int64_t cached = Field(meminfo, "Cached");
    // A missing Buffers or Cached line counts as 0 rather than adding -1.
    return free + (buffers > 0 ? buffers : 0) + (cached > 0 ? cached : 0);
}

int64_t CProcMemoryProbe::AvailableBytes() {
    std::ifstream in("/proc/meminfo");
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        const int64_t bytes = ParseMemAvailable(text.str());
        if (bytes >= 0) return bytes;
    }
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return -1;
    // freeram and bufferram count units of mem_unit bytes.
    return static_cast<int64_t>(info.freeram + info.bufferram) * info.mem_unit;
}

void ReturnFreedMemory() { malloc_trim(0); }

void GiveFreedMemoryBack() {
    // Setting either limit ends the allocator's raising of both.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
}

int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0, resident = -1;
    if (!(statm >> pages >> resident)) return -1;
    // The second field of statm is resident pages, so it is multiplied by the page size to get
    // bytes.
    return resident * int64_t(sysconf(_SC_PAGESIZE));
}
