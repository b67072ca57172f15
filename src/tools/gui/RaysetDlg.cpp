/*
 * Builds and runs the dialog that exports a subset of the current ray file. CLichtstromDlgBase
 * lays out a warning, a hidden gauge, an output file picker, the source file's flux and ray count
 * read-outs with editable targets, and two buttons, then binds the picker and buttons to its
 * handlers. CRaysetDlg fills the read-outs and targets from the current data set and limits which
 * characters the targets accept. Export runs synchronously on the dialog's own handler stack with
 * the gauge showing progress, then closes the dialog and, when asked, loads the written file into
 * the view. The running_ flag blocks a second run and vetoes closing while an export is under way.
 */
#include "tools/gui/RaysetDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "core/Settings.h"
#include "core/NumberText.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/gui/RaytraceInfoDlg.h"
#include "tools/RaySubset.h"
#include "tools/RepairRayFile.h"
#include "core/FieldText.h"
#include "ui/gui/FileChooser.h"
#include "ui/gui/ProgressDialogs.h"
#include "view/DataSet.h"
#include "view/WindowHost.h"
#include "view/gui/ViewFrame.h"

namespace {
// Wrap(-1) turns off wrapping, so the label stays on one line.
wxStaticText* Label(wxWindow* parent, const wxString& text, long style = 0) {
    auto* label = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, style, "staticText");
    label->Wrap(-1);
    return label;
}

wxButton* Button(wxWindow* parent, const wxString& label) {
    return new wxButton(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
}

// A GTK entry keeps the width it had for "0": the file's flux ("%e", twelve
// characters) showed as "1.000000e+". Its padding is known only once it is
// shown; measured before, the field came out a few pixels short.
void WidenToShowValue(wxTextCtrl* field) {
    // Width of the current value's text plus the control's own borders; taking the larger of this
    // and the best width leaves height (-1) to the sizer.
    const int whole = field->GetSizeFromTextSize(field->GetTextExtent(field->GetValue()).x).x;
    field->SetMinSize(wxSize(std::max(field->GetBestSize().x, whole), -1));
}

// Rejects each typed character missing from the list; it checks characters only, not their order,
// so text such as "1-e" still reaches the parse in Run.
wxTextValidator CharacterFilter(const char* characters) {
    wxTextValidator validator(wxFILTER_INCLUDE_CHAR_LIST);
    validator.SetCharIncludes(characters);
    return validator;
}
}  // namespace

CLichtstromDlgBase::CLichtstromDlgBase(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    Warning = Label(this, _(RaysetWarningText));
    MakeRedBold(Warning);
    // GTK took its least size with the normal font: measure the bold text.
    Warning->SetMinSize(wxSize(Warning->GetTextExtent(Warning->GetLabel()).x + 4, -1));
    sizer->Add(Warning, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    Gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH,
                        wxDefaultValidator, "gauge");
    // Stays hidden until SetBusy(true) shows it during an export.
    Gauge->Hide();
    sizer->Add(Gauge, 0, wxALL | wxEXPAND, 5);

    auto* output = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Output file"), wxDefaultPosition,
                                                        wxDefaultSize, 0, "groupBox"),
                                        wxVERTICAL);
    // wxFLP_SAVE asks for a save dialog, so a file that does not exist yet can be chosen; the text
    // control lets the path be typed.
    OutputPicker = new wxFilePickerCtrl(output->GetStaticBox(), wxID_ANY, wxEmptyString, _("Select a file"),
                                        RaysetWildcard, wxDefaultPosition, wxDefaultSize,
                                        wxFLP_USE_TEXTCTRL | wxFLP_SAVE, wxDefaultValidator, "filepicker");
    output->Add(OutputPicker, 0, wxALL | wxEXPAND, 5);
    sizer->Add(output, 0, wxEXPAND);

    auto* properties = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Selected File Properties"),
                                                            wxDefaultPosition, wxDefaultSize, 0, "groupBox"),
                                            wxHORIZONTAL);
    wxWindow* box = properties->GetStaticBox();
    // Four rows of two: the flux and ray count read-outs, then the target flux and target count
    // pairs.
    auto* grid = new wxFlexGridSizer(4, 2, 0, 0);
    // The four read-outs fill their cells and centre their text themselves:
    // a sizer's centring means nothing next to wxEXPAND.
    const long centred = wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE;
    FluxLabel = Label(box, _("Lightflux in file ="), centred);
    FluxValue = Label(box, "0", centred);
    RayCountLabel = Label(box, _("Rayscount in file ="), centred);
    RayCountValue = Label(box, "0", centred);
    for (wxStaticText* label : {FluxLabel, FluxValue, RayCountLabel, RayCountValue})
        grid->Add(label, 1, wxALL | wxEXPAND, 5);
    TargetFluxLabel = Label(box, _("Target Lightflux"));
    TargetFlux = new wxTextCtrl(box, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
    TargetCountLabel = Label(box, _("Target rayscount"));
    TargetCount = new wxTextCtrl(box, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{TargetFluxLabel, TargetFlux, TargetCountLabel, TargetCount})
        grid->Add(control, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    properties->Add(grid, 1, wxEXPAND);
    sizer->Add(properties, 1, wxEXPAND);

    ExportButton = Button(this, _("Export"));
    sizer->Add(ExportButton, 0, wxALL | wxEXPAND, 5);
    ExportAndReloadButton = Button(this, _("Export and reload"));
    sizer->Add(ExportAndReloadButton, 0, wxALL | wxEXPAND, 5);
    SetSizer(sizer);
    Layout();

    // The three bindings are removed again in the destructor.
    OutputPicker->Bind(wxEVT_FILEPICKER_CHANGED, &CLichtstromDlgBase::OnOutputFileChanged, this);
    ExportButton->Bind(wxEVT_BUTTON, &CLichtstromDlgBase::OnExport, this);
    ExportAndReloadButton->Bind(wxEVT_BUTTON, &CLichtstromDlgBase::OnExportAndReload, this);
}

CLichtstromDlgBase::~CLichtstromDlgBase() {
    OutputPicker->Unbind(wxEVT_FILEPICKER_CHANGED, &CLichtstromDlgBase::OnOutputFileChanged, this);
    ExportButton->Unbind(wxEVT_BUTTON, &CLichtstromDlgBase::OnExport, this);
    ExportAndReloadButton->Unbind(wxEVT_BUTTON, &CLichtstromDlgBase::OnExportAndReload, this);
}

void CLichtstromDlgBase::OnOutputFileChanged(wxFileDirPickerEvent& event) { event.Skip(); }

// ---- the handlers -----------------------------------------------------------------

CRaysetDlg::CRaysetDlg(wxWindow* parent, IWindowHost& host)
    : CLichtstromDlgBase(parent, _(RaysetTitle), wxSize(369, 331)), host_(host) {
    // The count field takes digits only; the flux field also takes the characters of a number in
    // "%e" form.
    TargetCount->SetValidator(CharacterFilter("0123456789"));
    TargetFlux->SetValidator(CharacterFilter("0123456789.+-e"));
    // With no data set or no ray file the read-outs and targets keep their "0".
    if (const DataSet* dataSet = host_.GetCurrentDataSet(); dataSet && dataSet->RayFile) {
        // "%e" in the C locale always writes a point, e.g. a flux of 1 gives "1.000000e+00",
        // whatever the user's locale.
        const wxString flux = FormatInCLocale("%e", dataSet->RayFile->TotalFlux());
        const wxString rays = FormatInCLocale("%d", int(dataSet->RayFile->RayCount()));
        FluxValue->SetLabel(flux);
        RayCountValue->SetLabel(rays);
        // ChangeValue fills the targets without sending a text event.
        TargetFlux->ChangeValue(flux);
        TargetCount->ChangeValue(rays);
    }
    // An export holds the source open and the stack of its handler: the
    // close box waits for its end.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be vetoed still goes through; Run clears running_ before its own
        // Close, so that one is not blocked.
        if (running_ && event.CanVeto()) {
            event.Veto();
            return;
        }
        event.Skip();
    });
    // Covers the typed case that OnOutputFileChanged skips.
    WhenTypedPathLeft(*OutputPicker, [this] { NameOutputForSource(); });
    GrowToFit(this);
    // Skip first so default show handling still runs; GrowToFit afterwards enlarges the dialog to
    // the widened fields' new minimum.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown()) return;
        WidenToShowValue(TargetFlux);
        WidenToShowValue(TargetCount);
        GrowToFit(this);
    });
}

// The target fields stay enabled; Layout is needed because showing or hiding the gauge changes the
// space the sizer hands out.
void CRaysetDlg::SetBusy(bool busy) {
    ExportButton->Enable(!busy);
    ExportAndReloadButton->Enable(!busy);
    OutputPicker->Enable(!busy);
    Gauge->Show(busy);
    Layout();
    Refresh(true);
}

void CRaysetDlg::OnOutputFileChanged(wxFileDirPickerEvent& event) {
    // A name being typed gets its extension when the user leaves the field:
    // added on every keystroke it would end up in the middle of the name.
    if (!PickerBeingTyped(*OutputPicker)) NameOutputForSource();
    event.Skip();
}

void CRaysetDlg::NameOutputForSource() {
    const DataSet* dataSet = host_.GetCurrentDataSet();
    if (!dataSet) return;
    const wxString path = OutputPicker->GetPath();
    const std::string named = SubsetPickerPath(path.utf8_string(), dataSet->GetRayFileType());
    // The picker is written only when the name actually changes, so a path that already fits is
    // left untouched.
    if (named != path.utf8_string()) OutputPicker->SetPath(wxString::FromUTF8(named));
}

void CRaysetDlg::OnExport(wxCommandEvent&) { Run(false); }

void CRaysetDlg::OnExportAndReload(wxCommandEvent&) { Run(true); }

void CRaysetDlg::Run(bool reload) {
    const DataSet* dataSet = host_.GetCurrentDataSet();
    // A second click while an export is running is ignored.
    if (!dataSet || running_) return;
    if (!dataSet->RayFile) {
        ShowError(NoRayFileToExportText);
        return;
    }
    const double targetFlux = ReadFieldDouble(TargetFlux->GetValue().utf8_string());
    const int64_t count = ReadFieldCount(TargetCount->GetValue().utf8_string());
    // The file's ray count is read back from its read-out, which holds the "%d" text set in the
    // constructor.
    const int64_t raysInFile = ReadFieldCount(RayCountValue->GetLabel().utf8_string());
    const std::string source = dataSet->GetFilePath();
    const std::string output = OutputPicker->GetPath().utf8_string();
    // The name actually written can differ from the picker's path, and that written name is what a
    // reload opens.
    const std::string written = SubsetWrittenName(source, output);
    // A non-null result is the message explaining why the export is refused; nothing has started
    // at that point.
    if (const char* refusal = CheckSubsetExport(source, output, written, count, raysInFile, targetFlux)) {
        ShowError(refusal);
        return;
    }

    SetTitle(wxString::FromUTF8(ExtractingTitle(source)));
    running_ = true;
    SetBusy(true);
    // A range of 1000 gives the progress reporter steps of a tenth of a percent.
    Gauge->SetRange(1000);
    CGaugeProgress progress(*Gauge);
    const bool ok = RunSubsetExport(source, output, count, raysInFile, targetFlux, &progress);
    SetTitle(RaysetDoneTitle);
    SetBusy(false);
    running_ = false;
    // Runs after running_ is cleared so the close handler does not veto it; the dialog closes
    // whether or not the export succeeded.
    Close();
    if (ok && reload) {
        // Reload happens only after a successful export and only if a view exists; the ray budget
        // is loaded atomically at that moment.
        if (CViewFrame* view = host_.GetView()) view->LoadFile(written, RenderedRayBudget.load());
    }
}
