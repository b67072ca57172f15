#include "core/FieldText.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/NumberText.h"

namespace {
// Index of the first character after leading blanks and one sign; `negative`
// tells the sign.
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

double ReadFieldDouble(std::string_view text) {
    // Out of range (above the largest double, or below the smallest) reads
    // as 0 like no number at all.
    const DecimalPrefix read = ReadDecimal(SkipBlanks(text, IsSpaceOrLineEnd), DecimalComma::Refused);
    return read.inRange ? read.value : 0;
}

bool FieldNumberInRange(std::string_view text) {
    const DecimalPrefix read = ReadDecimal(SkipBlanks(text, IsSpaceOrLineEnd), DecimalComma::Refused);
    return read.length == 0 || read.inRange;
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
