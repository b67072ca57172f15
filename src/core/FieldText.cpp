#include "core/FieldText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/NumberText.h"

namespace {
// Index of the first character after leading blanks and one sign; `negative`
// tells the sign. from_chars takes neither blanks nor a plus sign.
size_t SkipBlanksAndSign(std::string_view text, bool& negative) {
    size_t i = 0;
    while (i < text.size() && IsSpaceOrLineEnd(text[i])) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}
}  // namespace

namespace {
// The leading number's magnitude as from_chars reads it after the sign.
std::from_chars_result ReadMagnitude(std::string_view text, bool& negative, double& value) {
    const size_t start = SkipBlanksAndSign(text, negative);
    if (start >= text.size() || text[start] == '+' || text[start] == '-')
        return {text.data(), std::errc::invalid_argument};
    return std::from_chars(text.data() + start, text.data() + text.size(), value, std::chars_format::general);
}
}  // namespace

double ReadFieldDouble(std::string_view text) {
    bool negative = false;
    double value = 0;
    const auto result = ReadMagnitude(text, negative, value);
    // Out of range (above the largest double, or below the smallest) reads
    // as 0 like no number at all; so do "inf" and "nan".
    if (result.ec != std::errc() || !std::isfinite(value)) return 0;
    return negative ? -value : value;
}

bool FieldNumberInRange(std::string_view text) {
    bool negative = false;
    double value = 0;
    return ReadMagnitude(text, negative, value).ec != std::errc::result_out_of_range;
}

float ReadFieldFloat(std::string_view text) {
    const float value = float(ReadFieldDouble(text));
    return std::isfinite(value) ? value : 0.0f;
}

int32_t ReadFieldInt(std::string_view text) {
    bool negative = false;
    size_t i = SkipBlanksAndSign(text, negative);
    // Accumulated as a negative number, which reaches INT32_MIN.
    int64_t value = 0;
    constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::max(kLowest - 1, value * 10 - (text[i] - '0'));
    if (!negative) value = -value;
    return int32_t(std::clamp<int64_t>(value, kLowest, std::numeric_limits<int32_t>::max()));
}
