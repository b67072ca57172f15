/*
 * Lays out the "Transform rays" tool and drives it. ApplyStep reads the six fields and the mirror
 * boxes, refuses steps that fail the checks, and extends the current ray file's model transform.
 * Preview logs each accepted step. The export buttons apply the pending step first and then start
 * an export with one of four vectors. Closing resets the file's transform. One handler table
 * serves both binding in the constructor and unbinding in the destructor.
 */
#include "tools/gui/TransformDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/UserInterface.h"
#include "rayfile/RayFileDocument.h"
#include "ui/gui/Validators.h"
#include "view/DataSet.h"
#include "view/WindowHost.h"
#include "view/gui/ViewFrame.h"

namespace {
// A static box of three labelled fields, the grid centred in it.
wxStaticBoxSizer* FieldBox(wxWindow* parent, const wxString& title, const char* const (&labels)[3], int gap,
                           wxTextCtrl** fields) {
    // The 3×2 grid puts a label and a field on each row, with `gap` as the column spacing. The
    // field pointers are written through `fields`: the caller passes Fields.data() for translation
    // (slots 0–2) and Fields.data() + 3 for rotation (slots 3–5).
    auto* box = new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0,
                                                     "groupBox"),
                                     wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, 2, 0, gap);
    for (int i = 0; i < 3; ++i) {
        grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, _(labels[i]), wxDefaultPosition, wxDefaultSize, 0,
                                   "staticText"),
                  0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        fields[i] = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, "0.0", wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "text");
        grid->Add(fields[i], 0, wxALL, 5);
    }
    box->Add(grid, 1, wxALIGN_CENTER_HORIZONTAL);
    return box;
}

wxButton* AddButton(wxWindow* parent, wxSizer* row, const wxString& label, int proportion) {
    auto* button = new wxButton(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                "button");
    row->Add(button, proportion, wxALL, 5);
    return button;
}
}  // namespace

CTransformDialog::CTransformDialog(wxWindow* parent, const wxString& title, const wxSize& size)
    : CHidingToolWindow(parent, title, size, wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER, "dialog") {
    static const char* const translate[3] = {"X =", "Y =", "Z ="};
    static const char* const rotate[3] = {"Around X =", "Around Y =", "Around Z ="};
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(FieldBox(this, _("Translate"), translate, 50, Fields.data()), 1, wxALL | wxEXPAND, 5);
    sizer->Add(FieldBox(this, _("Rotate"), rotate, 15, Fields.data() + 3), 1, wxALL | wxEXPAND, 5);

    auto* mirror = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY,
                                                        _("Mirror ( mirroring operations doesn't stack )"),
                                                        wxDefaultPosition, wxDefaultSize, 0, "groupBox"),
                                        wxVERTICAL);
    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    // Pointers to the members, so the loop stores each new checkbox in MirrorXY, MirrorXZ and
    // MirrorYZ.
    wxCheckBox** checks[3] = {&MirrorXY, &MirrorXZ, &MirrorYZ};
    const char* const checkLabels[3] = {"Against XY", "Against XZ", "Against YZ"};
    for (int i = 0; i < 3; ++i) {
        *checks[i] = new wxCheckBox(mirror->GetStaticBox(), wxID_ANY, _(checkLabels[i]), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "check");
        boxes->Add(*checks[i], 0, wxALL, 5);
    }
    mirror->Add(boxes, 0, wxALIGN_CENTER_HORIZONTAL);
    sizer->Add(mirror, 0, wxALL | wxEXPAND, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    PreviewButton = AddButton(this, row, _("Preview"), 1);
    TransformButton = AddButton(this, row, _("Transform and reload"), 2);
    sizer->Add(row, 0, wxEXPAND);

    // Scrollbars appear only when needed, and horizontal scrolling keeps long log lines readable.
    Log = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_NEEDED_SB | wxLB_HSCROLL,
                        wxDefaultValidator, "listBox");
    sizer->Add(Log, 1, wxALL | wxEXPAND, 5);

    auto* symmetry = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Symmetry tools"), wxDefaultPosition,
                                                          wxDefaultSize, 0, "groupBox"),
                                          wxHORIZONTAL);
    SymmetryXYButton = AddButton(symmetry->GetStaticBox(), symmetry, _("Symmetry XY"), 1);
    SymmetryXZButton = AddButton(symmetry->GetStaticBox(), symmetry, _("Symmetry XZ"), 1);
    SymmetryYZButton = AddButton(symmetry->GetStaticBox(), symmetry, _("Symmetry YZ"), 1);
    sizer->Add(symmetry, 0, wxALL | wxEXPAND, 5);
    SetSizer(sizer);
    Layout();

    // Bindings() reads the control pointers as they are now, so it must run after every control is
    // created. The destructor uses the same table, so each Bind has a matching Unbind.
    for (const auto& [control, type, handler] : Bindings()) control->Bind(type, handler, this);
}

CTransformDialog::~CTransformDialog() {
    for (const auto& [control, type, handler] : Bindings()) control->Unbind(type, handler, this);
}

// The handlers are pointers to virtual members, so calls through them reach the CTransformDlg
// overrides.
std::vector<CTransformDialog::Binding> CTransformDialog::Bindings() {
    return {{MirrorXY, wxEVT_CHECKBOX, &CTransformDialog::OnMirrorXY},
            {MirrorXZ, wxEVT_CHECKBOX, &CTransformDialog::OnMirrorXZ},
            {MirrorYZ, wxEVT_CHECKBOX, &CTransformDialog::OnMirrorYZ},
            {PreviewButton, wxEVT_BUTTON, &CTransformDialog::OnPreview},
            {TransformButton, wxEVT_BUTTON, &CTransformDialog::OnTransformAndReload},
            {SymmetryXYButton, wxEVT_BUTTON, &CTransformDialog::OnSymmetryXY},
            {SymmetryXZButton, wxEVT_BUTTON, &CTransformDialog::OnSymmetryXZ},
            {SymmetryYZButton, wxEVT_BUTTON, &CTransformDialog::OnSymmetryYZ}};
}

// ---- the handlers -----------------------------------------------------------------

CTransformDlg::CTransformDlg(wxWindow* parent, IWindowHost& host)
    : CTransformDialog(parent, _("Transform rays"), wxSize(310, 495)), host_(host) {
    // The float validator on all six fields replaces the default validators the layout created.
    for (wxTextCtrl* field : Fields) field->SetValidator(GetFloatValidator());
    GrowToFit(this);
}

void CTransformDlg::Reset() {
    for (wxTextCtrl* field : Fields) field->ChangeValue(_("0.0"));
    for (wxCheckBox* box : {MirrorXY, MirrorXZ, MirrorYZ}) box->SetValue(false);
    // The fresh log must hold at least one line, since front() is replaced by the translated
    // header.
    Previews = TransformLog();
    Previews.lines.front() = _(TransformLogHeader).utf8_string();
    ShowLog();
}

// The whole list is rebuilt from Previews on each call, not appended to.
void CTransformDlg::ShowLog() {
    wxArrayString lines;
    for (const std::string& line : Previews.lines) lines.Add(wxString::FromUTF8(line));
    Log->Set(lines);
}

// Only the box that was clicked keeps its state. Clearing it therefore leaves no mirror ticked.
void CTransformDlg::KeepOneMirror(wxCheckBox* ticked) {
    for (wxCheckBox* box : {MirrorXY, MirrorXZ, MirrorYZ})
        if (box != ticked) box->SetValue(false);
}

void CTransformDlg::OnMirrorXY(wxCommandEvent& event) {
    KeepOneMirror(MirrorXY);
    event.Skip();
}

void CTransformDlg::OnMirrorXZ(wxCommandEvent& event) {
    KeepOneMirror(MirrorXZ);
    event.Skip();
}

void CTransformDlg::OnMirrorYZ(wxCommandEvent& event) {
    KeepOneMirror(MirrorYZ);
    event.Skip();
}

// The step is read from the fields even before the refusal is known. Only an accepted step resets
// the fields and reaches the file.
std::optional<TransformStep> CTransformDlg::ApplyStep() {
    std::array<std::string, 6> texts;
    for (size_t i = 0; i < Fields.size(); ++i) texts[i] = Fields[i]->GetValue().utf8_string();
    const char* refusal = CheckTransformStep(texts);
    const TransformStep step = ReadTransformStep(texts, MirrorXY->GetValue(), MirrorXZ->GetValue(),
                                                 MirrorYZ->GetValue());
    DataSet* dataSet = host_.GetCurrentDataSet();
    IFile* file = dataSet ? dataSet->RayFile.get() : nullptr;
    if (!refusal && file) {
        // A file without rays has no bounds: its box is the origin.
        const RayBounds b = file->Bounds();
        // Any min greater than its max counts as unbounded. In that case both corners become
        // (0,0,0), and StepStaysInRange tests the step against a box at the origin, combined with
        // the file's current model matrix.
        const bool bounded = b.minX <= b.maxX && b.minY <= b.maxY && b.minZ <= b.maxZ;
        const Vector3d lower = bounded ? Vector3d{b.minX, b.minY, b.minZ} : Vector3d{};
        const Vector3d upper = bounded ? Vector3d{b.maxX, b.maxY, b.maxZ} : Vector3d{};
        if (!StepStaysInRange(step, file->ModelMatrix(), lower, upper)) refusal = TransformRangeInvalidText;
    }
    // Refused, the fields keep what was typed, and the rays, log and
    // exports stay as they were.
    if (refusal) {
        ShowError(wxGetTranslation(refusal).utf8_string());
        return std::nullopt;
    }
    for (wxTextCtrl* field : Fields) field->ChangeValue(_("0.0"));
    // With no current ray file, an accepted step is still returned and cleared from the fields.
    // Preview then logs it, though nothing was transformed.
    if (!file) return step;
    file->ApplyModelTransform(step.Matrix(), step.mirror);
    if (CViewFrame* view = host_.GetView()) view->Invalidate();
    return step;
}

// A refused step leaves both the log and Previews unchanged.
void CTransformDlg::OnPreview(wxCommandEvent&) {
    const std::optional<TransformStep> step = ApplyStep();
    if (!step) return;
    Previews.AddPreview(*step);
    ShowLog();
}

// The step is applied before the busy check. So while an export runs, the transform has already
// been extended, the message is shown and the dialog stays open. With no data set the dialog hides
// without exporting.
void CTransformDlg::Export(const double (&vector)[4]) {
    if (!ApplyStep()) return;
    if (DataSet* dataSet = host_.GetCurrentDataSet()) {
        if (dataSet->IsExporting()) {
            UserMessages().ShowMessage(TransformBusyText, "Information", MessageIcon::Information);
            return;
        }
        dataSet->ExportTransformed(vector[0], vector[1], vector[2], vector[3]);
    }
    Hide();
}

// Each button differs only in the four-value vector passed on to ExportTransformed.
void CTransformDlg::OnTransformAndReload(wxCommandEvent&) { Export(PlainExportVector); }
void CTransformDlg::OnSymmetryXY(wxCommandEvent&) { Export(SymmetryXYVector); }
void CTransformDlg::OnSymmetryXZ(wxCommandEvent&) { Export(SymmetryXZVector); }
void CTransformDlg::OnSymmetryYZ(wxCommandEvent&) { Export(SymmetryYZVector); }

// After the base close handling, only the current data set's ray file has its transform reset. The
// view is then redrawn without the preview.
void CTransformDlg::OnCloseWindow(wxCloseEvent& event) {
    CTransformDialog::OnCloseWindow(event);
    DataSet* dataSet = host_.GetCurrentDataSet();
    if (dataSet && dataSet->RayFile) {
        dataSet->RayFile->ResetTransform();
        if (CViewFrame* view = host_.GetView()) view->Invalidate();
    }
}
