// IES and TTL files imported into far-field documents through the loader.
#include <gtest/gtest.h>

#include <cmath>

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
        double luminaireFlux;  // lm of the candela table
        double lampSetFlux;    // the whole set's lumens
        int lamps;
        double tolerance;  // relative, of the document's flux against the reference
    };
    // The totals of a commercial tool hold to 0.1 %. On the coarse rotational
    // tables the document's row integration with pole caps differs from the
    // cell-corner rule of the other references by up to half a percent.
    const Case cases[] = {
        // Absolute photometry: the lamps give what the luminaire gives.
        {"cu_1.IES", "IES", 9217.18, 9217.18, 192, 0.001},
        {"cu_2.IES", "ies", 5834.20, 5834.20, 4, 0.001},
        {"cu_3.IES", "Ies", 13359.57, 13359.57, 1, 0.001},
        {"cu_4.IES", "IES", 5821.76, 5821.76, 1, 0.001},
        // Two lamps of 2900 lm: the set holds 5800 lm.
        {"radiance_examp1.ies", "ies", 5297.39, 5800, 2, 0.01},
        // The multiplier 2.2 applied: 59.6 % of the 2200 lm lamp.
        {"rp_defined_diffuse.ies", "ies", 1310.30, 2200, 1, 0.01},
        {"pv_relative_photometry_with_multiplier.ies", "ies", 1359.86, 500, 1, 0.01},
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
        EXPECT_NEAR(record.lampSets[0].flux, c.lampSetFlux, c.lampSetFlux * c.tolerance);
        EXPECT_FLOAT_EQ(ldt->lampFluxTotal, record.lampSets[0].flux);
        const double lorl = c.luminaireFlux / c.lampSetFlux * 100;
        EXPECT_NEAR(record.LORL, lorl, lorl * c.tolerance);
        // The table is in cd/klm: its flux is LORL x 10.
        EXPECT_NEAR(ldt->fluxAtLoad, record.LORL * 10, record.LORL * 0.01);
        EXPECT_EQ(ldt->GetCPlaneCount() * ldt->GetGammaCount(), int(record.intensities.size()));
        EXPECT_FLOAT_EQ(ldt->GetGammaAngles()[ldt->GetGammaCount() - 1], 180);
    }
    EXPECT_TRUE(messages.Texts().empty());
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

TEST(FarFieldImport, TtlFillsTheHeaderAndTheRatio) {
    RecordingMessages messages;
    TempDir dir;
    const std::string path = dir.File("Leuchte.TTL");
    WriteBytes(path,
               "[Allgemein]\r\nProtokollnummer=P-1\r\nDatum=40179,75\r\n[Lampe]\r\nAnzahl=2\r\nName=x\r\n"
               "Lampart=T16\r\nGesamtlichtstrom=1000\r\n[Leuchte]\r\nTyp=Downlight\r\nNummer=DL-7\r\n"
               "[Lvk]\r\nLichtstrom=800\r\nNc=4\r\nDc=90\r\nNg=3\r\nDg=90\r\n[Lvk/Data]\r\nG=0 90 180\r\n"
               "C0=100 50 0\r\nC90=100 50 0\r\nC180=100 50 0\r\nC270=100 50 0\r\n");
    const std::unique_ptr<IFernInterface> far = LoadFarFieldFile(path, "TTL");
    LDTFile* ldt = AsLdt(far);
    ASSERT_TRUE(ldt) << (messages.Texts().empty() ? "" : messages.Texts().back());
    const TLdtInfo& record = *ldt->GetInfo();
    EXPECT_EQ(record.name, "Leuchte");
    EXPECT_EQ(record.reportNumber, "P-1");
    EXPECT_EQ(record.luminaireName, "Downlight");
    EXPECT_EQ(record.luminaireNumber, "DL-7");
    EXPECT_EQ(record.dateAndUser, "KORVA, 2010-01-01");
    EXPECT_FLOAT_EQ(record.LORL, 80);
    ASSERT_EQ(record.lampSets.size(), 1u);
    EXPECT_EQ(record.lampSets[0].lampCount, 2);
    EXPECT_EQ(record.lampSets[0].lampType, "T16");
    EXPECT_FLOAT_EQ(record.lampSets[0].flux, 1000);
    EXPECT_FLOAT_EQ(ldt->lampFluxTotal, 1000);
    EXPECT_FLOAT_EQ(ldt->measuredFlux, 800);
    EXPECT_FLOAT_EQ(record.Intensity(2, 0), 80);
    EXPECT_EQ(ldt->GetSaveFilter(), "TTL/Import files|*.ldt");
}
