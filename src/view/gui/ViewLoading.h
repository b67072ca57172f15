#pragma once
// Opening files into the view and the 2D layers over it: the loading
// overlay, the gallery of opened data sets, the close button and the save
// indicator. The view (ViewFrame.h) owns one CViewOverlays and draws it from
// its render loop; its own operations for opening and closing files are
// defined in ViewLoading.cpp.
#include <memory>
#include <string>
#include <vector>

#include "core/Platform.h"
#include "view/FileLoading.h"
#include "view/Gallery.h"
#include "view/ScreenOverlays.h"

class BitmapFont;
class CProgressDialog;
class CViewFrame;

class CViewOverlays final : public IGalleryHost, public ILoadQueueHost {
    // First: the driver below reads it when it is made.
    CSteadyFrameClock clock_;

public:
    explicit CViewOverlays(CViewFrame& view);
    ~CViewOverlays() override;
    CViewOverlays(const CViewOverlays&) = delete;
    CViewOverlays& operator=(const CViewOverlays&) = delete;

    // With the view's context current, once GL is set up.
    void InitGL(BitmapFont* smallFont);
    // With the context current before it goes, no card left: deletes the
    // built-in textures and forgets the font; InitGL makes them again.
    void ReleaseGL();
    void Layout(int width, int height);

    // The pieces of one frame (context current).
    void DrawLoading();
    // One gallery frame with the mouse at (x, y from the top); the gallery
    // may open a data set or leave itself meanwhile.
    void UpdateAndDrawGallery(int mouseX, int mouseY, float seconds);
    void DrawCloseButton();
    void DrawSaveIndicator(float seconds);
    // The gallery or the save indicator moves: frames must keep coming.
    bool IsAnimating() const;

    LoadingOverlay loading;
    Gallery gallery{*this};
    CloseButton closeButton;
    SaveIndicator saveIndicator;
    // Documents show their passes through this (overlay and yields).
    CLoadingOverlayDriver driver;

    // ---- IGalleryHost
    std::string DataSetPath(int32_t id) override;
    GalleryCardLabel CardLabel(int32_t id) override;
    bool IsCurrent(int32_t id) override;
    bool IsExporting(int32_t id) override;
    bool IsSaved(int32_t id) override;
    bool IsBusy() override;
    void ShowFileInUse() override;
    bool ConfirmCloseUnsaved() override;
    void ClearCurrent() override;
    void Release(int32_t id) override;
    void LeaveGallery() override;
    void OpenFromGallery(int32_t id, const Quaternion& camera) override;

    // ---- ILoadQueueHost
    void BeginQueue(size_t count) override;
    void QueueStep(size_t number) override;
    bool LoadFile(const std::string& path) override;
    void LoadFailed(const std::string& path) override;
    void AfterQueuedLoad() override;
    void EndQueue() override;

    // Loads running right now (LoadFile of the view, nested included).
    int loadsRunning = 0;

private:
    CViewFrame& view_;
    std::unique_ptr<CProgressDialog> progressDialog_;
};
