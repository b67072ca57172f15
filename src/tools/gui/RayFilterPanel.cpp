/*
 * Runs the ray filter panel. It keeps each filter group's controls consistent with one another,
 * moves field texts to and from a FilterState, runs a filter pass on the current data set, and
 * makes the view's region widgets follow the typed values. The constructor wires the text handlers
 * and fills groups_, the table of each group's check box, radio pair, dependent controls and
 * field-to-text bindings. EnableGroup, GatherFields, GetFilterFlags and WriteFilterState all walk
 * that table. ReadFilterState refreshes the cached state from the fields. OnFilter applies that
 * state, then writes the resulting step back with statsOnly, so only the bounds labels change.
 * Angle and cosine fields update one another through ChangeText, which sets a value without a
 * further event; SetText lets the field's own handlers run.
 */
#include "tools/gui/RayFilterPanel.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/thread.h>

#include <cmath>

#include "rayfile/RayFileDocument.h"
#include "view/DataSet.h"
#include "view/WindowHost.h"
#include "core/NumberText.h"
#include "view/gl/SceneWidgetsGl.h"
#include "view/gl/ViewScene.h"
#include "view/gui/FilterViews.h"
#include "view/gui/ViewFrame.h"

namespace {
// The tab mark of a page with an active filter: a green disc on a
// transparent ground.
const wxBitmap& ActiveTabIcon() {
    // Built once on first use and shared by every panel.
    static const wxBitmap icon = [] {
        wxImage image(12, 12);
        image.InitAlpha();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                // The centre of the 12×12 grid is (5.5, 5.5). Pixels within distance 5 of it
                // (squared 25) are opaque, the rest transparent. For example, (5,5) gives 0.5 and
                // is kept, while (0,0) gives 60.5 and is cleared.
                const double dx = x - 5.5, dy = y - 5.5;
                // Every pixel gets the same colour; the alpha channel alone makes the disc.
                image.SetRGB(x, y, 0x12, 0xCD, 0x10);
                image.SetAlpha(x, y, dx * dx + dy * dy <= 25.0 ? 255 : 0);
            }
        return wxBitmap(image);
    }();
    return icon;
}

double Value(const wxTextCtrl* field) { return ReadFieldDouble(field->GetValue().utf8_string()); }
}  // namespace

// ---- behaviour -----------------------------------------------------------------

CRayFilter::CRayFilter(wxWindow* parent, IWindowHost& host)
    : CFiltersFrame(parent, _("Filters"), wxSize(383, 450)), host_(host) {
    // Stays off until OpenFor finds a filtered data set or a filter pass ends.
    filterAndReloadButton->Disable();
    // Editing a cosine recomputes the two direction angles (OnDirectionCosText).
    for (wxTextCtrl* field : {directionCosXText, directionCosYText, directionCosZText})
        field->Bind(wxEVT_TEXT, &CRayFilter::OnDirectionCosText, this);
    // Any change to a box centre or half-size field moves the box widget at once.
    for (wxTextCtrl* field : {boxXText, boxYText, boxZText, boxXOffsetText, boxYOffsetText, boxZOffsetText})
        field->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateBoxGizmo(); });
    pyramidHorizontalText->Bind(wxEVT_TEXT, &CRayFilter::OnPyramidHorizontalText, this);
    pyramidVerticalText->Bind(wxEVT_TEXT, &CRayFilter::OnPyramidVerticalText, this);
    for (wxTextCtrl* field : {planeHorizontalText, planeVerticalText})
        field->Bind(wxEVT_TEXT, &CRayFilter::OnPlaneAngleText, this);
    using F = FilterFieldTexts;
    // Each entry lists, in order: the check box, the normal radio, the negate radio, the controls
    // enabled with the group, and the (field, text) pairs WriteFilterState writes in the listed
    // order. The plane entry ends in false, so EnableGroup leaves the plane's check box as it is.
    groups_[GroupRadius] = {radiusCheck,
                            radiusNormalRadio,
                            radiusNegateRadio,
                            {intensityFactorText, intensityOffsetText},
                            {{intensityFactorText, &F::intensityFactor}, {intensityOffsetText, &F::intensityOffset}}};
    groups_[GroupInterval] = {intervalCheck,
                              intervalNormalRadio,
                              intervalNegateRadio,
                              {intervalStartText, intervalEndText},
                              {{intervalStartText, &F::intervalStart}, {intervalEndText, &F::intervalEnd}}};
    groups_[GroupMinFlux] = {minFluxCheck,
                             minFluxNormalRadio,
                             minFluxNegateRadio,
                             {minFluxPercentText},
                             {{minFluxPercentText, &F::minFluxPercent}}};
    groups_[GroupBox] = {boxCheck,
                         boxNormalRadio,
                         boxNegateRadio,
                         {boxXText, boxYText, boxZText, boxXOffsetText, boxYOffsetText, boxZOffsetText, resetBoxButton},
                         {{boxXText, &F::boxX},
                          {boxYText, &F::boxY},
                          {boxZText, &F::boxZ},
                          {boxXOffsetText, &F::boxXOffset},
                          {boxYOffsetText, &F::boxYOffset},
                          {boxZOffsetText, &F::boxZOffset}}};
    groups_[GroupSphere] = {sphereCheck,
                            sphereNormalRadio,
                            sphereNegateRadio,
                            {sphereXText, sphereYText, sphereZText, sphereRadiusText, resetSphereButton},
                            {{sphereXText, &F::sphereX},
                             {sphereYText, &F::sphereY},
                             {sphereZText, &F::sphereZ},
                             {sphereRadiusText, &F::sphereRadius}}};
    // The direction the pyramid and the cone share is written with the
    // pyramid, before the offsets that its solid angle is computed with.
    groups_[GroupPyramid] = {pyramidCheck,
                             pyramidNormalRadio,
                             pyramidNegateRadio,
                             {pyramidHorizontalText, pyramidVerticalText},
                             {{directionHorizontalText, &F::directionHorizontal},
                              {directionVerticalText, &F::directionVertical},
                              {pyramidHorizontalText, &F::pyramidHorizontal},
                              {pyramidVerticalText, &F::pyramidVertical}}};
    groups_[GroupCone] = {
        coneCheck, coneNormalRadio, coneNegateRadio, {coneAngleText}, {{coneAngleText, &F::coneAngle}}};
    // The plane's angles come last: each recomputes the cosine fields.
    groups_[GroupPlane] = {planeCheck,
                           planeNormalRadio,
                           planeNegateRadio,
                           {planeHorizontalText, planeVerticalText, planePositionXText, planePositionYText,
                            planePositionZText},
                           {{planePositionXText, &F::planePositionX},
                            {planePositionYText, &F::planePositionY},
                            {planePositionZText, &F::planePositionZ},
                            {planeHorizontalText, &F::planeHorizontal},
                            {planeVerticalText, &F::planeVertical}},
                           false};
    // Registers this panel as the filter panel and keeps the one it replaces.
    previousPanel_ = SetFilterPanel(this);
}

CRayFilter::~CRayFilter() {
    // Restores the earlier panel only if no other panel was registered after this one.
    if (&FilterPanel() == this) SetFilterPanel(previousPanel_);
}

// ---- exchange with FilterState -----------------------------------------------------

namespace {
// Each text of the field model and its control.
struct FieldBinding {
    std::string FilterFieldTexts::*text;
    wxTextCtrl* CFiltersFrame::*control;
};
// Read by GatherFields only. Writing back uses the groups_ bindings, which leave out the cosine
// fields; their handlers derive those from the angles.
const FieldBinding kFieldBindings[] = {
    {&FilterFieldTexts::boxX, &CFiltersFrame::boxXText},
    {&FilterFieldTexts::boxY, &CFiltersFrame::boxYText},
    {&FilterFieldTexts::boxZ, &CFiltersFrame::boxZText},
    {&FilterFieldTexts::boxXOffset, &CFiltersFrame::boxXOffsetText},
    {&FilterFieldTexts::boxYOffset, &CFiltersFrame::boxYOffsetText},
    {&FilterFieldTexts::boxZOffset, &CFiltersFrame::boxZOffsetText},
    {&FilterFieldTexts::sphereX, &CFiltersFrame::sphereXText},
    {&FilterFieldTexts::sphereY, &CFiltersFrame::sphereYText},
    {&FilterFieldTexts::sphereZ, &CFiltersFrame::sphereZText},
    {&FilterFieldTexts::sphereRadius, &CFiltersFrame::sphereRadiusText},
    {&FilterFieldTexts::intensityFactor, &CFiltersFrame::intensityFactorText},
    {&FilterFieldTexts::intensityOffset, &CFiltersFrame::intensityOffsetText},
    {&FilterFieldTexts::intervalStart, &CFiltersFrame::intervalStartText},
    {&FilterFieldTexts::intervalEnd, &CFiltersFrame::intervalEndText},
    {&FilterFieldTexts::minFluxPercent, &CFiltersFrame::minFluxPercentText},
    {&FilterFieldTexts::directionCosX, &CFiltersFrame::directionCosXText},
    {&FilterFieldTexts::directionCosY, &CFiltersFrame::directionCosYText},
    {&FilterFieldTexts::directionCosZ, &CFiltersFrame::directionCosZText},
    {&FilterFieldTexts::directionHorizontal, &CFiltersFrame::directionHorizontalText},
    {&FilterFieldTexts::directionVertical, &CFiltersFrame::directionVerticalText},
    {&FilterFieldTexts::pyramidHorizontal, &CFiltersFrame::pyramidHorizontalText},
    {&FilterFieldTexts::pyramidVertical, &CFiltersFrame::pyramidVerticalText},
    {&FilterFieldTexts::coneAngle, &CFiltersFrame::coneAngleText},
    {&FilterFieldTexts::planeCosX, &CFiltersFrame::planeCosXText},
    {&FilterFieldTexts::planeCosY, &CFiltersFrame::planeCosYText},
    {&FilterFieldTexts::planeCosZ, &CFiltersFrame::planeCosZText},
    {&FilterFieldTexts::planeHorizontal, &CFiltersFrame::planeHorizontalText},
    {&FilterFieldTexts::planeVertical, &CFiltersFrame::planeVerticalText},
    {&FilterFieldTexts::planePositionX, &CFiltersFrame::planePositionXText},
    {&FilterFieldTexts::planePositionY, &CFiltersFrame::planePositionYText},
    {&FilterFieldTexts::planePositionZ, &CFiltersFrame::planePositionZText},
};
}  // namespace

FilterFieldTexts CRayFilter::GatherFields() const {
    FilterFieldTexts fields;
    // Every listed text is read as UTF-8 into its FilterFieldTexts member.
    for (const FieldBinding& b : kFieldBindings) fields.*b.text = (this->*b.control)->GetValue().utf8_string();
    // Only the check box and the negate radio are read; the normal radio is taken as the negate
    // radio's opposite.
    for (int g = 0; g < FilterGroupCount; ++g) {
        fields.checked[size_t(g)] = groups_[size_t(g)].check->GetValue();
        fields.negated[size_t(g)] = groups_[size_t(g)].negate->GetValue();
    }
    return fields;
}

// Only the switches are filled; the texts are left as a default FilterFieldTexts has them.
int CRayFilter::GetFilterFlags() {
    FilterFieldTexts switches;
    for (int g = 0; g < FilterGroupCount; ++g) {
        switches.checked[size_t(g)] = groups_[size_t(g)].check->GetValue();
        switches.negated[size_t(g)] = groups_[size_t(g)].negate->GetValue();
    }
    return FilterFlagsOf(switches);
}

FilterState CRayFilter::ReadFilterState() {
    // Controls belong to the GUI thread; another thread gets the last step read.
    if (wxIsMainThread()) state = FilterStateOfFields(GatherFields());
    return state;
}

void CRayFilter::WriteFilterState(const FilterState& filter, bool statsOnly) {
    // With statsOnly, the controls keep what the user has; only the bounds below are refreshed.
    if (!statsOnly) {
        const FilterFieldTexts f = FieldsOfFilterState(filter);
        for (size_t g = 0; g < groups_.size(); ++g) {
            const FilterGroupControls& group = groups_[g];
            group.check->SetValue(f.checked[g]);
            EnableGroup(FilterGroup(g), f.checked[g]);
            group.negate->SetValue(f.negated[g]);
            group.normal->SetValue(!f.negated[g]);
            // Written as typed: the fields' handlers keep the view's
            // handles, the cosines and the solid angles in step.
            for (const auto& [field, text] : group.fields) SetText(field, f.*text);
        }
        // Tab icons are updated once, after every group's check box is written.
        UpdatePageIcons();
    }
    // The bounds of the rays that passed while a filter is on, else of the
    // data set; a data set without rays leaves a zeroed record, not FLT_MAX.
    RayFileBounds bounds;
    // The switches are read back from the check boxes, so after a statsOnly write they are the
    // user's current ones.
    if (GetFilterFlags() != 0) {
        // Assigns only the RayBounds part of the record.
        static_cast<RayBounds&>(bounds) = BoundsOfStep(filter);
    } else {
        // Zeroed first, so a data set with no rays, or no data set at all, shows zeros.
        bounds.minFlux = bounds.maxFlux = bounds.minX = bounds.maxX = bounds.minY = bounds.maxY = bounds.minZ =
            bounds.maxZ = 0;
        if (const DataSet* dataSet = CurrentDataSet()) dataSet->GetBounds(bounds);
    }
    ShowBounds(bounds);
}

void CRayFilter::Reset() {
    // Writes the default state, then switches every group's controls off regardless of that
    // state's switches.
    WriteFilterState(FilterState(), false);
    for (int g = 0; g < FilterGroupCount; ++g) EnableGroup(FilterGroup(g), false);
}

void CRayFilter::ShowBounds(const RayBounds& bounds) {
    const BoundsTexts texts = FormatBoundsTexts(bounds);
    const std::pair<wxStaticText*, const std::string*> labels[] = {{boxXBoundsLabel, &texts.x},
                                                                   {boxYBoundsLabel, &texts.y},
                                                                   {boxZBoundsLabel, &texts.z},
                                                                   {intensityBoundsLabel, &texts.intensity}};
    for (const auto& [label, text] : labels) {
        label->SetLabel(wxString::FromUTF8(*text));
        label->SetForegroundColour(*wxRED);
    }
    // Relayout and FitInside let longer bound texts reflow and update each page's scroll area.
    for (wxPanel* page : {intensityPage, positionPage}) {
        page->Layout();
        page->FitInside();
    }
}

// ---- groups and pages -----------------------------------------------------------------

void CRayFilter::EnableGroup(FilterGroup group, bool on) {
    const FilterGroupControls& row = groups_[size_t(group)];
    // The check box itself stays enabled, so the group can always be switched back on.
    row.normal->Enable(on);
    row.negate->Enable(on);
    for (wxWindow* control : row.controls) control->Enable(on);
    if (row.switchSetsCheck) row.check->SetValue(on);
    // Pyramid and cone share the direction fields: these stay enabled while either group is
    // checked. For example, unchecking the cone with the pyramid checked leaves them on.
    if (group == GroupPyramid || group == GroupCone) {
        const bool direction = pyramidCheck->GetValue() || coneCheck->GetValue();
        directionHorizontalText->Enable(direction);
        directionVerticalText->Enable(direction);
    }
}

void CRayFilter::OnGroupCheck(FilterGroup group) {
    // Switching one group may switch others too; each (group, on) pair from GroupSwitchesOnCheck
    // is applied in turn.
    for (const auto& [g, on] : GroupSwitchesOnCheck(group, groups_[size_t(group)].check->GetValue()))
        EnableGroup(g, on);
    UpdatePageIcons();
}

void CRayFilter::UpdatePageIcons() {
    std::array<bool, FilterGroupCount> checked{};
    for (int g = 0; g < FilterGroupCount; ++g) checked[size_t(g)] = groups_[size_t(g)].check->GetValue();
    const int pages = int(notebook->GetPageCount());
    // Tabs outside the current page count are skipped; the intensity page may be removed, leaving
    // three.
    for (const auto& [tab, marked] : TabMarks(pages, checked))
        if (tab >= 0 && tab < pages) notebook->SetPageBitmap(size_t(tab), marked ? ActiveTabIcon() : wxNullBitmap);
    // Refresh followed by Update repaints now instead of at the next idle paint.
    Refresh();
    Update();
}

// Page codes differ from tab indices because the intensity tab may be missing; PageCodeOfTab maps
// between them using the page count.
int CRayFilter::GetActivePageCode() { return PageCodeOfTab(notebook->GetSelection(), int(notebook->GetPageCount())); }

bool CRayFilter::SelectPageByCode(int code) {
    const int tab = TabOfPageCode(code, int(notebook->GetPageCount()));
    // An unknown code changes no selection.
    if (tab < 0) return false;
    notebook->SetSelection(size_t(tab));
    return true;
}

void CRayFilter::OnPageChanged(wxAuiNotebookEvent& event) {
    DataSet* dataSet = CurrentDataSet();
    if (!dataSet) return;
    const int code = PageCodeOfTab(event.GetSelection(), int(notebook->GetPageCount()));
    CViewFrame* view = View();
    // The region widget is set up only for the direction and plane pages. It is sized 1.5× the
    // scene extent for direction and 1× for the plane, so an extent of 100 gives 150 or 100.
    if ((code == kDirectionPage || code == kPlanePage) && view && view->Scene().filterRegionGizmo) {
        FilterRegionGizmo& region = *view->Scene().filterRegionGizmo;
        region.pageCode = GetActivePageCode();
        // The direction widget reaches beyond the rays; the plane spans them.
        region.size = float((code == kDirectionPage ? 1.5 : 1.0) * dataSet->GetSceneExtent());
    }
    // The data set learns the page even when there is no view or no region widget.
    dataSet->SetActiveFilterPage(code);
    if (code == kPositionPage && PositionPageSelected) PositionPageSelected();
    if (view) view->Invalidate();
}

void CRayFilter::OpenFor(DataSet* dataSet) {
    // Only a near-field data set counts as having a file here; any other leaves file null, and the
    // intensity page is shown.
    const IFile* file = dataSet && dataSet->Kind == KindNearField ? dataSet->RayFile.get() : nullptr;
    // A single-flux file hides the intensity page.
    ShowIntensityPage(!(file && file->IsSingleFlux()));
    // Tab 0 is the intensity page, or the next page when it has been removed.
    notebook->SetSelection(0);
    if (dataSet) {
        const int page = GetActivePageCode();
        dataSet->SetActiveFilterPage(page);
        if (page & kPositionPage) dataSet->SetDisplayMode(2);
    }
    Show();
    // The file's current filter picks the opening page, checked in order: box or sphere first,
    // then cone or pyramid, then plane.
    if (file) {
        const int flags = file->GetCurrentFilter().flags;
        // A pyramid is a direction filter like the cone: its page opens too.
        if (flags & (BoxFilter | SphereFilter)) SelectPageByCode(kPositionPage);
        else if (flags & (ConusDirectionFilter | PyramidDirectionFilter)) SelectPageByCode(kDirectionPage);
        else if (flags & PlaneFilter) SelectPageByCode(kPlanePage);
    }
    if (dataSet && dataSet->IsFiltered()) filterAndReloadButton->Enable();
}

void CRayFilter::ShowIntensityPage(bool show) {
    // The removed page is reinserted at the front and selected.
    if (show && RemovedIntensityPage) {
        notebook->InsertPage(0, RemovedIntensityPage, _("Intensity"), true);
        RemovedIntensityPage->Show();
        RemovedIntensityPage = nullptr;
    } else if (!show && !RemovedIntensityPage && notebook->GetPageCount() == 4) {
        RemovedIntensityPage = notebook->GetPage(0);
        RemovedIntensityPage->Hide();
        notebook->RemovePage(0);
    }
    // The intensity groups' check boxes follow the page's visibility.
    for (wxCheckBox* check : {radiusCheck, minFluxCheck, intervalCheck}) check->Enable(show);
}

// ---- running filters -------------------------------------------------------------------

void CRayFilter::FilterByDecade(int exponent) {
    // A decade filter is the radius group alone, with factor = exponent and offset 0, for example
    // factor "-3" for exponent -3; interval and minimum flux are switched off.
    EnableGroup(GroupRadius, true);
    EnableGroup(GroupInterval, false);
    EnableGroup(GroupMinFlux, false);
    // ChangeValue writes the texts without text events.
    intensityFactorText->ChangeValue(wxString::FromUTF8(FormatInCLocale("%d", exponent)));
    intensityOffsetText->ChangeValue(_("0"));
    // Sends a button event to filterButton's own handler, so the decade filter takes the same path
    // as a click.
    wxCommandEvent click(wxEVT_BUTTON, filterButton->GetId());
    click.SetEventObject(filterButton);
    filterButton->GetEventHandler()->ProcessEvent(click);
}

void CRayFilter::OnFilter(wxCommandEvent&) {
    // Refreshes state from the fields first, even when no pass follows.
    ReadFilterState();
    DataSet* dataSet = CurrentDataSet();
    // A filter pass yields to the event loop: a second click must not start
    // another pass on the same rays.
    if (!dataSet || dataSet->Filtering) return;
    // FilterStarting's answer is kept and handed to FilterApplied after the pass; without a
    // callback it is false.
    const bool undoListShown = FilterStarting ? FilterStarting() : false;
    FilterViewList::HideAll();
    filterAndReloadButton->Disable();
    host_.DisableAllCommands();
    dataSet->Filtering = true;
    // The pass rebuilds the rays on display in the view's context.
    if (CViewFrame* view = View()) view->MakeContextCurrent();
    // The pass gets a pointer to this copy, not to the member that later reads overwrite.
    const FilterState step = state;
    dataSet->ApplyFilter(&step);
    if (HistogramChanged) HistogramChanged(dataSet->GetCurrentHistogram(), dataSet->GetRayFileType());
    // statsOnly: the controls stay as typed and only the bounds show the new step.
    WriteFilterState(dataSet->GetCurrentFilter(), true);
    if (FilterApplied) FilterApplied(undoListShown);
    // Cleared only after the callbacks, so a click during any of them is still refused.
    dataSet->Filtering = false;
    filterAndReloadButton->Enable();
    if (CViewFrame* view = View()) view->Invalidate();
}

void CRayFilter::OnFilterAndReload(wxCommandEvent&) {
    // The export takes its copy of the panel's step here, on the GUI thread.
    if (DataSet* dataSet = CurrentDataSet()) dataSet->FilterAndReload();
    // Disabled even with no data set; OnFilter or OpenFor turns it back on.
    filterAndReloadButton->Disable();
}

void CRayFilter::OnClose(wxCloseEvent& event) {
    // No handles are drawn while the panel is away.
    if (DataSet* dataSet = CurrentDataSet()) dataSet->SetActiveFilterPage(kIntensityPage);
    // The view is invalidated after hiding, so the next draw sees the new page code.
    CHidingToolWindow::OnCloseWindow(event);
    if (CViewFrame* view = View()) view->Invalidate();
}

// ---- region editing ---------------------------------------------------------------------

void CRayFilter::UpdateBoxGizmo() {
    CViewFrame* view = View();
    if (!view || !view->Scene().moveGizmo) return;
    MoveGizmo& box = *view->Scene().moveGizmo;
    const wxTextCtrl* centres[] = {boxXText, boxYText, boxZText};
    const wxTextCtrl* halves[] = {boxXOffsetText, boxYOffsetText, boxZOffsetText};
    for (int i = 0; i < 3; ++i) {
        // Centres and half-sizes are read from the six fields.
        box.center[i] = Value(centres[i]);
        box.halfSize[i] = Value(halves[i]);
    }
    view->Invalidate();
}

void CRayFilter::UpdateSphereGizmo() {
    CViewFrame* view = View();
    if (!view || !view->Scene().sphereGizmo) return;
    SphereGizmo& sphere = *view->Scene().sphereGizmo;
    sphere.center[0] = Value(sphereXText);
    sphere.center[1] = Value(sphereYText);
    sphere.center[2] = Value(sphereZText);
    // The sphere widget follows the four sphere fields, but only when called; the constructor
    // binds no sphere field to it.
    sphere.radius = Value(sphereRadiusText);
    view->Invalidate();
}

FilterRegionGizmo* CRayFilter::Region() const {
    CViewFrame* view = View();
    // Null when there is no view; the angle handlers then only update the fields.
    return view ? view->Scene().filterRegionGizmo.get() : nullptr;
}

namespace {
// Reads an angle field, wraps a value above `bound` back into range and
// shows the wrapped value without a further event.
double WrappedFieldAngle(CFiltersFrame& frame, wxTextCtrl* field, double bound) {
    const WrappedAngle a = WrapTypedAngle(Value(field), bound);
    // The field is rewritten only when the wrap changed the value; otherwise the typed text stays
    // as it is.
    if (a.rewrite) frame.ChangeText(field, AngleFieldText(a.degrees));
    return a.degrees;
}
}  // namespace

void CRayFilter::OnDirectionHorizontalText(wxCommandEvent&) {
    // Wrap bounds: 360 for the horizontal direction, 180 for the vertical direction and the
    // pyramid horizontal, 90 for the pyramid vertical.
    const double a = WrappedFieldAngle(*this, directionHorizontalText, 360);
    if (FilterRegionGizmo* region = Region()) region->horizontalAngle = a;
    UpdateDirectionCosines();
}

void CRayFilter::OnDirectionVerticalText(wxCommandEvent&) {
    const double a = WrappedFieldAngle(*this, directionVerticalText, 180);
    FilterRegionGizmo* region = Region();
    if (region) region->verticalAngle = a;
    UpdateDirectionCosines();
    // The cosines and solid angle use the exact angle, read from the region before the offset
    // below is applied. The widget then keeps 0.01 less, for example 89.99 for 90.
    ShowPyramidSolidAngle();
    // Kept a hair off the pole, where the widget's horizontal turn is lost.
    if (region) region->verticalAngle = a - 0.01;
}

void CRayFilter::OnPyramidHorizontalText(wxCommandEvent&) {
    const double a = WrappedFieldAngle(*this, pyramidHorizontalText, 180);
    if (FilterRegionGizmo* region = Region()) region->pyramidHorizontalOffset = a;
    ShowPyramidSolidAngle();
}

void CRayFilter::OnPyramidVerticalText(wxCommandEvent&) {
    const double a = WrappedFieldAngle(*this, pyramidVerticalText, 90);
    if (FilterRegionGizmo* region = Region()) region->pyramidVerticalOffset = a;
    ShowPyramidSolidAngle();
}

void CRayFilter::ShowPyramidSolidAngle() {
    // Without a view the fields stand in for the widget's record.
    const FilterRegionGizmo* region = Region();
    // Without a region the three values come straight from the fields.
    const double vertical = region ? region->verticalAngle : Value(directionVerticalText);
    const double horizontalOffset = region ? region->pyramidHorizontalOffset : Value(pyramidHorizontalText);
    const double verticalOffset = region ? region->pyramidVerticalOffset : Value(pyramidVerticalText);
    pyramidSolidAngleLabel->SetLabel(
        wxString::FromUTF8(SolidAngleText(PyramidSolidAngle(vertical, horizontalOffset, verticalOffset))));
    if (CViewFrame* view = View()) view->Invalidate();
}

void CRayFilter::OnConeAngleText(wxCommandEvent&) {
    // Unlike the other angles, the cone angle is used as typed, without wrapping.
    const double a = Value(coneAngleText);
    if (FilterRegionGizmo* region = Region()) region->coneAngle = a;
    coneSolidAngleLabel->SetLabel(wxString::FromUTF8(SolidAngleText(ConeSolidAngle(a))));
    if (CViewFrame* view = View()) view->Invalidate();
}

void CRayFilter::UpdateDirectionCosines() {
    const FilterRegionGizmo* region = Region();
    const double horizontal = region ? region->horizontalAngle : Value(directionHorizontalText);
    const double vertical = region ? region->verticalAngle : Value(directionVerticalText);
    // Written with ChangeText, so OnDirectionCosText does not fire and convert back.
    const auto texts = CosineFieldTexts(horizontal, vertical);
    ChangeText(directionCosXText, texts[0]);
    ChangeText(directionCosYText, texts[1]);
    ChangeText(directionCosZText, texts[2]);
    if (CViewFrame* view = View()) view->Invalidate();
}

void CRayFilter::OnDirectionCosText(wxCommandEvent&) {
    // The reverse of UpdateDirectionCosines: three cosines give the two angles.
    const AnglePair angles = AnglesOfCosines(Value(directionCosXText), Value(directionCosYText),
                                             Value(directionCosZText));
    ChangeText(directionVerticalText, AngleFieldText(angles.vertical));
    ChangeText(directionHorizontalText, AngleFieldText(angles.horizontal));
    if (FilterRegionGizmo* region = Region()) {
        // The region takes the angles as re-read from the fields, so it matches the formatted text
        // shown.
        region->horizontalAngle = Value(directionHorizontalText);
        region->verticalAngle = Value(directionVerticalText);
    }
}

void CRayFilter::OnPlaneAngleText(wxCommandEvent&) { UpdatePlaneCosines(); }

void CRayFilter::UpdatePlaneCosines() {
    // Uses the field texts directly; the plane has no region fields to prefer.
    const auto texts = CosineFieldTexts(Value(planeHorizontalText), Value(planeVerticalText));
    ChangeText(planeCosXText, texts[0]);
    ChangeText(planeCosYText, texts[1]);
    ChangeText(planeCosZText, texts[2]);
    if (CViewFrame* view = View()) view->Invalidate();
}

void CRayFilter::OnResetBox(wxCommandEvent&) {
    // SetValue fires each field's handler, so the box widget is updated after every one of the six
    // fields.
    for (wxTextCtrl* field : {boxXText, boxYText, boxZText, boxXOffsetText, boxYOffsetText, boxZOffsetText})
        field->SetValue(_("0"));
}

void CRayFilter::OnResetSphere(wxCommandEvent&) {
    for (wxTextCtrl* field : {sphereXText, sphereYText, sphereZText, sphereRadiusText}) field->SetValue(_("0"));
}

void CRayFilter::OnResetPlane(wxCommandEvent&) {
    // Only the vertical write fires an event, so the cosines are recomputed once, from both zeroed
    // angles.
    planeHorizontalText->ChangeValue(_("0"));
    planeVerticalText->SetValue(_("0"));
    for (wxTextCtrl* field : {planePositionXText, planePositionYText, planePositionZText}) field->SetValue(_("0"));
}

void CRayFilter::MoveField(wxTextCtrl* field, double delta, bool notBelowZero) {
    // The sum is taken as a float. A non-finite sum, or a negative one when notBelowZero, leaves
    // the field unchanged. For example, 0.5 plus -1 is ignored, while 1.25 plus 0.1 writes
    // "1.3500".
    const float sum = float(Value(field) + delta);
    if (!std::isfinite(sum) || (notBelowZero && sum < 0)) return;
    SetText(field, FormatInCLocale("%.4f", double(sum)));
}

void CRayFilter::GetDirectionAngles(double& horizontal, double& vertical) {
    horizontal = Value(directionHorizontalText);
    vertical = Value(directionVerticalText);
}

void CRayFilter::GetPlaneAngles(double& horizontal, double& vertical) {
    horizontal = Value(planeHorizontalText);
    vertical = Value(planeVerticalText);
}

void CRayFilter::GetPlanePosition(double& x, double& y, double& z) {
    x = Value(planePositionXText);
    y = Value(planePositionYText);
    z = Value(planePositionZText);
}

void CRayFilter::SetDirectionHorizontalAngle(double degrees) {
    // An empty result leaves the field as it was; otherwise the text goes through the field's
    // handlers.
    if (const auto text = DirectionHorizontalFieldText(degrees)) SetText(directionHorizontalText, *text);
}

void CRayFilter::SetDirectionVerticalAngle(double degrees) {
    if (const auto text = DirectionVerticalFieldText(degrees)) SetText(directionVerticalText, *text);
}

void CRayFilter::SetPlaneHorizontalAngle(float degrees) {
    if (const auto text = PlaneHorizontalFieldText(degrees)) SetText(planeHorizontalText, *text);
}

void CRayFilter::SetPlaneVerticalAngle(float degrees) {
    if (const auto text = PlaneVerticalFieldText(degrees)) SetText(planeVerticalText, *text);
}

// Goes through SetText, so the field's handlers run as for a typed change.
void CRayFilter::SetSphereRadiusText(const std::string& text) { SetText(sphereRadiusText, text); }
