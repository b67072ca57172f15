// The header a far field computed from rays starts with.
#include <gtest/gtest.h>

#include <cmath>

#include "farfield/FarField.h"
#include "farfield/LdtFile.h"
#include "farfield/RayFarField.h"
#include "support/Fakes.h"

TEST(RayFarField, SeedTable) {
    struct Case {
        const char* name;
        std::array<double, 6> extent;
        const char* path;
        int32_t length, width, height, areaLength, areaWidth;
        float lampFlux;
        const char* title;
    };
    const Case cases[] = {
        {"12.345 lm rounds up to 12.35", {12.345, 12.5, 25.0, 37.5, 10.0, 20.0}, "/data/lamp.dat", 12, 25, 37, 10, 20,
         12.35f, "lamp"},
        {"integer parts; 1000.005 is a hair below in binary", {1000, 0.99, 1.99, 2.5, 0.8, 1.6}, "/data/led.ray", 0, 1, 2, 0, 1, 1000.0f,
         "led"},
        {"the last dot ends the name", {1, 1, 1, 1, 1, 1}, "/dir.x/a.b.txt", 1, 1, 1, 1, 1, 1.0f, "a.b"},
        {"a name without a dot is whole", {0, 0, 0, 0, 0, 0}, "/data/rays", 0, 0, 0, 0, 0, 0.01f, "rays"},
        {"what no line holds", {NAN, -3, INFINITY, NAN, 1e30, -0.0}, "x.dis", 0, INT32_MAX, 0, INT32_MAX, 0, 0.0f,
         "x"},
    };
    const ScopedGermanLocale german;  // a decimal comma must not cut the flux
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLdtInfo info;
        SeedFromRayFile(info, c.extent, c.path);
        EXPECT_EQ(info.length, c.length);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.areaLength, c.areaLength);
        EXPECT_EQ(info.areaWidth, c.areaWidth);
        ASSERT_EQ(info.lampSets.size(), 1u);
        EXPECT_EQ(info.lampSets[0].flux, c.lampFlux);
        EXPECT_EQ(info.lampSets[0].lampCount, 1);
        EXPECT_EQ(info.name, c.title);
    }
}

// The seeded header carries through the grid: its lamp flux is the total
// the document shows.
TEST(RayFarField, SeededDocumentTakesTheGrid) {
    LDTFile doc;
    SeedFromRayFile(*doc.GetInfo(), {250.0, 10, 10, 10, 8, 8}, "/data/lamp.dat");
    FarField field;
    ASSERT_TRUE(field.Allocate(FarFieldGrid::FromSteps(2.5, 2.5)));
    for (size_t i = 0; i < field.grid.Cells(); ++i) field.cells[i] = 100;
    ASSERT_TRUE(doc.SetGrid(field));
    EXPECT_EQ(doc.GetCPlaneCount(), 144);
    EXPECT_EQ(doc.GetGammaCount(), 73);
    EXPECT_FLOAT_EQ(doc.lampFluxTotal, 250.0f);
    EXPECT_EQ(doc.GetName(), "lamp");
}
