#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/ExactPowersOfTen.h"

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number spelt [sign]digits[point digits] with at most 19 digits whose
// digits make at most 2^53 and at most 22 of which follow the point: the
// digits and the power of ten are exact doubles, so their quotient is the
// correctly rounded value, the very double std::from_chars gives. Anything
// else (an exponent, more digits) returns 0 for the general road. Numbers
// in files are nearly all of this kind, and this is a fraction of
// from_chars' work.
size_t ReadExactDecimal(const char* first, const char* end, char point, double& value) {
    const char* p = first;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    uint64_t digits = 0;
    int count = 0, afterPoint = 0;
    for (; p != end && IsDigit(*p); ++p, ++count) digits = digits * 10 + uint64_t(*p - '0');
    if (p != end && (*p == '.' || *p == point))
        for (++p; p != end && IsDigit(*p); ++p, ++count, ++afterPoint) digits = digits * 10 + uint64_t(*p - '0');
    if (count == 0 || count > 19 || afterPoint > 22 || digits > (uint64_t(1) << 53) ||
        (p != end && (*p == 'e' || *p == 'E')))
        return 0;
    value = double(digits) / kExactPowersOfTen[afterPoint];
    if (negative) value = -value;
    return size_t(p - first);
}

// Length of the number of the grammar at the start of `text`, 0 when none.
size_t DecimalLength(std::string_view s, char point) {
    size_t i = 0, digits = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && (s[i] == '.' || s[i] == point)) {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

}  // namespace

DecimalPrefix ReadDecimal(std::string_view text, DecimalComma comma) {
    const char point = comma == DecimalComma::Allowed ? ',' : '.';
    DecimalPrefix read;
    read.length = ReadExactDecimal(text.data(), text.data() + text.size(), point, read.value);
    if (read.length) {
        read.inRange = true;
        return read;
    }
    read.length = DecimalLength(text, point);
    if (read.length == 0) return read;
    // from_chars takes neither a plus sign nor a decimal comma: it reads a
    // copy with both mended when the number has them.
    std::string_view number = text.substr(0, read.length);
    if (number.front() == '+') number.remove_prefix(1);
    std::string mended;
    if (number.find(',') != std::string_view::npos) {
        mended.assign(number);
        for (char& c : mended)
            if (c == ',') c = '.';
        number = mended;
    }
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc() && result.ptr == number.data() + number.size() && std::isfinite(value)) {
        read.inRange = true;
        read.value = value;
    }
    return read;
}

bool ReadWholeDecimal(std::string_view text, DecimalComma comma, double& value) {
    const DecimalPrefix read = ReadDecimal(text, comma);
    if (read.length != text.size() || !read.inRange) return false;
    value = read.value;
    return true;
}

std::string GeneralText(double value) {
    char buffer[32];  // "-1.23457e-308" and the like need 13
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}
