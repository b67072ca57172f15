// The parts of a path, and file-dialog wildcards that match in any letter case.
#include <gtest/gtest.h>

#include "core/PathParts.h"

TEST(PathParts, WildcardPatternsMatchAnyLetterCase) {
    struct Case {
        const char* name;
        const char* wildcard;
        const char* expected;
    };
    // Only the pattern fields, those after the first, third and later odd bars, are rewritten.
    // Each letter becomes a bracket of its lower and upper case, while digits, * and . stay.
    const Case cases[] = {
        {"patterns only, not the descriptions", "IES files (*.ies)|*.ies", "IES files (*.ies)|*.[iI][eE][sS]"},
        {"several patterns and filters", "All|*.ldt;*.ies|TTL|*.ttl",
         "All|*.[lL][dD][tT];*.[iI][eE][sS]|TTL|*.[tT][tT][lL]"},
        {"digits and wildcards stay", "Any|*.*|Mp|*.mp4", "Any|*.*|Mp|*.[mM][pP]4"},
        {"no filter", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaseInsensitiveWildcard(c.wildcard), c.expected);
    }
}

TEST(PathParts, NameStemAndDirectory) {
    struct Case {
        const char* path;
        const char* name;
        const char* stem;
        const char* directory;
        const char* anyName;  // '\\' also ends a directory
    };
    // Only / separates directories for FileNameOf, FileStemOf and DirectoryOf, so the backslash
    // path is one name in directory "."; FileNameOfAnyPath also splits at a backslash. The stem
    // drops the name's last extension only, never a dot in the directory. A trailing slash gives
    // an empty name and a directory without that slash.
    const Case cases[] = {
        {"/data/lamp.ldt", "lamp.ldt", "lamp", "/data", "lamp.ldt"},
        {"/data.v2/lamp", "lamp", "lamp", "/data.v2", "lamp"},
        {"/a.b/lamp.x.ldt", "lamp.x.ldt", "lamp.x", "/a.b", "lamp.x.ldt"},
        {"lamp.ldt", "lamp.ldt", "lamp", ".", "lamp.ldt"},
        {"/lamp", "lamp", "lamp", "/", "lamp"},
        {"/data/", "", "", "/data", ""},
        {"C:\\data\\lamp.ldt", "C:\\data\\lamp.ldt", "C:\\data\\lamp", ".", "lamp.ldt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNameOf(c.path), c.name);
        EXPECT_EQ(FileStemOf(c.path), c.stem);
        EXPECT_EQ(DirectoryOf(c.path), c.directory);
        EXPECT_EQ(FileNameOfAnyPath(c.path), c.anyName);
    }
}

TEST(UpperExtension, IsTheFileNamesLastExtension) {
    // The extension is taken after the last dot of the file name and upper-cased. A dot in the
    // directory, or a dot at the end, gives no extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/a.ldt", "LDT"}, {"/data/a.b.Ies", "IES"}, {"/data/noext", ""},    {"/data.v2/noext", ""},
        {"/data/a.", ""},       {"relative.ttl", "TTL"},  {"/data/ä.DAT", "DAT"},
    };
    for (const auto& [path, extension] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(UpperExtension(path), extension);
    }
}
