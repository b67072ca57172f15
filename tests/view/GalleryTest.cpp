/*
 * Tests the Gallery card view through a FakeHost that answers questions about data sets by id and
 * records what the gallery asks of it. Layout sizes and places the cards from the window size.
 * Update advances the fades, hover, slide and scroll by a frame time with the mouse position.
 * HandleClick either opens a card through an animated preview zoom or closes it via its close box,
 * after checks for busy, exporting and unsaved data sets. The fixture lays out a 1000 by 500
 * window before each test, and its helpers turn card widgets into window click points at the
 * current scroll.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "view/Gallery.h"

namespace {
// Records what the gallery asks of the view; data sets are ids with paths.
class FakeHost : public IGalleryHost {
public:
    // std::map::operator[] inserts and returns an empty path for an id it does not know.
    std::string DataSetPath(int32_t id) override { return paths[id]; }
    GalleryCardLabel CardLabel(int32_t) override { return {}; }
    bool IsCurrent(int32_t id) override { return current == id; }
    bool IsExporting(int32_t id) override { return exporting.count(id) > 0; }
    // A data set counts as saved unless its id has been put in unsaved.
    bool IsSaved(int32_t id) override { return unsaved.count(id) == 0; }
    bool IsBusy() override { return busy; }
    void ShowFileInUse() override { ++inUseMessages; }
    // duringQuestion runs while the question is open, so a test can click again before the answer
    // returns.
    bool ConfirmCloseUnsaved() override {
        ++questions;
        if (duringQuestion) duringQuestion();
        return answerYes;
    }
    void ClearCurrent() override { current = -1; }
    void Release(int32_t id) override { released.push_back(id); }
    void LeaveGallery() override { ++leftGallery; }
    // Opening also makes the id current, so later close checks see it as current.
    void OpenFromGallery(int32_t id, const Quaternion& camera) override {
        opened.push_back(id);
        openedCamera = camera;
        current = id;
    }

    std::map<int32_t, std::string> paths;
    std::set<int32_t> exporting, unsaved;
    int32_t current = -1;
    bool busy = false, answerYes = false;
    int inUseMessages = 0, questions = 0, leftGallery = 0;
    std::vector<int32_t> released, opened;
    Quaternion openedCamera;
    std::function<void()> duringQuestion;
};

constexpr int kWidth = 1000, kHeight = 500;

class GalleryTest : public ::testing::Test {
protected:
    void AddCards(int count) {
        for (int i = 0; i < count; ++i) {
            // Ids follow the card count, so cards added to an empty gallery get the ids 0, 1, 2
            // and so on, matching their index.
            const int32_t id = int32_t(gallery.CardCount());
            host.paths[id] = "/data/file" + std::to_string(id) + ".dat";
            auto card = std::make_unique<GalleryCard>(id);
            // The thumbnail is only compared by identity; shared ownership lets the preview
            // observe it through a weak reference.
            card->thumbnail = std::make_shared<int>(100 + id);
            gallery.AddCard(std::move(card));
        }
    }
    void SetUp() override { gallery.Layout(kWidth, kHeight); }
    // Frames of 1/60 s with the mouse at (x, y), y from the bottom.
    void Frames(int count, int x = -1, int y = -1) {
        // The default of -1, -1 is used where no card should be hovered.
        for (int i = 0; i < count; ++i) gallery.Update(x, y, 1.0f / 60);
    }
    // The middle of a card's picture and of its close box, at the current scroll.
    std::pair<int, int> PictureCentre(int index) {
        const QuadWidget& q = gallery.liveCards[size_t(index)]->picture;
        // Widget x is in row coordinates, so the scroll is added to get a window point; y is a
        // third of the way up from the picture's bottom.
        return {q.x + q.w / 2 + int(gallery.scroll), q.y + q.h / 3};
    }
    std::pair<int, int> CloseBoxCentre(int index) {
        const QuadWidget& q = gallery.liveCards[size_t(index)]->closeBox;
        return {q.x + q.w / 2 + int(gallery.scroll), q.y + q.h / 2};
    }
    void Click(std::pair<int, int> at) { gallery.HandleClick(at.first, at.second); }

    FakeHost host;
    Gallery gallery{host};
};
}  // namespace

TEST(GalleryCaption, IsTheFilterTextBeforeTheFirstLowerCaseF) {
    // The text before the first lower-case f is kept, trailing space included; the capital F is
    // not a match.
    EXPECT_EQ(GalleryCaption("ASAP files (*.dis)|*.dis"), "ASAP ");
    EXPECT_EQ(GalleryCaption("LightTools files (*.txt)|*.txt"), "LightTools ");
    EXPECT_EQ(GalleryCaption("All files|*.*"), "All ");
    EXPECT_EQ(GalleryCaption("100% RAYS"), "100% RAYS");  // no "f": all of it
}

TEST_F(GalleryTest, EmptyGalleryLaysOutNothingAndIgnoresClicks) {
    EXPECT_EQ(gallery.CardCount(), 0u);
    // With no cards, clicks and hovering change nothing and never reach the host.
    gallery.HandleClick(kWidth / 2, 60);
    Frames(10, kWidth / 2, 60);
    EXPECT_FALSE(gallery.openPending);
    EXPECT_TRUE(host.released.empty());
    EXPECT_EQ(host.leftGallery, 0);
}

TEST_F(GalleryTest, CardsAreSizedByTheShorterSideAndCentred) {
    struct Case {
        const char* name;
        int w, h, cards;
        int cardSize, firstX, y0, closeMark;
    };
    const Case cases[] = {
        // ratio 0.5: c = trunc(1000 * 0.125 * 0.5) = 62; x = 500 - trunc(0.5 * 7 + 62) = 435
        {"wide window uses H / W", 1000, 500, 2, 62, 435, 50, 16},
        // ratio 0.5: c = trunc(500 * 0.125 * 0.5) = 31; one card: x = 250 - trunc(15.5) = 235
        {"narrow window uses W / H", 500, 1000, 1, 31, 235, 100, 16},
        // square: c = 100, three cards: x = 400 - trunc(1 * 12 + 150) = 238
        {"square window", 800, 800, 3, 100, 238, 80, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost localHost;
        Gallery g(localHost);
        g.Layout(c.w, c.h);
        // Each AddCard re-places the whole row, so the first card's position depends on how many
        // cards there are.
        for (int i = 0; i < c.cards; ++i) g.AddCard(std::make_unique<GalleryCard>(i));
        EXPECT_EQ(g.cardSize, c.cardSize);
        EXPECT_EQ(g.closeMarkSize, c.closeMark);
        const GalleryCard& first = *g.liveCards.front();
        EXPECT_EQ(first.picture.x, c.firstX);
        EXPECT_EQ(first.picture.y, c.y0);
        EXPECT_EQ(first.picture.w, c.cardSize);
        EXPECT_EQ(first.reflection.y, c.y0 - c.cardSize);
        if (c.cards > 1) {
            // The gap is cardSize / 8: for example 435 + 62 + 7 = 504 in the wide case.
            EXPECT_EQ(g.liveCards[1]->picture.x, c.firstX + c.cardSize + c.cardSize / 8);
        }
        EXPECT_EQ(first.fade, 0.0f) << "cards come into view again after every layout";
    }
}

TEST_F(GalleryTest, CardsFadeInAndSlideWhileHovered) {
    AddCards(1);
    GalleryCard& card = *gallery.liveCards[0];
    // The hover slide is capped at a fifth of the picture height.
    const int limit = card.picture.h / 5;
    Frames(10);  // 10 frames of 3/60: fade 0.5
    // The picture and close-box scales follow the fade, so half faded means half size.
    EXPECT_NEAR(card.fade, 0.5f, 1e-4f);
    EXPECT_NEAR(card.picture.scaleX, 0.5f, 1e-4f);
    EXPECT_NEAR(card.closeBox.scaleY, 0.5f, 1e-4f);
    const auto [x, y] = PictureCentre(0);
    // After a second of hovering the fade is clamped at 1 and the card has slid its full limit.
    Frames(60, x, y);
    EXPECT_EQ(card.fade, 1.0f);
    EXPECT_TRUE(card.raised);
    EXPECT_EQ(card.slideX, float(limit));
    EXPECT_EQ(card.picture.offsetX, float(limit));
    EXPECT_EQ(card.reflection.offsetY, -float(limit));  // right and down
    // Moving away from every card lowers it and slides it back to 0.
    Frames(60, 5, kHeight - 5);                         // away from every card
    EXPECT_FALSE(card.raised);
    EXPECT_EQ(card.slideX, 0.0f);
    EXPECT_EQ(card.picture.offsetX, 0.0f);
}

TEST_F(GalleryTest, HoverShowsTheCardInThePreviewWithoutRestartingTheFade) {
    AddCards(2);
    Frames(60);  // the add's cross-fade and zoom-out run out
    const auto second = PictureCentre(1);
    // Hovering selects the card and starts a preview cross-fade captioned with the card's path.
    gallery.UpdateHover(second.first, second.second);
    EXPECT_EQ(gallery.selectedCard, gallery.liveCards[1].get());
    EXPECT_TRUE(gallery.preview.fading);
    EXPECT_EQ(gallery.preview.caption, "/data/file1.dat");
    Frames(40, second.first, second.second);  // the cross-fade ends with it in front
    EXPECT_FALSE(gallery.preview.fading);
    EXPECT_TRUE(gallery.preview.ShowsInFront(gallery.liveCards[1]->thumbnail));
    // The cooldown is cleared so that this second hover is handled at once.
    gallery.hoverCooldown = 0;
    gallery.UpdateHover(second.first, second.second);
    EXPECT_FALSE(gallery.preview.fading) << "the same image again must not cross-fade";
}

TEST_F(GalleryTest, AClickedCardOpensOnceThePreviewHasZoomedIn) {
    AddCards(2);
    // This camera is checked below as the one passed to OpenFromGallery.
    gallery.liveCards[1]->camera = {0, 0, 1, 0};
    Frames(60);
    Click(PictureCentre(1));
    EXPECT_TRUE(gallery.openPending);
    EXPECT_TRUE(gallery.preview.zoomIn);
    Frames(1);
    EXPECT_TRUE(host.opened.empty()) << "opens only at full scale";
    // Frames are stepped one at a time, for at most 60, and the loop stops at the first open, so
    // an open before full scale would still be seen.
    for (int i = 0; i < 60 && host.opened.empty(); ++i) Frames(1);
    ASSERT_EQ(host.opened, (std::vector<int32_t>{1}));
    EXPECT_EQ(host.openedCamera.z, 1.0);
    EXPECT_FALSE(gallery.openPending);
    EXPECT_EQ(gallery.preview.scale, 1.0f);
    // Once the card is open, the preview is back at scale 1 with its caption cleared.
    EXPECT_TRUE(gallery.preview.caption.empty());
}

TEST_F(GalleryTest, CloseBoxOfAnExportingDataSetSaysInUseAndKeepsTheCard) {
    AddCards(2);
    host.exporting.insert(0);
    // An exporting data set cannot be closed: the host shows its in-use message once, and no card
    // starts to fade.
    Click(CloseBoxCentre(0));
    EXPECT_EQ(host.inUseMessages, 1);
    EXPECT_EQ(gallery.CardCount(), 2u);
    EXPECT_TRUE(gallery.closingCards.empty());
}

TEST_F(GalleryTest, AnsweringNoKeepsAnUnsavedCardSelectable) {
    AddCards(2);
    host.unsaved.insert(1);
    // answerYes is false, so the question is answered No.
    Click(CloseBoxCentre(1));
    EXPECT_EQ(host.questions, 1);
    EXPECT_EQ(gallery.CardCount(), 2u);
    Click(PictureCentre(1));
    // After a No, the card still takes clicks and opens.
    EXPECT_TRUE(gallery.openPending);
}

TEST_F(GalleryTest, ASecondClickWhileTheQuestionIsOpenIsIgnored) {
    AddCards(2);
    host.unsaved = {0, 1};
    host.answerYes = true;
    // The nested click on the other close box comes while the first question is open and must be
    // dropped.
    host.duringQuestion = [&] { Click(CloseBoxCentre(1)); };
    Click(CloseBoxCentre(0));
    EXPECT_EQ(host.questions, 1);
    // Only card 0 was asked about and closed after the Yes, so card 1 is left.
    EXPECT_EQ(gallery.CardCount(), 1u);
    EXPECT_EQ(gallery.liveCards[0]->dataSetId, 1);
}

TEST_F(GalleryTest, ClicksAreIgnoredWhileADocumentLoadsOrFilters) {
    AddCards(2);
    // While the host is busy, neither the close box nor the picture does anything.
    host.busy = true;
    Click(CloseBoxCentre(0));
    Click(PictureCentre(1));
    EXPECT_EQ(gallery.CardCount(), 2u);
    EXPECT_FALSE(gallery.openPending);
}

TEST_F(GalleryTest, ClosingTheLastCardFadesItThenLeavesTheGalleryWithNothingCurrent) {
    AddCards(1);
    host.current = 0;
    Click(CloseBoxCentre(0));
    EXPECT_EQ(gallery.CardCount(), 0u);
    ASSERT_EQ(gallery.closingCards.size(), 1u);
    // The fade is set to 1 so that the fade-out starts from full, not from the add's fade-in.
    gallery.closingCards[0]->fade = 1;
    Frames(5);
    EXPECT_TRUE(host.released.empty()) << "the card fades out first";
    // After 25 frames in all, the fade has run out: the card is released, and since it was current
    // and the last one, the gallery is left with nothing current.
    Frames(20);
    EXPECT_EQ(host.released, (std::vector<int32_t>{0}));
    EXPECT_TRUE(gallery.closingCards.empty());
    EXPECT_EQ(host.leftGallery, 1);
    EXPECT_EQ(host.current, -1);
}

TEST_F(GalleryTest, ACardClosedWhileItOpensDoesNotLockTheGallery) {
    AddCards(2);
    Frames(60);
    Click(PictureCentre(0));
    ASSERT_TRUE(gallery.openPending);
    // Closing the card that is opening cancels the pending open, so nothing opens later.
    gallery.CloseCard(0);
    EXPECT_FALSE(gallery.openPending);
    Frames(60);
    EXPECT_TRUE(host.opened.empty());
    // Hover and clicks work again.
    const auto other = PictureCentre(0);
    Frames(2, other.first, other.second);
    EXPECT_EQ(gallery.selectedCard, gallery.liveCards[0].get());
    Click(other);
    Frames(60);
    EXPECT_EQ(host.opened, (std::vector<int32_t>{1}));
}

TEST_F(GalleryTest, CloseAllSkipsCardsWhoseExportRuns) {
    AddCards(4);
    // Card 3 is already fading out, and CloseAll has to release it at once.
    Click(CloseBoxCentre(3));  // fading out
    ASSERT_EQ(gallery.closingCards.size(), 1u);
    host.current = 2;
    host.exporting.insert(1);
    gallery.CloseAll();
    // The exporting card 1 is skipped with one in-use message; the others are released in id
    // order.
    EXPECT_EQ(host.released, (std::vector<int32_t>{0, 2, 3}));
    EXPECT_TRUE(gallery.closingCards.empty());
    ASSERT_EQ(gallery.CardCount(), 1u);
    EXPECT_EQ(gallery.liveCards[0]->dataSetId, 1);
    EXPECT_EQ(host.inUseMessages, 1);
    EXPECT_EQ(host.current, -1);
    // The selection is dropped, because it could point at a released card.
    EXPECT_EQ(gallery.selectedCard, nullptr);
}

TEST_F(GalleryTest, CloseByPathMatchesExactlyAndForgetsTheSelection) {
    AddCards(2);
    gallery.SelectCard(1);
    // The path is compared case-sensitively, so a different case closes nothing.
    gallery.CloseByPath("/data/FILE1.dat");
    EXPECT_EQ(gallery.CardCount(), 2u);
    gallery.CloseByPath("/data/file1.dat");
    EXPECT_EQ(host.released, (std::vector<int32_t>{1}));
    EXPECT_EQ(gallery.CardCount(), 1u);
    EXPECT_EQ(gallery.selectedCard, nullptr) << "the removed card was selected";
    Frames(5);  // and nothing touches it afterwards
}

TEST_F(GalleryTest, TheRowScrollsOnlyAsFarAsAQuarterOfItsLength) {
    AddCards(20);  // 20 cards of 62 + 3 pixels: 1300 pixels, wider than the window
    // With 62-pixel cards: (62 + 3) * 20 = 1300, so the scroll is limited to 325 either way.
    const int total = (gallery.cardSize + gallery.cardSize / 16) * 20;
    // x = 2 lies in the left scroll zone. At 31 pixels a second, 1500 frames would move 775
    // pixels, so the limit is reached; up to one card beyond it is allowed.
    for (int i = 0; i < 1500; ++i) gallery.Update(2, 10, 1.0f / 60);  // left zone, 31 pixels a second
    EXPECT_TRUE(gallery.scrollLeft);
    EXPECT_GE(gallery.scroll, float(total / 4));
    EXPECT_LT(gallery.scroll, float(total / 4) + gallery.cardSize);
    // Twice as many frames, since the row has to cross back over 0 to the other limit.
    for (int i = 0; i < 3000; ++i) gallery.Update(kWidth - 2, 10, 1.0f / 60);
    EXPECT_LE(gallery.scroll, float(-total / 4));
    EXPECT_GT(gallery.scroll, float(-total / 4) - gallery.cardSize);
}

TEST(GalleryPreview, CrossFadesInHalfASecondAndResetsToNoImages) {
    GalleryPreview preview;
    preview.height = 800;
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
    preview.Show(a, "a");
    // Show puts the new image into the back slot; A counts as in front at the start, so it goes to
    // B.
    EXPECT_EQ(preview.textureB.lock(), a);  // A is in front: the new image goes to B
    for (int i = 0; i < 29; ++i) preview.Animate(1.0f / 60);
    EXPECT_TRUE(preview.fading);
    // 29 frames are under the half second, and 31 frames are past it.
    preview.Animate(1.0f / 60);
    preview.Animate(1.0f / 60);
    EXPECT_FALSE(preview.fading);
    // front false means B is in front now, at full alpha, so the next Show goes to A.
    EXPECT_FALSE(preview.front);
    EXPECT_TRUE(preview.ShowsInFront(a));
    EXPECT_EQ(preview.quadB.topLeft[3], 1.0f);
    preview.Show(b, "b");
    EXPECT_EQ(preview.textureA.lock(), b);
    // Reset drops both images and the caption and sets the scale back to 1.
    preview.Reset();
    EXPECT_FALSE(preview.ShowsInFront(a));
    EXPECT_EQ(preview.scale, 1.0f);
    EXPECT_TRUE(preview.caption.empty());
    // Browsing zooms out to half.
    for (int i = 0; i < 60; ++i) preview.Animate(1.0f / 60);
    EXPECT_EQ(preview.scale, 0.5f);
    EXPECT_EQ(preview.quadA.scaleX, 0.5f);
}

TEST(GalleryPreview, ForgetsAThumbnailItsCardDeleted) {
    GalleryPreview preview;
    auto thumbnail = std::make_shared<int>(7);
    preview.Show(thumbnail, "x");
    // The preview keeps only a weak reference, so once the last owner goes, lock returns null.
    thumbnail.reset();  // the card went
    EXPECT_EQ(preview.textureB.lock(), nullptr);
}
