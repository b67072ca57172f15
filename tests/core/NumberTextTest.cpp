/*
 * Tests the text-number helpers: the blank sets of each file format and the word and skip
 * functions built on them; ReadDecimal, which reads the longest decimal prefix and reports its
 * length, range and value; and the C-locale writing of GeneralText and FormatInCLocale. Reading is
 * checked against std::from_chars over random spellings. Writing is checked against snprintf while
 * ScopedGermanLocale is in force.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/NumberText.h"
#include "support/Fakes.h"

// Each format's blank set is what its files rely on: a VT between two IES
// values separates them, in a TTL word it does not; a CR is a blank before
// the LF of a LightTools line, but ends an EULUMDAT line before it is cut.
TEST(BlankSets, EachSetHoldsExactlyItsCharacters) {
    struct Case {
        char c;
        bool spaceOrLineEnd, inLine, beforeLf, blankOrTab;
    };
    const Case cases[] = {
        {' ', true, true, true, true},        {'\t', true, true, true, true},    {'\v', true, true, true, false},
        {'\f', true, true, true, false},      {'\r', true, false, true, false},  {'\n', true, false, false, false},
        {'\0', false, false, false, false},   {'0', false, false, false, false}, {',', false, false, false, false},
        {'\xA0', false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int((unsigned char)c.c));
        EXPECT_EQ(IsSpaceOrLineEnd(c.c), c.spaceOrLineEnd);
        EXPECT_EQ(IsBlankInLine(c.c), c.inLine);
        EXPECT_EQ(IsBlankBeforeLf(c.c), c.beforeLf);
        EXPECT_EQ(IsBlankOrTab(c.c), c.blankOrTab);
    }
}

TEST(BlankSets, FirstWordStopsAtTheSetsBlanksOnly) {
    // IsBlankOrTab does not contain \v, so the word runs on through it up to the space.
    // IsBlankInLine does contain it, so there the word ends at 12,5. A text made only of blanks
    // gives an empty word.
    EXPECT_EQ(FirstWordOf(" \t12,5\vx y", IsBlankOrTab), "12,5\vx");
    EXPECT_EQ(FirstWordOf(" \t12,5\vx y", IsBlankInLine), "12,5");
    EXPECT_EQ(FirstWordOf("\v\f", IsBlankInLine), "");
    EXPECT_EQ(FirstWordOf("", IsBlankOrTab), "");
    EXPECT_EQ(SkipBlanks("\r\n 7", IsSpaceOrLineEnd), "7");
    // \r is not a blank within a line, so nothing is skipped and the text comes back whole.
    EXPECT_EQ(SkipBlanks("\r 7", IsBlankInLine), "\r 7");
}

TEST(ReadDecimal, GrammarAndValues) {
    const DecimalComma refused = DecimalComma::Refused, allowed = DecimalComma::Allowed;
    struct Case {
        const char* text;
        DecimalComma comma;
        size_t length;
        bool inRange;
        double value;
    };
    // length counts the characters read and may be shorter than the text. inRange is false when
    // nothing is read or the value overflows a double, and then value is not compared. With commas
    // refused, 12,5 reads as 12 over two characters, and 0x1p3 reads only its leading 0.
    // 9007199254740993 lies between the doubles 2^53 and 2^53 + 2 and rounds to the even one.
    const Case cases[] = {
        {"12.5", refused, 4, true, 12.5},
        {"12,5", refused, 2, true, 12},
        {"12,5", allowed, 4, true, 12.5},
        {"12,5,3", allowed, 4, true, 12.5},
        {"+.5x", refused, 3, true, 0.5},
        {"-5.", refused, 3, true, -5},
        {"-0", refused, 2, true, -0.0},
        {"0.1", refused, 3, true, 0.1},
        {"2E-3;", refused, 4, true, 0.002},
        {"1,5e3", allowed, 5, true, 1500},
        {"1,5e3", refused, 1, true, 1},
        // An exponent without digits is text after the number.
        {"2e", refused, 1, true, 2},
        {"2e+", refused, 1, true, 2},
        {"2.5e+x", refused, 3, true, 2.5},
        // Past the exact road: more digits, long fractions, exponents.
        {"12345678901234567890123", refused, 23, true, 12345678901234567890123.0},
        {"9007199254740993", refused, 16, true, 9007199254740992.0},
        {"0.00000000000000000000001234", refused, 28, true, 1.234e-23},
        {"-1,25E+2", allowed, 8, true, -125},
        // Spelt as numbers, but no double holds them.
        {"1e400", refused, 5, false, 0},
        {"-1e400", allowed, 6, false, 0},
        // No number at all.
        {"", refused, 0, false, 0},
        {".", refused, 0, false, 0},
        {"-", refused, 0, false, 0},
        {"+-5", refused, 0, false, 0},
        {"-+5", refused, 0, false, 0},
        {",5", refused, 0, false, 0},
        {" 5", refused, 0, false, 0},
        {"e5", refused, 0, false, 0},
        {"inf", refused, 0, false, 0},
        {"nan", refused, 0, false, 0},
        {"0x1p3", refused, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DecimalPrefix read = ReadDecimal(c.text, c.comma);
        EXPECT_EQ(read.length, c.length);
        EXPECT_EQ(read.inRange, c.inRange);
        if (c.inRange) {
            EXPECT_EQ(read.value, c.value);
            // Equality cannot tell -0.0 from 0.0, so the sign bit is compared separately.
            EXPECT_EQ(std::signbit(read.value), std::signbit(c.value));
        }
    }
}

TEST(ReadDecimal, WholeTextOnly) {
    double value = -1;
    EXPECT_TRUE(ReadWholeDecimal("+1,5", DecimalComma::Allowed, value));
    EXPECT_EQ(value, 1.5);
    value = -1;
    // Blanks at either end, a second point, a comma while commas are refused, overflow and a bare
    // exponent all fail, and each failure leaves value at its -1.
    for (const char* text : {"1.5 ", " 1.5", "1.5.2", "1,5", "", "1e400", "2e"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadWholeDecimal(text, DecimalComma::Refused, value));
        EXPECT_EQ(value, -1);  // untouched
    }
}

// Short numbers take a road of their own; whichever road a spelling takes,
// the value is the double that from_chars gives for it.
TEST(ReadDecimal, EverySpellingReadsAsFromCharsDoes) {
    // The fixed seed makes every run check the same 200000 spellings.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (pick(3) == 0) text += "-+"[pick(2)];
        // There are up to 20 digits on odd rounds and up to 26 on even ones. A point position
        // equal to the digit count puts the point at the end, as in 12.
        const int digits = 1 + pick(i % 2 ? 20 : 26);
        const int point = pick(digits + 2) - 1;  // -1: none
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            // Long runs of nines and zeros sit next to rounding boundaries.
            text += char('0' + (pick(4) == 0 ? 9 * pick(2) : pick(10)));
        }
        if (point == digits) text += '.';
        if (pick(8) == 0) text += "e" + std::to_string(pick(40) - 20);
        // from_chars rejects a leading plus, so the expected value is read without it.
        std::string plain = text[0] == '+' ? text.substr(1) : text;
        double expected = 0;
        const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), expected);
        ASSERT_EQ(result.ptr, plain.data() + plain.size()) << text;
        const DecimalPrefix read = ReadDecimal(text, DecimalComma::Refused);
        ASSERT_EQ(read.length, text.size()) << text;
        ASSERT_TRUE(read.inRange) << text;
        ASSERT_EQ(read.value, expected) << text;
        // The same spelling with commas for points must give the same double when commas are
        // allowed.
        std::string withComma = text;
        for (char& c : withComma)
            if (c == '.') c = ',';
        ASSERT_EQ(ReadDecimal(withComma, DecimalComma::Allowed).value, expected) << withComma;
    }
}

// What printf's "%g" writes in the C locale, under a German locale too.
TEST(GeneralText, WritesWhatPrintfWritesInTheCLocale) {
    const double values[] = {0,        -0.0,    5,     2.5,       1234.5678, 0.0001,      0.00001, 123456,
                             999999.5, 1234567, 1e100, -1.5e-300, 0.1,       1.0f / 3.0f, 100000,  1e-5};
    // The expected texts are written before ScopedGermanLocale takes effect.
    std::vector<std::string> expected;
    for (double v : values) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", v);
        expected.push_back(buffer);
    }
    ScopedGermanLocale german;
    for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(GeneralText(values[i]), expected[i]) << i;
    // %g keeps six significant digits. 1234.5678 rounds to 1234.57, while 1234567 has exponent 6,
    // which is not below six, so it is written as 1.23457e+06.
    EXPECT_EQ(GeneralText(1234.5678), "1234.57");
    EXPECT_EQ(GeneralText(1234567.0), "1.23457e+06");
}

TEST(FormatInCLocale, NumbersUseAPointUnderAGermanLocale) {
    ScopedGermanLocale german;
    EXPECT_EQ(FormatInCLocale("%.2e", 1234.5), "1.23e+03");
    EXPECT_EQ(FormatInCLocale("%g lm", 1.5), "1.5 lm");
    EXPECT_EQ(FormatInCLocale("%d\xB0", 45), "45\xB0");  // Latin-1 degree sign passes through
}

TEST(FormatInCLocale, LongTextsAreCutToTheBufferNeverPastIt) {
    const std::string longText(1000, 'x');
    const std::string cut = FormatInCLocale("%s!", longText.c_str());
    // The 1000 x characters do not fit, so the result keeps kFormatInCLocaleBytes - 1 of them and
    // the final ! is lost. The 255-character text fits whole, and a null format gives an empty
    // string.
    EXPECT_EQ(cut.size(), size_t(kFormatInCLocaleBytes - 1));
    EXPECT_EQ(cut, std::string(kFormatInCLocaleBytes - 1, 'x'));
    EXPECT_EQ(FormatInCLocale("%s", std::string(255, 'y').c_str()).size(), 255u);
    EXPECT_EQ(FormatInCLocale(nullptr), "");
}
