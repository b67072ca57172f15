// Reading IES files: every published file here, hand-made files for the
// forms no published file shows, and the refusals of broken input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/NumberText.h"
#include "farfield/IesReader.h"
#include "support/Fakes.h"

namespace {

// Luminous flux of a full grid: the C 0 plane closes the circle at 360, and
// each cell adds its C width x (cos of its upper gamma - cos of its lower)
// x the mean of its four corners.
double GridFlux(const FarField& field) {
    const FarFieldGrid& grid = field.grid;
    // The C step in radians; each plane's wedge is this wide.
    const double dPhi = grid.cStep * kPi / 180;
    double flux = 0;
    // Every plane pairs with the next, and the modulo pairs the last plane with plane 0, so on a
    // 5-degree grid the wedge from C 355 to C 360 is counted too.
    for (int c = 0; c < grid.planes; ++c) {
        const double* a = field.cells.get() + grid.Index(c, 0);
        const double* b = field.cells.get() + grid.Index((c + 1) % grid.planes, 0);
        // Each gamma band lies between rows g and g+1, so a grid of n rows gives n − 1 bands.
        for (int g = 0; g + 1 < grid.Rows(); ++g) {
            // The cosine of the lower angle minus that of the upper is the band's solid angle per
            // radian of C; over a 0 to 180 column the bands sum to 2.
            const double band = std::cos(g * grid.gammaStep * kPi / 180) -
                                std::cos((g + 1) * grid.gammaStep * kPi / 180);
            // For a field of 1 cd everywhere, with planes covering 360 degrees and rows running 0
            // to 180, the sum is 2π × 2 = 4π, about 12.57 lm.
            flux += dPhi * band * (a[g] + a[g + 1] + b[g] + b[g + 1]) / 4;
        }
    }
    return flux;
}

// One cell by plane and gamma row, through the grid's own indexing.
double At(const FarField& field, int plane, int gamma) { return field.cells[field.grid.Index(plane, gamma)]; }

// A type C file with the given angles; candela value of row k, column j is
// 100 * k + j + 1 unless `rows` gives the rows' text.
std::string MakeIes(const std::string& vertical, int nV, const std::string& horizontal, int nH,
                    const std::string& candelas, const std::string& lamp = "1 1000 1", const std::string& type = "1") {
    // The lamp line holds the lamp count, lumens per lamp and candela multiplier, followed by the
    // angle counts and the photometric type. The default '1 1000 1' is one lamp of 1000 lm with
    // multiplier 1. The vertical angles, horizontal angles and candela text follow, each on its
    // own line.
    return "IESNA:LM-63-2002\n[TEST] hand-made\nTILT=NONE\n" + lamp + " " + std::to_string(nV) + " " +
           std::to_string(nH) + " " + type + " 2 0 0 0\n1 1 50\n" + vertical + "\n" + horizontal + "\n" + candelas +
           "\n";
}

// One text line per horizontal angle and one value per vertical angle: Rows(3, 2) gives '1 2 3 '
// then '101 102 103 '.
std::string Rows(int nV, int nH) {
    std::string text;
    for (int k = 0; k < nH; ++k) {
        for (int j = 0; j < nV; ++j) text += std::to_string(100 * k + j + 1) + " ";
        text += "\n";
    }
    return text;
}

// count values from first by step, each written by GeneralText and followed by a space.
std::string Steps(double first, double step, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += GeneralText(first + i * step) + " ";
    return text;
}

// A parse failure is reported with its reason, and the test goes on with whatever the record then
// holds.
IesFile MustParse(const std::string& bytes) {
    IesFile file;
    std::string reason;
    EXPECT_TRUE(ParseIes(bytes, file, reason)) << reason;
    return file;
}

// Returns the reason so that callers can look for a part of it.
std::string Refusal(const std::string& bytes) {
    IesFile file;
    file.lampCount = 77;  // proves a refusal leaves the record alone
    std::string reason;
    EXPECT_FALSE(ParseIes(bytes, file, reason));
    EXPECT_EQ(file.lampCount, 77);
    return reason;
}

}  // namespace

// Each published file is either read, with its counts, lamp data, steps and grid flux checked, or
// refused with the type C reason. A lumens value of −1 marks absolute photometry; a step of 0 or a
// flux of 0 leaves that check out.
TEST(IesReader, EveryPublishedFileIsReadOrRefusedClearly) {
    struct Case {
        const char* file;
        bool read;
        IesCoverage coverage;
        int nV, nH;
        int lamps;
        double lumens, multiplier;
        double cStep, gammaStep;
        double flux;  // of the grid in lm; 0: not checked here
    };
    const IesCoverage R = IesCoverage::Rotational, Q = IesCoverage::Quadrant, H = IesCoverage::HalfC0C180,
                      F = IesCoverage::Full;
    // cu_2's grid takes a C step of 90/23 degrees, about 3.913.
    const Case cases[] = {
        // The four totals of a commercial photometry tool, with uneven angles.
        {"cu_1.IES", true, Q, 74, 12, 192, -1, 1.032007, 1, 1, 9217.18},
        {"cu_2.IES", true, H, 73, 22, 4, -1, 1.045644, 90.0 / 23, 2.5, 5834.20},
        {"cu_3.IES", true, F, 37, 25, 1, -1, 1.0043784, 15, 5, 13359.57},
        {"cu_4.IES", true, H, 73, 9, 1, -1, 0.9687, 0, 2.5, 5821.76},
        {"cu_flood_2.1.IES", false, R, 0, 0, 0, 0, 0, 0, 0, 0},
        {"cu_flood_2.2.ies", false, R, 0, 0, 0, 0, 0, 0, 0, 0},
        {"lidrs_iesna2002_example_typec.ies", true, Q, 5, 3, 1, 50000, 1, 45, 22.5, 0},
        {"radiance_examp1.ies", true, Q, 73, 5, 2, 2900, 1, 22.5, 2.5, 5297.39},
        {"rp_defined_diffuse.ies", true, R, 19, 1, 1, 2200, 2.2, 5, 5, 1310.30},
        {"rp_display.ies", true, Q, 73, 2, 1, 4100, 4.1, 90, 1.25, 4069.75},
        {"rp_soft_arrow.ies", true, R, 36, 1, 1, 900, 1, 5, 1, 0},
        {"rp_area_light.ies", true, H, 35, 35, 1, 41000, 1.27, 0, 0, 0},
        {"rp_three_lobe_umbrella.ies", true, R, 37, 1, 1, 1234, 1, 5, 5, 1014.07},
        {"luxcore_ASA_15M_R2.ies", true, H, 37, 73, 1, 13000, 1, 2.5, 2.5, 9560.97},
        {"pv_absolute_photometry.ies", true, R, 37, 1, 1, -1, 1, 5, 2.5, 906.57},
        {"pv_absolute_photometry_with_multiplier.ies", true, R, 37, 1, 1, -1, 1.5, 5, 2.5, 1359.86},
        {"pv_relative_photometry.ies", true, R, 37, 1, 1, 500, 1, 5, 2.5, 906.57},
        {"pv_relative_photometry_with_multiplier.ies", true, R, 37, 1, 1, 500, 1.5, 5, 2.5, 1359.86},
        {"pv_imperial_units.ies", true, R, 37, 1, 1, -1, 1, 5, 2.5, 906.57},
        {"pv_metric_units.ies", true, R, 37, 1, 1, -1, 1, 5, 2.5, 906.57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // An empty read means the sample is absent, and the ASSERT stops the case there.
        const std::string bytes = ReadBytes(std::string(LS_SHARED_DATA_DIR) + "/ies/" + c.file);
        ASSERT_FALSE(bytes.empty());
        IesFile file;
        std::string reason;
        // ASSERT so that a wrongly read file is not checked further and a wrongly refused one
        // shows its reason.
        ASSERT_EQ(ParseIes(bytes, file, reason), c.read) << reason;
        if (!c.read) {
            EXPECT_EQ(reason, IesOnlyTypeCText);
            continue;
        }
        EXPECT_EQ(file.coverage, c.coverage);
        EXPECT_EQ(int(file.verticalAngles.size()), c.nV);
        EXPECT_EQ(int(file.horizontalAngles.size()), c.nH);
        EXPECT_EQ(file.lampCount, c.lamps);
        EXPECT_DOUBLE_EQ(file.lumensPerLamp, c.lumens);
        EXPECT_DOUBLE_EQ(file.multiplier, c.multiplier);
        const FarField field = BuildIesGrid(file);
        const FarFieldGrid& grid = field.grid;
        if (c.cStep > 0) {
            EXPECT_DOUBLE_EQ(grid.cStep, c.cStep);
        }
        if (c.gammaStep > 0) {
            EXPECT_DOUBLE_EQ(grid.gammaStep, c.gammaStep);
        }
        // Planes and rows follow from the chosen steps; a 5-degree C step gives 72 planes, as the
        // hand-made cases below show.
        EXPECT_EQ(grid.planes, PlaneCountForStep(grid.cStep));
        EXPECT_EQ(grid.Rows(), GammaCountForStep(grid.gammaStep));
        ASSERT_TRUE(field.cells);
        if (c.flux > 0) {
            // Within 0.1 % of the listed total: 9217.18 lm allows about ±9.2 lm.
            EXPECT_NEAR(GridFlux(field), c.flux, c.flux * 0.001);
        }
        // Every absolute file has its lamp flux from the integral, so never
        // a negative or infinite flux.
        const double lampSet = IesLampSetFlux(file, GridFlux(field));
        EXPECT_GT(lampSet, 0);
        // When lumens are given, the lamp set is lumens times lamps: radiance_examp1 gives 2 ×
        // 2900 = 5800.
        if (c.lumens > 0) {
            EXPECT_DOUBLE_EQ(lampSet, c.lumens * c.lamps);
        }
    }
}

// A grid is built for each coverage form. C angles the file lacks are filled by interpolation or
// by mirroring, and gamma rows beyond the file's vertical angles stay 0.
TEST(IesReader, GridFollowsTheCoverage) {
    {
        SCOPED_TRACE("closing 360 row: dropped, C 355 lies between C 350 and C 0");
        // 73 horizontal angles from 0 to 360 in 5s; the 360 row repeats C 0, so the grid keeps 72
        // planes.
        const IesFile file = MustParse(MakeIes(Steps(0, 5, 37), 37, Steps(0, 5, 73), 73, Rows(37, 73)));
        EXPECT_EQ(file.coverage, IesCoverage::Full);
        const FarField field = BuildIesGrid(file);
        const FarFieldGrid& grid = field.grid;
        EXPECT_EQ(grid.cStep, 5);
        EXPECT_EQ(grid.planes, 72);
        // Plane 71 is C 355, file row 71, so gamma index 3 holds 100 × 71 + 3 + 1 = 7104.
        EXPECT_EQ(At(field, 71, 3), 100 * 71 + 4);
        EXPECT_EQ(At(field, 0, 3), 4);
    }
    {
        SCOPED_TRACE("full file ending at 345");
        const IesFile file = MustParse(MakeIes("0 90 180", 3, Steps(0, 15, 24), 24, Rows(3, 24)));
        const FarField field = BuildIesGrid(file);
        const FarFieldGrid& grid = field.grid;
        EXPECT_EQ(grid.cStep, 15);
        // 24 planes in 15s end at C 345; row 23 at gamma index 1 holds 2300 + 2.
        EXPECT_EQ(At(field, 23, 1), 2302);
        // 0 90 180 270 360 is full, not the 90-270 half.
        const IesFile five = MustParse(MakeIes("0 90 180", 3, "0 90 180 270 360", 5, Rows(3, 5)));
        EXPECT_EQ(five.coverage, IesCoverage::Full);
        // The 360 entry closes the circle, which leaves 4 planes at 90 degrees.
        EXPECT_EQ(BuildIesGrid(five).grid.planes, 4);
    }
    {
        SCOPED_TRACE("full file 0, 120, 240: C 270 lies between C 240 and C 360 = C 0");
        const IesFile file = MustParse(MakeIes("0 90 180", 3, "0 120 240", 3, Rows(3, 3)));
        const FarField field = BuildIesGrid(file);
        const FarFieldGrid& grid = field.grid;
        ASSERT_EQ(grid.planes, 4);
        // On the 90-degree grid, C 90 lies 90/120 of the way from C 0 to C 120, so it weighs row 0
        // (2) by 0.25 and row 1 (102) by 0.75. C 180 lies halfway between 120 and 240, and C 270
        // is 30/120 short of C 360, which is read as C 0.
        EXPECT_DOUBLE_EQ(At(field, 1, 1), 2 * 0.25 + 102 * 0.75);
        EXPECT_DOUBLE_EQ(At(field, 2, 1), 102 * 0.5 + 202 * 0.5);
        EXPECT_DOUBLE_EQ(At(field, 3, 1), 202 * 0.75 + 2 * 0.25);
    }
    {
        SCOPED_TRACE("rotational with dG 2.5: dC 5, every plane alike");
        // A single horizontal angle marks a rotational file. With a 2.5 gamma step the grid takes
        // a C step of 5, and each plane repeats the single row, so gamma index 10 holds 11.
        const IesFile file = MustParse(MakeIes(Steps(0, 2.5, 73), 73, "0", 1, Rows(73, 1)));
        const FarField field = BuildIesGrid(file);
        const FarFieldGrid& grid = field.grid;
        EXPECT_EQ(grid.cStep, 5);
        EXPECT_EQ(grid.planes, 72);
        EXPECT_EQ(grid.Rows(), 73);
        for (int p = 0; p < 72; ++p) EXPECT_EQ(At(field, p, 10), 11) << p;
    }
    {
        SCOPED_TRACE("quadrant 0-90 in 10s: mirrored into the other three");
        // A quadrant file is mirrored about C 90 and then about C 180: plane p from 10 to 18
        // copies 18 − p, and plane p from 19 to 35 copies 36 − p.
        const IesFile file = MustParse(MakeIes(Steps(0, 10, 19), 19, Steps(0, 10, 10), 10, Rows(19, 10)));
        EXPECT_EQ(file.coverage, IesCoverage::Quadrant);
        const FarField field = BuildIesGrid(file);
        const FarFieldGrid& grid = field.grid;
        EXPECT_EQ(grid.planes, 36);
        for (int i = 0; i <= 9; ++i) EXPECT_EQ(At(field, i, 0), 100 * i + 1);
        for (int p = 10; p <= 18; ++p) EXPECT_EQ(At(field, p, 0), At(field, 18 - p, 0)) << p;
        for (int p = 19; p <= 35; ++p) EXPECT_EQ(At(field, p, 0), At(field, 36 - p, 0)) << p;
    }
    {
        SCOPED_TRACE("half 90-270 in 5s: plane 0 = plane 36, plane 71 = plane 37");
        // For a 90 to 270 half, C 90 is row 0 and C 270 is row 36 (36 × 100 + 2 + 1 = 3603). A
        // missing C c takes C 180 − c, so C 0 copies C 180, C 355 copies C 185 and C 50 copies C
        // 130.
        const IesFile file = MustParse(MakeIes(Steps(0, 5, 37), 37, Steps(90, 5, 37), 37, Rows(37, 37)));
        EXPECT_EQ(file.coverage, IesCoverage::HalfC90C270);
        const FarField field = BuildIesGrid(file);
        const FarFieldGrid& grid = field.grid;
        EXPECT_EQ(grid.planes, 72);
        EXPECT_EQ(At(field, 18, 2), 3);     // C 90 is row 0
        EXPECT_EQ(At(field, 54, 2), 3603);  // C 270 is row 36
        EXPECT_EQ(At(field, 0, 5), At(field, 36, 5));
        EXPECT_EQ(At(field, 71, 5), At(field, 37, 5));
        EXPECT_EQ(At(field, 10, 5), At(field, 26, 5));
    }
    {
        SCOPED_TRACE("half 0-180: C 270 repeats C 90");
        // Two vertical angles and C 0 to 180 in 45s: C 180 is row 4 (401), and C 270 copies C 90.
        const IesFile file = MustParse(MakeIes("0 90", 2, Steps(0, 45, 5), 5, Rows(2, 5)));
        const FarField field = BuildIesGrid(file);
        const FarFieldGrid& grid = field.grid;
        EXPECT_EQ(grid.cStep, 45);
        EXPECT_EQ(At(field, 6, 0), At(field, 2, 0));
        EXPECT_EQ(At(field, 4, 0), 401);
    }
    {
        SCOPED_TRACE("vertical 90-180 only: the lower rows stay 0");
        // The vertical angles start at 90, so gamma rows 0 to 17 (0 to 85 degrees) get no value;
        // row 18 holds the first file value and row 36 the last, 19.
        const IesFile file = MustParse(MakeIes(Steps(90, 5, 19), 19, "0", 1, Rows(19, 1)));
        const FarField field = BuildIesGrid(file);
        for (int g = 0; g < 18; ++g) EXPECT_EQ(At(field, 3, g), 0) << g;
        EXPECT_EQ(At(field, 3, 18), 1);
        EXPECT_EQ(At(field, 3, 36), 19);
    }
    {
        SCOPED_TRACE("uneven vertical angles 0, 1, 3, 90: a 1 degree grid");
        // The smallest vertical gap, 1, becomes the gamma step. Gamma 2 lies halfway between 1
        // (20) and 3 (40). Gamma 46 is 44/87 of the way from 90 (0) back to 3 (40). Gamma 91 lies
        // beyond the last angle and holds 0.
        const IesFile file = MustParse(MakeIes("0 1 3 90", 4, "0 90", 2, "10 20 40 0\n30 30 30 30"));
        const FarField field = BuildIesGrid(file);
        const FarFieldGrid& grid = field.grid;
        EXPECT_EQ(grid.gammaStep, 1);
        EXPECT_EQ(grid.cStep, 90);
        EXPECT_DOUBLE_EQ(At(field, 0, 2), 30);  // half-way from 20 to 40
        EXPECT_DOUBLE_EQ(At(field, 0, 46), 40 * 44.0 / 87);
        EXPECT_EQ(At(field, 0, 91), 0);
    }
}

TEST(IesReader, NumberFormsAndLineEnds) {
    // Every variant below must give the same candelas and vertical angles as this plain file, and
    // 1000 lm per lamp.
    const std::string plain = MakeIes("0 45 90", 3, "0", 1, "1500 1000.5 0.25");
    const IesFile reference = MustParse(plain);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A comma inside a number is taken as a decimal point, so '1,5e+03' reads as 1500.
    std::string lone = plain, crlf, commas = MakeIes("0 45 90", 3, "0", 1, "1,5e+03 1000,5 0,25");
    // Lone CR: every line feed is replaced.
    for (char& c : lone)
        if (c == '\n') c = '\r';
    // CR LF: every line feed becomes a pair.
    for (char c : plain) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string tabs = plain;
    for (char& c : tabs)
        if (c == ' ') c = '\t';
    // END and the DOS end-of-file byte after the last value end the data. A file with no version
    // line starts at its keywords, and TILT=INCLUDE carries its tilt block before the lamp line.
    const Case cases[] = {
        {"lone CR", lone},
        {"CR LF", crlf},
        {"decimal commas and 1.5e+03", commas},
        {"tabs", tabs},
        {"exponent, plus sign, no leading zero", MakeIes("0 45 90", 3, "0", 1, "15E2 +1000.5 .25")},
        {"one value a line, END and DOS EOF after the last",
         MakeIes("0\n45\n90", 3, "0", 1, "1500\n1000.5\n.25 END\x1a")},
        {"no version line, Latin-1 keywords",
         "ERCO Leuchten GmbH\n[LAMPCAT] 30\xb0\n" + plain.substr(plain.find("TILT"))},
        {"tilt include", "IESNA91\nTILT=INCLUDE\n1\n3\n0 45 90\n1 0.9 0.8\n" + plain.substr(plain.find("1 1000"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IesFile file = MustParse(c.bytes);
        EXPECT_EQ(file.candelas, reference.candelas);
        EXPECT_EQ(file.verticalAngles, reference.verticalAngles);
        EXPECT_DOUBLE_EQ(file.lumensPerLamp, 1000);
    }
    // Parsing under a German locale must still read '1000.5' with a point.
    ScopedGermanLocale german;
    EXPECT_EQ(MustParse(plain).candelas, reference.candelas);
}

// Each broken input is refused with a reason containing the listed part, and Refusal also checks
// that the record is left as it was.
TEST(IesReader, RefusesBrokenFilesWithAReason) {
    const std::string good = MakeIes("0 45 90", 3, "0", 1, "1500 1000 0");
    struct Case {
        const char* name;
        std::string bytes;
        const char* reasonPart;
    };
    // The offset of ' 3 1 1' taken from good fits the count case too, because that string matches
    // good up to the candela text. A finite 1e300 is still refused as beyond any luminaire, and
    // horizontal angles that make no known coverage are named by their range in the reason.
    const Case cases[] = {
        {"type B", MakeIes("0 45 90", 3, "0", 1, "1 2 3", "1 1000 1", "2"), IesOnlyTypeCText},
        {"type A", MakeIes("0 45 90", 3, "0", 1, "1 2 3", "1 1000 1", "3"), IesOnlyTypeCText},
        {"empty", "", "TILT="},
        {"no TILT line", "IESNA:LM-63-2002\n[TEST] x TILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n", "TILT="},
        {"keyword instead of numbers", "TILT=NONE\n[LAMP] x\n", "\"[LAMP]\" where its number of lamps"},
        {"truncated in the candelas", good.substr(0, good.size() - 4), "ends before its candela values"},
        {"truncated in the lamp line", good.substr(0, good.find("1 1000") + 7), "ends before its candela multiplier"},
        {"huge counts", MakeIes("0 45 90", 2000000000, "0", 2000000000, "1 2 3"), "too short"},
        {"count not whole", MakeIes("0 45 90", 3, "0", 1, "1 2 3").replace(good.find(" 3 1 1"), 6, " 3.5 1 1"),
         "number of vertical angles"},
        {"NaN value", MakeIes("0 45 90", 3, "0", 1, "1 nan 3"), "\"nan\""},
        {"infinite value", MakeIes("0 45 90", 3, "0", 1, "1 inf 3"), "\"inf\""},
        {"value beyond double", MakeIes("0 45 90", 3, "0", 1, "1 1e999 3"), "\"1e999\""},
        {"intensity beyond any luminaire", MakeIes("0 45 90", 3, "0", 1, "1 1e300 3"), "beyond any luminaire"},
        {"one vertical angle", MakeIes("0", 1, "0", 1, "1"), "at least 2"},
        {"vertical falling", MakeIes("90 45 0", 3, "0", 1, "1 2 3"), "vertical angles"},
        {"vertical beyond 180", MakeIes("0 90 190", 3, "0", 1, "1 2 3"), "vertical angles"},
        {"vertical negative (type B range)", MakeIes("-90 0 90", 3, "0", 1, "1 2 3"), "vertical angles"},
        {"horizontal 0-45", MakeIes("0 90", 2, "0 45", 2, "1 2 3 4"), "(0 to 45)"},
        {"horizontal 10-90", MakeIes("0 90", 2, "10 90", 2, Rows(2, 2)), "(10 to 90)"},
        {"horizontal beyond 360", MakeIes("0 90", 2, "0 180 370", 3, Rows(2, 3)), "(0 to 370)"},
        {"horizontal repeated", MakeIes("0 90", 2, "0 0 90", 3, Rows(2, 3)), "horizontal"},
        {"no lamps", MakeIes("0 45 90", 3, "0", 1, "1 2 3", "0 1000 1"), "number of lamps"},
        {"zero multiplier", MakeIes("0 45 90", 3, "0", 1, "1 2 3", "1 1000 0"), "candela multiplier"},
        {"two points", MakeIes("0 45 90", 3, "0", 1, "1 2.5.1 3"), "\"2.5.1\""},
        {"comma as separator", MakeIes("0,45,90", 3, "0", 1, "1 2 3"), "\"0,45,90\""},
        {"tilt include announcing too much", "TILT=INCLUDE\n1 99999999\n1 2\n", "tilt angles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reason = Refusal(c.bytes);
        // Only a part of the reason is matched, so the wording around it may change.
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
    }
}

TEST(IesReader, EveryPrefixOfARealFileIsReadOrRefused) {
    // The last bytes of a candela row may be cut and still leave a number;
    // anything shorter must end in a reason.
    for (const char* name : {"cu_3.IES", "rp_defined_diffuse.ies", "lidrs_iesna2002_example_typec.ies"}) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadBytes(std::string(LS_SHARED_DATA_DIR) + "/ies/" + name);
        // Every length from 0, the empty input, up to one byte short of the whole file.
        for (std::size_t n = 0; n < bytes.size(); n += 1) {
            IesFile file;
            std::string reason;
            // substr on a string_view gives each prefix without copying the bytes.
            if (ParseIes(std::string_view(bytes).substr(0, n), file, reason)) {
                // A prefix that is read must also build a grid, and its table must hold one value
                // per pair of vertical and horizontal angles.
                BuildIesGrid(file);
                EXPECT_EQ(file.candelas.size(), file.verticalAngles.size() * file.horizontalAngles.size());
            } else {
                // A refusal must always give a reason; n is printed on failure.
                EXPECT_FALSE(reason.empty()) << n;
            }
        }
    }
}
