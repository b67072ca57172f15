// Reading, validating and writing EULUMDAT bytes.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include "farfield/Eulumdat.h"
#include "farfield/LdtFixtures.h"
#include "support/Fakes.h"

namespace {
std::string Validate(const LdtFixture& f) { return ValidateEulumdat(f.Bytes()); }
}  // namespace

TEST(ValidateEulumdat, HeaderChecksAndTheirMessages) {
    struct Case {
        const char* name;
        void (*change)(LdtFixture&);
        std::string messages;
    };
    const Case cases[] = {
        {"a plain file passes", [](LdtFixture&) {}, ""},
        {"Ityp 0 passes", [](LdtFixture& f) { f.ityp = "0"; }, ""},
        {"Ityp 4", [](LdtFixture& f) { f.ityp = "4"; }, LdtTypeOutOfRangeText},
        {"Ityp -1", [](LdtFixture& f) { f.ityp = "-1"; }, LdtTypeOutOfRangeText},
        {"Isym 5", [](LdtFixture& f) { f.isym = "5"; }, LdtSymmetryOutOfRangeText},
        {"Mc 1 passes", [](LdtFixture& f) { f.mc = "1", f.dc = "0", f.cAngles = {"0"}; }, ""},
        {"odd Mc 3",
         [](LdtFixture& f) {
             f.mc = "3", f.cAngles = {"0", "120", "240"};
         },
         LdtBadCPlaneCountText},
        {"Mc 0", [](LdtFixture& f) { f.mc = "0", f.cAngles = {}; }, LdtBadCPlaneCountText},
        {"Mc -4", [](LdtFixture& f) { f.mc = "-4"; }, LdtBadCPlaneCountText},
        {"Isym 3 needs Mc divisible by 4",
         [](LdtFixture& f) { f.isym = "3", f.mc = "6", f.cAngles = {"0", "60", "120", "180", "240", "300"}; },
         LdtBadCPlaneCountText},
        {"Ng 1", [](LdtFixture& f) { f.ng = "1", f.gammas = {"0"}; }, LdtBadGammaCountText},
        {"Ng 36 passes when its angles are listed",
         [](LdtFixture& f) {
             f.ng = "36";
             f.gammas.clear();
             for (int i = 0; i < 36; ++i) f.gammas.push_back(std::to_string(i * 5));
         },
         ""},
        {"huge Ng", [](LdtFixture& f) { f.ng = "99999999999999999999"; }, LdtBadGammaCountText},
        {"no lamp sets", [](LdtFixture& f) { f.lampSetCount = "0"; }, LdtNoLampSetsText},
        {"negative lamp sets", [](LdtFixture& f) { f.lampSetCount = "-2"; }, LdtNoLampSetsText},
        {"several at once", [](LdtFixture& f) { f.ityp = "9", f.isym = "7"; },
         std::string(LdtTypeOutOfRangeText) + LdtSymmetryOutOfRangeText},
        {"C angles not ascending", [](LdtFixture& f) { f.cAngles[2] = "80"; },
         "C-plane angles must ascend from 0 to below 360 degrees [line 45].\n"},
        {"C angle 360", [](LdtFixture& f) { f.cAngles[3] = "360"; },
         "C-plane angles must ascend from 0 to below 360 degrees [line 46].\n"},
        {"gamma beyond 180", [](LdtFixture& f) { f.gammas[2] = "181"; },
         "Gamma angles must ascend within 0 to 180 degrees [line 49].\n"},
        {"a tail token that is no number",
         [](LdtFixture& f) {
             f.values = {"100", "abc"};
         },
         "Number expected [line 51].\n"},
        {"NaN in the tail", [](LdtFixture& f) { f.gammas[1] = "nan"; }, "Number expected [line 48].\n"},
        {"overflowing value", [](LdtFixture& f) { f.values = {"1e60"}; }, "Number expected [line 50].\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LdtFixture f;
        c.change(f);
        if (!f.values.empty()) {
            while (f.values.size() < 12) f.values.push_back("1");
        }
        EXPECT_EQ(Validate(f), c.messages);
    }
}

// Lines counted as the completeness check counts them: every line end ends a
// line, and a last line without one counts.
TEST(ValidateEulumdat, ShortFileNamesBothCounts) {
    LdtFixture f;
    f.isym = "2", f.mc = "24", f.dc = "15", f.ng = "37", f.dg = "5";
    f.cAngles.clear();
    for (int i = 0; i < 24; ++i) f.cAngles.push_back(std::to_string(i * 15));
    f.gammas.clear();
    for (int i = 0; i < 37; ++i) f.gammas.push_back(std::to_string(i * 5));
    std::vector<std::string> lines = f.Lines();
    ASSERT_EQ(lines.size(), 584u);
    EXPECT_EQ(ValidateEulumdat(f.Bytes()), "");
    lines.pop_back();
    std::string cut;
    for (const std::string& line : lines) cut += line + "\n";
    EXPECT_EQ(ValidateEulumdat(cut),
              std::string(LdtIncompleteText) + "\nThere are 583 lines in file, but they must be 584.");
    EXPECT_FALSE(ReadEulumdat(cut).record);
}

TEST(ReadEulumdat, LineEndsAndNumberSpellings) {
    const LdtFixture crlf;
    const LdtReadResult reference = ReadEulumdat(crlf.Bytes());
    ASSERT_TRUE(reference.record) << reference.error;
    for (const char* eol : {"\n", "\r"}) {
        for (bool finalEol : {true, false}) {
            SCOPED_TRACE(std::string(eol == std::string("\n") ? "LF" : "CR") + (finalEol ? "" : " no final"));
            LdtFixture f;
            f.eol = eol;
            f.finalEol = finalEol;
            const LdtReadResult read = ReadEulumdat(f.Bytes());
            ASSERT_TRUE(read.record) << read.error;
            EXPECT_EQ(read.record->intensities, reference.record->intensities);
            EXPECT_EQ(read.record->company, "Maker");
        }
    }
    LdtFixture comma;
    comma.lorl = "87,5";
    comma.values = {"12,5", " 7 ", "+3", "0.004", "-3", "0.005", "1e1", "5.", "100", "100", "100", "100"};
    comma.gammas = {"0", "90", "180"};
    const LdtReadResult read = ReadEulumdat(comma.Bytes());
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_FLOAT_EQ(read.fileLorl, 87.5f);
    // Poles are averaged over the four planes; the 90 degree row is not.
    const TLdtInfo& r = *read.record;
    EXPECT_FLOAT_EQ(r.Intensity(0, 1), 7.0f);
    EXPECT_FLOAT_EQ(r.Intensity(1, 1), 0.0f);  // -3
    EXPECT_FLOAT_EQ(r.Intensity(2, 1), 5.0f);
    // 0.004 read as 0, 0.005 kept.
    EXPECT_FLOAT_EQ(r.Intensity(0, 0), (12.5f + 0.0f + 10.0f + 100.0f) / 4);
    EXPECT_FLOAT_EQ(r.Intensity(0, 2), (3.0f + 0.005f + 100.0f + 100.0f) / 4);
}

TEST(ReadEulumdat, ByteOrderMarkLongLinesAndTexts) {
    LdtFixture f;
    std::string bytes = "\xEF\xBB\xBF" + f.Bytes();
    const std::string longName(300, 'x');
    bytes.replace(bytes.find("Lamp\r\n"), 4, longName);
    const LdtReadResult read = ReadEulumdat(bytes);
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(read.record->company, "Maker");
    EXPECT_EQ(read.record->luminaireName, std::string(254, 'x'));
}

TEST(ReadEulumdat, BinaryAndReEncodedInputIsRefused) {
    std::string binary(5000, '\0');
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = char(i * 37);
    EXPECT_FALSE(ReadEulumdat(binary).record);
    LdtFixture f;
    std::string utf16;
    for (char c : f.Bytes()) utf16 += std::string{c, '\0'};
    EXPECT_FALSE(ReadEulumdat(utf16).record);
    EXPECT_FALSE(ReadEulumdat("").record);
}

TEST(ExpandSymmetry, QuarterStorageFillsEveryPlane) {
    const int mc = 8, ng = 1;
    std::vector<float> table = {10, 11, 12, 0, 0, 0, 0, 0};
    ExpandIsym4(table, mc, ng);
    EXPECT_EQ(table, (std::vector<float>{10, 11, 12, 11, 10, 11, 12, 11}));
    std::vector<float> half = {0, 1, 2, 3, 4, 0, 0, 0};
    ExpandIsym2(half, mc, ng);
    EXPECT_EQ(half, (std::vector<float>{0, 1, 2, 3, 4, 3, 2, 1}));
    // C90 through C180 to C270 stored at planes 2..6.
    std::vector<float> c90 = {0, 0, 2, 3, 4, 5, 6, 0};
    ExpandIsym3(c90, mc, ng);
    EXPECT_EQ(c90, (std::vector<float>{4, 3, 2, 3, 4, 5, 6, 5}));
}

TEST(ReadEulumdat, IsymThreeIsPlacedFromC90ToC270) {
    LdtFixture f;
    f.isym = "3";
    f.values = {"1", "1", "1", "2", "2", "2", "3", "3", "3"};  // C90, C180, C270
    const LdtReadResult read = ReadEulumdat(f.Bytes());
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_FLOAT_EQ(read.record->Intensity(1, 1), 1);
    EXPECT_FLOAT_EQ(read.record->Intensity(2, 1), 2);
    EXPECT_FLOAT_EQ(read.record->Intensity(3, 1), 3);
    EXPECT_FLOAT_EQ(read.record->Intensity(0, 1), 2);  // mirror of C180
}

// The light output ratio is corrected only when the table says otherwise by
// more than one point, and never towards a table without flux.
TEST(ReadEulumdat, LightOutputRatioCheck) {
    LdtFixture f;
    const double lor = ReadEulumdat(f.Bytes()).integratedLor;
    ASSERT_GT(lor, 100);
    struct Case {
        double lorl;
        bool corrected;
    };
    for (const Case& c : {Case{lor - 0.9, false}, Case{lor + 0.9, false}, Case{lor - 1.2, true}, Case{lor + 5, true}}) {
        SCOPED_TRACE(c.lorl);
        f.lorl = std::to_string(c.lorl);
        const LdtReadResult read = ReadEulumdat(f.Bytes());
        ASSERT_TRUE(read.record);
        EXPECT_EQ(read.lorlCorrected, c.corrected);
        EXPECT_FLOAT_EQ(read.record->LORL, c.corrected ? float(read.integratedLor) : float(c.lorl));
        EXPECT_EQ(read.warnings.size(), c.corrected ? 1u : 0u);
    }
    f.lorl = "80";
    f.values.assign(12, "0");
    const LdtReadResult dark = ReadEulumdat(f.Bytes());
    ASSERT_TRUE(dark.record);
    EXPECT_FALSE(dark.lorlCorrected);
    EXPECT_FLOAT_EQ(dark.record->LORL, 80);
}

TEST(ReadEulumdat, LorlMessageText) {
    LdtFixture f;
    f.lorl = "80";
    const LdtReadResult read = ReadEulumdat(f.Bytes());
    ASSERT_EQ(read.warnings.size(), 1u);
    char expected[200];
    std::snprintf(
        expected, sizeof expected,
        "Light output ratio luminaire in file is wrong and it will be corected! From File(80.0%%)/Calculated(%.1f%%)",
        double(read.integratedLor));
    EXPECT_EQ(read.warnings[0], expected);
}

// Uneven angles: C periodic, gamma to 0-180; both onto the finest step that
// divides the range.
TEST(ReadEulumdat, UnevenAnglesAreResampledLinearly) {
    LdtFixture f;
    f.mc = "4", f.dc = "0";
    f.cAngles = {"0", "30", "180", "270"};
    f.ng = "4", f.dg = "0";
    f.gammas = {"0", "45", "60", "180"};
    for (int c = 0; c < 4; ++c)
        for (int g = 0; g < 4; ++g) f.values.push_back(std::to_string(10 * c + g + 1));
    const LdtReadResult read = ReadEulumdat(f.Bytes());
    ASSERT_TRUE(read.record) << read.error;
    const TLdtInfo& r = *read.record;
    EXPECT_TRUE(read.resampled);
    EXPECT_EQ(r.Mc, 12);  // finest C step 30
    EXPECT_FLOAT_EQ(r.Dc, 30);
    EXPECT_EQ(r.Ng, 13);  // finest gamma step 15
    EXPECT_FLOAT_EQ(r.Dg, 15);
    // C 30 is listed; C 60 lies a third of the way from C30 to C180 at gamma 45.
    EXPECT_FLOAT_EQ(r.Intensity(1, 3), 12);
    EXPECT_NEAR(r.Intensity(2, 3), 12 + (22 - 12) * (30.0 / 150.0), 1e-4);
    // C 300 lies between C270 and C0 (one turn on).
    EXPECT_NEAR(r.Intensity(10, 3), 32 + (2 - 32) * (30.0 / 90.0), 1e-4);
    // Gamma 30 between 0 and 45 on plane 0.
    EXPECT_NEAR(r.Intensity(0, 2), 1 + (2 - 1) * (30.0 / 45.0), 1e-4);
    ASSERT_FALSE(read.warnings.empty());
    EXPECT_NE(read.warnings[0].find("30 degrees in C and 15 degrees in gamma"), std::string::npos);
}

// An uplight file lists gamma 90-180 only: the rows below are zero and the
// listed ones sit at their own angles.
TEST(ReadEulumdat, HalfSphereTablesGetZeroRows) {
    LdtFixture f;
    f.ng = "3", f.dg = "45";
    f.gammas = {"90", "135", "180"};
    const LdtReadResult read = ReadEulumdat(f.Bytes());
    ASSERT_TRUE(read.record) << read.error;
    const TLdtInfo& r = *read.record;
    EXPECT_FALSE(read.resampled);
    EXPECT_EQ(r.Ng, 5);
    EXPECT_FLOAT_EQ(r.Intensity(1, 0), 0);
    EXPECT_FLOAT_EQ(r.Intensity(1, 1), 0);
    EXPECT_FLOAT_EQ(r.Intensity(1, 2), 100);
    EXPECT_FLOAT_EQ(r.Intensity(1, 4), 100);
}

TEST(WriteEulumdat, NumbersAndLines) {
    EXPECT_EQ(FormatLdtDff(45.121f), "45.13");
    EXPECT_EQ(FormatLdtDff(45.1199f), "45.12");
    EXPECT_EQ(FormatLdtDff(52.18f), "52.18");
    EXPECT_EQ(LdtPathTitle("C:\\data\\lamp.ldt"), "lamp");
    EXPECT_EQ(LdtPathTitle("/tmp/a.b/lamp.x.ldt"), "lamp.x");
    EXPECT_EQ(LdtPathTitle("/tmp/a.b/lamp"), "");

    LdtFixture f;
    f.isym = "2";
    f.lampSet = {"2", "LED", "1234.56", "nw", "Ra > 80", "17.6"};
    LdtReadResult read = ReadEulumdat(f.Bytes());
    ASSERT_TRUE(read.record) << read.error;
    TLdtInfo& r = *read.record;
    const std::string bytes = WriteEulumdat(r, "lamp");
    const std::vector<std::string_view> lines = SplitLdtLines(bytes);
    EXPECT_EQ(lines[2], "0");
    EXPECT_EQ(lines[10], "lamp");
    EXPECT_EQ(lines[28], "1235");
    EXPECT_EQ(lines[29], "nw");
    EXPECT_EQ(lines[30], "Ra > 80");
    EXPECT_EQ(lines[31], "17.6");
    // The whole table goes out, every line ended by CR LF.
    EXPECT_EQ(lines.size(), 26u + 6 + 10 + 4 + 3 + 12);
    size_t crlf = 0;
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++crlf;
    EXPECT_EQ(crlf, lines.size());
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
    // An edited number replaces the kept text.
    r.lampSets[0].wattage = 20;
    r.lampSets[0].flux = 56.789f;
    const std::vector<std::string_view> edited = SplitLdtLines(WriteEulumdat(r, "lamp"));
    EXPECT_EQ(std::string(SplitLdtLines(WriteEulumdat(r, "lamp"))[31]), "20");
    EXPECT_EQ(std::string(SplitLdtLines(WriteEulumdat(r, "lamp"))[28]), "56.79");
}

// Lines 22 and 26c are rounded to hundredths (26c from 100 lm on to whole
// lumens) and then written as every real is: no trailing zeros, no point.
TEST(WriteEulumdat, DffAndLampFluxLinesAreRoundedThenWrittenAsReals) {
    struct Case {
        float value;
        const char* dff;   // line 22
        const char* flux;  // line 26c
    };
    const Case cases[] = {
        {87, "87", "87"},
        {86.995f, "87", "87"},
        {0, "0", "0"},
        {1, "1", "1"},
        {99.994f, "100", "99.99"},  // DFF rounds up to the next hundredth
        {100, "100", "100"},
        {1234.5f, "1234.5", "1234"},  // whole lumens as printf rounds a tie: to even
        {45.121f, "45.13", "45.12"},
        {56.789f, "56.79", "56.79"},
    };
    const ScopedGermanLocale german;  // no decimal comma may slip in
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        LdtFixture f;
        TLdtInfo r = *ReadEulumdat(f.Bytes()).record;
        r.DFF = c.value;
        r.lampSets[0].flux = c.value;
        const std::string bytes = WriteEulumdat(r, "x");
        const std::vector<std::string_view> lines = SplitLdtLines(bytes);
        EXPECT_EQ(lines[21], c.dff);
        EXPECT_EQ(lines[28], c.flux);
        // What is written reads back as the number written.
        const LdtReadResult again = ReadEulumdat(bytes);
        ASSERT_TRUE(again.record) << again.error;
        EXPECT_EQ(again.record->DFF, float(LdtLeadingReal(c.dff)));
        EXPECT_EQ(again.record->lampSets[0].flux, float(LdtLeadingReal(c.flux)));
    }
}

// A half-sphere table is held with zero rows on the other half; a save
// writes the gamma angles the file had, so that the saved file holds no cell
// of light the file never held, unless an edit has lit those rows.
TEST(WriteEulumdat, HalfSphereTablesAreWrittenOverTheirOwnGammaAngles) {
    struct Case {
        const char* name;
        std::vector<std::string> gammas;
        bool litOutside;  // a value set in a row beyond the file's angles
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"downlight 0-90", {"0", "45", "90"}, false, {"0", "45", "90"}},
        {"uplight 90-180", {"90", "135", "180"}, false, {"90", "135", "180"}},
        {"the whole range", {"0", "45", "90", "135", "180"}, false, {"0", "45", "90", "135", "180"}},
        {"downlight lit above by an edit", {"0", "45", "90"}, true, {"0", "45", "90", "135", "180"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LdtFixture f;
        f.ng = std::to_string(c.gammas.size()), f.dg = "45";
        f.gammas = c.gammas;
        const LdtReadResult read = ReadEulumdat(f.Bytes());
        ASSERT_TRUE(read.record) << read.error;
        TLdtInfo r = *read.record;
        ASSERT_EQ(r.Ng, 5);
        const int32_t outside = c.gammas[0] == "0" ? 3 : 1;
        if (c.litOutside) r.intensities[size_t(2 * r.Ng + outside)] = 7;
        const std::string bytes = WriteEulumdat(r, "x");
        const std::vector<std::string_view> lines = SplitLdtLines(bytes);
        const size_t gammaLine = 26 + 6 + 10 + 4;
        EXPECT_EQ(lines[5], std::to_string(c.written.size()));
        for (size_t g = 0; g < c.written.size(); ++g) EXPECT_EQ(lines[gammaLine + g], c.written[g]);
        EXPECT_EQ(lines.size(), gammaLine + c.written.size() * 5);
        // Read back, the file gives the same held table, and what the table
        // holds is what the original held.
        const LdtReadResult again = ReadEulumdat(bytes);
        ASSERT_TRUE(again.record) << again.error;
        EXPECT_EQ(again.record->intensities, r.intensities);
        if (!c.litOutside) {
            EXPECT_FLOAT_EQ(again.integratedLor, read.integratedLor);
        }
    }
}

TEST(WriteEulumdat, GermanLocaleChangesNoByte) {
    LdtFixture f;
    f.lorl = "87.25";
    f.dff = "45.5";
    f.values = {"12.5", "7.25", "3", "1.5", "2", "3", "1", "2", "3", "1", "2", "3"};
    const std::string plain = WriteEulumdat(*ReadEulumdat(f.Bytes()).record, "x");
    ScopedGermanLocale german;
    const LdtReadResult read = ReadEulumdat(f.Bytes());
    ASSERT_TRUE(read.record);
    EXPECT_FLOAT_EQ(read.fileLorl, 87.25f);
    EXPECT_EQ(WriteEulumdat(*read.record, "x"), plain);
    EXPECT_NE(plain.find("\r\n45.5\r\n"), std::string::npos);
    EXPECT_NE(plain.find("\r\n7.25\r\n"), std::string::npos);
}

// A resampled C grid keeps an even plane count, as a saved file must state.
TEST(ReadEulumdat, ResampledCGridHasAnEvenCountThatReadsBack) {
    LdtFixture f;
    f.mc = "8", f.dc = "45";
    f.cAngles = {"0", "45", "70", "135", "180", "225", "270", "315"};
    f.values.assign(24, "10");
    const LdtReadResult read = ReadEulumdat(f.Bytes());
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_TRUE(read.resampled);
    EXPECT_EQ(read.record->Mc, 16);  // 15 steps of 24 degrees would do, but 15 is odd
    const LdtReadResult again = ReadEulumdat(WriteEulumdat(*read.record, "x"));
    ASSERT_TRUE(again.record) << again.error;
    EXPECT_FALSE(again.resampled);
    EXPECT_EQ(again.record->Mc, 16);
}

namespace {
// `count` angles from point `first` on of the even grid of `steps` steps
// over `span` degrees, written with `decimals` decimals as another program
// would write them.
std::vector<std::string> GridAngles(double span, int steps, int first, int count, int decimals) {
    std::vector<std::string> angles;
    for (int i = 0; i < count; ++i) {
        char text[32];
        const double angle = span / steps * (first + i);
        angles.emplace_back(text,
                            std::to_chars(text, text + sizeof text, angle, std::chars_format::fixed, decimals).ptr);
    }
    return angles;
}

// A file over the listed C and gamma angles (a single C angle makes it
// rotationally symmetric), every value its own, so that a value read into
// another place shows.
std::string GridFile(std::vector<std::string> cAngles, std::vector<std::string> gammas) {
    LdtFixture f;
    f.isym = cAngles.size() == 1 ? "1" : "0";
    f.mc = std::to_string(cAngles.size()), f.dc = "0";
    f.ng = std::to_string(gammas.size()), f.dg = "0";
    f.cAngles = std::move(cAngles);
    f.gammas = std::move(gammas);
    for (size_t c = 0; c < f.cAngles.size(); ++c)
        for (size_t g = 0; g < f.gammas.size(); ++g) f.values.push_back(std::to_string(10 + 3 * c + (7 * g) % 50));
    return f.Bytes();
}

std::string FixtureBytes(const std::string& name) { return ReadBytes(std::string(LS_TEST_FIXTURE_DIR) + "/" + name); }
}  // namespace

// Whatever grid the reader makes of a file, a save writes it so that it
// reads back onto that very grid: not resampled again, the same angles and
// values, the light output ratio left as the first read set it, and the
// same bytes when saved again. Odd steps (180/95, 360/70, 180/1799), the
// finest step and gamma ranges that cover part of 0-180 are where the
// written angles once missed the reader's idea of an even grid.
TEST(WriteEulumdat, SavedGridsReadBackOntoTheSameGrid) {
    const std::vector<std::string> oneC = {"0"}, c70 = GridAngles(360, 70, 0, 70, 2);
    struct Case {
        const char* name;
        std::string bytes;
        bool resampled;  // by the first read
    };
    const Case cases[] = {
        {"finding: odd steps from a resampled narrow gamma range", FixtureBytes("eulumdat-odd-step-round-trip.ldt"),
         true},
        {"finding: 0.1 degree step from a resampled narrow gamma range",
         FixtureBytes("eulumdat-fine-step-resampled-again.ldt"), true},
        {"70 planes, 180/95 over 0-180, two decimals", GridFile(c70, GridAngles(180, 95, 0, 96, 2)), false},
        {"180/95 over 0-89.05", GridFile(c70, GridAngles(180, 95, 0, 48, 2)), false},
        {"180/95 over 90.95-180", GridFile(c70, GridAngles(180, 95, 48, 48, 2)), false},
        {"180/95, three rows near 172", GridFile(oneC, GridAngles(180, 95, 90, 3, 2)), false},
        {"0.1 over 0-180", GridFile(oneC, GridAngles(180, 1800, 0, 1801, 1)), false},
        {"0.1 over 45.3-180", GridFile(oneC, GridAngles(180, 1800, 453, 1348, 1)), false},
        {"0.1, two rows 90-90.1", GridFile(oneC, {"90", "90.1"}), false},
        {"180/1799 over 0-180", GridFile(oneC, GridAngles(180, 1799, 0, 1800, 3)), false},
        {"180/1799, two rows near 123.5", GridFile(oneC, GridAngles(180, 1799, 1234, 2, 5)), false},
        {"180/1799, two rows near 15", GridFile(oneC, GridAngles(180, 1799, 150, 2, 6)), false},
        {"0.225, two rows 99.9-100.125", GridFile(oneC, GridAngles(180, 800, 444, 2, 3)), false},
        {"uneven gammas 10.05-40.3 onto 2 degrees, ends between rows",
         GridFile(oneC, {"10.05", "12", "15", "22.5", "40.3"}), true},
        {"uneven C onto 70 planes", GridFile({"0", "5.2", "100", "200"}, {"0", "45", "90", "135", "180"}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LdtReadResult first = ReadEulumdat(c.bytes);
        ASSERT_TRUE(first.record) << first.error;
        EXPECT_EQ(first.resampled, c.resampled);
        const TLdtInfo& a = *first.record;
        const std::string written = WriteEulumdat(a, "x");
        const LdtReadResult second = ReadEulumdat(written);
        ASSERT_TRUE(second.record) << second.error;
        const TLdtInfo& b = *second.record;
        EXPECT_FALSE(second.resampled);
        EXPECT_TRUE(second.warnings.empty()) << second.warnings.front();
        EXPECT_EQ(b.Mc, a.Mc);
        EXPECT_EQ(b.Ng, a.Ng);
        EXPECT_EQ(b.Dc, a.Dc);
        EXPECT_EQ(b.Dg, a.Dg);
        EXPECT_EQ(b.cAngles, a.cAngles);
        EXPECT_EQ(b.gammaAngles, a.gammaAngles);
        EXPECT_EQ(b.intensities.size(), a.intensities.size());
        if (b.intensities.size() != a.intensities.size()) continue;
        // Six printed digits.
        size_t moved = 0;
        while (moved < a.intensities.size() &&
               std::fabs(b.intensities[moved] - a.intensities[moved]) <= 5e-6 * a.intensities[moved])
            ++moved;
        EXPECT_EQ(moved, a.intensities.size()) << "the first value that moved";
        EXPECT_FALSE(second.lorlCorrected);
        EXPECT_NEAR(b.LORL, a.LORL, 5e-6 * a.LORL);
        EXPECT_TRUE(WriteEulumdat(b, "x") == written) << "the second save writes other bytes";
    }
}

// The grids the program makes itself (a resolution change, the far field of
// rays at steps down to 0.1 degree) are read back as they were saved: a
// running float sum of 0.1 ended at 180.0018, which the reader refuses, and
// drifted the C angles far enough to be resampled.
TEST(WriteEulumdat, EvenGridsTheProgramMakesReadBackOntoThemselves) {
    struct Case {
        int32_t planes, rows;
        double dC, dG;
    };
    for (const Case& c :
         {Case{24, 1801, 15, 0.1}, Case{3600, 19, 0.1, 10}, Case{800, 401, 0.45, 0.45}, Case{72, 37, 5, 5}}) {
        SCOPED_TRACE(std::to_string(c.dC) + " x " + std::to_string(c.dG));
        TLdtInfo made;
        made.MakeEvenGrid(c.planes, c.rows, c.dC, c.dG);
        EXPECT_EQ(made.gammaAngles.back(), 180.0f);
        for (size_t i = 0; i < made.intensities.size(); ++i) made.intensities[i] = float(100 + i % 7);
        made.lampSets.resize(1);
        made.lampSets[0].flux = 1000;
        made.LORL = float(WrittenTableRatio(made));
        const LdtReadResult again = ReadEulumdat(WriteEulumdat(made, "x"));
        ASSERT_TRUE(again.record) << again.error;
        EXPECT_FALSE(again.resampled);
        EXPECT_TRUE(again.warnings.empty()) << again.warnings.front();
        EXPECT_EQ(again.record->cAngles, made.cAngles);
        EXPECT_EQ(again.record->gammaAngles, made.gammaAngles);
    }
}
