#pragma once
// The filter panel: the parameters of the eight filters (intensity decade,
// interval and minimum percent; box and sphere; pyramid and cone; plane) on
// the four pages of a notebook, and the "Filter" and "Filter and Reload"
// buttons. `CFiltersFrame` is its layout, `CRayFilter` its behaviour. The 3D
// view reads and edits it through IFilterPanel: the gizmos and the
// right-button aiming write its fields as typing would, and the fields'
// handlers keep the view's handles in step.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "rayfile/Ray.h"
#include "rayfile/RayStatistics.h"
#include "tools/FilterPanelFields.h"
#include "tools/gui/RayFilterPanelLayout.h"
#include "view/FilterPanel.h"
#include "view/WindowHost.h"

class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;
class wxWindow;
class DataSet;
class CViewFrame;
class FilterRegionGizmo;
class IWindowHost;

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
    // Shows the panel for the data set (null: none): the Intensity page
    // only for rays of different fluxes, the page of the step's filter
    // selected, and "Filter and Reload" offered for a filtered file.
    void OpenFor(DataSet* dataSet);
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

    // One filter group: its check box and radios, the controls switched
    // with it, and the fields a step writes, in the order they are written.
    struct FilterGroupControls {
        wxCheckBox* check = nullptr;
        wxRadioButton* normal = nullptr;
        wxRadioButton* negate = nullptr;
        std::vector<wxWindow*> controls;
        std::vector<std::pair<wxTextCtrl*, std::string FilterFieldTexts::*>> fields;
        // The plane group is switched without touching its check box.
        bool switchSetsCheck = true;
    };
    // Indexed by FilterGroup.
    std::array<FilterGroupControls, FilterGroupCount> groups_;

    FilterState state;
    // The Intensity page while it is out of the notebook.
    wxWindow* RemovedIntensityPage = nullptr;
    // The panel the view used before this one (restored when this one goes).
    IFilterPanel* previousPanel_ = nullptr;
    IWindowHost& host_;
};
