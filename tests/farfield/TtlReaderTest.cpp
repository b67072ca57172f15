// Reading TTL files: the header values, the light output ratio rule, the
// table and the refusals of broken input.
#include <gtest/gtest.h>

#include <string>

#include "farfield/TtlReader.h"
#include "support/Fakes.h"

namespace {

// Each section is a separate string, so a case can replace one section or value and rebuild. By
// default there are 2 lamps with a total of 1000 lm, a measured flux of 800 lm, and a 4 by 3 table
// in 90 degree steps.
struct TtlText {
    std::string allgemein = "[Allgemein]\nProtokollnummer=P-123 extra\nDatum=40179,75\n";
    std::string lampe = "[Lampe]\nAnzahl=2\nName=whatever\nLampart=T16\nLeistung=28\nGesamtlichtstrom=1000\n";
    std::string leuchte = "[Leuchte]\nTyp=Downlight\nNummer=DL-7\n";
    std::string measured = "800";
    std::string planes = "4", cStep = "90", gammas = "3", gammaStep = "90";
    std::string data;  // default: plane c holds 10c+1, 10c+2, 10c+3
    std::string Build() const {
        std::string rows = data;
        if (rows.empty())
            for (int c = 0; c < 4; ++c)
                rows += "C" + std::to_string(90 * c) + "=" + std::to_string(10 * c + 1) + " " +
                        std::to_string(10 * c + 2) + " " + std::to_string(10 * c + 3) + "\n";
        // The Gamma line always reads 0 90 180, whatever Ng and Dg say. Changing either of them
        // alone therefore produces a header that disagrees with its table.
        return allgemein + lampe + leuchte + "[Lvk]\nLichtstrom=" + measured + "\nNc=" + planes + "\nDc=" + cStep +
               "\nNg=" + gammas + "\nDg=" + gammaStep + "\n[Lvk/Data]\nGamma=0 90 180\n" + rows;
    }
};

// A failed parse is recorded together with the reader's reason, but the file is still returned, so
// the calling test goes on.
TtlFile MustParse(const std::string& bytes) {
    TtlFile file;
    std::string reason;
    EXPECT_TRUE(ParseTtl(bytes, file, reason)) << reason;
    return file;
}

}  // namespace

TEST(TtlReader, ReadsHeaderAndTable) {
    const TtlFile file = MustParse(TtlText().Build());
    EXPECT_EQ(file.reportNumber, "P-123");
    EXPECT_EQ(file.luminaireName, "Downlight");
    EXPECT_EQ(file.luminaireNumber, "DL-7");
    EXPECT_EQ(file.lampType, "T16");
    EXPECT_EQ(file.lampCount, 2);
    // TtlDateLine ignores the fractional 0.75. Day 40179, counted from day 0 at 1899-12-30, is
    // 2010-01-01.
    EXPECT_DOUBLE_EQ(file.dateDays, 40179.75);
    EXPECT_EQ(TtlDateLine(file.dateDays), "KORVA, 2010-01-01");
    EXPECT_EQ(file.field.grid.planes, 4);
    EXPECT_EQ(file.field.grid.Rows(), 3);
    EXPECT_EQ(file.field.grid.cStep, 90);
    // Lamps 1000 lm, luminaire 800 lm: the table is scaled by 0.8.
    EXPECT_DOUBLE_EQ(file.lightOutputRatio, 80);
    EXPECT_DOUBLE_EQ(file.lampSetFlux, 1000);
    // Cells run plane by plane: index = plane * Rows() + gamma row. So 3 * 3 + 2 is C270 at gamma
    // 180, which holds 33.
    EXPECT_DOUBLE_EQ(file.field.cells[0], 0.8);
    EXPECT_DOUBLE_EQ(file.field.cells[3 * 3 + 2], 33 * 0.8);
}

// Scaling happens only when the measured flux is below the lamp total, as the 1000 and 1200 cases
// show. The ratio is then the measured flux over the total in percent, and every cell is
// multiplied by ratio / 100.
TEST(TtlReader, FluxRatioAndDefaults) {
    struct Case {
        const char* name;
        TtlText text;
        double ratio, setFlux, firstValue;
        int lamps;
    };
    std::vector<Case> cases;
    TtlText t;
    t.measured = "1000";
    cases.push_back({"measured equals total: no scaling", t, 100, 1000, 1, 2});
    t.measured = "1200";
    cases.push_back({"measured above total: no scaling", t, 100, 1000, 1, 2});
    t = TtlText();
    t.lampe = "[Lampe]\nAnzahl=0\nName=x\nLampart=LED\nGesamtlichtstrom=0\n";
    cases.push_back({"total 0: set flux is the measured flux; count 0 keeps 1", t, 100, 800, 1, 1});
    t.lampe = "[Lampe]\nAnzahl=3\nName=x\nLampart=LED\n";
    cases.push_back({"no total line", t, 100, 800, 1, 3});
    t = TtlText();
    t.measured = "";
    cases.push_back({"no measured flux: no scaling", t, 100, 1000, 1, 2});
    t = TtlText();
    t.data = "C0=1,5 2 3 99 98\nC90=11 12 13\nC180=21 22 23\nC270=31 32 33\n";
    t.measured = "1000";
    cases.push_back({"decimal comma, surplus ignored", t, 100, 1000, 1.5, 2});
    // Five planes at 90 degrees reach C360, which repeats C0. The reader drops it, leaving the
    // same 12 cells as four planes.
    t.planes = "5";
    t.data += "C360=1 2 3\n";
    cases.push_back({"closing 360 plane dropped", t, 100, 1000, 1.5, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TtlFile file = MustParse(c.text.Build());
        EXPECT_DOUBLE_EQ(file.lightOutputRatio, c.ratio);
        EXPECT_DOUBLE_EQ(file.lampSetFlux, c.setFlux);
        EXPECT_EQ(file.lampCount, c.lamps);
        ASSERT_EQ(file.field.grid.Cells(), 12u);
        EXPECT_DOUBLE_EQ(file.field.cells[0], c.firstValue);
        // The last cell, 33, is checked scaled by the same ratio, so the ratio is applied across
        // the table and not only to the first value.
        EXPECT_DOUBLE_EQ(file.field.cells[11], 33 * c.ratio / 100);
    }
}

// LF, CRLF and lone CR line ends must read alike. They are read under a German locale, whose
// decimal separator is a comma.
TEST(TtlReader, LineEndsSectionsAndLocale) {
    const std::string lf = TtlText().Build();
    std::string crlf, cr = lf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (char& c : cr)
        if (c == '\n') c = '\r';
    TtlText noGeneral;
    noGeneral.allgemein = "";
    TtlText longLines;
    // This value is 9000 characters long, and it must come back whole.
    longLines.leuchte = "[Leuchte]\nTyp=" + std::string(9000, 'N') + "\nNummer=7\n";
    TtlText shuffled;
    // Swapping [Lampe] and [Leuchte] checks that the order of those sections does not matter.
    std::swap(shuffled.lampe, shuffled.leuchte);
    ScopedGermanLocale german;
    for (const std::string& bytes : {lf, crlf, cr}) {
        const TtlFile file = MustParse(bytes);
        EXPECT_EQ(file.luminaireNumber, "DL-7");
        EXPECT_DOUBLE_EQ(file.field.cells[5], 13 * 0.8);
    }
    const TtlFile general = MustParse(noGeneral.Build());
    EXPECT_EQ(general.reportNumber, "");
    // Without [Allgemein], the report number stays empty and the date stays 0, which is
    // 1899-12-30.
    EXPECT_EQ(TtlDateLine(general.dateDays), "KORVA, 1899-12-30");
    EXPECT_EQ(MustParse(longLines.Build()).luminaireName.size(), 9000u);
    EXPECT_EQ(MustParse(shuffled.Build()).lampType, "T16");
}

// The fraction is cut toward zero: -1.5 becomes day -1, which is 1899-12-29. Day 2958465 is
// 9999-12-31. Anything beyond it, such as one day more or 1e300, falls back to day 0.
TEST(TtlReader, DateLine) {
    EXPECT_EQ(TtlDateLine(0), "KORVA, 1899-12-30");
    EXPECT_EQ(TtlDateLine(40179.75), "KORVA, 2010-01-01");
    EXPECT_EQ(TtlDateLine(60), "KORVA, 1900-02-28");
    EXPECT_EQ(TtlDateLine(-1.5), "KORVA, 1899-12-29");
    EXPECT_EQ(TtlDateLine(1e300), "KORVA, 1899-12-30");
    EXPECT_EQ(TtlDateLine(2958465), "KORVA, 9999-12-31");
    EXPECT_EQ(TtlDateLine(2958466), "KORVA, 1899-12-30");
}

// Every case must fail and leave the target file as it was, which the lamp count sentinel of 77
// checks. The reason must also contain the given fragment.
TEST(TtlReader, RefusesBrokenFilesWithAReason) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reasonPart;
    };
    const auto with = [](auto change) {
        TtlText t;
        change(t);
        return t.Build();
    };
    const std::string good = TtlText().Build();
    const Case cases[] = {
        {"empty", "", "no intensity table"},
        {"no data section", good.substr(0, good.find("[Lvk/Data]")), "no intensity table"},
        {"data before Lvk", "[Lvk/Data]\nx\nC0=1 2 3\n" + good, "before [Lvk]"},
        {"planes disagree with the step", with([](TtlText& t) { t.planes = "6"; }), "make 4 x 3"},
        {"gammas disagree with the step", with([](TtlText& t) { t.gammas = "4"; }), "make 4 x 3"},
        {"zero step", with([](TtlText& t) { t.cStep = "0"; }), "span no far field"},
        {"NaN step", with([](TtlText& t) { t.gammaStep = "nan"; }), "\"nan\""},
        {"huge counts", with([](TtlText& t) {
             // 360000000 planes at 0.000001 degrees still span 360, so the count agrees with the
             // step. The refusal has to come from the short table.
             t.planes = "360000000";
             t.cStep = "0.000001";
         }),
         "too short"},
        {"fewer lines", good.substr(0, good.rfind("C270")), "holds 3 lines instead of 4"},
        {"section cuts the table", good.substr(0, good.rfind("C270")) + "[Other]\nC270=1 2 3\n", "3 lines"},
        {"fewer values", with([](TtlText& t) { t.data = "C0=1 2\nC90=1 2 3\nC180=1 2 3\nC270=1 2 3\n"; }),
         "holds 2 values instead of 3"},
        {"line without =", with([](TtlText& t) { t.data = "C0 1 2 3\nC90=1 2 3\nC180=1 2 3\nC270=1 2 3\n"; }),
         "has no \"=\""},
        {"NaN value", with([](TtlText& t) { t.data = "C0=1 nan 3\nC90=1 2 3\nC180=1 2 3\nC270=1 2 3\n"; }), "\"nan\""},
        {"no flux at all", with([](TtlText& t) {
             // Measured 0 and no Gesamtlichtstrom line leave no usable flux from either source.
             t.measured = "0";
             t.lampe = "[Lampe]\nAnzahl=1\n";
         }),
         "neither a total lamp flux"},
        {"negative fluxes", with([](TtlText& t) {
             t.measured = "-5";
             t.lampe = "[Lampe]\nAnzahl=1\nN=\nL=\nGesamtlichtstrom=-1\n";
         }),
         "neither a total lamp flux"},
        {"lamp count not whole", with([](TtlText& t) { t.lampe = "[Lampe]\nAnzahl=1.5\n"; }), "number of lamps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TtlFile file;
        file.lampCount = 77;
        std::string reason;
        EXPECT_FALSE(ParseTtl(c.bytes, file, reason));
        EXPECT_EQ(file.lampCount, 77);
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
    }
}

TEST(TtlReader, EveryPrefixIsReadOrRefused) {
    const std::string bytes = TtlText().Build();
    // Every truncation, from empty to the full text, either yields the whole 12-cell table or
    // fails with a non-empty reason. A partial table is never accepted.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        TtlFile file;
        std::string reason;
        if (ParseTtl(std::string_view(bytes).substr(0, n), file, reason)) EXPECT_EQ(file.field.grid.Cells(), 12u);
        else EXPECT_FALSE(reason.empty()) << n;
    }
}
