/*
 * Builds the filter panel's widgets: four scrolled notebook pages of nested group boxes, each
 * filter group holding a check box, a Normal/Negate radio pair and narrow numeric fields, plus the
 * Filter and Filter and Reload buttons under the notebook. Helpers in the anonymous namespace make
 * labels, fields, boxes, switch rows and field rows or grids, and each helper takes a Group so
 * nested boxes keep their controls as children of the right box. The constructor fills the frame's
 * control members, adds the pages in order, then binds events to the frame's virtual handlers.
 * WriteField sets a field's text either with or without raising its text event.
 */
#include "tools/gui/RayFilterPanelLayout.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/gui/Validators.h"

namespace {
// ---- building the layout ---------------------------------------------------

wxStaticText* Label(wxWindow* parent, const wxString& text, long style = 0) {
    // Each label gets the fixed window name "staticText", just as the other helpers name their
    // windows "text", "check", "radioButton" or "button".
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, style, "staticText");
}

// A field's length limit holds for typing only. GTK's own limit would also
// cut or refuse what the program writes ("330.0" into a four-character angle
// field), so the keys are counted here instead.
void LimitTyping(wxTextCtrl* field, unsigned long maxLength) {
    // The handler runs before the control inserts the key, so a return without Skip drops the key
    // and the text stays unchanged.
    field->Bind(wxEVT_CHAR, [field, maxLength](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // Codes below WXK_SPACE (Backspace, Tab, Enter), Delete and any Ctrl or Alt combination
        // never count as inserting, so they pass even when the field is full.
        const bool inserts = key >= WXK_SPACE && key != WXK_DELETE && !event.ControlDown() && !event.AltDown();
        long from = 0, to = 0;
        field->GetSelection(&from, &to);
        // A selection is replaced by the key, so its length is freed first. With a limit of 4 and
        // "12.5" in the field: with nothing selected, 4 - 0 >= 4 and the key is dropped; with two
        // characters selected, 4 - 2 = 2 < 4 and the key passes.
        if (inserts && field->GetLastPosition() - (to - from) >= long(maxLength)) return;  // swallowed
        event.Skip();
    });
}

wxTextCtrl* NewEdit(wxWindow* parent, const wxString& text) {
    // Narrow by default: GTK's entries would push the rows beyond the panel.
    auto* edit = new wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxSize(50, -1), 0, wxDefaultValidator,
                                "text");
    // Every field starts disabled, and nothing in this file enables one.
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
    // The box is a child of `parent`, and the returned box becomes the parent of the group's
    // controls, so wxStaticBoxSizer finds its contents inside its own box.
    auto* sizer = new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                                       "groupBox"),
                                       wxVERTICAL);
    // Only the outermost group of a page is given proportion 1, so it stretches down the page's
    // column; nested groups keep their natural height.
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
    // Normal starts the radio group through wxRB_GROUP. Negate, created next without a style,
    // joins that group and so starts unchecked.
    normal->SetValue(true);
    normal->SetBackgroundColour(wxColour(128, 255, 128));
    normal->Disable();
    negate = new wxRadioButton(group.box, wxID_ANY, _("Negate"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "radioButton");
    negate->SetBackgroundColour(wxColour(255, 128, 128));
    negate->Disable();
    // The casts give the initializer list one element type, since the three pointers have
    // different control types.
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
        // Each pair is a label and then its field. The field has proportion 1, so all fields in a
        // row share the spare width equally.
        row->Add(Label(group.box, text), 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        row->Add(field, 1, wxALL, 2);
    }
    group.sizer->Add(row, 0, wxALL | wxEXPAND, 2);
}

// A grid of (label, field) rows; `growable` makes the field column grow.
void AddFieldGrid(const Group& group, std::initializer_list<std::pair<wxString, wxTextCtrl*>> rows, bool growable,
                  int proportion = 0) {
    // One row per pair and two columns, label then field: the three cosine pairs make a 3×2 grid.
    auto* grid = new wxFlexGridSizer(int(rows.size()), 2, 0, 0);
    // Only the field column can grow. With `growable` false, as for the plane position, the fields
    // keep the 50-pixel width NewEdit gives them.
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
    // Only vertical scrolling is allowed. The scroll rate 0 gives no horizontal steps, and each
    // vertical step is 10 pixels.
    auto* page = new wxScrolled<wxPanel>(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxTAB_TRAVERSAL | wxVSCROLL, "panel");
    page->SetScrollRate(0, 10);
    return page;
}
}  // namespace

// ---- layout ------------------------------------------------------------------

CFiltersFrame::CFiltersFrame(wxWindow* parent, const wxString& title, const wxSize& size)
    : CHidingToolWindow(parent, title, size,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT |
                            wxTAB_TRAVERSAL,
                        "frame") {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVEBORDER));
    // A `maxLength` of 0 means no typing limit. The radius fields and all cosine fields are made
    // this way.
    auto Edit = [](wxWindow* parent, const wxString& text, unsigned long maxLength = 0) {
        wxTextCtrl* edit = NewEdit(parent, text);
        if (maxLength) LimitTyping(edit, maxLength);
        return edit;
    };
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The pages are built first and added to the notebook only after all four exist.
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
        // Of all the radios, only this one gets the system button-text colour as its foreground.
        radiusNormalRadio->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        intensityFactorText = Edit(radius.box, "0");
        intensityFactorText->SetValidator(GetIntegerValidator());
        intensityOffsetText = Edit(radius.box, "0");
        // The factor uses the integer validator and the offset uses the digits validator; the two
        // come from different Validators.h factories.
        intensityOffsetText->SetValidator(GetDigitsValidator());
        AddFieldRow(radius,
                    {{_("Intensity factor(10^x)"), intensityFactorText}, {_("Offset +/-"), intensityOffsetText}});

        const Group interval = AddGroup(outer.box, outer.sizer, _("Interval"));
        AddSwitchRow(interval, _("Activate"), intervalCheck, intervalNormalRadio, intervalNegateRadio);
        // Typing stops at 9 characters, but text written by the program is not cut.
        intervalStartText = Edit(interval.box, "0", 9);
        intervalStartText->SetValidator(GetFloatValidator());
        intervalEndText = Edit(interval.box, "0", 9);
        intervalEndText->SetValidator(GetFloatValidator());
        AddFieldRow(interval, {{_("Start"), intervalStartText}, {_("End"), intervalEndText}});

        const Group minFlux = AddGroup(outer.box, outer.sizer, _("Minimal lichtstrom"));
        AddSwitchRow(minFlux, _("Activate"), minFluxCheck, minFluxNormalRadio, minFluxNegateRadio);
        // A percent field allows at most 4 typed characters.
        minFluxPercentText = Edit(minFlux.box, "0", 4);
        minFluxPercentText->SetValidator(GetUnsignedFloatValidator());
        AddFieldRow(minFlux, {{_("Min lichtstrom (%)"), minFluxPercentText}});
        intensityPage->SetSizer(column);
        // FitInside must come after SetSizer. It sets the scrolled page's virtual size from the
        // sizer, so a scrollbar appears once the groups are taller than the page.
        intensityPage->FitInside();
    }

    // Position
    positionPage = NewPage(notebook);
    {
        auto* column = new wxBoxSizer(wxVERTICAL);
        const Group outer = AddGroup(positionPage, column, _("Position Filter"), 1);
        const Group box = AddGroup(outer.box, outer.sizer, _("Box Filter"));
        AddSwitchRow(box, _("Active"), boxCheck, boxNormalRadio, boxNegateRadio);
        // Each bounds label is paired with the address of its member, so the loop below fills all
        // three members. The texts are placeholders until bounds are shown.
        const std::pair<const char*, wxStaticText**> bounds[] = {{"X[Min - Max] := [...]", &boxXBoundsLabel},
                                                                 {"Y[Min - Max] := [...]", &boxYBoundsLabel},
                                                                 {"Z[Min - Max] := [...]", &boxZBoundsLabel}};
        wxTextCtrl** centres[] = {&boxXText, &boxYText, &boxZText};
        wxTextCtrl** offsets[] = {&boxXOffsetText, &boxYOffsetText, &boxZOffsetText};
        const char* const axes[] = {"X :=", "Y :=", "Z :="};
        // `i` picks the same axis in all four arrays: i = 0 makes boxXBoundsLabel, boxXText and
        // boxXOffsetText, then their row.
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
        // The sphere fields sit in three rows, with the radius beside Y in the middle row.
        AddFieldRow(sphere, {{_("X:="), sphereXText}});
        AddFieldRow(sphere, {{_("Y:="), sphereYText}, {_("Radius:="), sphereRadiusText}});
        AddFieldRow(sphere, {{_("Z:="), sphereZText}});

        auto* resets = new wxBoxSizer(wxHORIZONTAL);
        // The reset buttons are children of the page, not of a group box, and they sit in the page
        // column below the Position Filter group.
        resetBoxButton = new wxButton(positionPage, wxID_ANY, _("Reset box"), wxDefaultPosition, wxDefaultSize, 0,
                                      wxDefaultValidator, "button");
        resetBoxButton->SetToolTip(_("Reset box center to the origin"));
        // Both reset buttons start disabled, like the fields.
        resetBoxButton->Disable();
        resetSphereButton = new wxButton(positionPage, wxID_ANY, _("Reset sphere"), wxDefaultPosition, wxDefaultSize, 0,
                                         wxDefaultValidator, "button");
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
        // The cosine and spherical groups share this horizontal sizer with proportion 1 each, so
        // they split the width equally.
        auto* representations = new wxBoxSizer(wxHORIZONTAL);
        outer.sizer->Add(representations, 0, wxALL | wxEXPAND, 5);
        const Group cosines = AddGroup(outer.box, representations, _("Cosinus Representation"), 1);
        directionCosXText = Edit(cosines.box, "0");
        directionCosYText = Edit(cosines.box, "0");
        // The direction starts at the cosines (0, 0, 1) and the angles (0, 0).
        directionCosZText = Edit(cosines.box, "1");
        for (wxTextCtrl* field : {directionCosXText, directionCosYText, directionCosZText})
            field->SetValidator(GetFloatValidator());
        AddFieldGrid(cosines,
                     {{_("CosX"), directionCosXText}, {_("CosY"), directionCosYText}, {_("CosZ"), directionCosZText}},
                     true);
        const Group spherical = AddGroup(outer.box, representations, _("Spherical Representation"), 1);
        // The limit of 4 applies only to keys typed. The program may write longer texts here, such
        // as "330.0".
        directionHorizontalText = Edit(spherical.box, "0", 4);
        directionVerticalText = Edit(spherical.box, "0", 4);
        for (wxTextCtrl* field : {directionHorizontalText, directionVerticalText})
            field->SetValidator(GetFloatValidator());
        AddFieldGrid(spherical,
                     {{_("Horiz. Angle"), directionHorizontalText}, {_("Vertic. Angle"), directionVerticalText}}, true);

        const Group pyramid = AddGroup(outer.box, outer.sizer, _("Rectangular Pyramid Representation"));
        AddSwitchRow(pyramid, _("Active"), pyramidCheck, pyramidNormalRadio, pyramidNegateRadio);
        // The label's text ends at "=", with no value yet.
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
        // This wraps the Plane Filter box itself rather than making a nested box, so the plane's
        // switch row sits directly inside it.
        const Group first{outer.sizer, outer.box};
        AddSwitchRow(first, _("Active"), planeCheck, planeNormalRadio, planeNegateRadio);
        const Group normal = AddGroup(outer.box, outer.sizer, _("Plane Normal"));
        auto* representations = new wxBoxSizer(wxHORIZONTAL);
        normal.sizer->Add(representations, 0, wxALL | wxEXPAND, 5);
        const Group cosines = AddGroup(normal.box, representations, _("Cosinus Representation"), 1);
        planeCosXText = Edit(cosines.box, "0");
        planeCosYText = Edit(cosines.box, "0");
        // The plane normal starts at the cosines (0, 0, 1), as the direction does.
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
        AddFieldGrid(
            position,
            {{_("X :="), planePositionXText}, {_("Y :="), planePositionYText}, {_("Z :="), planePositionZText}}, false);
        // Unlike the box and sphere resets, Reset Plane is not disabled at creation.
        resetPlaneButton = new wxButton(planePage, wxID_ANY, _("Reset Plane"), wxDefaultPosition, wxDefaultSize, 0,
                                        wxDefaultValidator, "button");
        column->Add(resetPlaneButton, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
        planePage->SetSizer(column);
        planePage->FitInside();
    }

    // The order of AddPage sets the tab order: Intensity, Position, Direction, Plane. The `true`
    // selects Intensity.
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
    // Layout runs once after the whole sizer tree is set.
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
    // This goes through the virtual OnPageChanged. The base version only skips, so the event keeps
    // propagating.
    notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent& e) { OnPageChanged(e); });
    check(radiusCheck, &CFiltersFrame::OnRadiusFilterCheck);
    check(intervalCheck, &CFiltersFrame::OnIntervalFilterCheck);
    check(minFluxCheck, &CFiltersFrame::OnMinFluxFilterCheck);
    check(boxCheck, &CFiltersFrame::OnBoxFilterCheck);
    check(sphereCheck, &CFiltersFrame::OnSphereFilterCheck);
    // All four sphere fields are bound to text handlers. None of the box fields get a text handler
    // in this constructor.
    text(sphereXText, &CFiltersFrame::OnSphereXText);
    text(sphereYText, &CFiltersFrame::OnSphereYText);
    text(sphereRadiusText, &CFiltersFrame::OnSphereRadiusText);
    text(sphereZText, &CFiltersFrame::OnSphereZText);
    button(resetBoxButton, &CFiltersFrame::OnResetBox);
    button(resetSphereButton, &CFiltersFrame::OnResetSphere);
    // Of the direction fields, only the two angle fields are bound here. The cosine, pyramid and
    // plane angle fields raise wxEVT_TEXT with no handler bound in this constructor.
    text(directionHorizontalText, &CFiltersFrame::OnDirectionHorizontalText);
    text(directionVerticalText, &CFiltersFrame::OnDirectionVerticalText);
    check(pyramidCheck, &CFiltersFrame::OnPyramidFilterCheck);
    check(coneCheck, &CFiltersFrame::OnConeFilterCheck);
    text(coneAngleText, &CFiltersFrame::OnConeAngleText);
    check(planeCheck, &CFiltersFrame::OnPlaneFilterCheck);
    // Each of the three plane position fields gets its own handler.
    text(planePositionXText, &CFiltersFrame::OnPlanePositionXText);
    text(planePositionYText, &CFiltersFrame::OnPlanePositionYText);
    text(planePositionZText, &CFiltersFrame::OnPlanePositionZText);
    button(resetPlaneButton, &CFiltersFrame::OnResetPlane);
    button(filterButton, &CFiltersFrame::OnFilter);
    button(filterAndReloadButton, &CFiltersFrame::OnFilterAndReload);
}

// Skip lets other handlers bound to the notebook's page change still see the event.
void CFiltersFrame::OnPageChanged(wxAuiNotebookEvent& event) { event.Skip(); }

// SetValue raises wxEVT_TEXT, so bound handlers such as the sphere fields' run just as they would
// for typing. ChangeValue sets the text silently, with no handler run.
void CFiltersFrame::WriteField(wxTextCtrl* field, const wxString& text, bool sendEvent) {
    if (sendEvent) field->SetValue(text);
    else field->ChangeValue(text);
}
