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
