#include <gtest/gtest.h>

#include "core/OutputFile.h"
#include "support/Fakes.h"

// Opened for writing, a file holds what was written and nothing of what it
// held before, whether it was missing, empty or longer.
TEST(COutputFile, WritingLeavesNoStaleTail) {
    TempDir dir;
    WriteBytes(dir.File("empty"), "");
    WriteBytes(dir.File("longer"), "an older and longer content");
    for (const char* name : {"missing", "empty", "longer"}) {
        SCOPED_TRACE(name);
        COutputFile file;
        ASSERT_TRUE(file.Open(dir.File(name), true));
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(ReadBytes(dir.File(name)), "new");
    }
    COutputFile file;
    EXPECT_FALSE(file.Open(dir.File("no/such/dir/file"), true));
    EXPECT_FALSE(file.IsOpen());
}

// A failure keeps the reason of the first thing that went wrong: later
// failures of the same file (the writes refused after it, the close) do not
// put their own in its place.
TEST(COutputFile, KeepsTheReasonOfTheFirstFailure) {
    TempDir dir;
    COutputFile missing;
    EXPECT_FALSE(missing.Open(dir.File("no/such/dir/file"), true));
    EXPECT_FALSE(missing.Write("x", 1));
    EXPECT_EQ(missing.Reason(), "No such file or directory");

    COutputFile full;
    ASSERT_TRUE(full.Open(dir.File("full"), true));
    const std::string block(int64_t(COutputFile::BufferBytes) + 10, 'r');
    EXPECT_FALSE(WithFileSizeLimit(4096, [&] { return full.Write(block.data(), int64_t(block.size())); }));
    EXPECT_FALSE(full.Write("more", 4));
    EXPECT_FALSE(full.Close());
    EXPECT_EQ(full.Reason(), "File too large");
}
