/*
 * Builds the unit converter. It has a source picker whose file's ray count, lumen and watt fill a
 * one-column grid, an output picker, and three rewrite buttons. Picker changes are checked at once
 * unless the path is being typed, in which case WhenTypedPathLeft checks it when the field is
 * left. Each button must first pass Checked. Rewrite then runs RewriteRayFileFlux with the buttons
 * disabled and a progress window shown, and on success shows the written file's figures.
 * Recalculate asks for the file's unit in a modal CUnitDlgImp, whose Ok calls back into Rewrite.
 */
#include "tools/gui/UnitConverterDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "tools/UnitConverter.h"
#include "ui/gui/FileChooser.h"
#include "ui/gui/ProgressDialogs.h"

namespace {
// Centred, unwrapped text in the bold version of the normal font's size.
wxStaticText* BoldLabel(wxWindow* parent, const wxString& text) {
    auto* label = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL,
                                   "staticText");
    label->Wrap(-1);
    label->SetFont(wxFont(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD,
                          false, wxEmptyString));
    return label;
}

// All messages from this dialog use the information icon; only the text and caption vary.
void Tell(const std::string& text, const std::string& caption) {
    UserMessages().ShowMessage(text, caption, MessageIcon::Information);
}

// The rewrite's progress window: its gauge and a yield per chunk.
class CRewriteProgress final : public IProgress {
public:
    // dialog_ is declared before gauge_, so it is constructed first and gauge_ can wrap its Gauge.
    // The object lives only for the inner scope of Rewrite, so its window's life is tied to the
    // rewrite call.
    explicit CRewriteProgress(wxWindow* parent) : dialog_(parent), gauge_(*dialog_.Gauge) {
        dialog_.StaticText->SetLabel(_("Processing..."));
        dialog_.Layout();
        dialog_.Centre(wxBOTH);
        dialog_.Show();
    }
    void SetProgress(double fraction) override { gauge_.SetProgress(fraction); }
    void Yield() override { gauge_.Yield(); }

private:
    CProgressDialog dialog_;
    CGaugeProgress gauge_;
};
}  // namespace

CUnitConverterDlg::CUnitConverterDlg(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(BoldLabel(this, _("Select input file")), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    SourcePicker = new wxFilePickerCtrl(this, wxID_ANY, wxEmptyString, _("Select a file"), UnitSourceWildcard,
                                        wxDefaultPosition, wxDefaultSize,
                                        wxFLP_USE_TEXTCTRL | wxFLP_OPEN | wxFLP_FILE_MUST_EXIST, wxDefaultValidator,
                                        "filepicker");
    sizer->Add(SourcePicker, 0, wxALL | wxEXPAND, 5);

    // Three read-only rows in the order ShowInfo fills them: ray count, lumen, watt.
    Grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "grid");
    Grid->CreateGrid(3, 1);
    Grid->EnableEditing(false);
    Grid->EnableGridLines(true);
    Grid->SetMargins(0, 0);
    Grid->EnableDragColMove(false);
    Grid->EnableDragGridSize(false);
    Grid->EnableDragColSize(true);
    Grid->EnableDragRowSize(true);
    Grid->SetColLabelSize(30);
    Grid->SetColLabelValue(0, _("Info"));
    Grid->SetColLabelAlignment(wxALIGN_CENTER, wxALIGN_CENTER);
    Grid->SetRowLabelSize(80);
    const wxString rows[] = {_("Ray count"), _("Lumen"), _("Watt")};
    for (int r = 0; r < 3; ++r) {
        Grid->SetRowSize(r, 17);
        Grid->SetRowLabelValue(r, rows[r]);
    }
    Grid->SetRowLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTER);
    Grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_TOP);
    Grid->SetColSize(0, 150);
    sizer->Add(Grid, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    sizer->Add(BoldLabel(this, _("Select output file")), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    // A save picker: the file may be new, an existing one is asked about.
    OutputPicker = new wxFilePickerCtrl(this, wxID_ANY, wxEmptyString, _("Type a file"), "*.*", wxDefaultPosition,
                                        wxDefaultSize, wxFLP_USE_TEXTCTRL | wxFLP_SAVE | wxFLP_OVERWRITE_PROMPT,
                                        wxDefaultValidator, "filepicker");
    sizer->Add(OutputPicker, 0, wxALL | wxEXPAND, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    LumenToWattButton = new wxButton(this, wxID_ANY, _("Lumen -> watt"), wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "button");
    row->Add(LumenToWattButton, 0, wxALL, 5);
    WattToLumenButton = new wxButton(this, wxID_ANY, _("Watt -> lumen"), wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "button");
    row->Add(WattToLumenButton, 0, wxALL, 5);
    RecalculateButton = new wxButton(this, wxID_ANY, _("Recalculate"), wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "button");
    row->Add(RecalculateButton, 1, wxALL, 5);
    NormalizeCheck = new wxCheckBox(this, wxID_ANY, _("Normalize watt"), wxDefaultPosition, wxDefaultSize, wxCHK_2STATE,
                                    wxDefaultValidator, "check");
    row->Add(NormalizeCheck, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    sizer->Add(row, 0, wxALIGN_CENTER_HORIZONTAL, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    // Neither dimension is set below the minimum the sizer computed. For example, a requested
    // width of 300 against a minimum of 420 gives 420.
    SetSize(size.x > GetMinSize().x ? size.x : GetMinSize().x, std::max(size.y, GetMinSize().y));
    Layout();
    Centre(wxBOTH);

    SourcePicker->Bind(wxEVT_FILEPICKER_CHANGED, &CUnitConverterDlg::OnSourceFileChanged, this);
    OutputPicker->Bind(wxEVT_FILEPICKER_CHANGED, &CUnitConverterDlg::OnDestFileChanged, this);
    LumenToWattButton->Bind(wxEVT_BUTTON, &CUnitConverterDlg::OnLumenToWatt, this);
    WattToLumenButton->Bind(wxEVT_BUTTON, &CUnitConverterDlg::OnWattToLumen, this);
    RecalculateButton->Bind(wxEVT_BUTTON, &CUnitConverterDlg::OnRecalculate, this);
    // These cover typed paths, which the change handlers skip while PickerBeingTyped is true.
    WhenTypedPathLeft(*SourcePicker, [this] { ShowSourceInfo(); });
    WhenTypedPathLeft(*OutputPicker, [this] { CheckDestination(); });
}

// The destination is derived from the source and the output path by UnitConverterDestination, so
// it can differ from what the output picker shows.
void CUnitConverterDlg::GetSourceAndDestination(std::string& source, std::string& destination) const {
    source = std::string(SourcePicker->GetPath().utf8_str());
    destination = UnitConverterDestination(source, std::string(OutputPicker->GetPath().utf8_str()));
}

void CUnitConverterDlg::ShowInfo(const UnitInfo& info) {
    Grid->SetColLabelValue(0, wxString::FromUTF8(info.label));
    Grid->SetCellValue(0, 0, wxString::FromUTF8(info.rayCount));
    Grid->SetCellValue(1, 0, wxString::FromUTF8(info.lumen));
    Grid->SetCellValue(2, 0, wxString::FromUTF8(info.watt));
}

void CUnitConverterDlg::OnSourceFileChanged(wxFileDirPickerEvent& event) {
    // A path being typed is checked when the user leaves the field.
    if (!PickerBeingTyped(*SourcePicker)) ShowSourceInfo();
    event.Skip();
}

void CUnitConverterDlg::ShowSourceInfo() {
    const std::string source(SourcePicker->GetPath().utf8_str());
    // An empty path skips SourceUnitInfo and goes straight to the message. When no info is
    // available, the grid keeps its previous values.
    const std::optional<UnitInfo> info = source.empty() ? std::nullopt : SourceUnitInfo(source);
    if (!info) {
        Tell(SelectValidRayFileText, "Message");
        return;
    }
    ShowInfo(*info);
}

void CUnitConverterDlg::OnDestFileChanged(wxFileDirPickerEvent& event) {
    if (!PickerBeingTyped(*OutputPicker)) CheckDestination();
    event.Skip();
}

// The comparison uses the resolved destination. A match only warns; it does not clear either
// picker.
void CUnitConverterDlg::CheckDestination() {
    std::string source, destination;
    GetSourceAndDestination(source, destination);
    if (source == destination) Tell(DestinationDiffersText, "Message");
}

bool CUnitConverterDlg::Checked() {
    std::string source, destination;
    GetSourceAndDestination(source, destination);
    // CheckUnitConversion receives the output picker's path as typed. When it returns a message,
    // that message is shown and the rewrite is refused.
    const auto message = CheckUnitConversion(source, std::string(OutputPicker->GetPath().utf8_str()));
    if (message) Tell(message->text, message->caption);
    return !message;
}

void CUnitConverterDlg::Rewrite(FluxRule rule, FluxUnit unit) {
    std::string source, destination;
    GetSourceAndDestination(source, destination);
    // The buttons are disabled before the progress window opens and enabled again only after its
    // scope ends, so the progress yields cannot start a second rewrite.
    for (wxButton* button : {LumenToWattButton, WattToLumenButton, RecalculateButton}) button->Disable();
    FluxRewriteResult result;
    {
        CRewriteProgress progress(this);
        result = RewriteRayFileFlux(source, destination, rule, unit, &progress);
    }
    for (wxButton* button : {LumenToWattButton, WattToLumenButton, RecalculateButton}) button->Enable();
    // The grid changes only when the file was written. A failed rewrite leaves the grid showing
    // the source.
    if (result.written) ShowInfo(RewriteUnitInfo(result));
}

void CUnitConverterDlg::OnLumenToWatt(wxCommandEvent&) {
    if (!Checked()) return;
    // The Normalize box affects only the lumen-to-watt rule.
    Rewrite(NormalizeCheck->GetValue() ? FluxRule::LumenToWattNormalised : FluxRule::LumenToWatt, FluxUnit::Lumen);
}

void CUnitConverterDlg::OnWattToLumen(wxCommandEvent&) {
    if (Checked()) Rewrite(FluxRule::WattToLumen, FluxUnit::Watt);
}

// The checks run before the unit question is asked, so an invalid source or destination never
// opens it.
void CUnitConverterDlg::OnRecalculate(wxCommandEvent&) {
    if (!Checked()) return;
    CUnitDlgImp question(this);
    question.Centre(wxBOTH);
    question.ShowModal();
}

CUnitDlgImp::CUnitDlgImp(CUnitConverterDlg* parent)
    : wxDialog(parent, wxID_ANY, _(UnitQuestionTitle), wxDefaultPosition, wxSize(329, 160), wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      converter_(parent) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(BoldLabel(this, _("Select the unit of measurement in the file")), 0, wxALL | wxALIGN_CENTER_HORIZONTAL,
               5);
    // Index 0 is Watt and index 1 is Lumen, and OnOk depends on that order. Watt is selected by
    // default.
    const wxString choices[] = {_("Watt"), _("Lumen")};
    UnitBox = new wxRadioBox(this, wxID_ANY, _("Unit of measurement"), wxDefaultPosition, wxDefaultSize, 2, choices, 1,
                             wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox");
    UnitBox->SetSelection(0);
    sizer->Add(UnitBox, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    OkButton = new wxButton(this, wxID_ANY, _("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    sizer->Add(OkButton, 0, wxALL | wxEXPAND, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Layout();
    OkButton->Bind(wxEVT_BUTTON, &CUnitDlgImp::OnOk, this);
}

void CUnitDlgImp::OnOk(wxCommandEvent&) {
    // Rewrite runs to completion before Close, so the question stays open behind the progress
    // window.
    converter_->Rewrite(FluxRule::Recount, UnitBox->GetSelection() == 1 ? FluxUnit::Lumen : FluxUnit::Watt);
    Close();
}
