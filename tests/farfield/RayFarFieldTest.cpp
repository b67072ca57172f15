// The header a far field computed from rays starts with.
#include <gtest/gtest.h>

#include <cmath>

#include "farfield/FarField.h"
#include "farfield/LdtFile.h"
#include "farfield/LightIntegral.h"
#include "farfield/RayFarField.h"
#include "support/Fakes.h"

// Extent 0 becomes the lamp flux, rounded to two decimals. Extents 1 to 5 are truncated into the
// five sizes, with NaN and negatives giving 0 and infinity or 1e30 giving INT32_MAX. The title is
// the file name up to its last dot.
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
        {"12.345 lm rounds up to 12.35",
         {12.345, 12.5, 25.0, 37.5, 10.0, 20.0},
         "/data/lamp.dat",
         12,
         25,
         37,
         10,
         20,
         12.35f,
         "lamp"},
        {"integer parts; 1000.005 is a hair below in binary",
         {1000, 0.99, 1.99, 2.5, 0.8, 1.6},
         "/data/led.ray",
         0,
         1,
         2,
         0,
         1,
         1000.0f,
         "led"},
        {"the last dot ends the name", {1, 1, 1, 1, 1, 1}, "/dir.x/a.b.txt", 1, 1, 1, 1, 1, 1.0f, "a.b"},
        {"a name without a dot is whole", {0, 0, 0, 0, 0, 0}, "/data/rays", 0, 0, 0, 0, 0, 0.01f, "rays"},
        {"what no line holds", {NAN, -3, INFINITY, NAN, 1e30, -0.0}, "x.dis", 0, INT32_MAX, 0, INT32_MAX, 0, 0.0f, "x"},
    };
    // Under a German locale the number formatting would use a decimal comma, yet 12.345 must still
    // come out as 12.35.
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
    // After SetGrid the seeded flux of 250 is the document's lampFluxTotal. Steps of 2.5 degrees
    // give 144 planes and 73 gamma rows.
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

// A far field of rays states the light output ratio its table holds, so
// that the file it is saved as opens without a correction.
TEST(RayFarField, LightOutputRatioIsTheLightTheTableHolds) {
    // A uniform 1000/(4π) cd/klm and a lower-half cosine of 1000/π cd/klm each hold 1000 lm per
    // klm, so the ratio is 100%. Half the cosine gives 50%. The 0.2% tolerance allows for the
    // grid's quadrature.
    struct Case {
        const char* name;
        double (*intensity)(double gammaDegrees);  // cd/klm
        float lorl;
    };
    const Case cases[] = {
        {"every direction alike: all the lamps' light", [](double) { return 1000 / (4 * M_PI); }, 100},
        {"downward only, a cosine: all of it again",
         [](double g) { return g <= 90 ? 1000 / M_PI * std::cos(g * M_PI / 180) : 0; }, 100},
        {"half of that", [](double g) { return g <= 90 ? 500 / M_PI * std::cos(g * M_PI / 180) : 0; }, 50},
    };
    RecordingMessages messages;
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LDTFile doc;
        SeedFromRayFile(*doc.GetInfo(), {250.0, 10, 10, 10, 8, 8}, "/data/lamp.dat");
        FarField field;
        ASSERT_TRUE(field.Allocate(FarFieldGrid::FromSteps(5, 2.5)));
        for (int p = 0; p < field.grid.planes; ++p)
            for (int g = 0; g < field.grid.Rows(); ++g) field.cells[field.grid.Index(p, g)] = c.intensity(g * 2.5);
        ASSERT_TRUE(doc.SetGrid(field));
        const TLdtInfo& r = *doc.GetInfo();
        // The ratio is the table's integrated light divided by 10, which turns lm per klm into a
        // percentage.
        EXPECT_FLOAT_EQ(r.LORL, float(TableLight(r.cAngles, r.gammaAngles, r.intensities, CPlaneCircle::Closed) / 10));
        EXPECT_NEAR(r.LORL, c.lorl, c.lorl * 0.002);
        const std::string saved = dir.File("lamp.ldt");
        // After a save and reload the ratio must stay within 1e-4. With no messages at the end,
        // the reload reported no correction.
        ASSERT_TRUE(doc.Save(saved));
        LDTFile again;
        ASSERT_TRUE(again.Load(saved));
        EXPECT_NEAR(again.GetInfo()->LORL, r.LORL, 1e-4 * r.LORL);
    }
    // gtest only evaluates the streamed front() when the check fails, so an empty list is never
    // indexed.
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}
