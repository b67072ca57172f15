#pragma once
// The view as the far-field drawing sees it (IFarFieldView): the view's
// fonts, axis triad, colour legend and arrows, its camera and the pointer of
// the frame being drawn. Made for one frame; needs the view's GL context.
#include "farfield/gl/FarFieldDrawing.h"

class BitmapFont;
class OutlineFont;
class CAxisTriad;
class FilterRegionGizmo;
struct ColorLegend;

// The view's widgets that a far field draws with; none owned. A missing one
// draws nothing.
struct FarFieldViewParts {
    BitmapFont* textFont = nullptr;   // 16 px
    BitmapFont* labelFont = nullptr;  // 11 px
    OutlineFont* outlineFont = nullptr;
    CAxisTriad* axisTriad = nullptr;
    ColorLegend* colorLegend = nullptr;
    FilterRegionGizmo* arrows = nullptr;
};

class CFarFieldViewHost final : public IFarFieldView {
public:
    CFarFieldViewHost(const FarFieldViewParts& parts, int clientWidth, int clientHeight, int mouseX, int mouseY);

    int ClientWidth() const override { return clientWidth_; }
    int ClientHeight() const override { return clientHeight_; }
    int MouseX() const override { return mouseX_; }
    int MouseY() const override { return mouseY_; }
    bool ScreenshotDialogShown() const override;

    void BeginOverlay2D(int width, int height) override;
    void SetViewportSize(int width, int height) override;
    void SetZoomAndProjection(float zoom) override;
    float Zoom() const override;
    void ApplyCamera() override;
    void UpdateCursorPoint() override;
    void CursorPoint(double point[3]) const override;

    void DrawAxisTriad(float length) override;
    void DrawColorLegend(float minimum, float step) override;
    void DrawPulsingArrows(float offset, float size) override;
    void DrawText(Font font, int x, int y, float r, float g, float b, bool centred, const std::string& latin1) override;
    void DrawSceneText(float x, float y, float z, float size, const std::string& latin1) override;

    // Off for a canvas beside the view: the point under the view's own
    // pointer must stay what the readout shows.
    bool updatesCursorPoint = true;

private:
    FarFieldViewParts parts_;
    int clientWidth_, clientHeight_, mouseX_, mouseY_;
};
