#include "core/NumberText.h"

#include <charconv>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <cmath>
#include <string>

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

DecimalPrefix number_text::ReadGeneralDecimal(std::string_view text, char point) {
    DecimalPrefix read;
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

namespace {
// One C locale for the whole process: newlocale is not free and the handle is
// never changed once made.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}
}  // namespace

std::string FormatInCLocaleV(const char* format, va_list args) {
    if (!format) return {};
    char buffer[kFormatInCLocaleBytes];
    // uselocale changes this thread only, so another thread's labels are not
    // disturbed while we format.
    const locale_t c = CLocale();
    const locale_t previous = c ? uselocale(c) : locale_t(nullptr);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (c) uselocale(previous);
    if (written < 0) return {};
    const size_t length = size_t(written) < sizeof buffer ? size_t(written) : sizeof buffer - 1;
    return std::string(buffer, length);
}

std::string FormatInCLocale(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatInCLocaleV(format, args);
    va_end(args);
    return text;
}
