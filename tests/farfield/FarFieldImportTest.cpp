// IES and TTL files imported into far-field documents through the loader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "farfield/FarFieldImport.h"
#include "farfield/FarFieldLoader.h"
#include "farfield/IesReader.h"
#include "farfield/LdtFile.h"
#include "support/Fakes.h"

namespace {
std::string Ies(const char* name) { return std::string(LS_SHARED_DATA_DIR) + "/ies/" + name; }

LDTFile* AsLdt(const std::unique_ptr<IFernInterface>& far) { return dynamic_cast<LDTFile*>(far.get()); }
}  // namespace

TEST(FarFieldImport, PublishedIesFilesOpenAsSolidsInCdPerKlm) {
    struct Case {
        const char* file;
        const char* extension;
        double luminaireFlux;  // lm of the candela table, as the data README totals it
        double lampSetFlux;    // the whole set's lumens
        int lamps;
    };
    // Every type C file of the shared folder. The totals of the RAB files
    // are those of a commercial tool; the others are the same cell rule.
    const Case cases[] = {
        // Absolute photometry: the lamps give what the luminaire gives.
        {"cu_1.IES", "IES", 9217.18, 9217.18, 192},
        {"cu_2.IES", "ies", 5834.20, 5834.20, 4},
        {"cu_3.IES", "Ies", 13359.57, 13359.57, 1},
        {"cu_4.IES", "IES", 5821.76, 5821.76, 1},
        {"pv_absolute_photometry.ies", "ies", 906.57, 906.57, 1},
        {"pv_absolute_photometry_with_multiplier.ies", "ies", 1359.86, 1359.86, 1},
        {"pv_imperial_units.ies", "ies", 906.57, 906.57, 1},
        {"pv_metric_units.ies", "ies", 906.57, 906.57, 1},
        // Two lamps of 2900 lm: the set holds 5800 lm.
        {"radiance_examp1.ies", "ies", 5297.39, 5800, 2},
        // The multiplier 2.2 applied: 59.6 % of the 2200 lm lamp.
        {"rp_defined_diffuse.ies", "ies", 1310.30, 2200, 1},
        {"rp_display.ies", "ies", 4069.75, 4100, 1},
        {"rp_soft_arrow.ies", "ies", 797.52, 900, 1},
        {"rp_area_light.ies", "ies", 28351.16, 41000, 1},
        {"rp_three_lobe_umbrella.ies", "ies", 1014.07, 1234, 1},
        {"luxcore_ASA_15M_R2.ies", "ies", 9560.97, 13000, 1},
        {"lidrs_iesna2002_example_typec.ies", "ies", 105420.77, 50000, 1},
        {"pv_relative_photometry.ies", "ies", 906.57, 500, 1},
        {"pv_relative_photometry_with_multiplier.ies", "ies", 1359.86, 500, 1},
    };
    RecordingMessages messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::unique_ptr<IFernInterface> far = LoadFarFieldFile(Ies(c.file), c.extension);
        LDTFile* ldt = AsLdt(far);
        ASSERT_TRUE(ldt);
        const TLdtInfo& record = *ldt->GetInfo();
        EXPECT_EQ(ldt->path, Ies(c.file));
        EXPECT_EQ(record.name, ImportTitle(Ies(c.file)));
        EXPECT_EQ(ldt->viewMode, FarFieldSolid);
        EXPECT_EQ(ldt->GetSaveFilter(), "IES/Import files|*.ldt");
        ASSERT_EQ(record.lampSets.size(), 1u);
        EXPECT_EQ(record.lampSets[0].lampCount, c.lamps);
        EXPECT_NEAR(record.lampSets[0].flux, c.lampSetFlux, c.lampSetFlux * 0.001);
        EXPECT_FLOAT_EQ(ldt->lampFluxTotal, record.lampSets[0].flux);
        // Within 0.1 % of the reference, whatever the coverage, the steps
        // and the zero rows that close a half-sphere table.
        const double lorl = c.luminaireFlux / c.lampSetFlux * 100;
        EXPECT_NEAR(record.LORL, lorl, lorl * 0.001);
        EXPECT_EQ(ldt->GetCPlaneCount() * ldt->GetGammaCount(), int(record.intensities.size()));
        EXPECT_FLOAT_EQ(ldt->GetGammaAngles()[ldt->GetGammaCount() - 1], 180);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

// What the program writes of an import, it reads back without a word: the
// light output ratio it saved is the one the saved table holds.
TEST(FarFieldImport, SavedImportsReopenWithTheirLightOutputRatio) {
    RecordingMessages messages;
    TempDir dir;
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"ies", "ttl"}) {
        const std::filesystem::path path = std::filesystem::path(LS_SHARED_DATA_DIR) / folder;
        if (std::filesystem::is_directory(path))
            for (const auto& entry : std::filesystem::directory_iterator(path)) files.push_back(entry.path());
    }
    // No TTL file is public: one made like those of goniophotometers, its
    // table in cd per klm of the luminaire's flux.
    std::string rows;
    for (int c = 0; c < 4; ++c) {
        rows += "C" + std::to_string(90 * c) + "=";
        for (int g = 0; g <= 36; ++g) rows += std::to_string(g <= 18 ? 318.31 * std::cos(g * 5 * M_PI / 180) : 0) + " ";
        rows += "\r\n";
    }
    WriteBytes(dir.File("Downlight.ttl"),
               "[Lampe]\r\nAnzahl=1\r\nName=x\r\nLampart=LED\r\nGesamtlichtstrom=1000\r\n"
               "[Lvk]\r\nLichtstrom=800\r\nNc=4\r\nDc=90\r\nNg=37\r\nDg=5\r\n"
               "[Lvk/Data]\r\nG=x\r\n" +
                   rows);
    files.push_back(dir.File("Downlight.ttl"));
    size_t opened = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        const size_t before = messages.Texts().size();
        const std::unique_ptr<IFernInterface> far = LoadFarFieldFile(file.string(),
                                                                     file.extension().string().substr(1));
        if (!far) {
            // Types A and B are refused, with a message.
            EXPECT_EQ(messages.Texts().size(), before + 1);
            continue;
        }
        ++opened;
        EXPECT_EQ(messages.Texts().size(), before) << messages.Texts().back();
        const std::string saved = dir.File(file.stem().string() + ".ldt");
        ASSERT_TRUE(far->Save(saved));
        const std::unique_ptr<IFernInterface> again = LoadFarFieldFile(saved, "ldt");
        ASSERT_TRUE(again);
        EXPECT_EQ(messages.Texts().size(), before) << messages.Texts().back();
        EXPECT_NEAR(again->GetInfo()->LORL, far->GetInfo()->LORL, 1e-4 * far->GetInfo()->LORL);
    }
    EXPECT_GT(opened, 1u) << "the shared folder was read";
}

TEST(FarFieldImport, RefusalsNameTheFileAndTheReason) {
    RecordingMessages messages;
    TempDir dir;
    WriteBytes(dir.File("dark.ies"), "TILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 5\n0 45 90\n0\n0 0 0\n");
    WriteBytes(dir.File("short.ttl"), "[Lvk]\nLichtstrom=100\nNc=4\nDc=90\nNg=3\nDg=90\n[Lvk/Data]\nx\nC0=1 2 3\n");
    struct Case {
        std::string path, extension, reason;
    };
    const Case cases[] = {
        {Ies("cu_flood_2.1.IES"), "IES", IesOnlyTypeCText},
        {Ies("cu_flood_2.2.ies"), "ies", IesOnlyTypeCText},
        {dir.File("dark.ies"), "ies", "holds no light"},
        {dir.File("short.ttl"), "ttl", "holds 1 lines instead of 4"},
        {dir.File("missing.ies"), "ies", "Can't open"},
        {dir.File("missing.ttl"), "TTL", "Can't open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(LoadFarFieldFile(c.path, c.extension));
        ASSERT_FALSE(messages.Texts().empty());
        const std::string text = messages.Texts().back();
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_NE(text.find(c.path), std::string::npos) << text;
    }
}

// A TTL file states its light output ratio by its two fluxes; it stands
// while the table bears it out (within a point, as a EULUMDAT file's), and
// gives way with the warning EULUMDAT files get when the table does not.
TEST(FarFieldImport, TtlFillsTheHeaderAndTheRatio) {
    struct Case {
        const char* name;
        const char* row;  // every plane's gamma 0, 90 and 180
        float intensity;  // at gamma 0, cd/klm of the lamps
        float lorl;
        const char* warning;
    };
    const Case cases[] = {
        {"a table of 1000 lm/klm of the luminaire: 800 of 1000 lamp lumens", "318.31 0 0", 318.31f * 0.8f, 80, ""},
        {"a table of 628 lm/klm: it holds less than the fluxes say", "100 50 0", 80, 50.2655f,
         "Light output ratio luminaire in file is wrong and it will be corected! From File(80.0%)/Calculated(50.3%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        TempDir dir;
        const std::string path = dir.File("Leuchte.TTL");
        const std::string row = std::string("=") + c.row + "\r\n";
        WriteBytes(path,
                   "[Allgemein]\r\nProtokollnummer=P-1\r\nDatum=40179,75\r\n[Lampe]\r\nAnzahl=2\r\nName=x\r\n"
                   "Lampart=T16\r\nGesamtlichtstrom=1000\r\n[Leuchte]\r\nTyp=Downlight\r\nNummer=DL-7\r\n"
                   "[Lvk]\r\nLichtstrom=800\r\nNc=4\r\nDc=90\r\nNg=3\r\nDg=90\r\n[Lvk/Data]\r\nG=0 90 180\r\n"
                   "C0" +
                       row + "C90" + row + "C180" + row + "C270" + row);
        const std::unique_ptr<IFernInterface> far = LoadFarFieldFile(path, "TTL");
        LDTFile* ldt = AsLdt(far);
        ASSERT_TRUE(ldt) << (messages.Texts().empty() ? "" : messages.Texts().back());
        const TLdtInfo& record = *ldt->GetInfo();
        EXPECT_EQ(record.name, "Leuchte");
        EXPECT_EQ(record.reportNumber, "P-1");
        EXPECT_EQ(record.luminaireName, "Downlight");
        EXPECT_EQ(record.luminaireNumber, "DL-7");
        EXPECT_EQ(record.dateAndUser, "KORVA, 2010-01-01");
        EXPECT_NEAR(record.LORL, c.lorl, 1e-3);
        ASSERT_EQ(record.lampSets.size(), 1u);
        EXPECT_EQ(record.lampSets[0].lampCount, 2);
        EXPECT_EQ(record.lampSets[0].lampType, "T16");
        EXPECT_FLOAT_EQ(record.lampSets[0].flux, 1000);
        EXPECT_FLOAT_EQ(ldt->lampFluxTotal, 1000);
        EXPECT_FLOAT_EQ(ldt->measuredFlux, 800);
        EXPECT_FLOAT_EQ(record.Intensity(2, 0), c.intensity);
        EXPECT_EQ(ldt->GetSaveFilter(), "TTL/Import files|*.ldt");
        EXPECT_EQ(messages.Texts(), *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }
}
