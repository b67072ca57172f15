// The far-field document over the real EULUMDAT files and small made ones.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <filesystem>

#include "farfield/Eulumdat.h"
#include "farfield/FarField.h"
#include "farfield/ImportText.h"
#include "farfield/LightIntegral.h"
#include "farfield/LdtFile.h"
#include "farfield/LdtFixtures.h"
#include "support/Fakes.h"

namespace {
// The data directory comes from the LS_SHARED_DATA_DIR macro; the real files lie in its "ldt"
// folder.
std::string LdtPath(const std::string& name) { return std::string(LS_SHARED_DATA_DIR) + "/ldt/" + name; }

// A far field on the grid the document makes of steps dC and dG, every value `value`.
FarField UniformField(double dC, double dG, double value) {
    FarField field;
    EXPECT_TRUE(field.Allocate(GridForSteps(dC, dG)));
    // Cells are written only when Allocate produced them; a failed allocation is already recorded
    // as a test failure above.
    if (field.cells) std::fill(field.cells.get(), field.cells.get() + field.grid.Cells(), value);
    return field;
}

// mc and ng are the plane and gamma counts after reading, with dc and dg their steps. lorlWarned
// says whether loading warns that LORL is wrong, and resampled whether the table was put on an
// even grid.
struct RealFile {
    const char* name;
    int32_t mc, ng;
    float dc, dg;
    size_t lampSets;
    double integrated;  // percent, as the data README gives it
    bool lorlWarned;
    bool resampled;
};

// Every far field runs C 0-360 and gamma 0-180 once read; one stored plane
// becomes 24, gamma 0-90 tables get zero rows up to 180.
const RealFile kRealFiles[] = {
    {"pyldt_sample1.ldt", 144, 73, 2.5f, 2.5f, 2, 100.03, false, false},
    {"pyldt_sample2.ldt", 72, 37, 5, 5, 1, 100.20, false, false},
    {"pyldt_sample3.ldt", 24, 37, 15, 5, 1, 100.10, false, false},
    {"pyldt_sample4.ldt", 24, 37, 15, 5, 1, 100.21, false, false},
    {"pyldt_sample5.ldt", 24, 181, 15, 1, 1, 100.01, false, false},
    {"pyldt_sample6.ldt", 144, 73, 2.5f, 2.5f, 1, 99.95, false, false},
    {"pyldt_sample7.ldt", 360, 181, 1, 1, 1, 100.01, false, false},
    {"pyldt_sample8.ldt", 72, 181, 5, 1, 1, 88.63, false, false},
    {"pyldt_sample9.ldt", 72, 73, 5, 2.5f, 1, 100.02, false, true},
    {"pyldt_sample10.ldt", 24, 37, 15, 5, 1, 100.10, false, false},
    {"pv_multiple_lamp_sets.ldt", 24, 73, 15, 2.5f, 3, 90.66, true, false},
    {"pv_symmetry_to_c90c270.ldt", 36, 73, 10, 2.5f, 1, 314.29, true, false},
    {"pv_symmetry_to_c0c180.ldt", 36, 73, 10, 2.5f, 1, 314.29, true, false},
    {"pv_symmetry_to_c0c90c180c270.ldt", 36, 73, 10, 2.5f, 1, 209.67, true, false},
    {"pv_no_symmetry.ldt", 24, 73, 15, 2.5f, 1, 372.40, true, false},
    {"pv_dummy.ldt", 24, 73, 15, 2.5f, 1, 90.66, true, false},
    {"lidrs_example.ldt", 20, 37, 18, 5, 1, 100.12, false, false},
};

// True when any text contains the part as a substring.
bool HasText(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}
}  // namespace

TEST(LdtFile, RealFilesReadAsTheirTablesSay) {
    for (const RealFile& f : kRealFiles) {
        SCOPED_TRACE(f.name);
        RecordingMessages messages;
        LDTFile doc;
        ASSERT_TRUE(doc.Load(LdtPath(f.name)));
        const TLdtInfo& r = *doc.GetInfo();
        // Whatever symmetry the file declares, the record is held unfolded, with symmetry 0.
        EXPECT_EQ(r.Isym, 0);
        EXPECT_EQ(r.Mc, f.mc);
        EXPECT_EQ(r.Ng, f.ng);
        EXPECT_FLOAT_EQ(r.Dc, f.dc);
        EXPECT_FLOAT_EQ(r.Dg, f.dg);
        // The last C angle is 360 minus the step because 360 coincides with 0, so 144 planes at
        // 2.5 end at 357.5. Gamma closes at 180 itself: 73 rows at 2.5 reach exactly 180.
        EXPECT_FLOAT_EQ(r.cAngles.back(), 360 - f.dc);
        EXPECT_FLOAT_EQ(r.gammaAngles.back(), 180);
        EXPECT_EQ(r.lampSets.size(), f.lampSets);
        EXPECT_EQ(doc.resampled, f.resampled);
        const bool warned = HasText(messages.Texts(), "Light output ratio luminaire in file is wrong");
        EXPECT_EQ(warned, f.lorlWarned);
        // The table as the file holds it integrates as photometric tools say.
        EXPECT_NEAR(doc.integratedLor, f.integrated, 0.006);
        // A file whose LORL its rows bear out within a point keeps it; the
        // others take the light of their rows as read, not of the grid held
        // (whose zero rows close a half-sphere table).
        const std::string bytes = ReadBytes(LdtPath(f.name));
        // The file's own LORL is taken as the leading number of line index 22 in the split lines.
        const double fileLorl = LdtLeadingReal(SplitLdtLines(bytes)[22]);
        // A warning is expected exactly when the file's LORL and the integrated light differ by
        // more than one percentage point.
        EXPECT_EQ(f.lorlWarned, std::fabs(fileLorl - f.integrated) > 1.0);
        if (f.lorlWarned) EXPECT_EQ(r.LORL, doc.integratedLor);
        else EXPECT_EQ(r.LORL, float(fileLorl));
        // Resampling keeps the table's flux within 0.5 %.
        if (f.resampled) {
            // A resampled table must carry the same light, within 0.5 % of the value integrated
            // from the file.
            const double model = TableLight(r.cAngles, r.gammaAngles, r.intensities, CPlaneCircle::Closed) / 10.0;
            EXPECT_NEAR(model, f.integrated, f.integrated * 0.005);
        }
        // The solid holds one vertex per plane and gamma row.
        EXPECT_EQ(doc.solid.vertices.size(), size_t(f.mc) * size_t(f.ng));
        EXPECT_FALSE(doc.smoothMesh) << "built by the first smoothing";
        // The smooth mesh is built on first request, and later requests return the same object.
        EXPECT_EQ(doc.EnsureSmoothMesh().width, f.mc);
        EXPECT_EQ(&doc.EnsureSmoothMesh(), doc.smoothMesh.get());
        EXPECT_GT(doc.GetSceneExtent(), 0);
        EXPECT_GT(doc.fluxAtLoad, 0);
        // Both are worked out beside the solid, on the open's helpers for a
        // large file: the same values as afterwards on the caller.
        EXPECT_EQ(doc.sceneExtent, doc.GetSceneExtent());
        // The flux saved at load must equal a fresh ComputeFlux on a copy of the record.
        EXPECT_EQ(doc.fluxAtLoad, TLdtInfo(r).ComputeFlux());
        EXPECT_EQ(doc.path, LdtPath(f.name));
        // A successful load may report only warnings, never errors.
        for (const RecordedMessage& m : messages.Messages()) EXPECT_EQ(m.icon, MessageIcon::Warning) << m.text;
    }
}

TEST(LdtFile, RealFileDetails) {
    RecordingMessages messages;
    {
        LDTFile doc;
        ASSERT_TRUE(doc.Load(LdtPath("pyldt_sample5.ldt")));
        // The first nine bytes are the company text itself, with no byte-order mark in front.
        EXPECT_EQ(doc.GetInfo()->company.substr(0, 9), "ERCO GmbH");  // no byte-order mark
        EXPECT_EQ(doc.GetInfo()->Ityp, 1);
        // A negative lamp count is kept as read.
        EXPECT_EQ(doc.GetInfo()->lampSets[0].lampCount, -1);
        // Gamma 91-180 are zero rows; the 90 degree row is kept.
        EXPECT_GT(doc.GetInfo()->Intensity(3, 45), 0);
        for (int32_t g = 91; g < 181; ++g) EXPECT_EQ(doc.GetInfo()->Intensity(3, g), 0);
    }
    {
        LDTFile doc;
        ASSERT_TRUE(doc.Load(LdtPath("pyldt_sample6.ldt")));
        // The luminaire name keeps its bytes as read, without any re-encoding.
        EXPECT_NE(doc.GetInfo()->luminaireName.find("\xC3\x83\xC5\x93"), std::string::npos);
        EXPECT_EQ(doc.GetInfo()->luminaireNumber, "");
    }
    {
        LDTFile doc;
        ASSERT_TRUE(doc.Load(LdtPath("pyldt_sample7.ldt")));
        EXPECT_EQ(doc.GetInfo()->company, "");
    }
    {
        LDTFile doc;
        ASSERT_TRUE(doc.Load(LdtPath("pyldt_sample1.ldt")));
        const LampSet& set = doc.GetInfo()->lampSets[0];
        // The text of a field is kept beside its number. Wattage "17.6" keeps that text while the
        // whole number is 17, and the lamp flux total is the sum of both sets, 1983 + 2643 = 4626.
        EXPECT_EQ(set.colourTemperatureText, "nw");
        EXPECT_EQ(set.wattageText, "17.6");
        EXPECT_EQ(set.wattage, 17);
        EXPECT_FLOAT_EQ(doc.lampFluxTotal, 1983 + 2643);
    }
    {
        LDTFile doc;
        ASSERT_TRUE(doc.Load(LdtPath("pv_dummy.ldt")));
        // A type indicator of 0 is accepted on load.
        EXPECT_EQ(doc.GetInfo()->Ityp, 0);
        EXPECT_EQ(doc.GetInfo()->length, 750);
    }
}

TEST(LdtFile, HeaderStepContradictingTheAnglesIsWarnedAbout) {
    // One recorder collects the messages of both loads below, so each check looks for its text
    // among all of them.
    RecordingMessages messages;
    LDTFile doc;
    ASSERT_TRUE(doc.Load(LdtPath("pv_no_symmetry.ldt")));
    EXPECT_TRUE(HasText(messages.Texts(), "[line 5]"));
    LDTFile uneven;
    ASSERT_TRUE(uneven.Load(LdtPath("pyldt_sample9.ldt")));
    EXPECT_TRUE(HasText(messages.Texts(), "resampled to steps of 5 degrees in C and 2.5 degrees in gamma"));
}

// Read, save, read: the same record within the printed precision; saving
// again gives the same bytes, every line ended by CR LF.
TEST(LdtFile, RealFilesRoundTrip) {
    TempDir dir;
    for (const RealFile& f : kRealFiles) {
        SCOPED_TRACE(f.name);
        RecordingMessages messages;
        LDTFile doc;
        ASSERT_TRUE(doc.Load(LdtPath(f.name)));
        // The flag is cleared first, so the check after Save shows that Save sets it.
        doc.saved = false;
        const std::string target = dir.File(std::string("copy_") + f.name);
        ASSERT_TRUE(doc.Save(target));
        EXPECT_TRUE(doc.saved);
        // After saving, the record's name is the target's file name without its four-character
        // ".ldt".
        EXPECT_EQ(doc.GetInfo()->name, "copy_" + std::string(f.name).substr(0, std::string(f.name).size() - 4));
        const std::string first = ReadBytes(target);
        ASSERT_TRUE(doc.Save(target));
        EXPECT_EQ(ReadBytes(target), first);
        size_t lines = 0;
        // Every LF must follow a CR, and the LF count must equal the split line count, so no empty
        // line trails the file.
        for (size_t i = 0; i < first.size(); ++i)
            if (first[i] == '\n') {
                ++lines;
                ASSERT_TRUE(i > 0 && first[i - 1] == '\r') << "byte " << i;
            }
        EXPECT_EQ(first.back(), '\n');
        EXPECT_EQ(lines, SplitLdtLines(first).size());

        LDTFile again;
        RecordingMessages reread;
        ASSERT_TRUE(again.Load(target));
        // A saved file carries a consistent LORL and an even grid, so reading it back raises no
        // warning and no resampling.
        EXPECT_TRUE(reread.Texts().empty()) << "reading the saved file warns of nothing";
        const TLdtInfo &a = *doc.GetInfo(), &b = *again.GetInfo();
        EXPECT_FALSE(again.resampled);
        EXPECT_EQ(b.company, a.company);
        EXPECT_EQ(b.luminaireName, a.luminaireName);
        EXPECT_EQ(b.Ityp, a.Ityp);
        EXPECT_EQ(b.Mc, a.Mc);
        EXPECT_EQ(b.Ng, a.Ng);
        EXPECT_FLOAT_EQ(b.Dc, a.Dc);
        EXPECT_FLOAT_EQ(b.Dg, a.Dg);
        EXPECT_NEAR(b.LORL, a.LORL, 1e-4 * a.LORL);
        EXPECT_NEAR(b.DFF, a.DFF, 0.006);
        ASSERT_EQ(b.lampSets.size(), a.lampSets.size());
        for (size_t s = 0; s < a.lampSets.size(); ++s) {
            EXPECT_EQ(b.lampSets[s].lampCount, a.lampSets[s].lampCount);
            EXPECT_EQ(b.lampSets[s].lampType, a.lampSets[s].lampType);
            // Fluxes under 100 lm must match to 0.006, larger ones to 0.5.
            EXPECT_NEAR(b.lampSets[s].flux, a.lampSets[s].flux, a.lampSets[s].flux < 100 ? 0.006 : 0.5);
            EXPECT_EQ(b.lampSets[s].colourTemperatureText, a.lampSets[s].colourTemperatureText);
            EXPECT_EQ(b.lampSets[s].colourRenderingText, a.lampSets[s].colourRenderingText);
            EXPECT_EQ(b.lampSets[s].wattageText, a.lampSets[s].wattageText);
        }
        ASSERT_EQ(b.intensities.size(), a.intensities.size());
        for (size_t i = 0; i < a.intensities.size(); ++i)
            ASSERT_NEAR(b.intensities[i], a.intensities[i], 5e-6 * std::max(1.0f, a.intensities[i])) << i;
        // The copy read back writes the same bytes.
        ASSERT_TRUE(again.Save(target));
        EXPECT_EQ(ReadBytes(target), first);
    }
}

TEST(LdtFile, FailingSaveKeepsTargetFlagAndName) {
    RecordingMessages messages;
    TempDir dir;
    LDTFile doc;
    ASSERT_TRUE(doc.Load(LdtPath("pyldt_sample7.ldt")));
    const std::string target = dir.File("lamp.ldt");
    WriteBytes(target, "old contents");
    doc.saved = false;
    const std::string nameBefore = doc.GetInfo()->name;

    // The file-size limit is lowered to 100000 bytes, too small for a 360 × 181 table, and SIGXFSZ
    // is ignored so the oversized write fails instead of ending the process. Both are restored
    // right after Save.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = doc.Save(target);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // A failed save returns false and leaves the flag, the name and the target's old bytes
    // unchanged. No temporary file is left behind, and exactly one error names the path and the
    // system's reason.
    EXPECT_FALSE(ok);
    EXPECT_FALSE(doc.saved);
    EXPECT_EQ(doc.GetInfo()->name, nameBefore);
    EXPECT_EQ(ReadBytes(target), "old contents");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files, (void)entry;
    EXPECT_EQ(files, 1u) << "no temporary left behind";
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, LdtCanNotWriteText + target + "\nFile too large");
    EXPECT_EQ(messages.Messages()[0].icon, MessageIcon::Error);

    // A missing directory and an empty path both fail.
    EXPECT_FALSE(doc.Save(dir.File("missing/lamp.ldt")));
    EXPECT_FALSE(doc.Save(""));
}

TEST(LdtFile, RefusedFileLeavesTheDocumentAsItWas) {
    RecordingMessages messages;
    TempDir dir;
    LDTFile doc;
    ASSERT_TRUE(doc.Load(LdtPath("pyldt_sample4.ldt")));
    const std::vector<float> before = doc.GetInfo()->intensities;
    const std::string whole = ReadBytes(LdtPath("pyldt_sample3.ldt"));
    const std::string cut = dir.File("cut.ldt");
    // Half of another file is loaded over the document; the refusal keeps the earlier path and
    // table.
    WriteBytes(cut, whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(doc.Load(cut));
    EXPECT_EQ(doc.path, LdtPath("pyldt_sample4.ldt"));
    EXPECT_EQ(doc.GetInfo()->intensities, before);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].text.find(LdtIncompleteText), std::string::npos);
    EXPECT_NE(messages.Messages()[0].text.find("lines in file, but they must be 991."), std::string::npos)
        << messages.Messages()[0].text;
    // A missing file and a directory are refused too; the first reports that the file cannot be
    // opened.
    EXPECT_FALSE(doc.Load(dir.File("none.ldt")));
    EXPECT_EQ(messages.Texts().back(), LdtCanNotOpenText + dir.File("none.ldt") + ".");
    EXPECT_FALSE(doc.Load(dir.Path()));
}

// A file cut short gets the two completeness messages, whatever the cut
// leaves of its header, and the refusal names the file. pyldt_sample4.ldt
// needs 362 lines: 26 header, 6 of its lamp set, 10 direct ratios, 24 C
// angles (lines 43-66), 37 gamma angles (67-103), 7 stored planes of values.
TEST(LdtFile, CutFilesAreIncomplete) {
    struct Case {
        const char* name;
        size_t keptLines;
        size_t requiredLines;
    };
    // Short of the header, the required count is the header's 26 lines. Once the header is
    // complete, the whole file's count of 362 is required.
    const Case cases[] = {
        {"empty", 0, 26},
        {"cut after 5 lines", 5, 26},
        {"cut after 20 lines", 20, 26},
        {"cut after the header", 26, 362},
        {"cut within the lamp set", 29, 362},
        {"cut within the C angles", 50, 362},
        {"cut within the gamma angles", 80, 362},
        {"cut within the intensities", 200, 362},
        {"one line short", 361, 362},
    };
    RecordingMessages messages;
    TempDir dir;
    const std::string whole = ReadBytes(LdtPath("pyldt_sample4.ldt"));
    const std::vector<std::string_view> lines = SplitLdtLines(whole);
    ASSERT_EQ(lines.size(), 362u);
    LDTFile doc;
    ASSERT_TRUE(doc.Load(LdtPath("pyldt_sample3.ldt")));
    const std::vector<float> before = doc.GetInfo()->intensities;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string cut;
        // The kept lines are rejoined with LF alone.
        for (size_t i = 0; i < c.keptLines; ++i) cut += std::string(lines[i]) + "\n";
        const std::string expected = std::string(LdtIncompleteText) + "\nThere are " + std::to_string(c.keptLines) +
                                     " lines in file, but they must be " + std::to_string(c.requiredLines) + ".";
        EXPECT_EQ(ValidateEulumdat(cut), expected);
        const std::string path = dir.File("cut" + std::to_string(c.keptLines) + ".ldt");
        WriteBytes(path, cut);
        const size_t seen = messages.Messages().size();
        EXPECT_FALSE(doc.Load(path));
        ASSERT_EQ(messages.Messages().size(), seen + 1);
        // Load reports the validation text followed by a newline and the path.
        EXPECT_EQ(messages.Messages().back().text, expected + "\n" + path);
        EXPECT_EQ(messages.Messages().back().icon, MessageIcon::Error);
        EXPECT_EQ(doc.path, LdtPath("pyldt_sample3.ldt"));
        EXPECT_EQ(doc.GetInfo()->intensities, before);
    }
    // Any other refusal names the file too.
    const std::string odd = dir.File("odd.ldt");
    // Keeps the first line, replaces the second with "9" and keeps the rest from the second
    // newline on, giving a type indicator out of range.
    WriteBytes(odd, whole.substr(0, whole.find("\n")) + "\n9" + whole.substr(whole.find("\n", whole.find("\n") + 1)));
    EXPECT_FALSE(doc.Load(odd));
    EXPECT_EQ(messages.Texts().back(), std::string(LdtTypeOutOfRangeText) + odd);
}

TEST(LdtFile, PlaneQueries) {
    LDTFile doc;
    LdtFixture f;
    // The fixture gets 24 planes 15 degrees apart, with three gamma values per plane, each equal
    // to the plane's index plus one.
    f.mc = "24", f.dc = "15", f.cAngles.clear();
    for (int i = 0; i < 24; ++i) f.cAngles.push_back(std::to_string(i * 15));
    for (int c = 0; c < 24; ++c)
        for (int g = 0; g < 3; ++g) f.values.push_back(std::to_string(c + 1));
    ASSERT_TRUE(doc.LoadBytes("x.ldt", f.Bytes()));
    // A plane matches an angle within a small tolerance: 30.05 finds plane 30, but 30.2 does not.
    EXPECT_TRUE(doc.HasPlane(30.05f));
    EXPECT_FALSE(doc.HasPlane(30.2f));
    EXPECT_EQ(doc.FindPlaneIndex(345), 23);
    EXPECT_EQ(doc.FindPlaneIndex(350), -1);
    // Asking for plane 90 gives its three points followed by those of plane 270 with negated y.
    // Plane 90 holds 7 (index 6), and plane 270 holds 19 (index 18). Asking by 270 gives nothing.
    const std::vector<FernVertex> pair = doc.GetPlanePairCurve(90);
    ASSERT_EQ(pair.size(), 6u);
    EXPECT_FLOAT_EQ(pair[1].y, 7);    // plane 90 at gamma 90
    EXPECT_FLOAT_EQ(pair[4].y, -19);  // plane 270 at gamma 90
    EXPECT_TRUE(doc.GetPlanePairCurve(270).empty());
    EXPECT_EQ(doc.GetPlaneCurve(15).size(), 3u);
    EXPECT_TRUE(doc.GetPlaneCurve(16).empty());
    double c = -1, g = -1;
    // Every value of the last plane is 24; the maximum is reported at C 345 and gamma 90.
    EXPECT_FLOAT_EQ(doc.GetMaximum(c, g), 24);
    EXPECT_EQ(c, 345);
    EXPECT_EQ(g, 90);
    EXPECT_FLOAT_EQ(doc.GetSceneExtent(), 24 * 1.85f);
    // The save filter follows the path: ".ies" gives the IES filter, the bare path "ttl" the TTL
    // one, ".ldt" the EULUMDAT one.
    doc.path = "a/b.ies";
    EXPECT_EQ(doc.GetSaveFilter(), "IES/Import files|*.ldt");
    doc.path = "ttl";
    EXPECT_EQ(doc.GetSaveFilter(), "TTL/Import files|*.ldt");
    doc.path = "a.ldt";
    EXPECT_EQ(doc.GetSaveFilter(), "Eulumdat files|*.ldt");
}

TEST(LdtFile, DarkTableHasAnExtentAndNoNaN) {
    LDTFile doc;
    LdtFixture f;
    // Every intensity is zero; the extent must still be positive, and DFF must come out 0 rather
    // than NaN.
    f.values.assign(12, "0");
    ASSERT_TRUE(doc.LoadBytes("dark.ldt", f.Bytes()));
    EXPECT_GT(doc.GetSceneExtent(), 0);
    doc.Zoom(1);
    EXPECT_GT(doc.sceneExtent, 0);
    doc.GetInfo()->UpdateDerived();
    EXPECT_EQ(doc.GetInfo()->DFF, 0);
}

// With 5-degree steps the grid has 72 planes and 37 gamma rows. With 7-degree steps it has 51
// planes ending at 350 and 27 rows ending at 182. A size mismatch, a zero step or a NaN cell is
// refused and leaves the previous grid in place.
TEST(LdtFile, SetGridCountsAnglesAndSizeCheck) {
    LDTFile doc;
    FarField values = UniformField(5, 5, 100.0);
    FarField tooShort = UniformField(5, 5, 100.0);
    tooShort.grid.gammaSteps -= 1;  // a table not of the size its steps make
    EXPECT_FALSE(doc.SetGrid(tooShort));
    EXPECT_EQ(doc.GetCPlaneCount(), 0);
    ASSERT_TRUE(doc.SetGrid(values));
    EXPECT_EQ(doc.GetCPlaneCount(), 72);
    EXPECT_EQ(doc.GetGammaCount(), 37);
    EXPECT_FLOAT_EQ(doc.GetCAngles()[71], 355);
    EXPECT_FLOAT_EQ(doc.GetGammaAngles()[36], 180);
    // Setting a grid switches the view to the solid and drops any smooth mesh.
    EXPECT_EQ(doc.viewMode, FarFieldSolid);
    EXPECT_FALSE(doc.smoothMesh);
    const FarField seven = UniformField(7, 7, 1.0);
    ASSERT_EQ(seven.grid.Cells(), 51u * 27u);
    ASSERT_TRUE(doc.SetGrid(seven));
    EXPECT_EQ(doc.GetCPlaneCount(), 51);
    EXPECT_FLOAT_EQ(doc.GetCAngles()[50], 350);
    EXPECT_FLOAT_EQ(doc.GetGammaAngles()[26], 182);
    FarField noStep = UniformField(5, 5, 100.0);
    noStep.grid.cStep = 0;
    EXPECT_FALSE(doc.SetGrid(noStep));
    values.cells[3] = std::nan("");
    EXPECT_FALSE(doc.SetGrid(values));
    EXPECT_EQ(doc.GetCPlaneCount(), 51);
}

// The lamp flux total counts lamps: 1000 × 2 + 1000 × 3 = 5000.
TEST(LdtFile, SetGridLampFluxCountsLamps) {
    LDTFile doc;
    doc.GetInfo()->lampSets = {LampSet(), LampSet()};
    doc.GetInfo()->lampSets[0].flux = 1000, doc.GetInfo()->lampSets[0].lampCount = 2;
    doc.GetInfo()->lampSets[1].flux = 1000, doc.GetInfo()->lampSets[1].lampCount = 3;
    ASSERT_TRUE(doc.SetGrid(UniformField(90, 90, 1.0)));
    EXPECT_FLOAT_EQ(doc.lampFluxTotal, 5000);
}

TEST(LdtFile, NewRecordCarriesTodaysDates) {
    const TLdtInfo info;
    const std::string today = TodayIso();
    // A new record derives its report number, luminaire number and date line from today's date, a
    // ten-character ISO date.
    EXPECT_EQ(info.reportNumber, "01." + today);
    EXPECT_EQ(info.luminaireNumber, info.reportNumber);
    EXPECT_EQ(info.dateAndUser, "KORVA, " + today);
    EXPECT_EQ(info.company.back(), '\xAE');
    EXPECT_EQ(today.size(), 10u);
}
