#include "view/BatchScreenshots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(BatchScreenshots, ImageNamesAreUniqueWithinABatch) {
    const struct {
        const char* name;
        std::vector<std::string> files;
        std::string format;
        std::vector<std::string> images;
    } cases[] = {
        {"last extension only", {"/d/a.b.dat"}, "PNG", {"/out/a.b.png"}},
        {"BMP for anything but PNG", {"/d/x.dis"}, "BMP", {"/out/x.bmp"}},
        {"same stem in two directories", {"/d1/rays.dat", "/d2/rays.dat", "/d3/rays.dis"}, "PNG",
         {"/out/rays.png", "/out/rays_2.png", "/out/rays_3.png"}},
        {"a numbered name does not take another file's own name",
         {"/d1/a.dat", "/d2/a.dat", "/d3/a_2.dat"},
         "PNG",
         {"/out/a.png", "/out/a_3.png", "/out/a_2.png"}},
        {"the same file listed twice", {"/d/a.dat", "/d/a.dat"}, "BMP", {"/out/a.bmp", "/out/a_2.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BatchScreenshotImagePaths("/out", c.files, c.format), c.images);
    }
}

TEST(BatchScreenshots, StartChecksInOrderAndListRemoval) {
    EXPECT_STREQ(BatchStartRefusal(false, true, false),
                 "Enter a valid directory, where the image files have to be stored.");
    EXPECT_STREQ(BatchStartRefusal(true, true, false), "File list is empty.");
    EXPECT_STREQ(BatchStartRefusal(true, false, false), "Wait until a file is loaded and a camera is right oriented.");
    EXPECT_EQ(BatchStartRefusal(true, false, true), nullptr);

    const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
    EXPECT_EQ(WithoutEntries(five, {0, 2}), (std::vector<std::string>{"b", "d", "e"}));
    EXPECT_EQ(WithoutEntries(five, {4, 1, 1, 9}), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_TRUE(WithoutEntries(five, {0, 1, 2, 3, 4}).empty());
}
