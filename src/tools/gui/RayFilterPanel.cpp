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

#include "ui/gui/Validators.h"
#include "view/DataSet.h"
#include "view/WindowHost.h"
#include "core/TextFormat.h"
#include "view/gl/SceneWidgetsGl.h"
#include "view/gl/ViewScene.h"
#include "view/gui/FilterViews.h"
#include "view/gui/ViewFrame.h"

namespace {
// ---- building the layout ---------------------------------------------------

wxStaticText* Label(wxWindow* parent, const wxString& text, long style = 0) {
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, style, "staticText");
}

// A field's length limit holds for typing only. GTK's own limit would also
// cut or refuse what the program writes ("330.0" into a four-character angle
// field), so the keys are counted here instead.
void LimitTyping(wxTextCtrl* field, unsigned long maxLength) {
    field->Bind(wxEVT_CHAR, [field, maxLength](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const bool inserts = key >= WXK_SPACE && key != WXK_DELETE && !event.ControlDown() && !event.AltDown();
        long from = 0, to = 0;
        field->GetSelection(&from, &to);
        if (inserts && field->GetLastPosition() - (to - from) >= long(maxLength)) return;  // swallowed
        event.Skip();
    });
}

wxTextCtrl* NewEdit(wxWindow* parent, const wxString& text) {
    // Narrow by default: GTK's entries would push the rows beyond the panel.
    auto* edit = new wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxSize(50, -1), 0, wxDefaultValidator,
                                "text");
    edit->Disable();
    return edit;
}

// A group box with a vertical sizer, added to `outer`; its controls are
// children of the box.
struct Group {
    wxStaticBoxSizer* sizer;
    wxWindow* box;
};
Group AddGroup(wxWindow* parent, wxSizer* outer, const wxString& label, int proportion = 0) {
    auto* sizer = new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                                       0, "groupBox"),
                                       wxVERTICAL);
    outer->Add(sizer, proportion, wxALL | wxEXPAND, 5);
    return {sizer, sizer->GetStaticBox()};
}

// Check box, "Normal" (starting a radio group, checked, light green) and
// "Negate" (light red); both radios start disabled.
void AddSwitchRow(const Group& group, const wxString& checkLabel, wxCheckBox*& check, wxRadioButton*& normal,
                  wxRadioButton*& negate) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    check = new wxCheckBox(group.box, wxID_ANY, checkLabel, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                           "check");
    normal = new wxRadioButton(group.box, wxID_ANY, _("Normal"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                               wxDefaultValidator, "radioButton");
    normal->SetValue(true);
    normal->SetBackgroundColour(wxColour(128, 255, 128));
    normal->Disable();
    negate = new wxRadioButton(group.box, wxID_ANY, _("Negate"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "radioButton");
    negate->SetBackgroundColour(wxColour(255, 128, 128));
    negate->Disable();
    for (wxWindow* w : {static_cast<wxWindow*>(check), static_cast<wxWindow*>(normal), static_cast<wxWindow*>(negate)})
        row->Add(w, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    group.sizer->Add(row, 0, wxALL, 5);
}

// A row of (label, field) pairs.
// Tighter than the other borders: GTK's labels and entries are wider than
// the panel's width was made for.
void AddFieldRow(const Group& group, std::initializer_list<std::pair<wxString, wxTextCtrl*>> pairs) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& [text, field] : pairs) {
        row->Add(Label(group.box, text), 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        row->Add(field, 1, wxALL, 2);
    }
    group.sizer->Add(row, 0, wxALL | wxEXPAND, 2);
}

// A grid of (label, field) rows; `growable` makes the field column grow.
void AddFieldGrid(const Group& group, std::initializer_list<std::pair<wxString, wxTextCtrl*>> rows, bool growable,
                  int proportion = 0) {
    auto* grid = new wxFlexGridSizer(int(rows.size()), 2, 0, 0);
    if (growable) grid->AddGrowableCol(1);
    for (const auto& [text, field] : rows) {
        grid->Add(Label(group.box, text), 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        grid->Add(field, 0, wxALL | (growable ? wxEXPAND : 0), 2);
    }
    group.sizer->Add(grid, proportion, wxALL | wxEXPAND, 2);
}

// GTK's controls are larger than the panel's size was made for: a page
// scrolls rather than hide its last groups.
wxPanel* NewPage(wxWindow* notebook) {
    auto* page = new wxScrolled<wxPanel>(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxTAB_TRAVERSAL | wxVSCROLL, "panel");
    page->SetScrollRate(0, 10);
    return page;
}

// The tab mark of a page with an active filter: a green disc on a
// transparent ground.
const wxBitmap& ActiveTabIcon() {
    static const wxBitmap icon = [] {
        wxImage image(12, 12);
        image.InitAlpha();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const double dx = x - 5.5, dy = y - 5.5;
                image.SetRGB(x, y, 0x12, 0xCD, 0x10);
                image.SetAlpha(x, y, dx * dx + dy * dy <= 25.0 ? 255 : 0);
            }
        return wxBitmap(image);
    }();
    return icon;
}


double Value(const wxTextCtrl* field) { return ReadFieldDouble(field->GetValue().utf8_string()); }
}  // namespace

// ---- layout ------------------------------------------------------------------

CFiltersFrame::CFiltersFrame(wxWindow* parent, const wxString& title, const wxSize& size)
    : CHidingToolWindow(parent, title, size,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT |
                            wxTAB_TRAVERSAL,
                        "frame") {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVEBORDER));
    auto Edit = [](wxWindow* parent, const wxString& text, unsigned long maxLength = 0) {
        wxTextCtrl* edit = NewEdit(parent, text);
        if (maxLength) LimitTyping(edit, maxLength);
        return edit;
    };
    auto* top = new wxBoxSizer(wxVERTICAL);
    notebook = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    top->Add(notebook, 1, wxALL | wxEXPAND, 5);

    // Intensity
    intensityPage = NewPage(notebook);
    {
        auto* column = new wxBoxSizer(wxVERTICAL);
        const Group outer = AddGroup(intensityPage, column, _("Intensity Filter"), 1);
        intensityBoundsLabel = Label(outer.box, _("Intensity [Min - Max] := [...]"), wxALIGN_CENTRE_HORIZONTAL);
        outer.sizer->Add(intensityBoundsLabel, 0, wxALL | wxEXPAND, 5);

        const Group radius = AddGroup(outer.box, outer.sizer, _("Radius interval"));
        AddSwitchRow(radius, _("Activate"), radiusCheck, radiusNormalRadio, radiusNegateRadio);
        radiusNormalRadio->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        intensityFactorText = Edit(radius.box, "0");
        intensityFactorText->SetValidator(GetIntegerValidator());
        intensityOffsetText = Edit(radius.box, "0");
        intensityOffsetText->SetValidator(GetDigitsValidator());
        AddFieldRow(radius, {{_("Intensity factor(10^x)"), intensityFactorText}, {_("Offset +/-"), intensityOffsetText}});

        const Group interval = AddGroup(outer.box, outer.sizer, _("Interval"));
        AddSwitchRow(interval, _("Activate"), intervalCheck, intervalNormalRadio, intervalNegateRadio);
        intervalStartText = Edit(interval.box, "0", 9);
        intervalStartText->SetValidator(GetFloatValidator());
        intervalEndText = Edit(interval.box, "0", 9);
        intervalEndText->SetValidator(GetFloatValidator());
        AddFieldRow(interval, {{_("Start"), intervalStartText}, {_("End"), intervalEndText}});

        const Group minFlux = AddGroup(outer.box, outer.sizer, _("Minimal lichtstrom"));
        AddSwitchRow(minFlux, _("Activate"), minFluxCheck, minFluxNormalRadio, minFluxNegateRadio);
        minFluxPercentText = Edit(minFlux.box, "0", 4);
        minFluxPercentText->SetValidator(GetUnsignedFloatValidator());
        AddFieldRow(minFlux, {{_("Min lichtstrom (%)"), minFluxPercentText}});
        intensityPage->SetSizer(column);
        intensityPage->FitInside();
    }

    // Position
    positionPage = NewPage(notebook);
    {
        auto* column = new wxBoxSizer(wxVERTICAL);
        const Group outer = AddGroup(positionPage, column, _("Position Filter"), 1);
        const Group box = AddGroup(outer.box, outer.sizer, _("Box Filter"));
        AddSwitchRow(box, _("Active"), boxCheck, boxNormalRadio, boxNegateRadio);
        const std::pair<const char*, wxStaticText**> bounds[] = {{"X[Min - Max] := [...]", &boxXBoundsLabel},
                                                                 {"Y[Min - Max] := [...]", &boxYBoundsLabel},
                                                                 {"Z[Min - Max] := [...]", &boxZBoundsLabel}};
        wxTextCtrl** centres[] = {&boxXText, &boxYText, &boxZText};
        wxTextCtrl** offsets[] = {&boxXOffsetText, &boxYOffsetText, &boxZOffsetText};
        const char* const axes[] = {"X :=", "Y :=", "Z :="};
        for (int i = 0; i < 3; ++i) {
            *bounds[i].second = Label(box.box, _(bounds[i].first), wxALIGN_CENTRE_HORIZONTAL);
            box.sizer->Add(*bounds[i].second, 0, wxALL | wxEXPAND, 5);
            *centres[i] = Edit(box.box, "0", 9);
            (*centres[i])->SetValidator(GetFloatValidator());
            *offsets[i] = Edit(box.box, "0", 9);
            (*offsets[i])->SetValidator(GetUnsignedFloatValidator());
            AddFieldRow(box, {{_(axes[i]), *centres[i]}, {_("Offset +/-"), *offsets[i]}});
        }

        const Group sphere = AddGroup(outer.box, outer.sizer, _("Sphere Filter"));
        AddSwitchRow(sphere, _("Active"), sphereCheck, sphereNormalRadio, sphereNegateRadio);
        sphereXText = Edit(sphere.box, "0", 9);
        sphereYText = Edit(sphere.box, "0", 9);
        sphereZText = Edit(sphere.box, "0", 9);
        for (wxTextCtrl* field : {sphereXText, sphereYText, sphereZText}) field->SetValidator(GetFloatValidator());
        sphereRadiusText = Edit(sphere.box, "0", 9);
        sphereRadiusText->SetValidator(GetUnsignedFloatValidator());
        AddFieldRow(sphere, {{_("X:="), sphereXText}});
        AddFieldRow(sphere, {{_("Y:="), sphereYText}, {_("Radius:="), sphereRadiusText}});
        AddFieldRow(sphere, {{_("Z:="), sphereZText}});

        auto* resets = new wxBoxSizer(wxHORIZONTAL);
        resetBoxButton = new wxButton(positionPage, wxID_ANY, _("Reset box"), wxDefaultPosition, wxDefaultSize, 0,
                                      wxDefaultValidator, "button");
        resetBoxButton->SetToolTip(_("Reset box center to the origin"));
        resetBoxButton->Disable();
        resetSphereButton = new wxButton(positionPage, wxID_ANY, _("Reset sphere"), wxDefaultPosition, wxDefaultSize,
                                         0, wxDefaultValidator, "button");
        resetSphereButton->SetToolTip(_("Reset sphere center to origin"));
        resetSphereButton->Disable();
        resets->Add(resetBoxButton, 0, wxALL, 5);
        resets->Add(resetSphereButton, 0, wxALL, 5);
        column->Add(resets, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
        positionPage->SetSizer(column);
        positionPage->FitInside();
    }

    // Direction
    directionPage = NewPage(notebook);
    {
        auto* column = new wxBoxSizer(wxVERTICAL);
        const Group outer = AddGroup(directionPage, column, _("Angle Filter"), 1);
        auto* representations = new wxBoxSizer(wxHORIZONTAL);
        outer.sizer->Add(representations, 0, wxALL | wxEXPAND, 5);
        const Group cosines = AddGroup(outer.box, representations, _("Cosinus Representation"), 1);
        directionCosXText = Edit(cosines.box, "0");
        directionCosYText = Edit(cosines.box, "0");
        directionCosZText = Edit(cosines.box, "1");
        for (wxTextCtrl* field : {directionCosXText, directionCosYText, directionCosZText})
            field->SetValidator(GetFloatValidator());
        AddFieldGrid(cosines, {{_("CosX"), directionCosXText}, {_("CosY"), directionCosYText},
                               {_("CosZ"), directionCosZText}},
                     true);
        const Group spherical = AddGroup(outer.box, representations, _("Spherical Representation"), 1);
        directionHorizontalText = Edit(spherical.box, "0", 4);
        directionVerticalText = Edit(spherical.box, "0", 4);
        for (wxTextCtrl* field : {directionHorizontalText, directionVerticalText})
            field->SetValidator(GetFloatValidator());
        AddFieldGrid(spherical, {{_("Horiz. Angle"), directionHorizontalText},
                                 {_("Vertic. Angle"), directionVerticalText}},
                     true);

        const Group pyramid = AddGroup(outer.box, outer.sizer, _("Rectangular Pyramid Representation"));
        AddSwitchRow(pyramid, _("Active"), pyramidCheck, pyramidNormalRadio, pyramidNegateRadio);
        pyramidSolidAngleLabel = Label(pyramid.box, _("Solid angle ="));
        pyramid.sizer->Add(pyramidSolidAngleLabel, 0, wxALL, 5);
        pyramidHorizontalText = Edit(pyramid.box, "0", 4);
        pyramidVerticalText = Edit(pyramid.box, "0", 4);
        for (wxTextCtrl* field : {pyramidHorizontalText, pyramidVerticalText})
            field->SetValidator(GetUnsignedFloatValidator());
        AddFieldRow(pyramid, {{_("Horiz. Offset"), pyramidHorizontalText}, {_("Vertic. Offset"), pyramidVerticalText}});

        const Group cone = AddGroup(outer.box, outer.sizer, _("Conus Representation"));
        AddSwitchRow(cone, _("Active"), coneCheck, coneNormalRadio, coneNegateRadio);
        coneSolidAngleLabel = Label(cone.box, _("Solid angle ="));
        cone.sizer->Add(coneSolidAngleLabel, 0, wxALL, 5);
        coneAngleText = Edit(cone.box, "0", 4);
        coneAngleText->SetValidator(GetUnsignedFloatValidator());
        AddFieldRow(cone, {{_("Angle offset"), coneAngleText}});
        directionPage->SetSizer(column);
        directionPage->FitInside();
    }

    // Plane
    planePage = NewPage(notebook);
    {
        auto* column = new wxBoxSizer(wxVERTICAL);
        const Group outer = AddGroup(planePage, column, _("Plane Filter"), 1);
        const Group first{outer.sizer, outer.box};
        AddSwitchRow(first, _("Active"), planeCheck, planeNormalRadio, planeNegateRadio);
        const Group normal = AddGroup(outer.box, outer.sizer, _("Plane Normal"));
        auto* representations = new wxBoxSizer(wxHORIZONTAL);
        normal.sizer->Add(representations, 0, wxALL | wxEXPAND, 5);
        const Group cosines = AddGroup(normal.box, representations, _("Cosinus Representation"), 1);
        planeCosXText = Edit(cosines.box, "0");
        planeCosYText = Edit(cosines.box, "0");
        planeCosZText = Edit(cosines.box, "1");
        AddFieldGrid(cosines, {{_("CosX"), planeCosXText}, {_("CosY"), planeCosYText}, {_("CosZ"), planeCosZText}},
                     true);
        const Group spherical = AddGroup(normal.box, representations, _("Spherical representation"), 1);
        planeHorizontalText = Edit(spherical.box, "0", 4);
        planeVerticalText = Edit(spherical.box, "0", 4);
        for (wxTextCtrl* field : {planeHorizontalText, planeVerticalText}) field->SetValidator(GetFloatValidator());
        AddFieldGrid(spherical, {{_("Horiz. Angle"), planeHorizontalText}, {_("Vertic. Angle"), planeVerticalText}},
                     true);
        const Group position = AddGroup(outer.box, outer.sizer, _("Plane Position"));
        planePositionXText = Edit(position.box, "0", 9);
        planePositionYText = Edit(position.box, "0", 9);
        planePositionZText = Edit(position.box, "0", 9);
        for (wxTextCtrl* field : {planePositionXText, planePositionYText, planePositionZText})
            field->SetValidator(GetFloatValidator());
        AddFieldGrid(position, {{_("X :="), planePositionXText}, {_("Y :="), planePositionYText},
                                {_("Z :="), planePositionZText}},
                     false);
        resetPlaneButton = new wxButton(planePage, wxID_ANY, _("Reset Plane"), wxDefaultPosition, wxDefaultSize, 0,
                                        wxDefaultValidator, "button");
        column->Add(resetPlaneButton, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
        planePage->SetSizer(column);
        planePage->FitInside();
    }

    notebook->AddPage(intensityPage, _("Intensity"), true);
    notebook->AddPage(positionPage, _("Position"), false);
    notebook->AddPage(directionPage, _("Direction"), false);
    notebook->AddPage(planePage, _("Plane"), false);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    filterButton = new wxButton(this, wxID_ANY, _("Filter"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                "button");
    filterAndReloadButton = new wxButton(this, wxID_ANY, _("Filter and Reload"), wxDefaultPosition, wxDefaultSize, 0,
                                         wxDefaultValidator, "button");
    buttons->Add(filterButton, 0, wxALL, 5);
    buttons->Add(filterAndReloadButton, 0, wxALL, 5);
    top->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    SetSizer(top);
    Layout();

    // Bound to virtual handlers: the behaviour class's overrides run.
    auto text = [this](wxTextCtrl* field, void (CFiltersFrame::*handler)(wxCommandEvent&)) {
        field->Bind(wxEVT_TEXT, [this, handler](wxCommandEvent& e) { (this->*handler)(e); });
    };
    auto check = [this](wxCheckBox* box, void (CFiltersFrame::*handler)(wxCommandEvent&)) {
        box->Bind(wxEVT_CHECKBOX, [this, handler](wxCommandEvent& e) { (this->*handler)(e); });
    };
    auto button = [this](wxButton* b, void (CFiltersFrame::*handler)(wxCommandEvent&)) {
        b->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent& e) { (this->*handler)(e); });
    };
    notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent& e) { OnPageChanged(e); });
    check(radiusCheck, &CFiltersFrame::OnRadiusFilterCheck);
    check(intervalCheck, &CFiltersFrame::OnIntervalFilterCheck);
    check(minFluxCheck, &CFiltersFrame::OnMinFluxFilterCheck);
    check(boxCheck, &CFiltersFrame::OnBoxFilterCheck);
    check(sphereCheck, &CFiltersFrame::OnSphereFilterCheck);
    text(sphereXText, &CFiltersFrame::OnSphereXText);
    text(sphereYText, &CFiltersFrame::OnSphereYText);
    text(sphereRadiusText, &CFiltersFrame::OnSphereRadiusText);
    text(sphereZText, &CFiltersFrame::OnSphereZText);
    button(resetBoxButton, &CFiltersFrame::OnResetBox);
    button(resetSphereButton, &CFiltersFrame::OnResetSphere);
    text(directionHorizontalText, &CFiltersFrame::OnDirectionHorizontalText);
    text(directionVerticalText, &CFiltersFrame::OnDirectionVerticalText);
    check(pyramidCheck, &CFiltersFrame::OnPyramidFilterCheck);
    check(coneCheck, &CFiltersFrame::OnConeFilterCheck);
    text(coneAngleText, &CFiltersFrame::OnConeAngleText);
    check(planeCheck, &CFiltersFrame::OnPlaneFilterCheck);
    text(planePositionXText, &CFiltersFrame::OnPlanePositionXText);
    text(planePositionYText, &CFiltersFrame::OnPlanePositionYText);
    text(planePositionZText, &CFiltersFrame::OnPlanePositionZText);
    button(resetPlaneButton, &CFiltersFrame::OnResetPlane);
    button(filterButton, &CFiltersFrame::OnFilter);
    button(filterAndReloadButton, &CFiltersFrame::OnFilterAndReload);
}

void CFiltersFrame::OnPageChanged(wxAuiNotebookEvent& event) { event.Skip(); }

void CFiltersFrame::WriteField(wxTextCtrl* field, const wxString& text, bool sendEvent) {
    if (sendEvent)
        field->SetValue(text);
    else
        field->ChangeValue(text);
}

// ---- behaviour -----------------------------------------------------------------

CRayFilter::CRayFilter(wxWindow* parent, IWindowHost& host)
    : CFiltersFrame(parent, _("Filters"), wxSize(383, 450)), host_(host) {
    filterAndReloadButton->Disable();
    for (wxTextCtrl* field : {directionCosXText, directionCosYText, directionCosZText})
        field->Bind(wxEVT_TEXT, &CRayFilter::OnDirectionCosText, this);
    for (wxTextCtrl* field : {boxXText, boxYText, boxZText, boxXOffsetText, boxYOffsetText, boxZOffsetText})
        field->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateBoxGizmo(); });
    pyramidHorizontalText->Bind(wxEVT_TEXT, &CRayFilter::OnPyramidHorizontalText, this);
    pyramidVerticalText->Bind(wxEVT_TEXT, &CRayFilter::OnPyramidVerticalText, this);
    for (wxTextCtrl* field : {planeHorizontalText, planeVerticalText})
        field->Bind(wxEVT_TEXT, &CRayFilter::OnPlaneAngleText, this);
    previousPanel_ = SetFilterPanel(this);
}

CRayFilter::~CRayFilter() {
    if (&FilterPanel() == this) SetFilterPanel(previousPanel_);
}

wxCheckBox* CRayFilter::GroupCheck(FilterGroup group) const {
    const std::array<wxCheckBox*, FilterGroupCount> checks = {radiusCheck, intervalCheck, minFluxCheck, boxCheck,
                                                             sphereCheck, pyramidCheck,  coneCheck,    planeCheck};
    return checks[size_t(group)];
}

wxRadioButton* CRayFilter::GroupNegate(FilterGroup group) const {
    const std::array<wxRadioButton*, FilterGroupCount> radios = {
        radiusNegateRadio, intervalNegateRadio, minFluxNegateRadio, boxNegateRadio,
        sphereNegateRadio, pyramidNegateRadio,  coneNegateRadio,    planeNegateRadio};
    return radios[size_t(group)];
}

wxRadioButton* CRayFilter::GroupNormal(FilterGroup group) const {
    const std::array<wxRadioButton*, FilterGroupCount> radios = {
        radiusNormalRadio, intervalNormalRadio, minFluxNormalRadio, boxNormalRadio,
        sphereNormalRadio, pyramidNormalRadio,  coneNormalRadio,    planeNormalRadio};
    return radios[size_t(group)];
}

// ---- exchange with FilterState -----------------------------------------------------

namespace {
// Each text of the field model and its control.
struct FieldBinding {
    std::string FilterFieldTexts::*text;
    wxTextCtrl* CFiltersFrame::*control;
};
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
    for (const FieldBinding& b : kFieldBindings) fields.*b.text = (this->*b.control)->GetValue().utf8_string();
    for (int g = 0; g < FilterGroupCount; ++g) {
        fields.checked[size_t(g)] = GroupCheck(FilterGroup(g))->GetValue();
        fields.negated[size_t(g)] = GroupNegate(FilterGroup(g))->GetValue();
    }
    return fields;
}

int CRayFilter::GetFilterFlags() {
    FilterFieldTexts switches;
    for (int g = 0; g < FilterGroupCount; ++g) {
        switches.checked[size_t(g)] = GroupCheck(FilterGroup(g))->GetValue();
        switches.negated[size_t(g)] = GroupNegate(FilterGroup(g))->GetValue();
    }
    return FilterFlagsOf(switches);
}

FilterState CRayFilter::ReadFilterState() {
    // Controls belong to the GUI thread; another thread gets the last step read.
    if (wxIsMainThread()) state = FilterStateOfFields(GatherFields());
    return state;
}

void CRayFilter::WriteFilterState(const FilterState& filter, bool statsOnly) {
    if (!statsOnly) {
        const FilterFieldTexts f = FieldsOfFilterState(filter);
        auto radios = [&](FilterGroup g) {
            GroupNegate(g)->SetValue(f.negated[size_t(g)]);
            GroupNormal(g)->SetValue(!f.negated[size_t(g)]);
        };
        auto group = [&](FilterGroup g) {
            GroupCheck(g)->SetValue(f.checked[size_t(g)]);
            EnableGroup(g, f.checked[size_t(g)]);
        };
        group(GroupBox);
        radios(GroupBox);
        for (auto [field, text] : {std::pair{boxXText, &f.boxX}, {boxYText, &f.boxY}, {boxZText, &f.boxZ},
                                   {boxXOffsetText, &f.boxXOffset}, {boxYOffsetText, &f.boxYOffset},
                                   {boxZOffsetText, &f.boxZOffset}})
            SetText(field, *text);
        group(GroupSphere);
        radios(GroupSphere);
        for (auto [field, text] : {std::pair{sphereXText, &f.sphereX}, {sphereYText, &f.sphereY},
                                   {sphereZText, &f.sphereZ}, {sphereRadiusText, &f.sphereRadius}})
            SetText(field, *text);
        coneCheck->SetValue(f.checked[GroupCone]);
        pyramidCheck->SetValue(f.checked[GroupPyramid]);
        EnableGroup(GroupCone, f.checked[GroupCone]);
        EnableGroup(GroupPyramid, f.checked[GroupPyramid]);
        // The angles as the record holds them: their handlers wrap them.
        SetText(directionHorizontalText, AngleFieldText(filter.horizontalAngle));
        SetText(directionVerticalText, AngleFieldText(filter.verticalAngle));
        SetText(pyramidHorizontalText, f.pyramidHorizontal);
        SetText(pyramidVerticalText, f.pyramidVertical);
        SetText(coneAngleText, f.coneAngle);
        radios(GroupPyramid);
        radios(GroupCone);
        group(GroupRadius);
        radios(GroupRadius);
        SetText(intensityFactorText, f.intensityFactor);
        SetText(intensityOffsetText, f.intensityOffset);
        group(GroupInterval);
        radios(GroupInterval);
        SetText(intervalStartText, f.intervalStart);
        SetText(intervalEndText, f.intervalEnd);
        group(GroupMinFlux);
        radios(GroupMinFlux);
        SetText(minFluxPercentText, f.minFluxPercent);
        planeCheck->SetValue(f.checked[GroupPlane]);
        EnableGroup(GroupPlane, f.checked[GroupPlane]);
        radios(GroupPlane);
        SetText(planePositionXText, f.planePositionX);
        SetText(planePositionYText, f.planePositionY);
        SetText(planePositionZText, f.planePositionZ);
        SetText(planeHorizontalText, f.planeHorizontal);
        SetText(planeVerticalText, f.planeVertical);
        UpdatePageIcons();
    }
    // The bounds of the rays that passed while a filter is on, else of the
    // data set; a data set without rays leaves a zeroed record, not FLT_MAX.
    RayFileBounds bounds;
    if (GetFilterFlags() != 0) {
        static_cast<RayBounds&>(bounds) = BoundsOfStep(filter);
    } else {
        bounds.minFlux = bounds.maxFlux = bounds.minX = bounds.maxX = bounds.minY = bounds.maxY = bounds.minZ =
            bounds.maxZ = 0;
        if (const DataSet* dataSet = CurrentDataSet()) dataSet->GetBounds(bounds);
    }
    ShowBounds(bounds);
}

void CRayFilter::Reset() {
    WriteFilterState(FilterState(), false);
    for (FilterGroup g : {GroupRadius, GroupInterval, GroupMinFlux, GroupBox, GroupSphere, GroupCone, GroupPyramid,
                          GroupPlane})
        EnableGroup(g, false);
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
    for (wxPanel* page : {intensityPage, positionPage}) {
        page->Layout();
        page->FitInside();
    }
}

// ---- groups and pages -----------------------------------------------------------------

void CRayFilter::EnableGroup(FilterGroup group, bool on) {
    std::vector<wxWindow*> controls = {GroupNormal(group), GroupNegate(group)};
    switch (group) {
        case GroupRadius: controls.insert(controls.end(), {intensityFactorText, intensityOffsetText}); break;
        case GroupInterval: controls.insert(controls.end(), {intervalStartText, intervalEndText}); break;
        case GroupMinFlux: controls.push_back(minFluxPercentText); break;
        case GroupBox:
            controls.insert(controls.end(), {boxXText, boxYText, boxZText, boxXOffsetText, boxYOffsetText,
                                             boxZOffsetText, resetBoxButton});
            break;
        case GroupSphere:
            controls.insert(controls.end(), {sphereXText, sphereYText, sphereZText, sphereRadiusText,
                                             resetSphereButton});
            break;
        case GroupPyramid: controls.insert(controls.end(), {pyramidHorizontalText, pyramidVerticalText}); break;
        case GroupCone: controls.push_back(coneAngleText); break;
        case GroupPlane:
            controls.insert(controls.end(), {planeHorizontalText, planeVerticalText, planePositionXText,
                                             planePositionYText, planePositionZText});
            break;
        default: break;
    }
    for (wxWindow* control : controls) control->Enable(on);
    if (group != GroupPlane) GroupCheck(group)->SetValue(on);
    if (group == GroupPyramid || group == GroupCone) {
        const bool direction = pyramidCheck->GetValue() || coneCheck->GetValue();
        directionHorizontalText->Enable(direction);
        directionVerticalText->Enable(direction);
    }
}

void CRayFilter::OnGroupCheck(FilterGroup group) {
    for (const auto& [g, on] : GroupSwitchesOnCheck(group, GroupCheck(group)->GetValue())) EnableGroup(g, on);
    UpdatePageIcons();
}

void CRayFilter::UpdatePageIcons() {
    std::array<bool, FilterGroupCount> checked{};
    for (int g = 0; g < FilterGroupCount; ++g) checked[size_t(g)] = GroupCheck(FilterGroup(g))->GetValue();
    const int pages = int(notebook->GetPageCount());
    for (const auto& [tab, marked] : TabMarks(pages, checked))
        if (tab >= 0 && tab < pages) notebook->SetPageBitmap(size_t(tab), marked ? ActiveTabIcon() : wxNullBitmap);
    Refresh();
    Update();
}

int CRayFilter::GetActivePageCode() { return PageCodeOfTab(notebook->GetSelection(), int(notebook->GetPageCount())); }

bool CRayFilter::SelectPageByCode(int code) {
    const int tab = TabOfPageCode(code, int(notebook->GetPageCount()));
    if (tab < 0) return false;
    notebook->SetSelection(size_t(tab));
    return true;
}

void CRayFilter::OnPageChanged(wxAuiNotebookEvent& event) {
    DataSet* dataSet = CurrentDataSet();
    if (!dataSet) return;
    const int code = PageCodeOfTab(event.GetSelection(), int(notebook->GetPageCount()));
    CViewFrame* view = View();
    if ((code == kDirectionPage || code == kPlanePage) && view && view->Scene().filterRegionGizmo) {
        FilterRegionGizmo& region = *view->Scene().filterRegionGizmo;
        region.pageCode = GetActivePageCode();
        // The direction widget reaches beyond the rays; the plane spans them.
        region.size = float((code == kDirectionPage ? 1.5 : 1.0) * dataSet->GetSceneExtent());
    }
    dataSet->SetActiveFilterPage(code);
    if (code == kPositionPage && PositionPageSelected) PositionPageSelected();
    if (view) view->Invalidate();
}

void CRayFilter::ShowIntensityPage(bool show) {
    if (show && RemovedIntensityPage) {
        notebook->InsertPage(0, RemovedIntensityPage, _("Intensity"), true);
        RemovedIntensityPage->Show();
        RemovedIntensityPage = nullptr;
    } else if (!show && !RemovedIntensityPage && notebook->GetPageCount() == 4) {
        RemovedIntensityPage = notebook->GetPage(0);
        RemovedIntensityPage->Hide();
        notebook->RemovePage(0);
    }
    for (wxCheckBox* check : {radiusCheck, minFluxCheck, intervalCheck}) check->Enable(show);
}

// ---- running filters -------------------------------------------------------------------

void CRayFilter::FilterByDecade(int exponent) {
    EnableGroup(GroupRadius, true);
    EnableGroup(GroupInterval, false);
    EnableGroup(GroupMinFlux, false);
    intensityFactorText->ChangeValue(wxString::FromUTF8(FormatGlText("%d", exponent)));
    intensityOffsetText->ChangeValue(_("0"));
    wxCommandEvent click(wxEVT_BUTTON, filterButton->GetId());
    click.SetEventObject(filterButton);
    filterButton->GetEventHandler()->ProcessEvent(click);
}

void CRayFilter::OnFilter(wxCommandEvent&) {
    ReadFilterState();
    DataSet* dataSet = CurrentDataSet();
    // A filter pass yields to the event loop: a second click must not start
    // another pass on the same rays.
    if (!dataSet || dataSet->Filtering) return;
    const bool undoListShown = FilterStarting ? FilterStarting() : false;
    FilterViewList::HideAll();
    filterAndReloadButton->Disable();
    host_.DisableAllCommands();
    dataSet->Filtering = true;
    // The pass rebuilds the rays on display in the view's context.
    if (CViewFrame* view = View()) view->MakeContextCurrent();
    const FilterState step = state;
    dataSet->ApplyFilter(&step);
    if (HistogramChanged) HistogramChanged(dataSet->GetCurrentHistogram(), dataSet->GetRayFileType());
    WriteFilterState(dataSet->GetCurrentFilter(), true);
    if (FilterApplied) FilterApplied(undoListShown);
    dataSet->Filtering = false;
    filterAndReloadButton->Enable();
    if (CViewFrame* view = View()) view->Invalidate();
}

void CRayFilter::OnFilterAndReload(wxCommandEvent&) {
    // The export takes its copy of the panel's step here, on the GUI thread.
    if (DataSet* dataSet = CurrentDataSet()) dataSet->FilterAndReload();
    filterAndReloadButton->Disable();
}

void CRayFilter::OnClose(wxCloseEvent& event) {
    // No handles are drawn while the panel is away.
    if (DataSet* dataSet = CurrentDataSet()) dataSet->SetActiveFilterPage(kIntensityPage);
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
    sphere.radius = Value(sphereRadiusText);
    view->Invalidate();
}

FilterRegionGizmo* CRayFilter::Region() const {
    CViewFrame* view = View();
    return view ? view->Scene().filterRegionGizmo.get() : nullptr;
}

namespace {
// Reads an angle field, wraps a value above `bound` back into range and
// shows the wrapped value without a further event.
double WrappedFieldAngle(CFiltersFrame& frame, wxTextCtrl* field, double bound) {
    const WrappedAngle a = WrapTypedAngle(Value(field), bound);
    if (a.rewrite) frame.ChangeText(field, AngleFieldText(a.degrees));
    return a.degrees;
}
}  // namespace

void CRayFilter::OnDirectionHorizontalText(wxCommandEvent&) {
    const double a = WrappedFieldAngle(*this, directionHorizontalText, 360);
    if (FilterRegionGizmo* region = Region()) region->horizontalAngle = a;
    UpdateDirectionCosines();
}

void CRayFilter::OnDirectionVerticalText(wxCommandEvent&) {
    const double a = WrappedFieldAngle(*this, directionVerticalText, 180);
    FilterRegionGizmo* region = Region();
    if (region) region->verticalAngle = a;
    UpdateDirectionCosines();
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
    const double vertical = region ? region->verticalAngle : Value(directionVerticalText);
    const double horizontalOffset = region ? region->pyramidHorizontalOffset : Value(pyramidHorizontalText);
    const double verticalOffset = region ? region->pyramidVerticalOffset : Value(pyramidVerticalText);
    pyramidSolidAngleLabel->SetLabel(
        wxString::FromUTF8(SolidAngleText(PyramidSolidAngle(vertical, horizontalOffset, verticalOffset))));
    if (CViewFrame* view = View()) view->Invalidate();
}

void CRayFilter::OnConeAngleText(wxCommandEvent&) {
    const double a = Value(coneAngleText);
    if (FilterRegionGizmo* region = Region()) region->coneAngle = a;
    coneSolidAngleLabel->SetLabel(wxString::FromUTF8(SolidAngleText(ConeSolidAngle(a))));
    if (CViewFrame* view = View()) view->Invalidate();
}

void CRayFilter::UpdateDirectionCosines() {
    const FilterRegionGizmo* region = Region();
    const double horizontal = region ? region->horizontalAngle : Value(directionHorizontalText);
    const double vertical = region ? region->verticalAngle : Value(directionVerticalText);
    const auto texts = CosineFieldTexts(horizontal, vertical);
    ChangeText(directionCosXText, texts[0]);
    ChangeText(directionCosYText, texts[1]);
    ChangeText(directionCosZText, texts[2]);
    if (CViewFrame* view = View()) view->Invalidate();
}

void CRayFilter::OnDirectionCosText(wxCommandEvent&) {
    const AnglePair angles = AnglesOfCosines(Value(directionCosXText), Value(directionCosYText),
                                             Value(directionCosZText));
    ChangeText(directionVerticalText, AngleFieldText(angles.vertical));
    ChangeText(directionHorizontalText, AngleFieldText(angles.horizontal));
    if (FilterRegionGizmo* region = Region()) {
        region->horizontalAngle = Value(directionHorizontalText);
        region->verticalAngle = Value(directionVerticalText);
    }
}

void CRayFilter::OnPlaneAngleText(wxCommandEvent&) { UpdatePlaneCosines(); }

void CRayFilter::UpdatePlaneCosines() {
    const auto texts = CosineFieldTexts(Value(planeHorizontalText), Value(planeVerticalText));
    ChangeText(planeCosXText, texts[0]);
    ChangeText(planeCosYText, texts[1]);
    ChangeText(planeCosZText, texts[2]);
    if (CViewFrame* view = View()) view->Invalidate();
}

void CRayFilter::OnResetBox(wxCommandEvent&) {
    for (wxTextCtrl* field : {boxXText, boxYText, boxZText, boxXOffsetText, boxYOffsetText, boxZOffsetText})
        field->SetValue(_("0"));
}

void CRayFilter::OnResetSphere(wxCommandEvent&) {
    for (wxTextCtrl* field : {sphereXText, sphereYText, sphereZText, sphereRadiusText}) field->SetValue(_("0"));
}

void CRayFilter::OnResetPlane(wxCommandEvent&) {
    planeHorizontalText->ChangeValue(_("0"));
    planeVerticalText->SetValue(_("0"));
    for (wxTextCtrl* field : {planePositionXText, planePositionYText, planePositionZText}) field->SetValue(_("0"));
}

void CRayFilter::MoveField(wxTextCtrl* field, double delta, bool notBelowZero) {
    const float sum = float(Value(field) + delta);
    if (!std::isfinite(sum) || (notBelowZero && sum < 0)) return;
    SetText(field, FormatGlText("%.4f", double(sum)));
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

void CRayFilter::SetSphereRadiusText(const std::string& text) { SetText(sphereRadiusText, text); }
