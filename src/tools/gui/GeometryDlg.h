#pragma once
// "Raytrace geometry": the shape the current ray file is traced against
// (sphere, box, cylinder, a plane sized from the scene, or an OBJ mesh), its
// step-by-step transform, its display, and the two traces.
//
// The dialog keeps no shape of its own: every handler reads the shape the
// current data set holds at that moment, so a replaced shape, a closed
// document or a switch to another one never leaves it on a destroyed shape.
#include <array>
#include <memory>

#include "tools/RaytraceGeometry.h"
#include "ui/gui/ToolWindow.h"

class IWindowHost;
class DataSet;
class wxButton;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxRadioBox;
class wxSlider;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

// The layout; its handlers only pass the event on.
class GeometryDlg : public CToolDialog {
public:
    GeometryDlg(wxWindow* parent, const wxString& title, const wxSize& size);
    ~GeometryDlg() override;

    wxButton* SphereButton = nullptr;
    wxButton* BoxButton = nullptr;
    wxButton* PlaneButton = nullptr;
    wxButton* CylinderButton = nullptr;
    wxFilePickerCtrl* FilePicker = nullptr;
    std::array<wxStaticText*, 3> ExtentLabels{};
    wxStaticText* DumpedLabel = nullptr;
    wxRadioBox* ScalingMode = nullptr;
    std::array<wxTextCtrl*, 3> ScaleFields{};
    std::array<wxTextCtrl*, 3> TranslateFields{};
    std::array<wxTextCtrl*, 3> RotateFields{};
    wxButton* UpdateButton = nullptr;
    wxToggleButton* ShowGeometryToggle = nullptr;
    wxSlider* TransparencySlider = nullptr;
    wxButton* TraceRaysButton = nullptr;
    wxButton* TraceExportButton = nullptr;

protected:
    virtual void OnActivate(wxActivateEvent& event) { event.Skip(); }
    virtual void OnSphere(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBox(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlane(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCylinder(wxCommandEvent& event) { event.Skip(); }
    virtual void OnObjFileChanged(wxFileDirPickerEvent& event);
    virtual void OnScalingMode(wxCommandEvent& event) { event.Skip(); }
    virtual void OnUpdateTransform(wxCommandEvent& event) { event.Skip(); }
    virtual void OnShowGeometry(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTransparency(wxScrollEvent& event) { event.Skip(); }
    virtual void OnTraceRays(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTraceAndExport(wxCommandEvent& event) { event.Skip(); }
};

class CGeometryDlg final : public GeometryDlg {
public:
    CGeometryDlg(wxWindow* parent, IWindowHost& host);

    // Which transform controls the shape allows (the enable table).
    void EnableTransformControls(bool enable, bool uniformScaleOnly, bool noScale);
    // Picker text, transform fields and slider back to their start.
    void ResetTransformFields();
    // All 20 controls off for a trace, and back as they were.
    void SetTraceControlsEnabled(bool enable);
    // The shape of the current data set, or null.
    std::shared_ptr<CGeometry> CurrentShape() const;
    // Replaces the current data set's shape by `shape` and shows it (the
    // shape dialogs' "Ok" and the plane and OBJ handlers). Nothing without a
    // ray-file data set or a shape.
    void InstallShape(std::shared_ptr<CGeometry> shape);

    bool Traced() const { return traced_; }
    bool Busy() const { return busy_; }

    // For tests: the handlers as the widgets call them.
    void Sphere() {
        wxCommandEvent e;
        OnSphere(e);
    }
    void Box() {
        wxCommandEvent e;
        OnBox(e);
    }
    void Plane() {
        wxCommandEvent e;
        OnPlane(e);
    }
    void Cylinder() {
        wxCommandEvent e;
        OnCylinder(e);
    }
    void PickObjFile(const wxString& path);
    void UpdateTransform() {
        wxCommandEvent e;
        OnUpdateTransform(e);
    }
    void TraceRays() {
        wxCommandEvent e;
        OnTraceRays(e);
    }
    void TraceAndExport() {
        wxCommandEvent e;
        OnTraceAndExport(e);
    }
    void Activate() {
        wxActivateEvent e;
        OnActivate(e);
    }

protected:
    void OnActivate(wxActivateEvent& event) override;
    void OnCloseWindow(wxCloseEvent& event) override;
    void OnSphere(wxCommandEvent& event) override;
    void OnBox(wxCommandEvent& event) override;
    void OnPlane(wxCommandEvent& event) override;
    void OnCylinder(wxCommandEvent& event) override;
    void OnObjFileChanged(wxFileDirPickerEvent& event) override;
    void OnScalingMode(wxCommandEvent& event) override;
    void OnUpdateTransform(wxCommandEvent& event) override;
    void OnShowGeometry(wxCommandEvent& event) override;
    void OnTransparency(wxScrollEvent& event) override;
    void OnTraceRays(wxCommandEvent& event) override;
    void OnTraceAndExport(wxCommandEvent& event) override;

private:
    void SetExtentLabels(const CGeometry* shape);
    void LoadObjFile(const wxString& path);
    void Redraw();
    std::array<wxWindow*, 20> TraceControls() const;

    IWindowHost& host_;
    bool traced_ = false;
    bool busy_ = false;
    std::array<bool, 20> traceControlStates_{};
};
