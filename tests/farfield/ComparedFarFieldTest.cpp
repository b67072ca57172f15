// A second far field laid over the first: refused with another number of
// C-planes, owned by the far field it is compared with.
#include <gtest/gtest.h>

#include "farfield/ComparedFarField.h"
#include "farfield/LdtFile.h"
#include "farfield/LdtFixtures.h"
#include "support/Fakes.h"

namespace {
// Counts the far fields alive, so that a test sees one freed.
int alive = 0;
// A far field whose only behaviour is its C-plane count. Each one built or destroyed moves the
// alive counter, which shows when an attach frees one.
class CountedFarField final : public IFernInterface {
public:
    explicit CountedFarField(int32_t planes) : planes_(planes) { ++alive; }
    ~CountedFarField() override { --alive; }
    int32_t GetCPlaneCount() const override { return planes_; }

private:
    int32_t planes_;
};

// Loads a fixture through the real byte loader and expects the load to succeed, but returns the
// document either way.
std::unique_ptr<LDTFile> Loaded(const LdtFixture& fixture) {
    auto document = std::make_unique<LDTFile>();
    EXPECT_TRUE(document->LoadBytes("/made/f.ldt", fixture.Bytes()));
    return document;
}
}  // namespace

TEST(ComparedFarField, AnotherCPlaneCountIsRefusedAndFreed) {
    CountedFarField owner(4);
    owner.compared = std::make_unique<CountedFarField>(4);
    // Kept only to compare identity later; the owner keeps ownership.
    IFernInterface* earlier = owner.compared.get();
    ASSERT_EQ(alive, 2);
    std::string error;
    // Eight planes against the owner's four, so the attach fails and fills the error text.
    EXPECT_FALSE(AttachComparedFarField(owner, std::make_unique<CountedFarField>(8), error));
    EXPECT_EQ(error, PhiCountDiffersText);
    EXPECT_EQ(owner.compared.get(), earlier) << "the earlier one stays";
    EXPECT_EQ(alive, 2) << "the refused one is freed";
}

TEST(ComparedFarField, ReplacedClearedOrWithItsOwnerTheComparedOneGoes) {
    {
        CountedFarField owner(4);
        std::string error;
        ASSERT_TRUE(AttachComparedFarField(owner, std::make_unique<CountedFarField>(4), error));
        ASSERT_EQ(alive, 2);
        // A second attach with the same plane count replaces the first. Alive staying at 2 shows
        // that the earlier one was destroyed.
        ASSERT_TRUE(AttachComparedFarField(owner, std::make_unique<CountedFarField>(4), error));
        EXPECT_EQ(alive, 2) << "replaced: the earlier one is freed";
        owner.compared.reset();
        EXPECT_EQ(alive, 1) << "cleared";
        ASSERT_TRUE(AttachComparedFarField(owner, std::make_unique<CountedFarField>(4), error));
    }
    // Leaving the scope destroys the owner, and the compared far field it holds goes with it.
    EXPECT_EQ(alive, 0) << "freed with its owner";
}

TEST(ComparedFarField, ARealFileIsPreparedForComparison) {
    RecordingMessages messages;  // the made files' LORL warnings
    LdtFixture first;
    auto owner = Loaded(first);
    LdtFixture second;
    // The gamma grid differs from the default fixture's, and the attach still succeeds.
    second.ng = "5";
    second.dg = "45";
    second.gammas = {"0", "45", "90", "135", "180"};
    auto compared = Loaded(second);
    LDTFile* raw = compared.get();
    std::string error;
    ASSERT_TRUE(AttachComparedFarField(*owner, std::move(compared), error)) << "gamma counts may differ";
    EXPECT_EQ(owner->compared.get(), raw);
    // The attached file is marked as compared. It carries no text overlay or plane choices, and
    // every vertex of its solid has alpha below one.
    EXPECT_TRUE(raw->isCompared);
    EXPECT_FALSE(raw->textOverlay);
    EXPECT_FALSE(raw->planeChoices);
    ASSERT_FALSE(raw->solid.vertices.empty());
    for (const FernVertex& v : raw->solid.vertices) EXPECT_LT(v.a, 1.0f) << "translucent";

    // Eight C-planes give a count unlike the owner's, so the attach is refused and the compared
    // file attached before stays in place.
    LdtFixture other;
    other.mc = "8";
    other.dc = "45";
    other.cAngles = {"0", "45", "90", "135", "180", "225", "270", "315"};
    EXPECT_FALSE(AttachComparedFarField(*owner, Loaded(other), error));
    EXPECT_EQ(owner->compared.get(), raw);
}
