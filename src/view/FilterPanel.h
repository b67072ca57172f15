#pragma once
// What the view asks of the filter panel and tells it. The gizmos and the
// filter outlines never change a filter themselves: they edit the panel's
// fields as typing would, and the panel updates the filter. The panel
// installs itself here; until it exists a panel with every filter off stands
// in, so dragging and drawing do nothing.
#include <string>

#include "rayfile/Ray.h"

class IFilterPanel {
public:
    virtual ~IFilterPanel() = default;

    // The FilterFlags the panel's switches stand for right now.
    virtual int GetFilterFlags() = 0;
    // Horizontal and vertical angle, degrees, of the direction filter and of
    // the plane normal.
    virtual void GetDirectionAngles(double& horizontal, double& vertical) = 0;
    virtual void GetPlaneAngles(double& horizontal, double& vertical) = 0;
    virtual void GetPlanePosition(double& x, double& y, double& z) = 0;
    // The filter parameters as entered, with default result fields.
    virtual FilterState ReadFilterState() = 0;

    // Add `delta` to the box centre (Move) or half size (Grow, only when the
    // sum is not below 0) of one axis, or to the sphere centre.
    virtual void MoveBoxX(double delta) = 0;
    virtual void MoveBoxY(double delta) = 0;
    virtual void MoveBoxZ(double delta) = 0;
    virtual void GrowBoxX(double delta) = 0;
    virtual void GrowBoxY(double delta) = 0;
    virtual void GrowBoxZ(double delta) = 0;
    virtual void MoveSphereX(double delta) = 0;
    virtual void MoveSphereY(double delta) = 0;
    virtual void MoveSphereZ(double delta) = 0;
    // Replaces the text of the sphere-radius field.
    virtual void SetSphereRadiusText(const std::string& text) = 0;

    // The selected page: 1 Position, 2 Direction, 4 Intensity, 8 Plane, 0 none.
    virtual int GetActivePageCode() = 0;
    // The angles (degrees) the view's right button aims the direction filter
    // and the plane normal at, written into the fields as typing would.
    virtual void SetDirectionHorizontalAngle(double degrees) = 0;
    virtual void SetDirectionVerticalAngle(double degrees) = 0;
    virtual void SetPlaneHorizontalAngle(float degrees) = 0;
    virtual void SetPlaneVerticalAngle(float degrees) = 0;
};

// Every filter off, angles 0, edits ignored. Tests derive their panels
// from it and override what they watch.
class CNullFilterPanel : public IFilterPanel {
public:
    int GetFilterFlags() override { return 0; }
    void GetDirectionAngles(double& horizontal, double& vertical) override { horizontal = vertical = 0; }
    void GetPlaneAngles(double& horizontal, double& vertical) override { horizontal = vertical = 0; }
    void GetPlanePosition(double& x, double& y, double& z) override { x = y = z = 0; }
    FilterState ReadFilterState() override { return FilterState(); }
    void MoveBoxX(double) override {}
    void MoveBoxY(double) override {}
    void MoveBoxZ(double) override {}
    void GrowBoxX(double) override {}
    void GrowBoxY(double) override {}
    void GrowBoxZ(double) override {}
    void MoveSphereX(double) override {}
    void MoveSphereY(double) override {}
    void MoveSphereZ(double) override {}
    void SetSphereRadiusText(const std::string&) override {}
    int GetActivePageCode() override { return 0; }
    void SetDirectionHorizontalAngle(double) override {}
    void SetDirectionVerticalAngle(double) override {}
    void SetPlaneHorizontalAngle(float) override {}
    void SetPlaneVerticalAngle(float) override {}
};

// The process-wide panel (GUI thread only); the null panel until one is set.
IFilterPanel& FilterPanel();
// Installs a panel (null restores the null panel); returns the previous one.
IFilterPanel* SetFilterPanel(IFilterPanel* panel);
