#pragma once
// The gallery: a full-window screen of animated thumbnail cards, one for
// every opened data set, with a large preview of the hovered one. A click
// on a card opens its data set; its close box closes it. Layout, hit tests,
// animation and the closing rules are plain logic here; the GL layer draws
// them (view/gl/OverlayDrawing.h) with the view's context current.
//
// Positions are window pixels with y counted from the bottom. Everything
// runs on the GUI thread.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "geometry/Quaternion.h"
#include "view/QuadWidget.h"
#include "view/ScreenOverlays.h"

class BitmapFont;

extern const char* const FileInUseText;       // "Can not close file. File is in use."
extern const char* const UnsavedChangesText;  // the question before closing an unsaved file
extern const char* const GalleryInfoCaption;  // "Information"

// What a card shows about its data set.
struct GalleryCardLabel {
    std::string caption;         // the format's name, e.g. "ASAP "
    bool hasRayFile = false;     // a mode label is shown
    bool farFieldShown = false;  // "Far-field mode" rather than "Near-field mode"
};

// The part of a file-dialog filter before its first "f":
// "ASAP files (*.dis)|*.dis" gives "ASAP ".
std::string GalleryCaption(const std::string& fileDialogFilter);

// What the gallery needs of the view and the data sets.
class IGalleryHost {
public:
    virtual ~IGalleryHost() = default;
    virtual std::string DataSetPath(int32_t id) = 0;
    virtual GalleryCardLabel CardLabel(int32_t id) = 0;
    virtual bool IsCurrent(int32_t id) = 0;
    // An export of the data set runs on a worker thread, which reads its
    // document without a lock: the document must stay.
    virtual bool IsExporting(int32_t id) = 0;
    virtual bool IsSaved(int32_t id) = 0;
    // A document is being loaded or filtered right now. Its pass yields to
    // the event loop, so a click can arrive meanwhile; closing then would
    // free the document under the pass.
    virtual bool IsBusy() = 0;
    // The modal "in use" message, and the unsaved-changes question (No is
    // the default); true for Yes.
    virtual void ShowFileInUse() = 0;
    virtual bool ConfirmCloseUnsaved() = 0;
    // No data set is current any more; the command states follow.
    virtual void ClearCurrent() = 0;
    // Gives the gallery's reference to the data set back to the registry.
    virtual void Release(int32_t id) = 0;
    virtual void LeaveGallery() = 0;
    // Opens the data set from the gallery: it becomes current, the view
    // leaves the gallery and the camera turns to `camera`.
    virtual void OpenFromGallery(int32_t id, const Quaternion& camera) = 0;
};

struct GalleryCard {
    explicit GalleryCard(int32_t dataSetId);

    // Comes into view (fade and scale up to 1 at 3 per second) and, while
    // raised, slides right and down by up to a fifth of its size.
    void Animate(float seconds);

    TextureRef thumbnail;  // none until the first capture
    TextureRef closeMark;  // the gallery's
    float fade = 0;
    float slideX = 0, slideY = 0;
    QuadWidget picture;
    QuadWidget reflection;
    QuadWidget closeBox;
    int32_t dataSetId = 0;
    Quaternion camera;  // restored when the card is opened
    bool raised = false;
};

struct GalleryPreview {
    GalleryPreview();

    // Cross-fades to `texture` and, for a new caption, slides it in again.
    void Show(const TextureRef& texture, const std::string& newCaption);
    // True when `texture` is the image the preview shows in front now.
    bool ShowsInFront(const TextureRef& texture) const;
    void Animate(float seconds);
    void Reset();

    QuadWidget quadA, quadB;
    bool front = true;  // quad A is the one shown
    bool zoomIn = false;
    float t = 1;  // cross-fade position: 1 shows A, 0 shows B
    float scale = 1;
    bool fading = false;
    // The cards own the thumbnails; a card that goes takes its image along.
    std::weak_ptr<int> textureA, textureB;
    std::string caption;  // the data set's path
    float captionX = 0, captionY = 0;
    int height = 0;
};

class Gallery {
public:
    // The host must outlive the gallery.
    explicit Gallery(IGalleryHost& host);
    ~Gallery();
    Gallery(const Gallery&) = delete;
    Gallery& operator=(const Gallery&) = delete;

    void Layout(int w, int h);
    // Places the row of cards, centred, and lets every card come into view
    // again.
    void LayoutCards();
    void AddCard(std::unique_ptr<GalleryCard> card);
    void SelectCard(int32_t id);
    // A fresh capture of the selected card's data set and its camera.
    void SetSelectedThumbnail(TextureRef texture, const Quaternion& cameraRotation);
    // One frame of the gallery: hover, animation, the fading out of closed
    // cards, a pending open and scrolling. `seconds` is the last frame's time.
    void Update(int mouseX, int mouseY, float seconds);
    void UpdateHover(int mouseX, int mouseY);
    void HandleClick(int mouseX, int mouseY);
    // Closing at once, without fading. A card whose data set is being
    // exported stays (CloseAll tells the user once).
    void CloseCard(int32_t id);
    void CloseByPath(const std::string& path);
    void CloseAll();
    // What a card shows under its picture, from the gallery's host.
    GalleryCardLabel CardLabel(int32_t id) const { return host_.CardLabel(id); }

    size_t CardCount() const { return liveCards.size(); }
    bool HasCardFor(int32_t id) const;
    // Something on the gallery still moves: frames must keep coming.
    bool IsAnimating() const;

    BitmapFont* font = nullptr;  // the 11-pixel font, not owned
    int width = 0, height = 0;
    float hoverCooldown = 0;
    QuadWidget leftArrow, rightArrow;
    bool scrollLeft = false, scrollRight = false;
    float scroll = 0;
    int cardSize = 0;
    int closeMarkSize = 0;
    bool openPending = false;
    TextureRef closeMarkTexture;
    GalleryPreview preview;
    QuadWidget strip;
    std::deque<std::unique_ptr<GalleryCard>> liveCards;
    std::deque<std::unique_ptr<GalleryCard>> closingCards;
    GalleryCard* selectedCard = nullptr;

private:
    // No card is selected: the preview forgets its images, and an open
    // that was pending is given up (the card it was for may be gone).
    void Deselect();
    bool FadeOutClosingCards(float seconds);
    void OpenPendingCard();
    void Scroll(float seconds);
    std::deque<std::unique_ptr<GalleryCard>>::iterator FindLive(const GalleryCard* card);

    IGalleryHost& host_;
    bool clickBusy_ = false;  // a message box of a click is open
};
