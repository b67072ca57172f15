#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/NumberText.h"

// Each format's blank set is what its files rely on: a VT between two IES
// values separates them, in a TTL word it does not; a CR is a blank before
// the LF of a LightTools line, but ends an EULUMDAT line before it is cut.
TEST(BlankSets, EachSetHoldsExactlyItsCharacters) {
    struct Case {
        char c;
        bool spaceOrLineEnd, inLine, beforeLf, blankOrTab;
    };
    const Case cases[] = {
        {' ', true, true, true, true},      {'\t', true, true, true, true},    {'\v', true, true, true, false},
        {'\f', true, true, true, false},    {'\r', true, false, true, false},  {'\n', true, false, false, false},
        {'\0', false, false, false, false}, {'0', false, false, false, false}, {',', false, false, false, false},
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
    EXPECT_EQ(FirstWordOf(" \t12,5\vx y", IsBlankOrTab), "12,5\vx");
    EXPECT_EQ(FirstWordOf(" \t12,5\vx y", IsBlankInLine), "12,5");
    EXPECT_EQ(FirstWordOf("\v\f", IsBlankInLine), "");
    EXPECT_EQ(FirstWordOf("", IsBlankOrTab), "");
    EXPECT_EQ(SkipBlanks("\r\n 7", IsSpaceOrLineEnd), "7");
    EXPECT_EQ(SkipBlanks("\r 7", IsBlankInLine), "\r 7");
}
