/*
 * Builds the geometry dialog and ties it to the current data set's shape. The layout class creates
 * the shape buttons, the OBJ picker, the transform fields, the visibility and transparency
 * controls and the trace buttons, all but the shape sources disabled, and binds their handlers.
 * The implementation class installs shapes into the data set, applies typed transforms and runs
 * traces. The states of the controls come from TransformModeFor and TransformControlStates for
 * each shape kind. Around a trace, SetTraceControlsEnabled saves and restores those states, and
 * busy_ turns away activation, close and new traces while the trace yields. Closing hides the
 * shape and reloads traced rays.
 */
#include "tools/gui/GeometryDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/valtext.h>

#include "core/PathParts.h"
#include "core/UserInterface.h"
#include "rayfile/RayDetection.h"
#include "rayfile/gui/RaytraceInfoDlg.h"
#include "tools/gui/ShapeDlgs.h"
#include "ui/gui/ProgressDialogs.h"
#include "view/DataSet.h"
#include "view/WindowHost.h"
#include "view/gui/ViewFrame.h"

namespace {
const char* const ReplaceOutputsQuestion = "These files exist and will be replaced:\n";

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text); }
std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

wxStaticText* AddLabel(wxWindow* parent, wxSizer* sizer, const wxString& text) {
    auto* label = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    label->Wrap(-1);
    sizer->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return label;
}

wxTextCtrl* AddField(wxWindow* parent, wxSizer* sizer, const wxString& text) {
    auto* field = new wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxSize(60, -1), 0, wxDefaultValidator,
                                 "text");
    sizer->Add(field, 0, wxALL, 5);
    return field;
}
}  // namespace

// Adds each character of the string as its own allowed entry, so "1234567890.-" lets "-1.5" be
// typed but rejects the "e" of "1e3".
wxTextValidator CharListValidator(const char* characters) {
    wxTextValidator validator(wxFILTER_INCLUDE_CHAR_LIST);
    wxArrayString allowed;
    for (const char* c = characters; *c; ++c) allowed.Add(wxString(*c));
    validator.SetIncludes(allowed);
    return validator;
}

// ---- the layout --------------------------------------------------------------

GeometryDlg::GeometryDlg(wxWindow* parent, const wxString& title, const wxSize& size)
    : CToolDialog(parent, title, size) {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* shapes = new wxBoxSizer(wxHORIZONTAL);
    // Each pair ties a member to its label, so all four buttons are created and added to the row
    // in one loop, in this order.
    for (auto [button, label] : {std::pair{&SphereButton, "Sphere"}, std::pair{&BoxButton, "Box"},
                                 std::pair{&PlaneButton, "Plane"}, std::pair{&CylinderButton, "Cylinder"}}) {
        *button = new wxButton(this, wxID_ANY, _(label), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               "button");
        shapes->Add(*button, 0, wxALL, 5);
    }
    top->Add(shapes);

    auto* inner = new wxBoxSizer(wxVERTICAL);
    FilePicker = new wxFilePickerCtrl(this, wxID_ANY, wxEmptyString, _("Select a file"), "*.obj", wxDefaultPosition,
                                      wxDefaultSize, wxFLP_DEFAULT_STYLE, wxDefaultValidator, "filepicker");
    FilePicker->SetPath(_(PickGeometryFileText));
    inner->Add(FilePicker, 0, wxEXPAND | wxALL, 5);

    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Geometry properties"), wxDefaultPosition,
                                                       wxDefaultSize, 0, "groupBox"),
                                       wxVERTICAL);
    // The group's controls are children of its static box, as wxStaticBoxSizer expects.
    wxWindow* box = group->GetStaticBox();
    const char* const axes[] = {"X := ", "Y := ", "Z := "};
    for (size_t i = 0; i < 3; ++i) {
        ExtentLabels[i] = new wxStaticText(box, wxID_ANY, axes[i], wxDefaultPosition, wxDefaultSize, 0, "staticText");
        MakeRedBold(ExtentLabels[i]);
        group->Add(ExtentLabels[i], 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    }
    DumpedLabel = new wxStaticText(box, wxID_ANY, _(DumpedRaysLabel), wxDefaultPosition, wxDefaultSize, 0,
                                   "staticText");
    MakeRedBold(DumpedLabel);
    group->Add(DumpedLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    const wxString modes[] = {_("Uniform scale"), _("Non-uniform scale")};
    // The two choices are laid out in one row; selection 0 is uniform and 1 is non-uniform, which
    // other methods test with GetSelection() == 1.
    ScalingMode = new wxRadioBox(box, wxID_ANY, _("Scaling mode"), wxDefaultPosition, wxDefaultSize, 2, modes, 1,
                                 wxRA_SPECIFY_ROWS, wxDefaultValidator, "radioBox");
    ScalingMode->SetSelection(0);
    group->Add(ScalingMode, 0, wxEXPAND | wxALL, 5);

    // The grid has six columns, and each pass adds a label and a field for X, Y and Z, which is
    // six cells, so each transform takes one row.
    auto* grid = new wxFlexGridSizer(4, 6, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    const char* const rowLabels[] = {"Scale       X", "Translate X", "Rotate     X"};
    std::array<wxTextCtrl*, 3>* rows[] = {&ScaleFields, &TranslateFields, &RotateFields};
    for (size_t r = 0; r < 3; ++r) {
        // The scale starts at 1 and translate and rotate at 0: the identity transform.
        const wxString value = r == 0 ? "1.0" : "0.0";
        AddLabel(box, grid, _(rowLabels[r]));
        (*rows[r])[0] = AddField(box, grid, value);
        AddLabel(box, grid, "Y");
        (*rows[r])[1] = AddField(box, grid, value);
        AddLabel(box, grid, "Z");
        (*rows[r])[2] = AddField(box, grid, value);
    }
    group->Add(grid, 0, wxEXPAND, 5);

    UpdateButton = new wxButton(box, wxID_ANY, _("Update"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                "button");
    group->Add(UpdateButton, 0, wxEXPAND | wxALL, 5);
    ShowGeometryToggle = new wxToggleButton(box, wxID_ANY, _(ShowGeometryLabel), wxDefaultPosition, wxDefaultSize, 0,
                                            wxDefaultValidator, "check");
    group->Add(ShowGeometryToggle, 0, wxEXPAND | wxALL, 5);
    auto* transparency = new wxStaticText(box, wxID_ANY, _("Transparency"), wxDefaultPosition, wxDefaultSize, 0,
                                          "staticText");
    transparency->Wrap(-1);
    group->Add(transparency, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    TransparencySlider = new wxSlider(box, wxID_ANY, 100, 0, 100, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL,
                                      wxDefaultValidator, "slider");
    group->Add(TransparencySlider, 0, wxEXPAND | wxALL, 5);
    inner->Add(group, 0, wxEXPAND, 5);

    auto* traces = new wxBoxSizer(wxHORIZONTAL);
    TraceRaysButton = new wxButton(this, wxID_ANY, _("Trace rays"), wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "button");
    traces->Add(TraceRaysButton, 1, wxEXPAND | wxALL, 5);
    TraceExportButton = new wxButton(this, wxID_ANY, _("Trace and export"), wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "button");
    traces->Add(TraceExportButton, 1, wxEXPAND | wxALL, 5);
    inner->Add(traces, 1, wxEXPAND, 5);
    top->Add(inner, 1, wxEXPAND, 5);

    // Until a shape is there, only the shape buttons and the file picker can be used.
    for (wxTextCtrl* field : ScaleFields) field->Disable();
    for (wxTextCtrl* field : TranslateFields) field->Disable();
    for (wxTextCtrl* field : RotateFields) field->Disable();
    for (wxWindow* control : std::initializer_list<wxWindow*>{UpdateButton, ShowGeometryToggle, TransparencySlider,
                                                              TraceRaysButton, TraceExportButton})
        control->Disable();

    SetSizer(top);
    Layout();

    Bind(wxEVT_ACTIVATE, &GeometryDlg::OnActivate, this);
    SphereButton->Bind(wxEVT_BUTTON, &GeometryDlg::OnSphere, this);
    BoxButton->Bind(wxEVT_BUTTON, &GeometryDlg::OnBox, this);
    PlaneButton->Bind(wxEVT_BUTTON, &GeometryDlg::OnPlane, this);
    CylinderButton->Bind(wxEVT_BUTTON, &GeometryDlg::OnCylinder, this);
    FilePicker->Bind(wxEVT_FILEPICKER_CHANGED, &GeometryDlg::OnObjFileChanged, this);
    ScalingMode->Bind(wxEVT_RADIOBOX, &GeometryDlg::OnScalingMode, this);
    UpdateButton->Bind(wxEVT_BUTTON, &GeometryDlg::OnUpdateTransform, this);
    ShowGeometryToggle->Bind(wxEVT_TOGGLEBUTTON, &GeometryDlg::OnShowGeometry, this);
    // THUMBTRACK events fire only while the thumb is dragged, not for clicks on the track or key
    // presses.
    TransparencySlider->Bind(wxEVT_SCROLL_THUMBTRACK, &GeometryDlg::OnTransparency, this);
    TraceRaysButton->Bind(wxEVT_BUTTON, &GeometryDlg::OnTraceRays, this);
    TraceExportButton->Bind(wxEVT_BUTTON, &GeometryDlg::OnTraceAndExport, this);
}

GeometryDlg::~GeometryDlg() {
    // Each Unbind matches one Bind in the constructor, with the same event, handler and object.
    Unbind(wxEVT_ACTIVATE, &GeometryDlg::OnActivate, this);
    SphereButton->Unbind(wxEVT_BUTTON, &GeometryDlg::OnSphere, this);
    BoxButton->Unbind(wxEVT_BUTTON, &GeometryDlg::OnBox, this);
    PlaneButton->Unbind(wxEVT_BUTTON, &GeometryDlg::OnPlane, this);
    CylinderButton->Unbind(wxEVT_BUTTON, &GeometryDlg::OnCylinder, this);
    FilePicker->Unbind(wxEVT_FILEPICKER_CHANGED, &GeometryDlg::OnObjFileChanged, this);
    ScalingMode->Unbind(wxEVT_RADIOBOX, &GeometryDlg::OnScalingMode, this);
    UpdateButton->Unbind(wxEVT_BUTTON, &GeometryDlg::OnUpdateTransform, this);
    ShowGeometryToggle->Unbind(wxEVT_TOGGLEBUTTON, &GeometryDlg::OnShowGeometry, this);
    TransparencySlider->Unbind(wxEVT_SCROLL_THUMBTRACK, &GeometryDlg::OnTransparency, this);
    TraceRaysButton->Unbind(wxEVT_BUTTON, &GeometryDlg::OnTraceRays, this);
    TraceExportButton->Unbind(wxEVT_BUTTON, &GeometryDlg::OnTraceAndExport, this);
}

// The layout's default only passes the event on.
void GeometryDlg::OnObjFileChanged(wxFileDirPickerEvent& event) { event.Skip(); }

// ---- the implementation ------------------------------------------------------

CGeometryDlg::CGeometryDlg(wxWindow* parent, IWindowHost& host)
    : GeometryDlg(parent, _(GeometryDialogTitle), wxSize(345, 510)), host_(host) {
    EnableTransformControls(true, false, false);
    ResetTransformFields();
    EnableTransformControls(false, false, false);
    // The validator filters keystrokes only; malformed text such as "1.2.3" reaches
    // ApplyTransformFields, which reports it. SetValidator copies the validator into each field.
    const wxTextValidator validator = CharListValidator("1234567890.-");
    for (auto* fields : {&ScaleFields, &TranslateFields, &RotateFields})
        for (wxTextCtrl* field : *fields) field->SetValidator(validator);
    ResetTransformFields();
    GrowToFit(this);
}

std::shared_ptr<CGeometry> CGeometryDlg::CurrentShape() const {
    const DataSet* dataSet = host_.GetCurrentDataSet();
    return dataSet ? dataSet->GetGeometry() : nullptr;
}

void CGeometryDlg::EnableTransformControls(bool enable, bool uniformScaleOnly, bool noScale) {
    // The last argument passes the current non-uniform choice; forceUniform switches the radio box
    // back to uniform.
    const TTransformControls s = TransformControlStates(enable, uniformScaleOnly, noScale,
                                                        ScalingMode->GetSelection() == 1);
    if (s.forceUniform) ScalingMode->SetSelection(0);
    ScalingMode->Enable(s.scalingMode);
    for (size_t i = 0; i < 3; ++i) {
        ScaleFields[i]->Enable(s.scale[i]);
        TranslateFields[i]->Enable(s.translate);
        RotateFields[i]->Enable(s.rotate);
    }
    // These five controls share a single enable flag.
    for (wxWindow* control : std::initializer_list<wxWindow*>{ShowGeometryToggle, UpdateButton, TransparencySlider,
                                                              TraceRaysButton, TraceExportButton})
        control->Enable(s.others);
}

void CGeometryDlg::ResetTransformFields() {
    FilePicker->SetPath(_(PickGeometryFileText));
    for (wxTextCtrl* field : ScaleFields) field->ChangeValue("1.000");
    for (wxTextCtrl* field : TranslateFields) field->ChangeValue("0.000");
    for (wxTextCtrl* field : RotateFields) field->ChangeValue("0.000");
    TransparencySlider->SetValue(100);
}

// The order of this array indexes traceControlStates_, so saving and restoring must use the same
// list of 20 controls.
std::array<wxWindow*, 20> CGeometryDlg::TraceControls() const {
    return {SphereButton,       BoxButton,          PlaneButton,     CylinderButton,    FilePicker,
            ScalingMode,        ScaleFields[0],     ScaleFields[1],  ScaleFields[2],    TranslateFields[0],
            TranslateFields[1], TranslateFields[2], RotateFields[0], RotateFields[1],   RotateFields[2],
            UpdateButton,       TransparencySlider, TraceRaysButton, TraceExportButton, ShowGeometryToggle};
}

// Disabling records each control's state before turning it off, and enabling restores the recorded
// states, so every disable must be followed by its enable.
void CGeometryDlg::SetTraceControlsEnabled(bool enable) {
    busy_ = !enable;
    const auto controls = TraceControls();
    for (size_t i = 0; i < controls.size(); ++i) {
        if (!enable) {
            traceControlStates_[i] = controls[i]->IsEnabled();
            controls[i]->Disable();
        } else {
            controls[i]->Enable(traceControlStates_[i]);
        }
    }
}

void CGeometryDlg::SetExtentLabels(const CGeometry* shape) {
    // The :: selects the free function, because the member array has the same name.
    const auto labels = ::ExtentLabels(shape);
    for (size_t i = 0; i < 3; ++i) ExtentLabels[i]->SetLabel(FromUtf8(labels[i]));
}

void CGeometryDlg::Redraw() {
    // Refresh(false) repaints the view without erasing its background first.
    if (CViewFrame* view = host_.GetView()) view->Refresh(false);
}

void CGeometryDlg::InstallShape(std::shared_ptr<CGeometry> shape) {
    DataSet* dataSet = host_.GetCurrentDataSet();
    // A shape is only installed into a data set that has a ray file; the null result of a failed
    // load is ignored.
    if (!dataSet || !dataSet->RayFile || !shape) return;
    // The mode holds three flags for EnableTransformControls: enable, uniform scale only and no
    // scale.
    const auto mode = TransformModeFor(KindOfShape(shape.get()));
    EnableTransformControls(mode[0], mode[1], mode[2]);
    ResetTransformFields();
    // The file holds the old shape until this call: it is never without one
    // and never draws a destroyed one (the old one goes with its last owner).
    dataSet->SetGeometry(shape);
    // An installed shape is always shown, and the toggle is set to match.
    if (!dataSet->IsGeometryShown()) dataSet->ToggleShowGeometry();
    ShowGeometryToggle->SetValue(true);
    SetExtentLabels(shape.get());
    GrowToFit(this);
    Refresh(true);
    Redraw();
}

// Activation brings the controls back in line with whichever data set is current now, whose shape
// may differ. During a trace it does nothing.
void CGeometryDlg::OnActivate(wxActivateEvent&) {
    DataSet* dataSet = host_.GetCurrentDataSet();
    if (!dataSet || busy_) return;
    const std::shared_ptr<CGeometry> shape = dataSet->GetGeometry();
    if (!shape) {
        SetExtentLabels(nullptr);
        DumpedLabel->SetLabel(_(DumpedRaysLabel));
        GrowToFit(this);
        EnableTransformControls(false, false, false);
        return;
    }
    const ShapeKind kind = KindOfShape(shape.get());
    // Only kinds for which ActivationSetsMode is true reset the transform controls; other kinds
    // keep their states as they are.
    if (ActivationSetsMode(kind)) {
        const auto mode = TransformModeFor(kind);
        EnableTransformControls(mode[0], mode[1], mode[2]);
    }
    TransparencySlider->SetValue(SliderFromAlpha(shape->alpha));
    ShowGeometryToggle->SetValue(dataSet->IsGeometryShown());
}

void CGeometryDlg::OnCloseWindow(wxCloseEvent& event) {
    // A trace yields: closing in the middle of one would reload the rays it traces.
    if (busy_ && event.CanVeto()) {
        event.Veto();
        return;
    }
    // The dialog is only hidden. Its shape is taken off the view, and a data set that had a trace
    // run on it is reloaded.
    Hide();
    ShowGeometryToggle->SetValue(false);
    if (DataSet* dataSet = host_.GetCurrentDataSet()) {
        if (dataSet->IsGeometryShown()) dataSet->ToggleShowGeometry();
        host_.UpdateUI();
        if (traced_) dataSet->Reload();
        Redraw();
    }
    // Tells the owner that the dialog closed.
    if (Closed) Closed();
}

void CGeometryDlg::OnSphere(wxCommandEvent&) {
    CSphereDlgImp dialog(this);
    dialog.CentreOnScreen(wxBOTH);
    dialog.ShowModal();
}

void CGeometryDlg::OnBox(wxCommandEvent&) {
    CBoxDlgImp dialog(this);
    dialog.CentreOnScreen(wxBOTH);
    dialog.ShowModal();
}

void CGeometryDlg::OnCylinder(wxCommandEvent&) {
    CCylinderDlgImp dialog(this);
    dialog.CentreOnScreen(wxBOTH);
    dialog.ShowModal();
}

void CGeometryDlg::OnPlane(wxCommandEvent&) {
    const DataSet* dataSet = host_.GetCurrentDataSet();
    if (!dataSet) return;
    // The plane is sized from the current scene's extent.
    InstallShape(MakeScenePlane(dataSet->GetSceneExtent()));
}

void CGeometryDlg::PickObjFile(const wxString& path) {
    FilePicker->SetPath(path);
    LoadObjFile(path);
}

void CGeometryDlg::OnObjFileChanged(wxFileDirPickerEvent& event) { LoadObjFile(event.GetPath()); }

void CGeometryDlg::LoadObjFile(const wxString& path) {
    if (path.empty() || !host_.GetCurrentDataSet()) return;
    // A file the reader refuses (it said why) leaves the shape there was.
    if (auto mesh = LoadMeshShape(std::string(path.fn_str()))) InstallShape(std::move(mesh));
}

void CGeometryDlg::OnScalingMode(wxCommandEvent& event) {
    if (CurrentShape()) {
        ScaleFields[0]->Enable();
        // X scale is always editable with a shape; Y and Z only in non-uniform mode.
        const bool nonUniform = ScalingMode->GetSelection() == 1;
        ScaleFields[1]->Enable(nonUniform);
        ScaleFields[2]->Enable(nonUniform);
    }
    event.Skip();
}

void CGeometryDlg::OnUpdateTransform(wxCommandEvent&) {
    const std::shared_ptr<CGeometry> shape = CurrentShape();
    if (!shape) return;
    TTransformFields fields;
    for (size_t i = 0; i < 3; ++i) {
        fields.scale[i] = ToUtf8(ScaleFields[i]->GetValue());
        fields.translate[i] = ToUtf8(TranslateFields[i]->GetValue());
        fields.rotate[i] = ToUtf8(RotateFields[i]->GetValue());
    }
    fields.nonUniform = ScalingMode->GetSelection() == 1;
    std::string error;
    // On failure the fields keep their text so the user can correct it, and the message goes to
    // the wx log.
    if (!ApplyTransformFields(*shape, fields, error)) {
        wxLogError("%s", FromUtf8(error));
        return;
    }
    // A plane's extent labels are left as they are.
    if (KindOfShape(shape.get()) != ShapeKind::Plane) SetExtentLabels(shape.get());
    GrowToFit(this);
    // After applying, the fields return to the identity, so the next Update starts from 1, 0 and
    // 0.
    for (wxTextCtrl* field : ScaleFields) field->ChangeValue("1.000");
    for (wxTextCtrl* field : TranslateFields) field->ChangeValue("0.000");
    for (wxTextCtrl* field : RotateFields) field->ChangeValue("0.000");
    Redraw();
}

void CGeometryDlg::OnShowGeometry(wxCommandEvent& event) {
    DataSet* dataSet = host_.GetCurrentDataSet();
    if (!dataSet) return;
    // ToggleShowGeometry flips the state, so it is called only when the data set and the toggle
    // disagree.
    if (dataSet->IsGeometryShown() != ShowGeometryToggle->GetValue()) dataSet->ToggleShowGeometry();
    Redraw();
    event.Skip();
}

void CGeometryDlg::OnTransparency(wxScrollEvent& event) {
    if (const std::shared_ptr<CGeometry> shape = CurrentShape()) {
        // The slider position in 0..100 is converted to the shape's alpha, and the view redraws at
        // once.
        shape->alpha = AlphaFromSlider(TransparencySlider->GetValue());
        Redraw();
    }
    event.Skip();
}

void CGeometryDlg::OnTraceRays(wxCommandEvent&) {
    DataSet* dataSet = host_.GetCurrentDataSet();
    if (!dataSet || busy_) return;
    // traced_ stays set after the trace, so a later close reloads the data set.
    traced_ = true;
    SetTraceControlsEnabled(false);
    double dumpedFlux = 0;
    int32_t dumpedCount = 0;
    // The dumped-rays label changes only when the trace reports success.
    if (dataSet->TraceLoadedRays(dumpedFlux, dumpedCount))
        DumpedLabel->SetLabel(FromUtf8(DumpedRaysText(dumpedCount, dumpedFlux)));
    SetTraceControlsEnabled(true);
    GrowToFit(this);
    Redraw();
}

void CGeometryDlg::OnTraceAndExport(wxCommandEvent&) {
    DataSet* dataSet = host_.GetCurrentDataSet();
    if (!dataSet || busy_) return;
    wxFileDialog chooser(this, _("Save file"), wxEmptyString, wxEmptyString, FromUtf8(dataSet->GetFileDialogFilter()),
                         wxFD_SAVE, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (chooser.ShowModal() != wxID_OK) return;
    wxString chosen = chooser.GetPath();
    // A chooser answered without being shown keeps the path in its base.
    if (chosen.empty()) chosen = chooser.wxFileDialogBase::GetPath();
    const std::string hitPath = std::string(chosen.fn_str());
    // An empty path abandons the export.
    if (hitPath.empty()) return;
    // The data set may have gone while the chooser was up.
    dataSet = host_.GetCurrentDataSet();
    if (!dataSet || !dataSet->RayFile) return;
    const std::string source = dataSet->GetFilePath();
    std::string error;
    std::vector<std::string> existing;
    // A false result with an empty error refuses without a message. Outputs that already exist
    // come back in `existing` so the user can be asked about them.
    if (!CheckTraceExport(source, RayFileType(dataSet->GetRayFileType()), hitPath, FreeDiskBytes(DirectoryOf(hitPath)),
                          error, existing)) {
        if (!error.empty()) wxLogError("%s", FromUtf8(error));
        return;
    }
    if (!existing.empty()) {
        std::string question = ReplaceOutputsQuestion;
        for (const std::string& path : existing) question += path + "\n";
        question += "Do you wish to continue?";
        // Answering no abandons the export, and nothing is written.
        if (!UserMessages().AskYesNo(question, "Warning")) return;
    }
    // A turn of the loop for the chooser's and the question's going; the
    // view repaints what they uncovered but draws no fresh frame, as the
    // trace's notice comes next.
    YieldFromDialogOperation();
    // The turn of the loop may have switched or closed the data set.
    dataSet = host_.GetCurrentDataSet();
    if (!dataSet || dataSet->GetFilePath() != source) return;
    // busy_ is set only from here, after the yield, for the length of the trace.
    SetTraceControlsEnabled(false);
    dataSet->TraceFile(hitPath);
    SetTraceControlsEnabled(true);
}
