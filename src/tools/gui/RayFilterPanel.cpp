#include "tools/gui/RayFilterPanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

#include "tools/FilterPanelFields.h"
#include "view/DataSet.h"
#include "view/WindowHost.h"
#include "core/TextFormat.h"
#include "view/gui/FilterViews.h"
#include "view/gui/ViewFrame.h"

namespace {
constexpr double kRadiansPerDegree = M_PI / 180.0;

struct PageDef {
    const char* name;
    int code;
    std::initializer_list<CRayFilter::Switch> switches;
    std::initializer_list<std::pair<CRayFilter::Field, const char*>> fields;
};

const PageDef kPages[] = {
    {"Intensity",
     4,
     {CRayFilter::Decade, CRayFilter::Interval, CRayFilter::Percent},
     {{CRayFilter::DecadeExponent, "Decade exponent"},
      {CRayFilter::IntervalStart, "Interval start"},
      {CRayFilter::IntervalEnd, "Interval end"},
      {CRayFilter::MinPercent, "Minimum percent"}}},
    {"Position",
     1,
     {CRayFilter::Box, CRayFilter::Sphere},
     {{CRayFilter::BoxCenterX, "Box centre X"},
      {CRayFilter::BoxCenterY, "Box centre Y"},
      {CRayFilter::BoxCenterZ, "Box centre Z"},
      {CRayFilter::BoxHalfX, "Box half size X"},
      {CRayFilter::BoxHalfY, "Box half size Y"},
      {CRayFilter::BoxHalfZ, "Box half size Z"},
      {CRayFilter::SphereCenterX, "Sphere centre X"},
      {CRayFilter::SphereCenterY, "Sphere centre Y"},
      {CRayFilter::SphereCenterZ, "Sphere centre Z"},
      {CRayFilter::SphereRadius, "Sphere radius"}}},
    {"Direction",
     2,
     {CRayFilter::Cone, CRayFilter::Pyramid},
     {{CRayFilter::DirectionHorizontal, "Horizontal angle"},
      {CRayFilter::DirectionVertical, "Vertical angle"},
      {CRayFilter::ConeAngle, "Cone angle"},
      {CRayFilter::PyramidHorizontalOffset, "Horizontal offset"},
      {CRayFilter::PyramidVerticalOffset, "Vertical offset"}}},
    {"Plane",
     8,
     {CRayFilter::Plane},
     {{CRayFilter::PlaneHorizontal, "Horizontal angle"},
      {CRayFilter::PlaneVertical, "Vertical angle"},
      {CRayFilter::PlaneX, "Position X"},
      {CRayFilter::PlaneY, "Position Y"},
      {CRayFilter::PlaneZ, "Position Z"}}},
};

const char* const kSwitchLabels[CRayFilter::SwitchCount] = {"Box",      "Sphere", "Decade",  "Interval",
                                                            "Percent",  "Cone",   "Pyramid", "Plane"};
const int32_t kSwitchFlags[CRayFilter::SwitchCount] = {BoxFilter,               SphereFilter,
                                                       IntensityRadiusFilter,   IntensityIntervalFilter,
                                                       IntensityProcentFilter,  ConusDirectionFilter,
                                                       PyramidDirectionFilter,  PlaneFilter};

void UnitFromAngles(double horizontal, double vertical, double out[3]) {
    const double h = horizontal * kRadiansPerDegree, v = vertical * kRadiansPerDegree;
    out[0] = std::sin(v) * std::cos(h);
    out[1] = std::sin(v) * std::sin(h);
    out[2] = std::cos(v);
}
}  // namespace

CRayFilter::CRayFilter(wxWindow* parent, IWindowHost& host)
    : CToolFrame(parent, _("Ray filter tools"), wxSize(330, 430)), host_(host) {
    Notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    for (const PageDef& def : kPages) {
        auto* page = new wxPanel(Notebook, wxID_ANY);
        auto* column = new wxBoxSizer(wxVERTICAL);
        auto* switches = new wxBoxSizer(wxHORIZONTAL);
        for (Switch s : def.switches) {
            Switches[s] = new wxCheckBox(page, wxID_ANY, _(kSwitchLabels[s]));
            switches->Add(Switches[s], 0, wxALL, 3);
        }
        column->Add(switches, 0, wxALL, 2);
        auto* grid = new wxFlexGridSizer(2, 3, 5);
        grid->AddGrowableCol(1);
        for (const auto& [field, label] : def.fields) {
            grid->Add(new wxStaticText(page, wxID_ANY, _(label)), 0, wxALIGN_CENTER_VERTICAL);
            Fields[field] = new wxTextCtrl(page, wxID_ANY, "0.0");
            grid->Add(Fields[field], 1, wxEXPAND);
            if (def.code == 1) Fields[field]->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateGizmos(); });
        }
        column->Add(grid, 1, wxALL | wxEXPAND, 5);
        page->SetSizer(column);
        Notebook->AddPage(page, _(def.name));
        if (def.code == 4) IntensityPage = page;
    }
    BoundsLabel = new wxStaticText(this, wxID_ANY, wxEmptyString);
    FilterButton = new wxButton(this, wxID_ANY, _("Filter"));
    FilterAndReloadButton = new wxButton(this, wxID_ANY, _("Filter and Reload"));
    FilterAndReloadButton->Disable();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(FilterButton, 1, wxALL, 3);
    buttons->Add(FilterAndReloadButton, 1, wxALL, 3);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(Notebook, 1, wxEXPAND);
    sizer->Add(BoundsLabel, 0, wxALL | wxEXPAND, 3);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizer(sizer);
    Layout();

    FilterButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFilter(); });
    FilterAndReloadButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (DataSet* dataSet = host_.GetCurrentDataSet()) dataSet->FilterAndReload();
    });
    Notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CRayFilter::OnPageChanged, this);
    SetFilterPanel(this);
}

CRayFilter::~CRayFilter() {
    if (&FilterPanel() == this) SetFilterPanel(nullptr);
}

double CRayFilter::FieldValue(Field field) const {
    double value = 0;
    // Unparsable text reads as 0, as an empty field does.
    if (!Fields[field]->GetValue().ToCDouble(&value)) value = 0;
    return value;
}

void CRayFilter::SetField(Field field, const std::string& text) { Fields[field]->SetValue(wxString::FromUTF8(text)); }

int CRayFilter::GetFilterFlags() {
    int flags = 0;
    for (int s = 0; s < SwitchCount; ++s)
        if (Switches[s]->GetValue()) flags |= kSwitchFlags[s];
    return flags;
}

void CRayFilter::GetDirectionAngles(double& horizontal, double& vertical) {
    horizontal = FieldValue(DirectionHorizontal);
    vertical = FieldValue(DirectionVertical);
}

void CRayFilter::GetPlaneAngles(double& horizontal, double& vertical) {
    horizontal = FieldValue(PlaneHorizontal);
    vertical = FieldValue(PlaneVertical);
}

void CRayFilter::GetPlanePosition(double& x, double& y, double& z) {
    x = FieldValue(PlaneX);
    y = FieldValue(PlaneY);
    z = FieldValue(PlaneZ);
}

FilterState CRayFilter::ReadFilterState() {
    State = FilterState();
    for (int i = 0; i < 3; ++i) {
        State.boxCenter[i] = float(FieldValue(Field(BoxCenterX + i)));
        State.boxHalfSize[i] = float(FieldValue(Field(BoxHalfX + i)));
        State.sphereCenter[i] = float(FieldValue(Field(SphereCenterX + i)));
        State.planePoint[i] = FieldValue(Field(PlaneX + i));
    }
    State.sphereRadius = float(FieldValue(SphereRadius));
    State.decadeExponent = int32_t(FieldValue(DecadeExponent));
    State.intervalStart = float(FieldValue(IntervalStart));
    State.intervalEnd = float(FieldValue(IntervalEnd));
    State.minPercent = float(FieldValue(MinPercent));
    State.horizontalAngle = float(FieldValue(DirectionHorizontal));
    State.verticalAngle = float(FieldValue(DirectionVertical));
    State.coneAngle = float(FieldValue(ConeAngle));
    State.horizontalOffset = float(FieldValue(PyramidHorizontalOffset));
    State.verticalOffset = float(FieldValue(PyramidVerticalOffset));
    UnitFromAngles(State.horizontalAngle, State.verticalAngle, State.direction);
    UnitFromAngles(FieldValue(PlaneHorizontal), FieldValue(PlaneVertical), State.planeNormal);
    State.flags = GetFilterFlags();
    return State;
}

void CRayFilter::WriteFilterState(const FilterState& state, bool statisticsOnly) {
    if (!statisticsOnly) {
        auto put = [this](Field field, double value) { Fields[field]->ChangeValue(FormatGlText("%.4f", value)); };
        for (int i = 0; i < 3; ++i) {
            put(Field(BoxCenterX + i), state.boxCenter[i]);
            put(Field(BoxHalfX + i), state.boxHalfSize[i]);
            put(Field(SphereCenterX + i), state.sphereCenter[i]);
            put(Field(PlaneX + i), state.planePoint[i]);
        }
        put(SphereRadius, state.sphereRadius);
        Fields[DecadeExponent]->ChangeValue(wxString::Format("%d", int(state.decadeExponent)));
        put(IntervalStart, state.intervalStart);
        put(IntervalEnd, state.intervalEnd);
        put(MinPercent, state.minPercent);
        put(DirectionHorizontal, state.horizontalAngle);
        put(DirectionVertical, state.verticalAngle);
        put(ConeAngle, state.coneAngle);
        put(PyramidHorizontalOffset, state.horizontalOffset);
        put(PyramidVerticalOffset, state.verticalOffset);
        for (int s = 0; s < SwitchCount; ++s) Switches[s]->SetValue((state.flags & kSwitchFlags[s]) != 0);
        UpdateGizmos();
    }
    State = state;
}

void CRayFilter::Reset() { WriteFilterState(FilterState(), false); }

void CRayFilter::ShowBounds(const RayFileBounds& bounds) {
    BoundsLabel->SetLabel(wxString::FromUTF8(FormatGlText("X %g .. %g  Y %g .. %g  Z %g .. %g", bounds.minX,
                                                          bounds.maxX, bounds.minY, bounds.maxY, bounds.minZ,
                                                          bounds.maxZ)));
}

void CRayFilter::ShowIntensityPage(bool show) {
    const int index = Notebook->FindPage(IntensityPage);
    if (show && index == wxNOT_FOUND)
        Notebook->InsertPage(0, IntensityPage, _("Intensity"));
    else if (!show && index != wxNOT_FOUND)
        Notebook->RemovePage(size_t(index));
    IntensityPage->Show(show);
    for (Switch s : {Decade, Interval, Percent}) Switches[s]->Enable(show);
}

int CRayFilter::GetActivePageCode() {
    const int selection = Notebook->GetSelection();
    if (selection == wxNOT_FOUND) return 0;
    const wxString name = Notebook->GetPageText(size_t(selection));
    for (const PageDef& def : kPages)
        if (name == _(def.name)) return def.code;
    return 0;
}

bool CRayFilter::SelectPageByCode(int code) {
    for (const PageDef& def : kPages) {
        if (def.code != code) continue;
        for (size_t i = 0; i < Notebook->GetPageCount(); ++i)
            if (Notebook->GetPageText(i) == _(def.name)) {
                Notebook->SetSelection(i);
                return true;
            }
    }
    return false;
}

void CRayFilter::SetDirectionHorizontalAngle(double degrees) {
    if (const auto text = DirectionHorizontalFieldText(degrees)) SetField(DirectionHorizontal, *text);
}

void CRayFilter::SetDirectionVerticalAngle(double degrees) {
    if (const auto text = DirectionVerticalFieldText(degrees)) SetField(DirectionVertical, *text);
}

void CRayFilter::SetPlaneHorizontalAngle(float degrees) {
    if (const auto text = PlaneHorizontalFieldText(degrees)) SetField(PlaneHorizontal, *text);
}

void CRayFilter::SetPlaneVerticalAngle(float degrees) {
    if (const auto text = PlaneVerticalFieldText(degrees)) SetField(PlaneVertical, *text);
}

void CRayFilter::SetSphereRadiusText(const std::string& text) { SetField(SphereRadius, text); }

void CRayFilter::MoveField(Field field, double delta, bool notBelowZero) {
    const float sum = float(FieldValue(field) + delta);
    if (!std::isfinite(sum) || (notBelowZero && sum < 0)) return;
    SetField(field, FormatGlText("%.4f", double(sum)));
}

void CRayFilter::OnFilter() {
    DataSet* dataSet = host_.GetCurrentDataSet();
    // A filter pass yields to the event loop: a second click must not
    // start another pass on the same rays.
    if (!dataSet || dataSet->Filtering) return;
    dataSet->Filtering = true;
    FilterViewList::HideAll();
    const FilterState step = ReadFilterState();
    // The pass rebuilds the rays on display in the view's context.
    if (CViewFrame* view = host_.GetView()) view->MakeContextCurrent();
    dataSet->ApplyFilter(&step);
    dataSet->Filtering = false;
    if (FilterApplied) FilterApplied();
}

void CRayFilter::UpdateGizmos() {
    CViewFrame* view = host_.GetView();
    if (!view) return;
    CViewScene& scene = view->Scene();
    for (int i = 0; i < 3; ++i) {
        if (scene.moveGizmo) {
            scene.moveGizmo->center[i] = FieldValue(Field(BoxCenterX + i));
            scene.moveGizmo->halfSize[i] = FieldValue(Field(BoxHalfX + i));
        }
        if (scene.sphereGizmo) scene.sphereGizmo->center[i] = FieldValue(Field(SphereCenterX + i));
    }
    if (scene.sphereGizmo) scene.sphereGizmo->radius = FieldValue(SphereRadius);
    view->Invalidate();
}

void CRayFilter::OnPageChanged(wxBookCtrlEvent& event) {
    event.Skip();
    const int code = GetActivePageCode();
    CViewFrame* view = host_.GetView();
    DataSet* dataSet = host_.GetCurrentDataSet();
    // The view shows the handles or the outline of the page being edited.
    if (dataSet) dataSet->SetActiveFilterPage(code);
    if (view && (code == 2 || code == 8) && view->Scene().filterRegionGizmo) {
        FilterRegionGizmo& region = *view->Scene().filterRegionGizmo;
        region.pageCode = code;
        if (dataSet && (dataSet->RayFile || dataSet->FarField)) region.size = 1.5f * dataSet->GetSceneExtent();
    }
    if (view) view->Invalidate();
    if (code == 1 && PositionPageSelected) PositionPageSelected();
}
