/*
 * Sets up and tears down the view's GL resources and draws the parts of a frame. Init runs once
 * per context through initialised_: it loads GL entry points, makes the fonts and the legend's
 * textures, creates widgets only when absent, sizes the fonts and applies the base GL state.
 * Release drops only the context-bound objects. It also clears the raw font pointers that the
 * triad and legend keep. The draw methods dispatch on the data set's kind and draw nothing when
 * the matching document is null.
 */
#include "view/gl/ViewScene.h"

#include <GL/glew.h>

#include <algorithm>
#include <new>

#include "farfield/FernInterface.h"
#include "farfield/gl/FarFieldDrawing.h"
#include "rayfile/RayFileDocument.h"
#include "view/Camera.h"
#include "view/DataSet.h"
#include "view/RenderLoop.h"
#include "view/gl/GlSetup.h"

const char* const ScreenshotHintText = "Set the camera, and click take screenshots, when ready";

void SetUpViewGlState() {
    // Fronts wind clockwise here, so culling drops the counter-clockwise triangles.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glEnable(GL_DEPTH_TEST);
    glClearDepth(1.0);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    // The translucent widgets (filter plane, pulsing arrows, geometry) blend
    // by their alpha; the default function would draw them opaque.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
}

std::vector<unsigned char> ReadFramePixels(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // Each row is width * 3 bytes with no padding; the products are taken in size_t, not int.
    const size_t row = size_t(width) * 3;
    std::vector<unsigned char> bottomUp, topDown;
    // Both buffers are allocated before anything is read, so a failed allocation returns empty
    // with no partial read.
    try {
        bottomUp.resize(row * size_t(height));
        topDown.resize(row * size_t(height));
    } catch (const std::bad_alloc&) {
        return {};
    }
    // The loop below copies GL row height-1-y into image row y: with height 4, image row 0 takes
    // GL row 3 and image row 3 takes GL row 0.
    ReadBackBufferRgb(width, height, bottomUp.data());
    // GL rows run bottom-up, image rows top-down.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + size_t(height - 1 - y) * row, row, topDown.data() + size_t(y) * row);
    return topDown;
}

CViewScene::CViewScene() = default;
CViewScene::~CViewScene() = default;

bool CViewScene::Init() {
    // A second call while initialised changes nothing, so the fonts are not made twice.
    if (initialised_) return true;
    // On failure initialised_ stays false, so a later call tries again.
    if (!InitGlFunctions()) return false;
    outlineFont = CreateOutlineFont();
    largeFont = BitmapFont::Create(16);
    smallFont = BitmapFont::Create(11);
    // Gives the legend its textures and the small font again; Release cleared both.
    CreateColorLegend(colorLegend, smallFont.get());
    // The widgets hold no GL object: after a Release they keep their state.
    if (axisTriad) axisTriad->font = outlineFont.get();
    else axisTriad = std::make_unique<CAxisTriad>(outlineFont.get());
    if (!filterRegionGizmo) filterRegionGizmo = std::make_unique<FilterRegionGizmo>();
    if (!sphereGizmo) sphereGizmo = std::make_unique<SphereGizmo>();
    if (!moveGizmo) moveGizmo = std::make_unique<MoveGizmo>();
    // Feeds the legend's stored size back in so the new fonts take the last client size without
    // waiting for a resize.
    Layout(colorLegend.width, colorLegend.height);
    SetUpViewGlState();
    DrainGlErrors();
    initialised_ = true;
    return true;
}

void CViewScene::Release() {
    // The triad and legend hold raw font pointers; these are cleared before the fonts go, so
    // neither points at a freed font.
    if (axisTriad) axisTriad->font = nullptr;
    colorLegend.font = nullptr;
    colorLegend.heatTexture.reset();
    colorLegend.greyTexture.reset();
    outlineFont.reset();
    largeFont.reset();
    smallFont.reset();
    initialised_ = false;
}

void CViewScene::Layout(int width, int height) {
    colorLegend.width = width;
    colorLegend.height = height;
    // Either font is null before Init or after Release, and the loop skips it.
    for (BitmapFont* font : {largeFont.get(), smallFont.get()})
        if (font) {
            font->width = width;
            font->height = height;
        }
}

void CViewScene::Clear() {
    // Sets the grey again, so Clear does not rely on the clear colour last set.
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

FarFieldViewParts CViewScene::FarFieldParts() {
    return {largeFont.get(), smallFont.get(), outlineFont.get(),
            axisTriad.get(), &colorLegend,    filterRegionGizmo.get()};
}

void CViewScene::DrawDataSet(DataSet& dataSet, IFilterPanel& panel, int mouseX, int mouseY) {
    // RayDisplay is brought up to date from the ray file before each draw.
    if (dataSet.Kind == KindNearField && dataSet.RayFile) {
        dataSet.RayDisplay.Update(*dataSet.RayFile);
        DrawRayFile(*dataSet.RayFile, dataSet.RayDisplay, Gizmos(), panel);
    } else if (dataSet.Kind == KindFarField && dataSet.FarField) {
        // The legend's size, which Layout keeps equal to the client size, serves as the view's
        // size.
        CFarFieldViewHost view(FarFieldParts(), colorLegend.width, colorLegend.height, mouseX, mouseY);
        DrawFarField(*dataSet.FarField, view);
    }
}

void CViewScene::DrawThumbnail(DataSet& dataSet) {
    Clear();
    if (dataSet.Kind == KindNearField && dataSet.RayFile) {
        dataSet.RayDisplay.Update(*dataSet.RayFile);
        DrawRayFileForImage(dataSet.RayDisplay, Gizmos());
    } else if (dataSet.Kind == KindFarField && dataSet.FarField) {
        // The capture has set the viewport to its square: the image's size.
        CFarFieldViewHost view(FarFieldParts(), ViewportWidth, ViewportHeight, 0, 0);
        DrawFarFieldForImage(*dataSet.FarField, view);
    }
    // Submits the queued commands before the caller reads the picture back.
    glFlush();
}

void CViewScene::DrawPickables(DataSet& dataSet, IFilterPanel& panel) {
    // Only ray files have pickable handles; a far field draws nothing in the pick pass.
    if (dataSet.Kind == KindNearField && dataSet.RayFile) DrawRayFileFilterGizmos(dataSet.RayDisplay, Gizmos(), panel);
}

void CViewScene::DrawScreenshotHint(int width, int height) {
    if (!largeFont) return;
    largeFont->Begin(true, 1, 0, 0, false);
    // Centred horizontally; with height 600, y is int(600 - 30) = 570.
    largeFont->Print(width / 2, int(height - height * 0.05), ScreenshotHintText);
    largeFont->End();
}

void CViewScene::DrawGalleryHint(int cards, int width, int height) {
    // A count below one, or no font, draws nothing; exactly one card gets the singular sentence.
    if (!largeFont || cards < 1) return;
    largeFont->Begin(true, 0, 0, 0, true);
    if (cards == 1) largeFont->Print(width / 2, height / 2, "There is one loaded file in the gallery.");
    else largeFont->Printf(width / 2, height / 2, "There are %d loaded files in the gallery.", cards);
    largeFont->End();
}

void CViewScene::DrawIntensityReadout(DataSet& dataSet, int mouseX, int mouseY, int clientHeight) {
    if (dataSet.Kind != KindFarField || !dataSet.FarField || !smallFont) return;
    const std::vector<ReadoutLine> lines = IntensityReadout(*dataSet.FarField, FarFieldCursorPoint, mouseX, mouseY,
                                                            clientHeight);
    if (lines.empty()) return;
    // Depth test is off so that the text covers the picture, and back on afterwards as
    // SetUpViewGlState leaves it.
    glDisable(GL_DEPTH_TEST);
    smallFont->Begin(true, 0, 0, 0, false);
    for (const ReadoutLine& line : lines) smallFont->Print(line.x, line.y, line.text);
    smallFont->End();
    glEnable(GL_DEPTH_TEST);
}
