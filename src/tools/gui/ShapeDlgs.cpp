/*
 * Builds the sphere, box and cylinder parameter dialogs in two layers. The layout classes create
 * the centre and size fields, the description line and Ok, and bind the text and button events to
 * virtual handlers. The Imp classes override those handlers: each constructor sets validators,
 * fills the fields from the geometry dialog's current shape and writes the description once. After
 * that, a size change re-reads every field as a UTF-8 string and redraws the description. Ok
 * builds the shape from the same strings, installs it or logs the error, and closes in either
 * case.
 */
#include "tools/gui/ShapeDlgs.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "rayfile/gui/RaytraceInfoDlg.h"
#include "tools/gui/GeometryDlg.h"

namespace {
// The fields hold wxString while the shape functions take UTF-8 std::string, so every read and
// fill passes through these two converters.
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text); }
std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

// Fields placed in the group must be created with group->GetStaticBox() as their parent. The
// proportion lets the sphere's centre group take the spare row width while the radius keeps its
// fixed size.
wxStaticBoxSizer* AddGroup(wxWindow* parent, wxSizer* sizer, const wxString& title, int proportion = 0) {
    auto* group = new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0,
                                                       "groupBox"),
                                       wxHORIZONTAL);
    sizer->Add(group, proportion, wxEXPAND | wxALL, 5);
    return group;
}

// Sizes may not be typed negative; centre coordinates may.
void SetValidators(const std::array<wxTextCtrl*, 3>& centre, std::initializer_list<wxTextCtrl*> sizes) {
    // The include lists limit which characters can be typed, not the format. Leaving '-' out of
    // the size list is what keeps sizes from being typed negative. Text such as "1..2" still
    // passes and reaches the shape functions as it stands.
    const wxTextValidator sizeValidator = CharListValidator("1234567890.");
    for (wxTextCtrl* field : sizes) field->SetValidator(sizeValidator);
    const wxTextValidator centreValidator = CharListValidator("1234567890.-");
    for (wxTextCtrl* field : centre) field->SetValidator(centreValidator);
}

// The label text is set first so that GrowToFit measures the new text and not the old one.
void Describe(wxDialog* dialog, wxStaticText* line, const std::string& text) {
    line->SetLabel(FromUtf8(text));
    // The line was measured with its first, short text: it is measured
    // again, and the dialog grows when the new text needs more room.
    GrowToFit(dialog);
    dialog->Refresh(true);
}

// The shape is moved into the geometry dialog only when one was built. A null shape means the Make
// function put its reason in `error`, which is logged instead. The "%s" format stops a '%' in that
// text from being read as a format directive.
void InstallOrLog(CGeometryDlg* geometry, std::shared_ptr<CGeometry> shape, const std::string& error) {
    if (shape) geometry->InstallShape(std::move(shape));
    else wxLogError("%s", FromUtf8(error));
}
}  // namespace

// ---- layouts ---------------------------------------------------------------------

CShapeDlgBase::CShapeDlgBase(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    // Default hints on both sides set no minimum or maximum size, so GrowToFit alone decides the
    // size.
    SetSizeHints(wxDefaultSize, wxDefaultSize);
}

// With the default size, the label and the field both get proportion 1 and share the row's width.
// With a fixed size, both get 0 and keep their natural widths. For example, the sphere's radius
// field is fixed at 65 pixels. wxTE_RIGHT right-aligns the numbers.
wxTextCtrl* CShapeDlgBase::AddField(wxWindow* parent, wxSizer* sizer, const wxString& label, const wxString& value,
                                    const wxSize& size) {
    auto* text = new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    text->Wrap(-1);
    sizer->Add(text, size == wxDefaultSize ? 1 : 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* field = new wxTextCtrl(parent, wxID_ANY, value, wxDefaultPosition, size, wxTE_RIGHT, wxDefaultValidator,
                                 "text");
    sizer->Add(field, size == wxDefaultSize ? 1 : 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return field;
}

// Description and OkButton exist only after this runs. For that reason, each layout constructor
// calls it after its parameter rows and binds OkButton only afterwards, and the Imp constructors
// can write the description.
void CShapeDlgBase::FinishLayout(wxSizer* sizer, const wxString& description) {
    Description = new wxStaticText(this, wxID_ANY, description, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    MakeRedBold(Description);
    sizer->Add(Description, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    OkButton = new wxButton(this, wxID_ANY, _("Ok"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    sizer->Add(OkButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(sizer);
    GrowToFit(this);
}

// The centre group and the radius field share one horizontal row. The centre group has proportion
// 1, so it stretches while the radius field keeps its fixed width.
CSphereDlg::CSphereDlg(wxWindow* parent, const wxString& title, const wxSize& size)
    : CShapeDlgBase(parent, title, size) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxStaticBoxSizer* centre = AddGroup(this, row, _("Center"), 1);
    const char* const axes[] = {"X :=", "Y :=", "Z :="};
    for (size_t i = 0; i < 3; ++i) CenterFields[i] = AddField(centre->GetStaticBox(), centre, axes[i], "0");
    RadiusField = AddField(this, row, _("Radius  :="), "1.0", wxSize(65, -1));
    sizer->Add(row, 0, wxEXPAND, 5);
    FinishLayout(sizer, _("Sphere with "));
    // Only the radius field redraws the description. Typing in a centre field leaves it unchanged
    // until the radius is edited.
    RadiusField->Bind(wxEVT_TEXT, &CSphereDlg::OnRadiusText, this);
    OkButton->Bind(wxEVT_BUTTON, &CSphereDlg::OnOk, this);
}

// Each destructor unbinds exactly the handlers its constructor bound, with the same member
// pointers.
CSphereDlg::~CSphereDlg() {
    RadiusField->Unbind(wxEVT_TEXT, &CSphereDlg::OnRadiusText, this);
    OkButton->Unbind(wxEVT_BUTTON, &CSphereDlg::OnOk, this);
}

CBoxDlg::CBoxDlg(wxWindow* parent, const wxString& title, const wxSize& size) : CShapeDlgBase(parent, title, size) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* centre = AddGroup(this, sizer, _("Box center"));
    const char* const axes[] = {"X :=", "Y :=", "Z :="};
    for (size_t i = 0; i < 3; ++i) CenterFields[i] = AddField(centre->GetStaticBox(), centre, axes[i], "0");
    wxStaticBoxSizer* extents = AddGroup(this, sizer, _("Box axis extends"));
    const char* const labels[] = {"X axis extend", "Y axis extend", "Z axis extend"};
    // The three extent fields default to "1.00". The Imp class later reads them into
    // TBoxFields::halfExtent.
    for (size_t i = 0; i < 3; ++i) ExtentFields[i] = AddField(extents->GetStaticBox(), extents, _(labels[i]), "1.00");
    FinishLayout(sizer, _("Box with"));
    ExtentFields[0]->Bind(wxEVT_TEXT, &CBoxDlg::OnSizeXText, this);
    ExtentFields[1]->Bind(wxEVT_TEXT, &CBoxDlg::OnSizeYText, this);
    ExtentFields[2]->Bind(wxEVT_TEXT, &CBoxDlg::OnSizeZText, this);
    OkButton->Bind(wxEVT_BUTTON, &CBoxDlg::OnOk, this);
}

CBoxDlg::~CBoxDlg() {
    ExtentFields[0]->Unbind(wxEVT_TEXT, &CBoxDlg::OnSizeXText, this);
    ExtentFields[1]->Unbind(wxEVT_TEXT, &CBoxDlg::OnSizeYText, this);
    ExtentFields[2]->Unbind(wxEVT_TEXT, &CBoxDlg::OnSizeZText, this);
    OkButton->Unbind(wxEVT_BUTTON, &CBoxDlg::OnOk, this);
}

CCylinderDlg::CCylinderDlg(wxWindow* parent, const wxString& title, const wxSize& size)
    : CShapeDlgBase(parent, title, size) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* centre = AddGroup(this, sizer, _("Cylinder center"));
    const char* const axes[] = {"X :=", "Y :=", "Z :="};
    for (size_t i = 0; i < 3; ++i) CenterFields[i] = AddField(centre->GetStaticBox(), centre, axes[i], "0");
    wxStaticBoxSizer* parameters = AddGroup(this, sizer, _("Cylinder parameters"));
    HalfHeightField = AddField(parameters->GetStaticBox(), parameters, _("Half height :="), "1.00");
    RadiusField = AddField(parameters->GetStaticBox(), parameters, _("Radius :="), "1.00");
    FinishLayout(sizer, _("Cylinder with"));
    // Of the three layouts, only the cylinder centres itself on its parent.
    Centre(wxBOTH);
    HalfHeightField->Bind(wxEVT_TEXT, &CCylinderDlg::OnHeightText, this);
    RadiusField->Bind(wxEVT_TEXT, &CCylinderDlg::OnRadiusText, this);
    OkButton->Bind(wxEVT_BUTTON, &CCylinderDlg::OnOk, this);
}

CCylinderDlg::~CCylinderDlg() {
    HalfHeightField->Unbind(wxEVT_TEXT, &CCylinderDlg::OnHeightText, this);
    RadiusField->Unbind(wxEVT_TEXT, &CCylinderDlg::OnRadiusText, this);
    OkButton->Unbind(wxEVT_BUTTON, &CCylinderDlg::OnOk, this);
}

// ---- the sphere ------------------------------------------------------------------

CSphereDlgImp::CSphereDlgImp(CGeometryDlg* geometryDialog)
    : CSphereDlg(geometryDialog, _("Sphere parameters"), wxSize(439, 129)), geometry_(geometryDialog) {
    // Validators are set before the fields are filled. ChangeValue sends no wxEVT_TEXT, so filling
    // does not trigger the description handler; that is why the description is written explicitly
    // after the loop.
    SetValidators(CenterFields, {RadiusField});
    // The geometry dialog keeps ownership of the current shape; SphereFieldsFor sees only its raw
    // pointer.
    const TSphereFields fields = SphereFieldsFor(geometry_->CurrentShape().get());
    for (size_t i = 0; i < 3; ++i) CenterFields[i]->ChangeValue(FromUtf8(fields.center[i]));
    RadiusField->ChangeValue(FromUtf8(fields.radius));
    Describe(this, Description, SphereDescription(Fields()));
}

// No parsing happens here. The strings go as typed to SphereDescription and MakeSphere, which
// decide what they mean.
TSphereFields CSphereDlgImp::Fields() const {
    TSphereFields fields;
    for (size_t i = 0; i < 3; ++i) fields.center[i] = ToUtf8(CenterFields[i]->GetValue());
    fields.radius = ToUtf8(RadiusField->GetValue());
    return fields;
}

void CSphereDlgImp::OnRadiusText(wxCommandEvent&) { Describe(this, Description, SphereDescription(Fields())); }

// Close(false) issues a vetoable close request. It runs whether or not a sphere was installed, so
// an error leaves only the log entry.
void CSphereDlgImp::OnOk(wxCommandEvent&) {
    std::string error;
    InstallOrLog(geometry_, MakeSphere(Fields(), error), error);
    Close(false);
}

// ---- the box ---------------------------------------------------------------------

CBoxDlgImp::CBoxDlgImp(CGeometryDlg* geometryDialog)
    : CBoxDlg(geometryDialog, _("Box parameters"), wxSize(470, 168)), geometry_(geometryDialog) {
    // The three extent fields take the unsigned list and the three centre fields take the signed
    // one.
    SetValidators(CenterFields, {ExtentFields[0], ExtentFields[1], ExtentFields[2]});
    const TBoxFields fields = BoxFieldsFor(geometry_->CurrentShape().get());
    for (size_t i = 0; i < 3; ++i) {
        CenterFields[i]->ChangeValue(FromUtf8(fields.center[i]));
        ExtentFields[i]->ChangeValue(FromUtf8(fields.halfExtent[i]));
    }
    Describe(this, Description, BoxDescription(Fields()));
}

TBoxFields CBoxDlgImp::Fields() const {
    TBoxFields fields;
    for (size_t i = 0; i < 3; ++i) {
        fields.center[i] = ToUtf8(CenterFields[i]->GetValue());
        fields.halfExtent[i] = ToUtf8(ExtentFields[i]->GetValue());
    }
    return fields;
}

// All three extent fields end here through the X, Y and Z overrides in the header. The centre
// fields are not bound.
void CBoxDlgImp::OnSizeText(wxCommandEvent&) { Describe(this, Description, BoxDescription(Fields())); }

void CBoxDlgImp::OnOk(wxCommandEvent&) {
    std::string error;
    InstallOrLog(geometry_, MakeBox(Fields(), error), error);
    Close(false);
}

// ---- the cylinder ----------------------------------------------------------------

CCylinderDlgImp::CCylinderDlgImp(CGeometryDlg* geometryDialog)
    : CCylinderDlg(geometryDialog, _("Cylinder parameters"), wxSize(419, 186)), geometry_(geometryDialog) {
    SetValidators(CenterFields, {HalfHeightField, RadiusField});
    // As with the other shapes, ChangeValue fills the fields without firing the height and radius
    // handlers.
    const TCylinderFields fields = CylinderFieldsFor(geometry_->CurrentShape().get());
    for (size_t i = 0; i < 3; ++i) CenterFields[i]->ChangeValue(FromUtf8(fields.center[i]));
    HalfHeightField->ChangeValue(FromUtf8(fields.halfHeight));
    RadiusField->ChangeValue(FromUtf8(fields.radius));
    Describe(this, Description, CylinderDescription(Fields()));
}

TCylinderFields CCylinderDlgImp::Fields() const {
    TCylinderFields fields;
    for (size_t i = 0; i < 3; ++i) fields.center[i] = ToUtf8(CenterFields[i]->GetValue());
    fields.halfHeight = ToUtf8(HalfHeightField->GetValue());
    fields.radius = ToUtf8(RadiusField->GetValue());
    return fields;
}

// The half-height and radius handlers both forward here, so either one redraws the whole
// description from all five fields.
void CCylinderDlgImp::OnSizeText(wxCommandEvent&) { Describe(this, Description, CylinderDescription(Fields())); }

// Same pattern as the sphere and the box: the shape is installed or the error is logged, then the
// dialog closes.
void CCylinderDlgImp::OnOk(wxCommandEvent&) {
    std::string error;
    InstallOrLog(geometry_, MakeCylinder(Fields(), error), error);
    Close(false);
}
