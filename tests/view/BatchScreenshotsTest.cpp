/*
 * Checks the batch-screenshot helpers: naming an image for each input file in one output
 * directory, putting a number into a path, choosing the message that stops a batch from starting,
 * and dropping chosen entries from the file list. Each table case runs under SCOPED_TRACE, so a
 * failure names its case.
 */
#include "view/BatchScreenshots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(BatchScreenshots, ImageNamesAreUniqueWithinABatch) {
    // Each case lists input files, a format and the image paths expected under "/out", in input
    // order. In the fourth case the third file keeps its own stem a_2, so the second a.dat skips
    // to a_3 instead of taking a_2.
    const struct {
        const char* name;
        std::vector<std::string> files;
        std::string format;
        std::vector<std::string> images;
    } cases[] = {
        {"last extension only", {"/d/a.b.dat"}, "PNG", {"/out/a.b.png"}},
        {"BMP for anything but PNG", {"/d/x.dis"}, "BMP", {"/out/x.bmp"}},
        {"same stem in two directories",
         {"/d1/rays.dat", "/d2/rays.dat", "/d3/rays.dis"},
         "PNG",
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

// Only a dot in the final path component counts as an extension, and a leading dot of a hidden
// name does not. So /out/.rays.png becomes /out/.rays_2.png, and /out/rays. becomes /out/rays_2.
// with the number before the trailing dot.
TEST(BatchScreenshots, ANumberGoesBeforeTheExtensionOfTheFileNameOnly) {
    const struct {
        const char* name;
        const char* path;
        const char* numbered;
    } cases[] = {
        {"extension", "/out/rays.png", "/out/rays_2.png"},
        {"last extension only", "/out/a.b.bmp", "/out/a.b_2.bmp"},
        {"no dot at all", "/out/rays", "/out/rays_2"},
        {"no directory and no dot", "rays", "rays_2"},
        {"a dot in a directory name", "/out.d/rays", "/out.d/rays_2"},
        {"a hidden file", "/out/.rays", "/out/.rays_2"},
        {"a hidden file with an extension", "/out/.rays.png", "/out/.rays_2.png"},
        {"a name ending in a dot", "/out/rays.", "/out/rays_2."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NumberedPath(c.path, 2), c.numbered);
    }
    // Repeated names in a directory with a dot keep their extension.
    EXPECT_EQ(BatchScreenshotImagePaths("/out.d", {"/a/rays.dat", "/b/rays"}, "PNG"),
              (std::vector<std::string>{"/out.d/rays.png", "/out.d/rays_2.png"}));
}

// The messages show the check order: a false first argument wins whatever the others are, then a
// true second one, then a false third one. Null means the batch may start.
TEST(BatchScreenshots, StartChecksInOrderAndListRemoval) {
    EXPECT_STREQ(BatchStartRefusal(false, true, false),
                 "Enter a valid directory, where the image files have to be stored.");
    EXPECT_STREQ(BatchStartRefusal(true, true, false), "File list is empty.");
    EXPECT_STREQ(BatchStartRefusal(true, false, false), "Wait until a file is loaded and a camera is right oriented.");
    EXPECT_EQ(BatchStartRefusal(true, false, true), nullptr);

    const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
    EXPECT_EQ(WithoutEntries(five, {0, 2}), (std::vector<std::string>{"b", "d", "e"}));
    // Indices may come in any order, a duplicate removes its entry once and 9, past the end, is
    // ignored, so only b and e go.
    EXPECT_EQ(WithoutEntries(five, {4, 1, 1, 9}), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_TRUE(WithoutEntries(five, {0, 1, 2, 3, 4}).empty());
}
