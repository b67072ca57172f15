#pragma once
// The words every reader and writer of numbers in text shares: which
// characters count as blanks, how a decimal number is spelt and read, how
// one is written. None of it looks at the process locale.
#include <cstddef>
#include <string_view>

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
