#pragma once
// The floor both far-field open benchmarks measure against: the file's bytes
// read as the document reads them (one read of its size) and the number at
// the start of every line parsed, walking the bytes once. It makes no list
// of lines and checks nothing: the least any reader of the file does.
#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

inline std::string ReadLdtBytes(const std::string& path) {
    struct stat status {};
    std::ifstream in(path, std::ios::binary);
    if (!in || stat(path.c_str(), &status) != 0) std::abort();
    std::string bytes(size_t(status.st_size), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

// The sum of the numbers, so that no parse can be left out.
inline double ParseLdtNumbers(const std::string& bytes) {
    double sum = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        double value = 0;
        const auto result = std::from_chars(p, end, value);
        if (result.ec == std::errc()) sum += value, p = result.ptr;
        while (p < end && *p != '\n' && *p != '\r') ++p;
        if (p < end && *p == '\r' && p + 1 < end && p[1] == '\n') ++p;
        ++p;
    }
    return sum;
}

inline double ReadAndParseLdt(const std::string& path) { return ParseLdtNumbers(ReadLdtBytes(path)); }

}  // namespace bench
