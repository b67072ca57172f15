#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "core/FileCommit.h"
#include "support/Fakes.h"

namespace {
// Every name in a directory (hidden temporaries too) and what each file holds.
std::map<std::string, std::string> Contents(const std::string& directory) {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        found[name] = entry.is_regular_file() ? ReadBytes(entry.path().string()) : "<dir>";
    }
    return found;
}
}  // namespace

// A group of files comes into being whole or not at all: a file it would
// have replaced is back as it was, nothing it added stays, and no temporary
// is left behind.
TEST(CommitTogether, EveryFileOrNone) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> before;  // what the directory held
        bool writeSecond;                            // the second file was written
        bool ok;
        const char* failed;  // the file named on failure
        const char* reason;  // and why, in the system's words
    };
    const Case cases[] = {
        {"three new files", [](const TempDir&) {}, true, true, "", ""},
        {"replacing an older file", [](const TempDir& d) { WriteBytes(d.File("a"), "old a"); }, true, true, "", ""},
        {"the last cannot be put in place",
         [](const TempDir& d) {
             WriteBytes(d.File("a"), "old a");
             std::filesystem::create_directories(d.File("c/inside"));
         },
         true, false, "c", "Is a directory"},
        {"the second was never written", [](const TempDir& d) { WriteBytes(d.File("b"), "old b"); }, false, false, "b",
         "the file could not be written whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.before(dir);
        const auto before = Contents(dir.Path());
        CFileCommit a(dir.File("a")), b(dir.File("b")), cc(dir.File("c"));
        ASSERT_TRUE(WriteWholeFile(a, "new a"));
        if (c.writeSecond) {
            ASSERT_TRUE(WriteWholeFile(b, "new b"));
        }
        ASSERT_TRUE(WriteWholeFile(cc, "new c"));
        std::string failed, reason;
        EXPECT_EQ(CommitTogether({&a, &b, &cc}, &failed, &reason), c.ok);
        if (c.ok) {
            EXPECT_EQ(Contents(dir.Path()),
                      (std::map<std::string, std::string>{{"a", "new a"}, {"b", "new b"}, {"c", "new c"}}));
        } else {
            EXPECT_EQ(failed, dir.File(c.failed));
            EXPECT_EQ(reason, c.reason);
            EXPECT_EQ(Contents(dir.Path()), before);
        }
    }
}

// A whole-file write that fails (a full disk, a read-only folder, a
// directory of the name) leaves the file of that name as it was and no
// temporary beside it, and says why in the system's words.
TEST(WriteFileReplacing, AFailureKeepsThePreviousFile) {
    struct Case {
        const char* name;
        const char* target;
        std::function<bool(const TempDir&, const std::string&, std::string&)> write;
        const char* reason;
    };
    const std::string bytes(5000, 'n');
    const Case cases[] = {
        {"full disk", "f",
         [&](const TempDir&, const std::string& path, std::string& reason) {
             return WithFileSizeLimit(1000, [&] { return WriteFileReplacing(path, bytes, &reason); });
         },
         "File too large"},
        {"read-only folder", "f",
         [&](const TempDir& d, const std::string& path, std::string& reason) {
             ReadOnlyFolder readOnly(d.Path());
             return WriteFileReplacing(path, bytes, &reason);
         },
         "Permission denied"},
        {"a directory of the name", "sub",
         [&](const TempDir&, const std::string& path, std::string& reason) {
             return WriteFileReplacing(path, bytes, &reason);
         },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directories(dir.File("sub/inside"));
        const std::string path = dir.File(c.target);
        if (c.target == std::string("f")) WriteBytes(path, "previous");
        const auto before = Contents(dir.Path());
        std::string reason;
        EXPECT_FALSE(c.write(dir, path, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(Contents(dir.Path()), before);
    }
    TempDir dir;
    WriteBytes(dir.File("f"), "previous");
    ASSERT_TRUE(WriteFileReplacing(dir.File("f"), bytes));
    EXPECT_EQ(Contents(dir.Path()), (std::map<std::string, std::string>{{"f", bytes}}));
}
