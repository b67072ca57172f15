#pragma once
// The filter panel: the parameters of the position, intensity, direction and
// plane filters on the pages of a notebook, and the "Filter" and "Filter and
// Reload" buttons. The 3D view reads and edits it through IFilterPanel (the
// gizmos and the right-button aiming write its fields as typing would).
#include <array>
#include <functional>

#include "rayfile/Ray.h"
#include "ui/gui/ToolWindow.h"
#include "view/FilterPanel.h"

class wxButton;
class wxCheckBox;
class wxNotebook;
class wxBookCtrlEvent;
class wxStaticText;
class wxTextCtrl;
struct RayFileBounds;
class IWindowHost;

class CRayFilter : public CToolFrame, public IFilterPanel {
public:
    enum Field {
        BoxCenterX, BoxCenterY, BoxCenterZ, BoxHalfX, BoxHalfY, BoxHalfZ,
        SphereCenterX, SphereCenterY, SphereCenterZ, SphereRadius,
        DecadeExponent, IntervalStart, IntervalEnd, MinPercent,
        DirectionHorizontal, DirectionVertical, ConeAngle, PyramidHorizontalOffset, PyramidVerticalOffset,
        PlaneHorizontal, PlaneVertical, PlaneX, PlaneY, PlaneZ,
        FieldCount
    };
    enum Switch { Box, Sphere, Decade, Interval, Percent, Cone, Pyramid, Plane, SwitchCount };

    CRayFilter(wxWindow* parent, IWindowHost& host);
    ~CRayFilter() override;

    // IFilterPanel
    int GetFilterFlags() override;
    void GetDirectionAngles(double& horizontal, double& vertical) override;
    void GetPlaneAngles(double& horizontal, double& vertical) override;
    void GetPlanePosition(double& x, double& y, double& z) override;
    // The parameters as entered; the result fields keep their defaults.
    FilterState ReadFilterState() override;
    void MoveBoxX(double delta) override { MoveField(BoxCenterX, delta, false); }
    void MoveBoxY(double delta) override { MoveField(BoxCenterY, delta, false); }
    void MoveBoxZ(double delta) override { MoveField(BoxCenterZ, delta, false); }
    void GrowBoxX(double delta) override { MoveField(BoxHalfX, delta, true); }
    void GrowBoxY(double delta) override { MoveField(BoxHalfY, delta, true); }
    void GrowBoxZ(double delta) override { MoveField(BoxHalfZ, delta, true); }
    void MoveSphereX(double delta) override { MoveField(SphereCenterX, delta, false); }
    void MoveSphereY(double delta) override { MoveField(SphereCenterY, delta, false); }
    void MoveSphereZ(double delta) override { MoveField(SphereCenterZ, delta, false); }
    void SetSphereRadiusText(const std::string& text) override;

    // Shows a step's parameters and switches (unless `statisticsOnly`).
    void WriteFilterState(const FilterState& state, bool statisticsOnly);
    // A default step with every filter off.
    void Reset();
    void ShowBounds(const RayFileBounds& bounds);
    // The "Intensity" page first (true) or not at all (false).
    void ShowIntensityPage(bool show);
    // 1 Position, 2 Direction, 4 Intensity, 8 Plane, 0 none.
    int GetActivePageCode() override;
    // Selects the page of that code; false when it is not there.
    bool SelectPageByCode(int code);

    // Aimed by the view's right button; a value that is not finite changes nothing.
    void SetDirectionHorizontalAngle(double degrees) override;
    void SetDirectionVerticalAngle(double degrees) override;
    void SetPlaneHorizontalAngle(float degrees) override;
    void SetPlaneVerticalAngle(float degrees) override;

    // The "Filter" button: applies the panel's step to the current data set.
    void OnFilter();

    wxNotebook* Notebook = nullptr;
    wxButton* FilterButton = nullptr;
    wxButton* FilterAndReloadButton = nullptr;
    std::array<wxTextCtrl*, FieldCount> Fields{};
    std::array<wxCheckBox*, SwitchCount> Switches{};
    wxStaticText* BoundsLabel = nullptr;

    // Set by the main window: after a filter ran, and when the Position page
    // becomes the selected page.
    std::function<void()> FilterApplied;
    std::function<void()> PositionPageSelected;

private:
    IWindowHost& host_;
    double FieldValue(Field field) const;
    void SetField(Field field, const std::string& text);
    void MoveField(Field field, double delta, bool notBelowZero);
    // The view's box and sphere handles follow the position fields.
    void UpdateGizmos();
    void OnPageChanged(wxBookCtrlEvent& event);

    wxWindow* IntensityPage = nullptr;
    FilterState State;
};
