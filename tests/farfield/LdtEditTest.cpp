// The header editor's pure half: the texts it shows, the name it proposes,
// and what its two buttons write into a record.
#include <gtest/gtest.h>

#include "farfield/LdtEdit.h"
#include "support/Fakes.h"

namespace {
// Builds a record with one lamp set per flux given, in that order, and a LORL of 80, so each scale
// a case expects shows directly in LORL: a scale of 0.5 leaves 40, 2 gives 160 and 4 gives 320.
TLdtInfo RecordWithSets(std::initializer_list<float> fluxes) {
    TLdtInfo info;
    for (float flux : fluxes) {
        LampSet set;
        set.flux = flux;
        info.lampSets.push_back(set);
    }
    info.LORL = 80;
    return info;
}

// Every field holds valid text, so a case varies only flux and count. The lamp-set cases pass a
// count of "2": an applied change then shows as lamp count 2, and a refused one leaves the
// record's own count of 1.
LampSetFields Fields(const std::string& flux, const std::string& count = "1") {
    LampSetFields fields;
    fields.lampCount = count;
    fields.lampType = "LED";
    fields.flux = flux;
    fields.colourTemperature = "3000";
    fields.colourRendering = "90";
    fields.wattage = "12";
    return fields;
}

// Fills every header field with valid text and sets each dimension line to "0", so a case varies
// only LORL, or one field it overwrites afterwards.
LdtHeaderFields HeaderFields(const std::string& lorl) {
    LdtHeaderFields fields;
    fields.company = "Maker";
    fields.reportNumber = "R1";
    fields.luminaireName = "Lamp";
    for (auto& line : fields.dimensions) line = "0";
    fields.lorl = lorl;
    return fields;
}
}  // namespace

// Type indicators 1 to 3 and symmetry indicators 0 to 4 have texts; values on either side of those
// ranges give an empty string instead of failing.
TEST(LdtEdit, IndicatorTexts) {
    EXPECT_EQ(LdtTypeText(1), "Point source with symmetry about the vertical axis");
    EXPECT_EQ(LdtTypeText(2), "Linear luminaire");
    EXPECT_EQ(LdtTypeText(3), "Point source with any other symmetry");
    EXPECT_EQ(LdtTypeText(0), "");
    EXPECT_EQ(LdtTypeText(4), "");
    EXPECT_EQ(LdtSymmetryText(0), "No symmetry");
    EXPECT_EQ(LdtSymmetryText(4), "Symmetry to plane C0-C180 and to plane C90-270");
    EXPECT_EQ(LdtSymmetryText(5), "");
    EXPECT_EQ(LdtSymmetryText(-1), "");
}

// Under a locale whose decimal separator is a comma, the texts still use a point. Flux gets two
// decimals, whole-number fields get none, and the wattage shows the record's own value of "1".
TEST(LdtEdit, NumbersAreShownWithoutTheLocale) {
    ScopedGermanLocale german;
    EXPECT_EQ(LdtFixedText(1500, 2), "1500.00");
    EXPECT_EQ(LdtFixedText(88.629073, 1), "88.6");
    LampSet set;
    set.lampCount = 2;
    set.flux = 3000;
    set.colourTemperature = 840;
    const LampSetFields texts = LampSetTexts(set);
    EXPECT_EQ(texts.lampCount, "2");
    EXPECT_EQ(texts.flux, "3000.00");
    EXPECT_EQ(texts.colourTemperature, "840");
    EXPECT_EQ(texts.wattage, "1");
}

// The proposed name is the file's title with the mark and ".ldt" appended. The title ends at the
// last dot of the file name, and a name that already carries the mark is kept as it is.
TEST(LdtEdit, ProposedSaveNames) {
    struct Case {
        const char* name;
        const char* path;
        const char* proposed;
    };
    const Case cases[] = {
        {"an import gets the mark and .ldt", "/data/ies/cu_3.IES", "cu_3_KORVA_LumaScope.ldt"},
        {"a EULUMDAT file too", "/data/lamp.ldt", "lamp_KORVA_LumaScope.ldt"},
        {"a dot in a directory starts no extension", "/data.v2/lamp", "lamp_KORVA_LumaScope.ldt"},
        {"the title ends at the last dot", "/d/a.b.ttl", "a.b_KORVA_LumaScope.ldt"},
        {"a name with the mark is proposed unchanged", "/out/lamp_KORVA_LumaScope.ldt", "lamp_KORVA_LumaScope.ldt"},
        {"a ray file's far field", "/rays/source.dat", "source_KORVA_LumaScope.ldt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LdtProposedSaveName(c.path), c.proposed);
    }
    // ".ldt" is appended only when the file name has no extension. A dot in a directory does not
    // count, another extension is kept, and an empty path stays empty.
    EXPECT_EQ(LdtSavePath("/out/lamp"), "/out/lamp.ldt");
    EXPECT_EQ(LdtSavePath("/out.d/lamp"), "/out.d/lamp.ldt");
    EXPECT_EQ(LdtSavePath("/out/lamp.ldt"), "/out/lamp.ldt");
    EXPECT_EQ(LdtSavePath("/out/lamp.txt"), "/out/lamp.txt");
    EXPECT_EQ(LdtSavePath(""), "");
    // Only the last extension counts, and it is compared without regard to case.
    EXPECT_TRUE(IsTtlPath("/a/b.ttl"));
    EXPECT_TRUE(IsTtlPath("/a/b.TtL"));
    EXPECT_FALSE(IsTtlPath("/a/b.ttl.ldt"));
    EXPECT_FALSE(IsTtlPath("/a/b.ies"));
}

// Bytes above 127 pass through. CR and LF each become one space, so "two\r\nlines\n" gives "two",
// two spaces, "lines ". A longer text is cut to 254 bytes.
TEST(LdtEdit, HeaderLinesStayOneLineOfBytes) {
    EXPECT_EQ(LdtHeaderLine("Created with Korva LumaScope \xAE"), "Created with Korva LumaScope \xAE");
    EXPECT_EQ(LdtHeaderLine("two\r\nlines\n"), "two  lines ");
    EXPECT_EQ(LdtHeaderLine(std::string(300, 'x')).size(), 254u);
}

TEST(LdtEdit, ApplyLampSet) {
    struct Case {
        const char* name;
        float oldFlux;
        const char* typed;
        bool rescale;
        bool applied;
        double scale;
        float lorl;
    };
    // The scale is old flux over new flux, and LORL is multiplied by it. For example, 1000 to 2000
    // gives 0.5 and LORL 40; "500,0" reads as 500, giving 2 and 160; "250 lm" reads as 250, giving
    // 4 and 320. Without rescaling, or with an old flux of 0, the scale stays 1.
    const Case cases[] = {
        {"rays: the set flux doubled halves the table and LORL", 1000, "2000", true, true, 0.5, 40},
        {"a decimal comma is read", 1000, "500,0", true, true, 2, 160},
        {"EULUMDAT: only the set changes", 1000, "2000", false, true, 1, 80},
        {"an old flux of 0 scales nothing", 0, "2000", true, true, 1, 80},
        {"a flux of 0 changes nothing", 1000, "0", true, false, 1, 80},
        {"no flux typed changes nothing", 1000, "", true, false, 1, 80},
        {"text reads as its leading number", 1000, "250 lm", true, true, 4, 320},
        {"a flux next to nothing is no flux", 1000, "1e-9", true, false, 1, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLdtInfo info = RecordWithSets({c.oldFlux});
        // Set 0 is edited, with a count of "2", so the fields an applied change writes differ from
        // the record's.
        const LampSetChange change = ApplyLampSetFields(info, 0, Fields(c.typed, "2"), c.rescale);
        EXPECT_EQ(change.applied, c.applied);
        EXPECT_DOUBLE_EQ(change.scale, c.scale);
        EXPECT_FLOAT_EQ(info.LORL, c.lorl);
        if (c.applied) {
            EXPECT_EQ(info.lampSets[0].lampCount, 2);
            EXPECT_EQ(info.lampSets[0].lampType, "LED");
            EXPECT_EQ(info.lampSets[0].colourTemperature, 3000);
            EXPECT_EQ(info.lampSets[0].colourRendering, 90);
            EXPECT_EQ(info.lampSets[0].wattage, 12);
            EXPECT_TRUE(change.error.empty());
        } else {
            // Every refusal here reports the flux text and leaves the whole set, count included,
            // as it was.
            EXPECT_EQ(change.error, LdtFluxNullText);
            EXPECT_FLOAT_EQ(info.lampSets[0].flux, c.oldFlux) << "the set stays as it was";
            EXPECT_EQ(info.lampSets[0].lampCount, 1);
        }
    }
}

// Editing set 1 from 3000 to 1500 gives a scale of 2, and LORL 80 becomes 160, shown with one
// decimal as "160.0". The catalog value is count times one-lamp flux, 3 × 400.5 = 1201.5, shown as
// "1201.50".
TEST(LdtEdit, ApplyWritesTheSelectedSetAndTheCatalogValue) {
    TLdtInfo info = RecordWithSets({1000, 3000});
    LampSetFields fields = Fields("1500", "3");
    fields.oneLampFlux = "400.5";
    const LampSetChange change = ApplyLampSetFields(info, 1, fields, true);
    ASSERT_TRUE(change.applied);
    EXPECT_FLOAT_EQ(info.lampSets[0].flux, 1000) << "the other set is untouched";
    EXPECT_FLOAT_EQ(info.lampSets[1].flux, 1500);
    EXPECT_DOUBLE_EQ(change.scale, 2);
    EXPECT_EQ(change.lorl, "160.0");
    EXPECT_EQ(change.catalog, "1201.50");
    // An index past the last set is refused, whether the record has two sets or none.
    EXPECT_FALSE(ApplyLampSetFields(info, 2, fields, true).applied) << "no third set";
    TLdtInfo none;
    EXPECT_FALSE(ApplyLampSetFields(none, 0, fields, true).applied) << "a record without sets";
}

TEST(LdtEdit, SaveChecksAndHeader) {
    LdtHeaderFields fields = HeaderFields("80.0");
    fields.catalogShown = true;
    fields.catalog = "0.00";
    // Only a shown catalog row whose value reads as zero counts as missing; a hidden empty row
    // does not.
    EXPECT_TRUE(LdtCatalogValueMissing(fields));
    fields.catalog = "3000.00";
    EXPECT_FALSE(LdtCatalogValueMissing(fields));
    fields.catalogShown = false;
    fields.catalog = "";
    EXPECT_FALSE(LdtCatalogValueMissing(fields)) << "only a shown row is asked for";

    struct Case {
        const char* name;
        float oldLorl;
        const char* typed;
        bool applied;
        double scale;
        float lorl;
    };
    // The scale is new LORL over old LORL, so 80 to 40 gives 0.5. Typing back the shown text of
    // the old value, "88.6" for 88.629073, keeps the full stored value with scale 1. "88.7" is a
    // real change, taking 88.7 with scale 88.7 / 88.629073.
    const Case cases[] = {
        {"80 to 40 halves the table", 80, "40", true, 0.5, 40},
        {"the text as shown is no change", 88.629073f, "88.6", true, 1, 88.629073f},
        {"another value of the shown decimal is a change", 88.629073f, "88.7", true, 88.7 / double(88.629073f), 88.7f},
        {"an old LORL of 0 takes the new one unscaled", 0, "75", true, 1, 75},
        {"LORL 0 is refused", 80, "0", false, 1, 80},
        {"no LORL is refused", 80, "", false, 1, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLdtInfo info = RecordWithSets({1000});
        info.LORL = c.oldLorl;
        info.company = "old";
        LdtHeaderFields typed = HeaderFields(c.typed);
        typed.company = "Created with Korva LumaScope \xAE";
        // Each dimension reads as its leading number, so "4mm" gives 4. Position 0 lands in
        // length, position 5 in areaWidth and position 8 in areaHeights[3].
        typed.dimensions = {"100", "50", "20", "90", "40", "1", "2", "3", "4mm"};
        const LdtHeaderChange change = ApplyLdtHeaderFields(info, typed);
        EXPECT_EQ(change.applied, c.applied);
        EXPECT_NEAR(change.scale, c.scale, 1e-12);
        EXPECT_FLOAT_EQ(info.LORL, c.lorl);
        if (c.applied) {
            EXPECT_EQ(info.company, "Created with Korva LumaScope \xAE");
            EXPECT_EQ(info.length, 100);
            EXPECT_EQ(info.areaWidth, 40);
            EXPECT_EQ(info.areaHeights[3], 4);
        } else {
            EXPECT_EQ(change.error, LdtLorlInvalidText);
            EXPECT_EQ(info.company, "old") << "nothing written";
        }
    }
}

// A nonzero catalog value in the header replaces the first set's flux only. The second set keeps
// 500, and a catalog of 0 leaves the first set at 3000.
TEST(LdtEdit, CatalogValueBecomesTheFirstSetsFlux) {
    TLdtInfo info = RecordWithSets({1000, 500});
    LdtHeaderFields fields = HeaderFields("80.0");
    fields.catalog = "3000.00";
    ASSERT_TRUE(ApplyLdtHeaderFields(info, fields).applied);
    EXPECT_FLOAT_EQ(info.lampSets[0].flux, 3000);
    EXPECT_FLOAT_EQ(info.lampSets[1].flux, 500);
    fields.catalog = "0";
    ASSERT_TRUE(ApplyLdtHeaderFields(info, fields).applied);
    EXPECT_FLOAT_EQ(info.lampSets[0].flux, 3000) << "0 keeps the flux";
}

// A number the record cannot hold is refused with the field's name, and the
// record stays as it was: it neither saturates (a dimension of 2^31 mm) nor
// scales the table into infinity or zero.
TEST(LdtEdit, NumbersTheRecordCannotHoldAreRefused) {
    struct LampCase {
        const char* name;
        LampSetFields fields;
        bool rescale;
        std::string error;
    };
    // Starts from valid fields with a count of "2" and lets the case change one of them. The
    // catalog case relies on that count: 3e38 fits a float, but 2 × 3e38 does not.
    auto lamp = [](auto change) {
        LampSetFields fields = Fields("2000", "2");
        change(fields);
        return fields;
    };
    // 1e39 is past the largest float, about 3.4e38. 99999999999 and 2147483648 (2^31) are both
    // past the largest 32-bit signed integer.
    const LampCase lampCases[] = {
        {"flux beyond float", lamp([](LampSetFields& f) { f.flux = "1e39"; }), false,
         LdtFieldInvalidText(LdtSetFluxLabel)},
        {"lamp count beyond 32 bits", lamp([](LampSetFields& f) { f.lampCount = "99999999999"; }), false,
         LdtFieldInvalidText(LdtLampCountLabel)},
        {"wattage beyond 32 bits", lamp([](LampSetFields& f) { f.wattage = "2147483648"; }), false,
         LdtFieldInvalidText(LdtWattageLabel)},
        {"catalog beyond float", lamp([](LampSetFields& f) { f.oneLampFlux = "3e38"; }), true,
         LdtFieldInvalidText(LdtOneLampFluxLabel)},
    };
    for (const LampCase& c : lampCases) {
        SCOPED_TRACE(c.name);
        // Each refusal must leave every checked field of the set, and the record's LORL of 80,
        // exactly as before the call.
        TLdtInfo info = RecordWithSets({1000});
        const LampSet before = info.lampSets[0];
        const LampSetChange change = ApplyLampSetFields(info, 0, c.fields, c.rescale);
        EXPECT_EQ(change.error, c.error);
        EXPECT_FALSE(change.applied);
        EXPECT_FLOAT_EQ(info.lampSets[0].flux, 1000);
        EXPECT_EQ(info.lampSets[0].lampCount, before.lampCount);
        EXPECT_EQ(info.lampSets[0].wattage, before.wattage);
        EXPECT_EQ(info.lampSets[0].lampType, before.lampType);
        EXPECT_FLOAT_EQ(info.LORL, 80);
    }

    struct HeaderCase {
        const char* name;
        LdtHeaderFields fields;
        std::string error;
    };
    // Starts from a valid header whose company differs from the record's "old", so a header
    // written despite a refusal would show.
    auto header = [](auto change) {
        LdtHeaderFields fields = HeaderFields("80.0");
        fields.company = "new";
        change(fields);
        return fields;
    };
    // 4294967296 is 2^32 and 2147483648 is 2^31; 2147483647, the largest 32-bit signed value, is
    // accepted. An LORL of 8e7 is 10^6 times the old 80, and 0.00004 is 5e-7 times it; both are
    // refused.
    const HeaderCase headerCases[] = {
        {"a dimension beyond 32 bits", header([](LdtHeaderFields& f) { f.dimensions[3] = "4294967296"; }),
         LdtFieldInvalidText(LdtDimensionLabels[3])},
        {"the last dimension beyond 32 bits", header([](LdtHeaderFields& f) { f.dimensions[8] = "2147483648"; }),
         LdtFieldInvalidText(LdtDimensionLabels[8])},
        {"the largest dimension fits", header([](LdtHeaderFields& f) { f.dimensions[0] = "2147483647"; }), ""},
        {"catalog beyond float", header([](LdtHeaderFields& f) { f.catalog = "1e39"; }),
         LdtFieldInvalidText(LdtCatalogFluxLabel)},
        {"LORL a million times larger", header([](LdtHeaderFields& f) { f.lorl = "8e7"; }), LdtLorlInvalidText},
        {"LORL a million times smaller", header([](LdtHeaderFields& f) { f.lorl = "0.00004"; }), LdtLorlInvalidText},
        {"LORL beyond float", header([](LdtHeaderFields& f) { f.lorl = "1e39"; }), LdtLorlInvalidText},
    };
    for (const HeaderCase& c : headerCases) {
        SCOPED_TRACE(c.name);
        TLdtInfo info = RecordWithSets({1000});
        info.company = "old";
        info.length = 7;
        const LdtHeaderChange change = ApplyLdtHeaderFields(info, c.fields);
        EXPECT_EQ(change.error, c.error);
        EXPECT_EQ(change.applied, c.error.empty());
        // The accepted case checks only that its dimension reached the record's length.
        if (c.error.empty()) {
            EXPECT_EQ(info.length, 2147483647);
            continue;
        }
        // On a refusal the scale stays 1, and no header field, LORL or flux changes.
        EXPECT_EQ(change.scale, 1);
        EXPECT_EQ(info.company, "old") << "nothing written";
        EXPECT_EQ(info.length, 7);
        EXPECT_FLOAT_EQ(info.LORL, 80);
        EXPECT_FLOAT_EQ(info.lampSets[0].flux, 1000);
    }
}
