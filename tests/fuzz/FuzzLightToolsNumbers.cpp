// The LightTools number parsers and recognisers on bytes that end exactly
// where the input ends.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "rayfile/LightTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes are copied into an allocation of exactly `size` bytes, so that end is also the end
    // of the memory.
    const std::vector<char> bytes(data, data + size);
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();

    int count = 0;
    float value = 0;
    // Each parsed number must move the cursor forward and stay within end; a null return ends the
    // walk, and count is then the number of numbers found.
    for (const char* cursor = begin; cursor;) {
        const char* next = ParseFloatAt(cursor, end, value);
        Require(!next || (next > cursor && next <= end));
        if (next) ++count;
        cursor = next;
    }
    // The n-th number agrees with the walk above.
    float nth = 0;
    // Indices start at 0, so count is one past the last number: the lookup must fail and leave nth
    // at 0.
    Require(ParseNthFloat(count, std::string_view(begin, bytes.size()), nth) == false && nth == 0);
    if (count > 0) Require(ParseNthFloat(count - 1, std::string_view(begin, bytes.size()), nth));

    Ray ray;
    const int found = ParseLightToolsLine(begin, end, ray);
    // A line gives the ray at most seven numbers, so a line with ten numbers still reports 7.
    Require(found == std::min(count, 7));

    const int64_t start = FindLightToolsDataStart(begin, bytes.size());
    Require(start >= -1 && start <= int64_t(bytes.size()));
    IsLightToolsText(begin, bytes.size());

    char line[LightToolsMaxLineBytes];
    Require(FormatLightToolsRay(ray, line) <= LightToolsMaxLineBytes);
    double flux = 0;
    // The flux comes from the first eight input bytes when there are that many, so NaN, infinity
    // and huge values reach the formatter; shorter inputs use 0.
    if (size >= sizeof flux) std::memcpy(&flux, data, sizeof flux);
    Require(FormatLightToolsFlux(flux).size() == size_t(LightToolsFluxFieldBytes));
    return 0;
}
