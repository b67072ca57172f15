#pragma once
// The filter panel: the parameters of the eight filters (intensity decade,
// interval and minimum percent; box and sphere; pyramid and cone; plane) on
// the four pages of a notebook, and the "Filter" and "Filter and Reload"
// buttons. `CFiltersFrame` is its layout, `CRayFilter` its behaviour. The 3D
// view reads and edits it through IFilterPanel: the gizmos and the
// right-button aiming write its fields as typing would, and the fields'
// handlers keep the view's handles in step.
#include <wx/minifram.h>

#include <array>
#include <functional>

#include "rayfile/Ray.h"
#include "rayfile/RayStatistics.h"
#include "tools/FilterPanelFields.h"
#include "ui/gui/ToolWindow.h"
#include "view/FilterPanel.h"
#include "view/WindowHost.h"

class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxButton;
class wxCheckBox;
class wxPanel;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;
class DataSet;
class CViewFrame;
class FilterRegionGizmo;
class IWindowHost;

// The controls, their first look and their bindings; every handler passes
// its event on until the behaviour class overrides it.
class CFiltersFrame : public CHidingToolWindow<wxMiniFrame> {
public:
    CFiltersFrame(wxWindow* parent, const wxString& title, const wxSize& size);

    wxAuiNotebook* notebook = nullptr;
    wxPanel* intensityPage = nullptr;
    wxPanel* positionPage = nullptr;
    wxPanel* directionPage = nullptr;
    wxPanel* planePage = nullptr;

    wxStaticText* intensityBoundsLabel = nullptr;
    wxCheckBox* radiusCheck = nullptr;
    wxRadioButton* radiusNormalRadio = nullptr;
    wxRadioButton* radiusNegateRadio = nullptr;
    wxTextCtrl* intensityFactorText = nullptr;
    wxTextCtrl* intensityOffsetText = nullptr;
    wxCheckBox* intervalCheck = nullptr;
    wxRadioButton* intervalNormalRadio = nullptr;
    wxRadioButton* intervalNegateRadio = nullptr;
    wxTextCtrl* intervalStartText = nullptr;
    wxTextCtrl* intervalEndText = nullptr;
    wxCheckBox* minFluxCheck = nullptr;
    wxRadioButton* minFluxNormalRadio = nullptr;
    wxRadioButton* minFluxNegateRadio = nullptr;
    wxTextCtrl* minFluxPercentText = nullptr;

    wxCheckBox* boxCheck = nullptr;
    wxRadioButton* boxNormalRadio = nullptr;
    wxRadioButton* boxNegateRadio = nullptr;
    wxStaticText* boxXBoundsLabel = nullptr;
    wxStaticText* boxYBoundsLabel = nullptr;
    wxStaticText* boxZBoundsLabel = nullptr;
    wxTextCtrl* boxXText = nullptr;
    wxTextCtrl* boxYText = nullptr;
    wxTextCtrl* boxZText = nullptr;
    wxTextCtrl* boxXOffsetText = nullptr;
    wxTextCtrl* boxYOffsetText = nullptr;
    wxTextCtrl* boxZOffsetText = nullptr;
    wxCheckBox* sphereCheck = nullptr;
    wxRadioButton* sphereNormalRadio = nullptr;
    wxRadioButton* sphereNegateRadio = nullptr;
    wxTextCtrl* sphereXText = nullptr;
    wxTextCtrl* sphereYText = nullptr;
    wxTextCtrl* sphereZText = nullptr;
    wxTextCtrl* sphereRadiusText = nullptr;
    wxButton* resetBoxButton = nullptr;
    wxButton* resetSphereButton = nullptr;

    wxTextCtrl* directionCosXText = nullptr;
    wxTextCtrl* directionCosYText = nullptr;
    wxTextCtrl* directionCosZText = nullptr;
    wxTextCtrl* directionHorizontalText = nullptr;
    wxTextCtrl* directionVerticalText = nullptr;
    wxCheckBox* pyramidCheck = nullptr;
    wxRadioButton* pyramidNormalRadio = nullptr;
    wxRadioButton* pyramidNegateRadio = nullptr;
    wxStaticText* pyramidSolidAngleLabel = nullptr;
    wxTextCtrl* pyramidHorizontalText = nullptr;
    wxTextCtrl* pyramidVerticalText = nullptr;
    wxCheckBox* coneCheck = nullptr;
    wxRadioButton* coneNormalRadio = nullptr;
    wxRadioButton* coneNegateRadio = nullptr;
    wxStaticText* coneSolidAngleLabel = nullptr;
    wxTextCtrl* coneAngleText = nullptr;

    wxCheckBox* planeCheck = nullptr;
    wxRadioButton* planeNormalRadio = nullptr;
    wxRadioButton* planeNegateRadio = nullptr;
    wxTextCtrl* planeCosXText = nullptr;
    wxTextCtrl* planeCosYText = nullptr;
    wxTextCtrl* planeCosZText = nullptr;
    wxTextCtrl* planeHorizontalText = nullptr;
    wxTextCtrl* planeVerticalText = nullptr;
    wxTextCtrl* planePositionXText = nullptr;
    wxTextCtrl* planePositionYText = nullptr;
    wxTextCtrl* planePositionZText = nullptr;
    wxButton* resetPlaneButton = nullptr;

    wxButton* filterButton = nullptr;
    wxButton* filterAndReloadButton = nullptr;

    // Writes a field whatever its length limit, with or without the
    // text-updated event.
    void WriteField(wxTextCtrl* field, const wxString& text, bool sendEvent);
    void SetText(wxTextCtrl* field, const std::string& text) { WriteField(field, wxString::FromUTF8(text), true); }
    void ChangeText(wxTextCtrl* field, const std::string& text) { WriteField(field, wxString::FromUTF8(text), false); }

protected:
    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
    virtual void OnPageChanged(wxAuiNotebookEvent& event);
    virtual void OnRadiusFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnIntervalFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMinFluxFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBoxFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSphereFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSphereXText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSphereYText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSphereRadiusText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSphereZText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnResetBox(wxCommandEvent& event) { event.Skip(); }
    virtual void OnResetSphere(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDirectionHorizontalText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDirectionVerticalText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPyramidFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnConeFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnConeAngleText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlaneFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlanePositionXText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlanePositionYText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlanePositionZText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnResetPlane(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFilter(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFilterAndReload(wxCommandEvent& event) { event.Skip(); }

private:
    // The close request reaches the virtual OnClose.
    void OnCloseWindow(wxCloseEvent& event) override { OnClose(event); }
};

class CRayFilter : public CFiltersFrame, public IFilterPanel {
public:
    CRayFilter(wxWindow* parent, IWindowHost& host);
    ~CRayFilter() override;

    // IFilterPanel
    int GetFilterFlags() override;
    void GetDirectionAngles(double& horizontal, double& vertical) override;
    void GetPlaneAngles(double& horizontal, double& vertical) override;
    void GetPlanePosition(double& x, double& y, double& z) override;
    // The step the controls describe, result fields at their defaults. Only
    // the GUI thread reads the controls; any other thread gets the step of
    // the last read (an export takes its copy on the GUI thread when it starts).
    FilterState ReadFilterState() override;
    void MoveBoxX(double delta) override { MoveField(boxXText, delta, false); }
    void MoveBoxY(double delta) override { MoveField(boxYText, delta, false); }
    void MoveBoxZ(double delta) override { MoveField(boxZText, delta, false); }
    void GrowBoxX(double delta) override { MoveField(boxXOffsetText, delta, true); }
    void GrowBoxY(double delta) override { MoveField(boxYOffsetText, delta, true); }
    void GrowBoxZ(double delta) override { MoveField(boxZOffsetText, delta, true); }
    void MoveSphereX(double delta) override { MoveField(sphereXText, delta, false); }
    void MoveSphereY(double delta) override { MoveField(sphereYText, delta, false); }
    void MoveSphereZ(double delta) override { MoveField(sphereZText, delta, false); }
    void SetSphereRadiusText(const std::string& text) override;
    int GetActivePageCode() override;
    // Aimed by the view's right button; a value that is not finite changes nothing.
    void SetDirectionHorizontalAngle(double degrees) override;
    void SetDirectionVerticalAngle(double degrees) override;
    void SetPlaneHorizontalAngle(float degrees) override;
    void SetPlaneVerticalAngle(float degrees) override;

    // Shows every parameter and switch of the step (unless `statsOnly`),
    // then the bounds: of the rays that passed the step while a filter is
    // switched on, else of the current data set.
    void WriteFilterState(const FilterState& filter, bool statsOnly);
    // A default step with every filter off.
    void Reset();
    void ShowBounds(const RayBounds& bounds);
    // Puts the Intensity page back first (true) or takes it out (false).
    void ShowIntensityPage(bool show);
    // Selects the page of that code; false when the notebook lacks it.
    bool SelectPageByCode(int code);
    // The decade filter on `exponent` alone, offset 0, then "Filter".
    void FilterByDecade(int exponent);
    // What the fields hold now, as texts.
    FilterFieldTexts GatherFields() const;

    // Set by the main window. Before a filter runs: hides the windows that
    // would show a stale step, true when the undo list was among them. After
    // it ran: the new step's histogram, then the rest of the windows (the
    // undo list shown again when it was).
    std::function<bool()> FilterStarting;
    std::function<void(const HistogramBin* bins, int rayFileType)> HistogramChanged;
    std::function<void(bool undoListWasShown)> FilterApplied;
    // When the Position page becomes the selected page.
    std::function<void()> PositionPageSelected;

protected:
    void OnClose(wxCloseEvent& event) override;
    void OnPageChanged(wxAuiNotebookEvent& event) override;
    void OnRadiusFilterCheck(wxCommandEvent&) override { OnGroupCheck(GroupRadius); }
    void OnIntervalFilterCheck(wxCommandEvent&) override { OnGroupCheck(GroupInterval); }
    void OnMinFluxFilterCheck(wxCommandEvent&) override { OnGroupCheck(GroupMinFlux); }
    void OnBoxFilterCheck(wxCommandEvent&) override { OnGroupCheck(GroupBox); }
    void OnSphereFilterCheck(wxCommandEvent&) override { OnGroupCheck(GroupSphere); }
    void OnPyramidFilterCheck(wxCommandEvent&) override { OnGroupCheck(GroupPyramid); }
    void OnConeFilterCheck(wxCommandEvent&) override { OnGroupCheck(GroupCone); }
    void OnPlaneFilterCheck(wxCommandEvent&) override { OnGroupCheck(GroupPlane); }
    void OnSphereXText(wxCommandEvent&) override { UpdateSphereGizmo(); }
    void OnSphereYText(wxCommandEvent&) override { UpdateSphereGizmo(); }
    void OnSphereZText(wxCommandEvent&) override { UpdateSphereGizmo(); }
    void OnSphereRadiusText(wxCommandEvent&) override { UpdateSphereGizmo(); }
    void OnResetBox(wxCommandEvent& event) override;
    void OnResetSphere(wxCommandEvent& event) override;
    void OnDirectionHorizontalText(wxCommandEvent& event) override;
    void OnDirectionVerticalText(wxCommandEvent& event) override;
    void OnConeAngleText(wxCommandEvent& event) override;
    void OnResetPlane(wxCommandEvent& event) override;
    void OnFilter(wxCommandEvent& event) override;
    void OnFilterAndReload(wxCommandEvent& event) override;

private:
    CViewFrame* View() const { return host_.GetView(); }
    DataSet* CurrentDataSet() const { return host_.GetCurrentDataSet(); }
    FilterRegionGizmo* Region() const;
    void MoveField(wxTextCtrl* field, double delta, bool notBelowZero);
    void EnableGroup(FilterGroup group, bool on);
    void OnGroupCheck(FilterGroup group);
    void UpdatePageIcons();
    void UpdateBoxGizmo();
    void UpdateSphereGizmo();
    void OnPyramidHorizontalText(wxCommandEvent& event);
    void OnPyramidVerticalText(wxCommandEvent& event);
    void OnDirectionCosText(wxCommandEvent& event);
    void OnPlaneAngleText(wxCommandEvent& event);
    void UpdateDirectionCosines();
    void UpdatePlaneCosines();
    void ShowPyramidSolidAngle();
    wxCheckBox* GroupCheck(FilterGroup group) const;
    wxRadioButton* GroupNegate(FilterGroup group) const;
    wxRadioButton* GroupNormal(FilterGroup group) const;

    FilterState state;
    // The Intensity page while it is out of the notebook.
    wxWindow* RemovedIntensityPage = nullptr;
    // The panel the view used before this one (restored when this one goes).
    IFilterPanel* previousPanel_ = nullptr;
    IWindowHost& host_;
};
