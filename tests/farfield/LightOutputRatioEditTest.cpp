// The light output ratio moves with the light every table edit makes, so
// that the program's own saved file is not called wrong when it is opened
// again: every real far field of the shared folder, under every edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "farfield/Eulumdat.h"
#include "farfield/FarFieldLoader.h"
#include "farfield/LdtFile.h"
#include "support/Fakes.h"
#include "support/FarFieldEditFakes.h"

namespace {
struct Edit {
    const char* name;
    std::function<void(LDTFile&)> apply;
};

void AtPlaneZero(LDTFile& doc, int32_t pickMode) {
    doc.pickMode = pickMode;
    doc.mirrorMode = 1;
    doc.cuttingPlaneIndex = 0;
    doc.cuttingPlaneAngle = 0;
    doc.cuttingPlaneSide = 1;
}

const std::vector<Edit>& Edits() {
    static const std::vector<Edit> edits = {
        {"Rotate (30, 0, 0)", [](LDTFile& d) { d.Rotate(30, 0, 0); }},
        {"Rotate (0, 45, 0)", [](LDTFile& d) { d.Rotate(0, 45, 0); }},
        {"ChangeResolution 1/1", [](LDTFile& d) { d.ChangeResolution(1, 1); }},
        {"ChangeResolution 10/10", [](LDTFile& d) { d.ChangeResolution(10, 10); }},
        {"MirrorHalf at plane 0",
         [](LDTFile& d) {
             AtPlaneZero(d, 1);
             d.MirrorHalf();
         }},
        {"SymmetrizeAboutPlane at plane 0",
         [](LDTFile& d) {
             AtPlaneZero(d, 2);
             d.SymmetrizeAboutPlane();
         }},
        {"Smooth (0, 10, 5)", [](LDTFile& d) { d.Smooth(0, 10, 5); }},
        {"MakeRotationallySymmetric", [](LDTFile& d) { d.MakeRotationallySymmetric(); }},
    };
    return edits;
}

// Every EULUMDAT and IES file of the shared folder.
std::vector<std::filesystem::path> RealFarFields() {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"ldt", "ies"})
        for (const auto& entry : std::filesystem::directory_iterator(std::string(LS_SHARED_DATA_DIR) + "/" + folder))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Extension(const std::filesystem::path& file) { return file.extension().string().substr(1); }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

bool Corrected(const std::vector<std::string>& texts) {
    return std::any_of(texts.begin(), texts.end(),
                       [](const std::string& t) { return t.find("it will be corected") != std::string::npos; });
}
}  // namespace

// One edit over every file: each edit is a test of its own, so that they
// run side by side.
class EveryRealFile : public testing::TestWithParam<size_t> {};

TEST_P(EveryRealFile, SavesARatioItsTableHolds) {
    const Edit& edit = Edits()[GetParam()];
    RecordingMessages messages;
    RecordingEditHost host;
    RecordingPlaneChoicesFactory choices;
    TempDir dir;
    size_t files = 0;
    for (const std::filesystem::path& file : RealFarFields()) {
        SCOPED_TRACE(file.filename().string() + ", " + edit.name);
        std::unique_ptr<IFernInterface> far = LoadFarFieldFile(file.string(), Extension(file));
        // Refused imports (IES types A and B) are another test's.
        if (!far) continue;
        auto& doc = dynamic_cast<LDTFile&>(*far);
        const TLdtInfo loaded = *doc.GetInfo();
        edit.apply(doc);
        ASSERT_EQ(doc.undoStack.size(), 1u) << "the edit ran";
        ++files;
        const float edited = doc.GetInfo()->LORL;

        const std::string saved = dir.File("edited.ldt");
        ASSERT_TRUE(doc.Save(saved));
        const LdtReadResult again = ReadEulumdat(ReadAll(saved));
        ASSERT_TRUE(again.record) << again.error;
        EXPECT_FALSE(again.lorlCorrected) << "file " << again.fileLorl << " %, table " << again.integratedLor << " %";
        EXPECT_NEAR(again.fileLorl, again.integratedLor, 1.0);
        const size_t shown = messages.Texts().size();
        ASSERT_TRUE(LoadFarFieldFile(saved, "ldt"));
        const std::vector<std::string> texts = messages.Texts();
        EXPECT_FALSE(Corrected({texts.begin() + std::ptrdiff_t(shown), texts.end()}));

        // The loaded ratio comes back with the loaded table, bit for bit,
        // and the edited one with the edited table.
        doc.Undo();
        const TLdtInfo& back = *doc.GetInfo();
        EXPECT_EQ(std::memcmp(&back.LORL, &loaded.LORL, sizeof(float)), 0);
        EXPECT_TRUE(SameBits(back.intensities, loaded.intensities));
        EXPECT_EQ(WriteEulumdat(back, "x"), WriteEulumdat(loaded, "x"));
        doc.Redo();
        EXPECT_EQ(std::memcmp(&doc.GetInfo()->LORL, &edited, sizeof(float)), 0);
    }
    EXPECT_GT(files, 30u) << "the shared folder was read";
}

INSTANTIATE_TEST_SUITE_P(LightOutputRatioEdit, EveryRealFile, testing::Range(size_t(0), Edits().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             std::string name;
                             for (const char* c = Edits()[info.param].name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST(LightOutputRatioEdit, AStatedRatioKeepsItsOffsetFromTheTable) {
    // A ratio stated 0.9 points above the table's light (within the check,
    // so a file may say so) keeps that proportion through a mirror that
    // changes the light.
    RecordingMessages messages;
    RecordingEditHost host;
    RecordingPlaneChoicesFactory choices;
    LDTFile doc;
    ASSERT_TRUE(doc.Load(std::string(LS_SHARED_DATA_DIR) + "/ldt/pyldt_sample3.ldt"));
    TLdtInfo& r = *doc.GetInfo();
    r.LORL = float(WrittenTableRatio(r) + 0.9);
    const double before = WrittenTableRatio(r), offset = r.LORL / before;
    AtPlaneZero(doc, 1);
    doc.MirrorHalf();
    const double after = WrittenTableRatio(*doc.GetInfo());
    ASSERT_GT(std::fabs(after - before), 1.0) << "the mirror changed the light";
    EXPECT_NEAR(doc.GetInfo()->LORL / after, offset, 1e-6);

    // A table left without light keeps the ratio it had.
    TLdtInfo dark = *doc.GetInfo();
    const float lorl = dark.LORL;
    std::fill(dark.intensities.begin(), dark.intensities.end(), 0.0f);
    CarryLightOutputRatio(dark, after);
    EXPECT_EQ(dark.LORL, lorl);
    CarryLightOutputRatio(*doc.GetInfo(), 0);
    EXPECT_EQ(doc.GetInfo()->LORL, lorl);
}
