// File-dialog wildcards that match in any letter case.
#include <gtest/gtest.h>

#include "core/PathParts.h"

TEST(PathParts, WildcardPatternsMatchAnyLetterCase) {
    struct Case {
        const char* name;
        const char* wildcard;
        const char* expected;
    };
    const Case cases[] = {
        {"patterns only, not the descriptions", "IES files (*.ies)|*.ies", "IES files (*.ies)|*.[iI][eE][sS]"},
        {"several patterns and filters",
         "All|*.ldt;*.ies|TTL|*.ttl",
         "All|*.[lL][dD][tT];*.[iI][eE][sS]|TTL|*.[tT][tT][lL]"},
        {"digits and wildcards stay", "Any|*.*|Mp|*.mp4", "Any|*.*|Mp|*.[mM][pP]4"},
        {"no filter", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaseInsensitiveWildcard(c.wildcard), c.expected);
    }
}
