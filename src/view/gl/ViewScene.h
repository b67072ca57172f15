#pragma once
// What the 3D view draws, without the window: its fonts, axis triad, colour
// legend and filter handles, the GL state it draws with, and the pieces of
// one frame (the current data set, the hint texts, the intensity readout).
// The canvas (view/gui/ViewFrame.h) owns one, makes its context current and
// calls it. Every call after Init needs that context current.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "view/gl/ColorLegend.h"
#include "view/gl/FarFieldViewHost.h"
#include "view/gl/GlFonts.h"
#include "view/gl/RayDisplayGl.h"
#include "view/gl/SceneWidgetsGl.h"

class DataSet;
class IFilterPanel;

extern const char* const ScreenshotHintText;

class CViewScene {
public:
    CViewScene();
    ~CViewScene();
    CViewScene(const CViewScene&) = delete;
    CViewScene& operator=(const CViewScene&) = delete;

    // Once, with the context current for the first time: GL entry points,
    // fonts, widgets, and the view's GL state (back faces culled with
    // clockwise fronts, depth test, smooth shading, colour material, grey
    // clear colour). False when GLEW could not load OpenGL.
    bool Init();
    bool IsInitialised() const { return initialised_; }
    // With the context current before it goes: deletes the fonts' lists and
    // the textures, which belong to that context. The widgets and the
    // legend's values stay; the next Init, in the new context, makes the GL
    // objects again.
    void Release();

    // The client size changed: the legend and the fonts follow it.
    void Layout(int width, int height);

    // Clears colour and depth to the view's grey.
    void Clear();
    // The current data set by its kind: the rays with everything around
    // them, or the far field's drawing (which reads the depth under the
    // mouse, window pixels with y from the top).
    void DrawDataSet(DataSet& dataSet, IFilterPanel& panel, int mouseX, int mouseY);
    // The bare picture of a data set for a gallery thumbnail.
    void DrawThumbnail(DataSet& dataSet);
    // Pick pass of the handles; see DrawRayFileFilterGizmos.
    void DrawPickables(DataSet& dataSet, IFilterPanel& panel);
    // The red hint at the top while the screenshot dialog is open.
    void DrawScreenshotHint(int width, int height);
    // The count of files in the gallery, centred, while none is current.
    void DrawGalleryHint(int cards, int width, int height);
    // The far field's intensity under the mouse, over the picture.
    void DrawIntensityReadout(DataSet& dataSet, int mouseX, int mouseY, int clientHeight);

    std::unique_ptr<OutlineFont> outlineFont;
    std::unique_ptr<BitmapFont> largeFont;  // 16 pixels
    std::unique_ptr<BitmapFont> smallFont;  // 11 pixels
    std::unique_ptr<CAxisTriad> axisTriad;
    ColorLegend colorLegend;
    std::unique_ptr<FilterRegionGizmo> filterRegionGizmo;
    std::unique_ptr<SphereGizmo> sphereGizmo;
    std::unique_ptr<MoveGizmo> moveGizmo;

    RayFileGizmos Gizmos() {
        return {moveGizmo.get(), sphereGizmo.get(), filterRegionGizmo.get(),
                axisTriad.get(), &colorLegend,      largeFont.get()};
    }
    // What a far field draws with: the fonts, the triad, the legend and the arrows.
    FarFieldViewParts FarFieldParts();

private:
    bool initialised_ = false;
};

// The GL state every frame of the view starts from.
void SetUpViewGlState();

// The back buffer's pixels (0, 0)..(width, height) as tight RGB rows, top
// row first, as an image wants them. Read before the swap: the back buffer
// is undefined after it. Empty when the size is not positive or the block
// cannot be had.
std::vector<unsigned char> ReadFramePixels(int width, int height);
