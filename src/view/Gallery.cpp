/*
 * Runs the gallery of open data sets: a row of cards with thumbnails and close boxes, a large
 * preview that cross-fades between two texture slots, and a dark strip with scroll arrows. Layout
 * sizes everything from the window, and each frame Update advances hover, the preview, fading
 * cards and scrolling by the elapsed seconds. A click either starts a pending open, which fires
 * once the preview has zoomed to full scale, or moves a card to the closing list, where it shrinks
 * away before the host releases its data set. The host answers every question about data sets and
 * does the releasing, opening and current-set changes.
 */
#include "view/Gallery.h"

#include <algorithm>
#include <cmath>

const char* const FileInUseText = "Can not close file. File is in use.";
const char* const UnsavedChangesText =
    "They are changes in file that are not saved. Are you sure you want to close this file";
const char* const GalleryInfoCaption = "Information";

namespace {
// Once hover raises a card, further hover changes wait this long.
constexpr float kHoverCooldownSeconds = 0.15f;
constexpr RGBA kWhite{1, 1, 1, 1};
constexpr RGBA kCloseBoxHover{0.7f, 0.7f, 0.7f, 1};

// Scales the picture, reflection and close box together; 0 shrinks the card to nothing and 1 is
// full size.
void ScaleCard(GalleryCard& card, float scale) {
    for (QuadWidget* quad : {&card.picture, &card.reflection, &card.closeBox}) quad->scaleX = quad->scaleY = scale;
}
}  // namespace

// Takes the filter text up to its first lowercase 'f', or all of it when there is none.
std::string GalleryCaption(const std::string& fileDialogFilter) {
    return fileDialogFilter.substr(0, fileDialogFilter.find('f'));
}

// ---- cards -----------------------------------------------------------------------

GalleryCard::GalleryCard(int32_t id) : dataSetId(id) {
    // Two corners are opaque grey and two fully transparent, so the reflection fades out across
    // the card.
    reflection.SetCornerColors({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 0}, {0, 0, 0, 0});
}

// Grows the card in at 3 per second (0.1 s adds 0.3) until fade reaches 1, then slides it
// diagonally toward, or back from, a fifth of its picture height at one picture height per second.
void GalleryCard::Animate(float seconds) {
    if (fade < 1) {
        fade = std::min(1.0f, fade + 3 * seconds);
        ScaleCard(*this, fade);
    }
    const float limit = float(picture.h / 5);
    const float step = float(picture.h) * seconds;
    bool slid = false;
    // A raised card keeps stepping even at the limit, with min holding it there; a lowered card
    // slides back only while both slides are above 0.
    if (raised && slideX <= limit && slideY <= limit) {
        slideX = std::min(limit, slideX + step);
        slideY = std::min(limit, slideY + step);
        slid = true;
    } else if (!raised && slideX > 0 && slideY > 0) {
        slideX = std::max(0.0f, slideX - step);
        slideY = std::max(0.0f, slideY - step);
        slid = true;
    }
    if (slid)
        for (QuadWidget* quad : {&picture, &reflection, &closeBox}) {
            // Both offsets move by the same amount, y with the opposite sign.
            quad->offsetX = slideX;
            quad->offsetY = -slideY;
        }
}

// ---- preview ---------------------------------------------------------------------

GalleryPreview::GalleryPreview() = default;

// Loads the texture into the slot behind the front one and starts the cross-fade toward it; a new
// caption restarts its rise from three quarters of the height.
void GalleryPreview::Show(const TextureRef& texture, const std::string& newCaption) {
    (front ? textureB : textureA) = texture;
    if (newCaption != caption) captionY = 0.75f * float(height);
    fading = true;
    caption = newCaption;
}

bool GalleryPreview::ShowsInFront(const TextureRef& texture) const {
    // A null texture never counts as in front.
    return texture && (front ? textureA : textureB).lock() == texture;
}

// Zoom runs at 1.5 per second between 0.5 and 1, toward 1 only while zoomIn is set.
void GalleryPreview::Animate(float seconds) {
    if (zoomIn) {
        if (scale < 1) scale = std::min(1.0f, scale + 1.5f * seconds);
    } else if (scale > 0.5f) {
        scale = std::max(0.5f, scale - 1.5f * seconds);
    }
    if (fading) {
        // t is quadA's opacity: with A in front it falls at 2 per second, so a cross-fade takes
        // half a second, and reaching 0 makes B the front; rising to 1 makes A the front again.
        t += front ? -2 * seconds : 2 * seconds;
        if (t <= 0) {
            t = 0;
            fading = false;
            front = false;
        } else if (t >= 1) {
            t = 1;
            fading = false;
            front = true;
        }
        quadB.SetColor({1, 1, 1, 1 - t});
        quadA.SetColor({1, 1, 1, t});
    }
    // The caption rises at a fifth of the height per second until it passes seven eighths; at
    // height 800 it goes from 600 to just over 700 in about 0.63 s.
    if (captionY <= float(height) - float(height) * 0.125f) captionY += float(height / 5) * seconds;
    quadA.scaleX = quadA.scaleY = quadB.scaleX = quadB.scaleY = scale;
}

// Scale goes back to 1 with zoom off, so later frames shrink the preview to 0.5 at 1.5 per second.
void GalleryPreview::Reset() {
    scale = 1;
    textureA.reset();
    textureB.reset();
    zoomIn = false;
    captionY = 0.75f * float(height);
    caption.clear();
}

// ---- gallery ---------------------------------------------------------------------

Gallery::Gallery(IGalleryHost& host) : host_(host) {
    strip.SetCornerColors({0.1f, 0.1f, 0.1f, 0.8f}, {0.1f, 0.1f, 0.1f, 0.8f}, {0, 0, 0, 1}, {0, 0, 0, 1});
}

Gallery::~Gallery() = default;

// The preview is a square with the window height as its side, centred, its bottom a tenth of the
// height up; the strip takes the lowest 15%, and each arrow takes 2.5% of the width at its end of
// the strip.
void Gallery::Layout(int w, int h) {
    width = w;
    height = h;
    const int bottom = int(float(h) * 0.1f);
    preview.quadA.SetRect(w / 2 - h / 2, bottom, h, h);
    preview.quadB.SetRect(w / 2 - h / 2, bottom, h, h);
    preview.quadA.scaleX = preview.quadA.scaleY = preview.quadB.scaleX = preview.quadB.scaleY = preview.scale;
    preview.captionX = float(w / 2);
    preview.captionY = float(h) - float(h) * 0.25f;
    preview.height = h;
    const int stripHeight = int(float(h) * 0.15f);
    strip.SetRect(0, 0, w, stripHeight);
    const int arrow = int(float(w) * 0.025f);
    leftArrow.SetRect(0, 0, arrow, stripHeight);
    rightArrow.SetRect(w - arrow, 0, arrow, stripHeight);
    LayoutCards();
}

void Gallery::LayoutCards() {
    const int longer = std::max(width, height);
    const float ratio = longer > 0 ? float(std::min(width, height)) / float(longer) : 0.0f;
    // The card side is an eighth of the width times the short-to-long side ratio, with gaps of an
    // eighth of a card, and the row is centred: at 1600 by 900 with three cards, c is 112, the gap
    // 14, the first card starts at x 618 and y0 is 90; a zero-sized window gives zero-sized cards.
    const int c = int(float(width) * 0.125f * ratio);
    cardSize = c;
    closeMarkSize = int(ratio * 32);
    const int inset = int(ratio * 24);
    const int n = int(liveCards.size());
    int x = width / 2 - int(float(n - 1) * 0.5f * float(c / 8) + float(n) * 0.5f * float(c));
    const int y0 = height - int(float(height) * 0.9f);
    // Every relayout resets all cards to unscaled and lowered, so the whole row grows in again.
    for (auto& card : liveCards) {
        card->fade = 0;
        card->slideX = card->slideY = 0;
        card->raised = false;
        card->picture.SetRect(x, y0, c, c);
        card->reflection.SetRect(x, y0 - c, c, c);
        // The close box overlaps the picture's corner at its far x and y, pulled in by ratio times
        // 24.
        card->closeBox.SetRect(x + c - inset, y0 + c - inset, closeMarkSize, closeMarkSize);
        ScaleCard(*card, 0);
        x += c + c / 8;
    }
}

// A null card is ignored; a new card becomes the selected one and shares the gallery's close-mark
// texture.
void Gallery::AddCard(std::unique_ptr<GalleryCard> card) {
    if (!card) return;
    card->closeMark = closeMarkTexture;
    selectedCard = card.get();
    liveCards.push_back(std::move(card));
    LayoutCards();
}

// An id without a card leaves the selection as it was.
void Gallery::SelectCard(int32_t id) {
    for (auto& card : liveCards)
        if (card->dataSetId == id) {
            selectedCard = card.get();
            return;
        }
}

bool Gallery::HasCardFor(int32_t id) const {
    return std::any_of(liveCards.begin(), liveCards.end(), [&](const auto& card) { return card->dataSetId == id; });
}

// With no selected card the texture is dropped.
void Gallery::SetSelectedThumbnail(TextureRef texture, const Quaternion& cameraRotation) {
    if (!selectedCard) return;
    selectedCard->thumbnail = std::move(texture);
    preview.Show(selectedCard->thumbnail, host_.DataSetPath(selectedCard->dataSetId));
    selectedCard->camera = cameraRotation;
}

void Gallery::Deselect() {
    selectedCard = nullptr;
    preview.Reset();
    openPending = false;
}

// Finds a card by address, so a card that is no longer live is not found.
std::deque<std::unique_ptr<GalleryCard>>::iterator Gallery::FindLive(const GalleryCard* card) {
    return std::find_if(liveCards.begin(), liveCards.end(), [&](const auto& live) { return live.get() == card; });
}

// ---- one frame -------------------------------------------------------------------

void Gallery::Update(int mouseX, int mouseY, float seconds) {
    // Hover picks the raised card and the preview target before anything animates; when the last
    // closing card is released the gallery is left and nothing else of this frame runs.
    hoverCooldown = std::max(0.0f, hoverCooldown - seconds);
    if (!(openPending && !preview.zoomIn)) UpdateHover(mouseX, mouseY);
    preview.Animate(seconds);
    if (FadeOutClosingCards(seconds)) return;
    for (auto& card : liveCards) card->Animate(seconds);
    // A pending open waits for the preview to zoom to full scale, about a third of a second from
    // 0.5, and scrolling pauses meanwhile; losing the selection cancels it.
    if (openPending) {
        if (!selectedCard) {
            openPending = false;
        } else if (preview.scale >= 1) {
            OpenPendingCard();
        }
        return;
    }
    Scroll(seconds);
}

// Closing cards shrink at 4 per second, so a full card vanishes in a quarter second; only then is
// its data set released, after clearing it as current when it is the current one.
bool Gallery::FadeOutClosingCards(float seconds) {
    bool released = false;
    for (size_t i = 0; i < closingCards.size();) {
        GalleryCard& card = *closingCards[i];
        if (card.fade > 0) {
            card.fade -= 4 * seconds;
            ScaleCard(card, std::max(card.fade, 0.0f));
            ++i;
            continue;
        }
        const int32_t id = card.dataSetId;
        // An export started on the data set before its card was closed
        // still reads the document: the card waits, unseen, until it ends.
        if (host_.IsExporting(id)) {
            ++i;
            continue;
        }
        if (host_.IsCurrent(id)) host_.ClearCurrent();
        // Erasing leaves i on the next card, so it is not incremented.
        closingCards.erase(closingCards.begin() + std::ptrdiff_t(i));
        host_.Release(id);
        released = true;
    }
    // Returns true only in a frame that released a card and left the list empty: the current data
    // set is then cleared and the gallery is left.
    if (!released || !closingCards.empty()) return false;
    host_.ClearCurrent();
    host_.LeaveGallery();
    return true;
}

// Opens the selected data set with the camera rotation stored on its card, then resets the preview
// and lays the row out again.
void Gallery::OpenPendingCard() {
    host_.OpenFromGallery(selectedCard->dataSetId, selectedCard->camera);
    preview.scale = 1;
    preview.zoomIn = false;
    preview.caption.clear();
    LayoutCards();
    openPending = false;
}

// Scrolling moves half a card per second. When the row plus the current offset is wider than the
// window, it may scroll to a quarter of the row's width either way; otherwise the arrows only
// bring it back toward 0. With c 112 and ten cards the row is 1190 wide and the limit is 297.
void Gallery::Scroll(float seconds) {
    const int c = cardSize;
    const int total = (c + c / 16) * int(liveCards.size());
    const float step = float(c / 2) * seconds;
    if (std::fabs(scroll) + float(total) > float(width)) {
        if (scrollLeft && scroll < float(total / 4)) scroll += step;
        if (scrollRight && scroll > float(-total / 4)) scroll -= step;
    } else {
        if (scrollLeft && scroll < 0) scroll += step;
        if (scrollRight && scroll > 0) scroll -= step;
    }
}

// Hit tests add the scroll offset; close boxes under the pointer turn grey on every call, while
// raising waits out the cooldown.
void Gallery::UpdateHover(int mouseX, int mouseY) {
    if (openPending) return;
    const int shift = int(scroll);
    for (auto& card : liveCards)
        card->closeBox.SetColor(card->closeBox.ContainsShifted(mouseX, mouseY, shift) ? kCloseBoxHover : kWhite);
    if (hoverCooldown <= 0) {
        for (auto& card : liveCards) card->raised = false;
        // All cards are lowered, then the first card under the pointer is raised and selected; its
        // thumbnail is shown only when not already in front, so hovering the same card does not
        // restart the cross-fade. A hit returns before the arrows are read, leaving their flags as
        // they were.
        for (auto& card : liveCards) {
            if (!card->picture.ContainsShifted(mouseX, mouseY, shift) &&
                !card->closeBox.ContainsShifted(mouseX, mouseY, shift))
                continue;
            if (!preview.ShowsInFront(card->thumbnail))
                preview.Show(card->thumbnail, host_.DataSetPath(card->dataSetId));
            card->raised = true;
            selectedCard = card.get();
            hoverCooldown = kHoverCooldownSeconds;
            return;
        }
    }
    scrollLeft = leftArrow.Contains(mouseX, mouseY);
    scrollRight = rightArrow.Contains(mouseX, mouseY);
}

void Gallery::HandleClick(int mouseX, int mouseY) {
    // clickBusy_ refuses clicks while a close question or message from this method is open.
    if (clickBusy_ || host_.IsBusy()) return;
    const int shift = int(scroll);
    for (auto& live : liveCards) {
        GalleryCard* card = live.get();
        // Each card's close box is tested before its picture, so a click on the overlap closes
        // rather than opens.
        if (card->closeBox.ContainsShifted(mouseX, mouseY, shift)) {
            clickBusy_ = true;
            const int32_t id = card->dataSetId;
            bool close = true;
            if (host_.IsExporting(id)) {
                host_.ShowFileInUse();
                close = false;
            } else if (!host_.IsSaved(id)) {
                close = host_.ConfirmCloseUnsaved();
            }
            // The question ran the event loop: look again before closing.
            const auto it = FindLive(card);
            // The card moves to the closing list to fade out; FadeOutClosingCards releases its
            // data set later.
            if (close && it != liveCards.end() && !host_.IsExporting(id) && !host_.IsBusy()) {
                closingCards.push_back(std::move(*it));
                liveCards.erase(it);
                Deselect();
                LayoutCards();
            }
            clickBusy_ = false;
            return;
        }
        // A picture click starts a pending open; Update finishes it when the zoom completes.
        if (card->picture.ContainsShifted(mouseX, mouseY, shift)) {
            openPending = true;
            preview.zoomIn = true;
            selectedCard = card;
            return;
        }
    }
}

// ---- closing at once ---------------------------------------------------------------

void Gallery::CloseCard(int32_t id) {
    // Closes without fading or asking; a card whose data set is exporting is left silently, and
    // the current data set is cleared even when it belongs to another card.
    const auto it = std::find_if(liveCards.begin(), liveCards.end(),
                                 [&](const auto& card) { return card->dataSetId == id; });
    if (it == liveCards.end() || host_.IsExporting(id)) return;
    host_.ClearCurrent();
    liveCards.erase(it);
    host_.Release(id);
    Deselect();
    LayoutCards();
}

void Gallery::CloseByPath(const std::string& path) {
    const auto it = std::find_if(liveCards.begin(), liveCards.end(),
                                 [&](const auto& card) { return host_.DataSetPath(card->dataSetId) == path; });
    if (it == liveCards.end()) return;
    const int32_t id = (*it)->dataSetId;
    if (host_.IsExporting(id)) {
        host_.ShowFileInUse();
        return;
    }
    // Read before erasing, since erasing destroys the card the selection points at.
    const bool wasSelected = selectedCard == it->get();
    if (host_.IsCurrent(id)) {
        host_.ClearCurrent();
        Deselect();
    }
    liveCards.erase(it);
    if (wasSelected) Deselect();
    host_.Release(id);
    LayoutCards();
}

void Gallery::CloseAll() {
    host_.ClearCurrent();
    bool kept = false;
    // Cards still fading out go too: their data sets would otherwise wait
    // for gallery frames that may not come.
    for (auto* cards : {&liveCards, &closingCards})
        for (auto it = cards->begin(); it != cards->end();) {
            const int32_t id = (*it)->dataSetId;
            if (host_.IsExporting(id)) {
                // Only a kept live card brings the in-use message; kept closing cards stay in the
                // closing list to fade out later.
                kept = kept || cards == &liveCards;
                ++it;
                continue;
            }
            it = cards->erase(it);
            host_.Release(id);
        }
    Deselect();
    LayoutCards();
    if (kept) host_.ShowFileInUse();
}

bool Gallery::IsAnimating() const {
    // The hover cooldown is left out: it only spaces hover changes, which
    // need the mouse to move, and a moving mouse brings frames of its own.
    if (!closingCards.empty() || openPending || preview.fading || scrollLeft || scrollRight) return true;
    // Follows the cases in which Update still changes something: zoom short of its target, a
    // caption still rising, or a card not yet grown in or not yet slid to where its raised state
    // sends it.
    if (preview.zoomIn ? preview.scale < 1 : preview.scale > 0.5f) return true;
    if (!preview.caption.empty() && preview.captionY <= float(height) - float(height) * 0.125f) return true;
    for (const auto& card : liveCards) {
        const float limit = float(card->picture.h / 5);
        if (card->fade < 1 || (card->raised && card->slideX < limit) || (!card->raised && card->slideX > 0))
            return true;
    }
    return false;
}
