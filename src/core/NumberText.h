#pragma once
// The words every reader and writer of numbers in text shares: which
// characters count as blanks, how a decimal number is spelt and read, how
// one is written, and pi. None of it looks at the process locale.
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/ExactPowersOfTen.h"

// pi, and for the sums that round through long double its longer spelling.
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr long double kPiLong = 3.141592653589793238462643383279502884L;

// ---- Blank sets ------------------------------------------------------------
// The sets differ on purpose: each is what one kind of text has always
// allowed, so a character that separates words in one format may belong to a
// word in another. A new reader picks the set its format asks for.

// C's isspace in the C locale: blank, tab, LF, CR, VT, FF. Between the
// numbers of a stream that runs over lines (IES), and around the value of a
// number field or of a setting.
constexpr bool IsSpaceOrLineEnd(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Blanks inside a line already cut at its line end (EULUMDAT, OBJ): blank,
// tab, VT, FF.
constexpr bool IsBlankInLine(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// IsBlankInLine and CR: LightTools lines are cut at their LF only, so the CR
// of a CR LF line is still there and counts as a blank.
constexpr bool IsBlankBeforeLf(char c) { return IsBlankInLine(c) || c == '\r'; }

// Blank and tab only: the words of a TTL line, where a VT or FF is part of
// the word.
constexpr bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks of `isBlank` at its front.
template <class IsBlank>
constexpr std::string_view SkipBlanks(std::string_view text, IsBlank isBlank) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

// The first word of the text: leading blanks skipped, up to the next blank.
template <class IsBlank>
constexpr std::string_view FirstWordOf(std::string_view text, IsBlank isBlank) {
    text = SkipBlanks(text, isBlank);
    std::string_view::size_type end = 0;
    while (end < text.size() && !isBlank(text[end])) ++end;
    return text.substr(0, end);
}

// ---- Decimal numbers -------------------------------------------------------

// Whether "," may stand for the decimal point. EULUMDAT, IES and TTL files
// come from tools that write the decimal comma of their locale; number
// fields take the point only (a "1,5" there reads 1).
enum class DecimalComma { Refused, Allowed };

// The decimal number at the start of a text, read in this grammar:
//
//   number   = [sign] mantissa [exponent]
//   sign     = "+" | "-"
//   mantissa = digits [point [digits]] | point digits
//   point    = "."   (or "," with DecimalComma::Allowed)
//   exponent = ("e" | "E") [sign] digits
//
// An exponent belongs to the number only when a digit follows its "e" and
// sign ("2e" and "2e+" read as 2 followed by text). Nothing else is a
// number: no blanks before it, no "inf" or "nan", no hexadecimal. The value
// is the double nearest to the number spelt.
struct DecimalPrefix {
    size_t length = 0;     // characters of the number; 0 when the text starts with none
    bool inRange = false;  // the value is a finite double (above the largest or below the smallest it is not)
    double value = 0;      // when inRange
};
inline DecimalPrefix ReadDecimal(std::string_view text, DecimalComma comma);

// True when the whole text is one number of the grammar above and in range.
bool ReadWholeDecimal(std::string_view text, DecimalComma comma, double& value);

namespace number_text {
// A number spelt [sign]digits[point digits] with at most 19 digits whose
// digits make at most 2^53 and at most 22 of which follow the point: the
// digits and the power of ten are exact doubles, so their quotient is the
// correctly rounded value, the very double std::from_chars gives. Anything
// else (an exponent, more digits) returns 0 for the general road. Numbers
// in files are nearly all of this kind, and this is a fraction of
// from_chars' work; it is inline because the value lines of a large
// EULUMDAT file are read through it.
[[gnu::always_inline]] inline size_t ReadExactDecimal(const char* first, const char* end, char point, double& value) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const char* p = first;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    unsigned long long digits = 0;
    int count = 0, afterPoint = 0;
    for (; p != end && isDigit(*p); ++p, ++count) digits = digits * 10 + (unsigned long long)(*p - '0');
    if (p != end && (*p == '.' || *p == point))
        for (++p; p != end && isDigit(*p); ++p, ++count, ++afterPoint)
            digits = digits * 10 + (unsigned long long)(*p - '0');
    if (count == 0 || count > 19 || afterPoint > 22 || digits > (1ull << 53) || (p != end && (*p == 'e' || *p == 'E')))
        return 0;
    value = double(digits) / kExactPowersOfTen[afterPoint];
    if (negative) value = -value;
    return size_t(p - first);
}

// Every other spelling: the grammar's length, then from_chars.
DecimalPrefix ReadGeneralDecimal(std::string_view text, char point);
}  // namespace number_text

[[gnu::always_inline]] inline DecimalPrefix ReadDecimal(std::string_view text, DecimalComma comma) {
    const char point = comma == DecimalComma::Allowed ? ',' : '.';
    DecimalPrefix read;
    read.length = number_text::ReadExactDecimal(text.data(), text.data() + text.size(), point, read.value);
    if (read.length) {
        read.inRange = true;
        return read;
    }
    return number_text::ReadGeneralDecimal(text, point);
}

// ---- Writing numbers -------------------------------------------------------

// printf's "%g": six significant digits, trailing zeros and a trailing
// point dropped, an exponent from 1e-5 down and 1e6 up (5, 2.5, 1234.57,
// 1.23457e+06). A float is written from its exact value, as printf does.
std::string GeneralText(double value);

// FormatInCLocale writes into a buffer of this size: longer results are cut
// to kFormatInCLocaleBytes - 1 bytes, never written past it.
constexpr int kFormatInCLocaleBytes = 256;

// printf formatting with the C locale whatever the process locale is (a label
// reads "1.50e+03" under a German locale too). Null format gives "". The
// result holds at most kFormatInCLocaleBytes - 1 bytes: the bytes of a Latin-1
// text, as the GL fonts draw it.
std::string FormatInCLocale(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatInCLocaleV(const char* format, va_list args);
