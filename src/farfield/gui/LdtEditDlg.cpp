/*
 * Edits the header of the current far-field document in a two-page notebook and saves it. The
 * layout class builds a scrolled grid of header rows, a lamp-set page with its own Apply button,
 * and a Save button, and binds their events to slots. The behaviour class reads all values from
 * the host's current far field. Apply writes the shown lamp set back under a far-field edit guard,
 * rescaling intensities for ray-computed or TTL documents. Save applies the header fields, writes
 * the file, then asks the host to close the document. Closing with unsaved lamp-set changes first
 * offers to save.
 */
#include "farfield/gui/LdtEditDlg.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "core/Settings.h"
#include "farfield/FarFieldEdit.h"
#include "farfield/LdtFile.h"
#include "farfield/gui/FarFieldDialogHost.h"
#include "ui/gui/FileChooser.h"
#include "ui/gui/Validators.h"

namespace {
// Header texts are Latin-1 bytes (the registered sign of the default company
// line is 0xAE): shown and written back byte for byte. A typed character
// beyond Latin-1 has no byte and becomes '?'.
wxString FromLatin1(const std::string& bytes) { return wxString(bytes.data(), wxConvISO8859_1, bytes.size()); }
// One output byte per character, so the reserve fits exactly; for example "é" (233) becomes the
// byte 233, while "€" (8364) becomes '?'.
std::string ToLatin1(const wxString& text) {
    std::string bytes;
    bytes.reserve(text.length());
    for (const wxUniChar c : text) bytes += c.GetValue() < 256 ? char(c.GetValue()) : '?';
    return bytes;
}
// Numbers and formatted values are plain ASCII, and ASCII is valid UTF-8, so they come through
// unchanged.
wxString FromAscii(const std::string& text) { return wxString::FromUTF8(text); }
// A field's content as the Latin-1 bytes that the header and lamp-set parsers take.
std::string Typed(const wxTextCtrl* field) { return ToLatin1(field->GetValue()); }

// Chooses which validator AddText attaches; None keeps the default validator, which accepts any
// text.
enum class Filter { None, Digits, UnsignedReal };

// A bold copy of the normal font, used for the rows that start disabled because their values are
// computed from the document.
wxFont BoldFont() {
    wxFont font = *wxNORMAL_FONT;
    font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

// Fills the left column of the grid, centred vertically against its text field.
wxStaticText* AddLabel(wxWindow* parent, wxSizer* grid, const wxString& label) {
    auto* text = new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    return text;
}

// Fills the right column; wxEXPAND together with the growable column makes the field widen with
// the dialog.
wxTextCtrl* AddText(wxWindow* parent, wxSizer* grid, Filter filter, bool bold, bool enabled) {
    auto* field = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "text");
    if (filter == Filter::Digits) field->SetValidator(GetDigitsValidator());
    if (filter == Filter::UnsignedReal) field->SetValidator(GetUnsignedFloatValidator());
    if (bold) field->SetFont(BoldFont());
    field->Enable(enabled);
    grid->Add(field, 0, wxEXPAND | wxALL, 4);
    return field;
}

// A label and its text in a two-column grid.
wxTextCtrl* AddRow(wxWindow* parent, wxSizer* grid, const wxString& label, Filter filter = Filter::None,
                   bool bold = false, bool enabled = true, wxStaticText** labelOut = nullptr) {
    wxStaticText* text = AddLabel(parent, grid, label);
    // The caller keeps the label only when it must later rename or hide the row, as with the flux
    // rows.
    if (labelOut) *labelOut = text;
    return AddText(parent, grid, filter, bold, enabled);
}
}  // namespace

// ---- layout ---------------------------------------------------------------------------

CLdtEdit::CLdtEdit(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    // The notebook takes all spare height (proportion 1), while the Save button below it keeps its
    // natural height.
    auto* top = new wxBoxSizer(wxVERTICAL);
    Notebook = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    top->Add(Notebook, 1, wxEXPAND | wxALL, 5);

    // "Main info"
    auto* main = new wxScrolledWindow(Notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL,
                                      "scrolledWindow");
    // Steps of 5 pixels let the long column of rows scroll when the dialog is smaller than the
    // grid.
    main->SetScrollRate(5, 5);
    // Zero rows lets the grid grow as rows are added, two cells per row.
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    grid->AddGrowableCol(1);
    grid->SetFlexibleDirection(wxBOTH);
    CompanyText = AddRow(main, grid, _("Company identification"));
    TypeText = AddRow(main, grid, _("Type"), Filter::None, true, false);
    SymmetryText = AddRow(main, grid, _("Symmetry"), Filter::None, true, false);
    CPlaneCountText = AddRow(main, grid, _("Number of C-planes"), Filter::Digits, true, false);
    CStepText = AddRow(main, grid, _("Distance between C-planes"), Filter::UnsignedReal, true, false);
    GammaCountText = AddRow(main, grid, _("Number of intensities in each plane"), Filter::Digits, true, false);
    GammaStepText = AddRow(main, grid, _("Distance between intensities"), Filter::UnsignedReal, true, false);
    ReportNumberText = AddRow(main, grid, _("Measurement report number"));
    LuminaireNameText = AddRow(main, grid, _("Luminaire name"));
    DateUserText = AddRow(main, grid, _("Date/User"), Filter::None, true, false);
    // The nine dimension rows follow the order of LdtDimensionLabels; Fill and
    // SaveAndCloseDocument use the same index order (length, width, height, area length, area
    // width, then four area heights).
    for (size_t i = 0; i < 9; ++i)
        DimensionTexts[i] = AddRow(main, grid, wxGetTranslation(LdtDimensionLabels[i]), Filter::Digits);
    DffText = AddRow(main, grid, _("Downward flux fraction DFF (%)"), Filter::None, true, false);
    // The toggle takes the label cell of the LORL row. It starts disabled, and Fill enables it
    // only for an editable, non-TTL document.
    LorlToggle = new wxToggleButton(main, wxID_ANY, _("Light output ratio luminaire LORL (%)"), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "toggle");
    LorlToggle->Disable();
    grid->Add(LorlToggle, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    // The LORL field starts disabled and becomes editable only while the toggle is pressed.
    LorlText = AddText(main, grid, Filter::UnsignedReal, true, false);
    main->SetSizer(grid);
    // Makes the scrolled window's virtual size match the grid, so the scrollbars cover every row.
    main->FitInside();
    Notebook->AddPage(main, _("Main info"), true);

    // "Sets of lamps"
    auto* lamps = new wxPanel(Notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    auto* column = new wxBoxSizer(wxVERTICAL);
    LampSetCountLabel = new wxStaticText(lamps, wxID_ANY, _("Number of standard sets of lamps ="), wxDefaultPosition,
                                         wxDefaultSize, 0, "staticText");
    column->Add(LampSetCountLabel, 0, wxALL, 5);
    LampSetChoice = new wxChoice(lamps, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                                 "choice");
    column->Add(LampSetChoice, 0, wxEXPAND | wxALL, 5);
    LampGroup = new wxStaticBoxSizer(new wxStaticBox(lamps, wxID_ANY, _("Lamp information"), wxDefaultPosition,
                                                     wxDefaultSize, 0, "groupBox"),
                                     wxVERTICAL);
    // The lamp controls are children of the static box, as a wxStaticBoxSizer expects.
    wxWindow* box = LampGroup->GetStaticBox();
    auto* lampGrid = new wxFlexGridSizer(0, 2, 0, 0);
    lampGrid->AddGrowableCol(1);
    LampCountText = AddRow(box, lampGrid, wxGetTranslation(LdtLampCountLabel), Filter::Digits);
    LampTypeText = AddRow(box, lampGrid, _("Type of lamps"));
    SetFluxText = AddRow(box, lampGrid, wxGetTranslation(LdtSetFluxLabel), Filter::UnsignedReal, false, true,
                         &SetFluxLabel);
    OneLampFluxText = AddRow(box, lampGrid, wxGetTranslation(LdtOneLampFluxLabel), Filter::None, false, true,
                             &OneLampFluxLabel);
    CatalogFluxText = AddRow(box, lampGrid, wxGetTranslation(LdtCatalogFluxLabel), Filter::None, false, false,
                             &CatalogFluxLabel);
    LuminaireFluxText = AddRow(box, lampGrid, _("Total luminous flux of luminaire (lumens)"), Filter::None, false,
                               false, &LuminaireFluxLabel);
    // These three rows stay hidden unless Fill finds a TTL document with at least one lamp set.
    for (wxWindow* hidden : std::initializer_list<wxWindow*>{OneLampFluxLabel, OneLampFluxText, CatalogFluxLabel,
                                                             CatalogFluxText, LuminaireFluxLabel, LuminaireFluxText})
        hidden->Hide();
    ColourTemperatureText = AddRow(box, lampGrid, wxGetTranslation(LdtColourTemperatureLabel), Filter::Digits);
    ColourRenderingText = AddRow(box, lampGrid, wxGetTranslation(LdtColourRenderingLabel), Filter::Digits);
    WattageText = AddRow(box, lampGrid, wxGetTranslation(LdtWattageLabel), Filter::Digits);
    LampGroup->Add(lampGrid, 0, wxEXPAND, 0);
    ApplyButton = new wxButton(box, wxID_ANY, _("Apply changes"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "button");
    LampGroup->Add(ApplyButton, 0, wxEXPAND | wxALL, 5);
    column->Add(LampGroup, 0, wxEXPAND | wxALL, 5);
    lamps->SetSizer(column);
    Notebook->AddPage(lamps, _("Sets of lamps"), false);

    SaveButton = new wxButton(this, wxID_ANY, _("Save changes and close current file"), wxDefaultPosition,
                              wxDefaultSize, 0, wxDefaultValidator, "button");
    top->Add(SaveButton, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    Layout();

    // Each of these five bindings is undone, pair for pair, in the destructor.
    Bind(wxEVT_CLOSE_WINDOW, &CLdtEdit::OnCloseSlot, this);
    LorlToggle->Bind(wxEVT_TOGGLEBUTTON, &CLdtEdit::OnToggleLorlSlot, this);
    LampSetChoice->Bind(wxEVT_CHOICE, &CLdtEdit::OnLampSetSelectedSlot, this);
    ApplyButton->Bind(wxEVT_BUTTON, &CLdtEdit::OnApplyChangesSlot, this);
    SaveButton->Bind(wxEVT_BUTTON, &CLdtEdit::OnSaveAndCloseSlot, this);
}

CLdtEdit::~CLdtEdit() {
    Unbind(wxEVT_CLOSE_WINDOW, &CLdtEdit::OnCloseSlot, this);
    LorlToggle->Unbind(wxEVT_TOGGLEBUTTON, &CLdtEdit::OnToggleLorlSlot, this);
    LampSetChoice->Unbind(wxEVT_CHOICE, &CLdtEdit::OnLampSetSelectedSlot, this);
    ApplyButton->Unbind(wxEVT_BUTTON, &CLdtEdit::OnApplyChangesSlot, this);
    SaveButton->Unbind(wxEVT_BUTTON, &CLdtEdit::OnSaveAndCloseSlot, this);
}

// ---- behaviour ------------------------------------------------------------------------

CLdtEditDlg::CLdtEditDlg(wxWindow* parent, IFarFieldDialogHost& host, bool readOnly)
    : CLdtEdit(parent), ReadOnly(readOnly), host_(host) {
    // In read-only mode every editable field is disabled and the Apply and Save buttons are
    // hidden, so nothing can be written back; the computed rows are already disabled.
    if (readOnly) {
        for (wxTextCtrl* field : {CompanyText, ReportNumberText, LuminaireNameText, LampCountText, LampTypeText,
                                  SetFluxText, ColourTemperatureText, ColourRenderingText, WattageText})
            field->Disable();
        for (wxTextCtrl* field : DimensionTexts) field->Disable();
        ApplyButton->Hide();
        SaveButton->Hide();
    }
    // With no current far field, Fill leaves the fields empty and disables Apply and Save.
    Fill(host_.CurrentFarField());
    Notebook->SetSelection(0);
    Layout();
}

void CLdtEditDlg::Fill(IFernInterface* far) {
    // A missing far field and a far field without header info are handled alike.
    const TLdtInfo* info = far ? far->GetInfo() : nullptr;
    if (!info) {
        ApplyButton->Disable();
        SaveButton->Disable();
        return;
    }
    CompanyText->ChangeValue(FromLatin1(info->company));
    // The type and symmetry codes become fixed English texts and are then translated for display.
    TypeText->ChangeValue(wxGetTranslation(FromAscii(LdtTypeText(info->Ityp))));
    SymmetryText->ChangeValue(wxGetTranslation(FromAscii(LdtSymmetryText(info->Isym))));
    CPlaneCountText->ChangeValue(FromAscii(std::to_string(info->Mc)));
    // Step values are shown with two decimals.
    CStepText->ChangeValue(FromAscii(LdtFixedText(info->Dc, 2)));
    GammaCountText->ChangeValue(FromAscii(std::to_string(info->Ng)));
    GammaStepText->ChangeValue(FromAscii(LdtFixedText(info->Dg, 2)));
    ReportNumberText->ChangeValue(FromLatin1(info->reportNumber));
    LuminaireNameText->ChangeValue(FromLatin1(info->luminaireName));
    DateUserText->ChangeValue(FromLatin1(info->dateAndUser));
    // Same order as the nine dimension rows.
    const int32_t dimensions[9] = {info->length,         info->width,          info->height,
                                   info->areaLength,     info->areaWidth,      info->areaHeights[0],
                                   info->areaHeights[1], info->areaHeights[2], info->areaHeights[3]};
    for (size_t i = 0; i < 9; ++i) DimensionTexts[i]->ChangeValue(FromAscii(std::to_string(dimensions[i])));
    DffText->ChangeValue(FromAscii(LdtFixedText(info->DFF, 1)));
    LorlText->ChangeValue(FromAscii(LdtFixedText(info->LORL, 1)));

    LampSetCountLabel->SetLabel(
        wxString::Format(_("Number of standard sets of lamps = %d"), int(info->lampSets.size())));
    // Entries are numbered from 1, so set index 0 is listed as "Lamp set - 1".
    for (size_t i = 0; i < info->lampSets.size(); ++i)
        LampSetChoice->Append(wxString::Format(_("Lamp set - %d"), int(i + 1)));
    if (!info->lampSets.empty()) {
        LampSetChoice->SetSelection(0);
        ShowLampSet(0);
    } else {
        // Nothing to write the page into.
        ApplyButton->Disable();
    }

    // TTL documents get the extra flux rows and never the LORL toggle.
    const bool ttl = IsTtlPath(far->path);
    if (!ReadOnly && !ttl) LorlToggle->Enable();
    // The rows are filled from set 0. For example, a set flux of 3000 with 2 lamps shows "1500.00"
    // per lamp, and a lamp count of 0 shows 0. The catalog row repeats the set flux, and the
    // luminaire row shows measuredFlux only when the far field is an LDTFile, otherwise 0.
    if (ttl && !info->lampSets.empty()) {
        const LampSet& set = info->lampSets[0];
        SetFluxLabel->SetLabel(_("Total luminous flux of lamps (lumens) - measured value"));
        OneLampFluxText->ChangeValue(
            FromAscii(LdtFixedText(set.lampCount > 0 ? double(set.flux) / set.lampCount : 0.0, 2)));
        OneLampFluxText->SetValidator(GetUnsignedFloatValidator());
        // Per-lamp flux is the one extra row the user may edit; the catalog row stays disabled but
        // still gets a numeric validator.
        OneLampFluxText->Enable(!ReadOnly);
        CatalogFluxText->ChangeValue(FromAscii(LdtFixedText(set.flux, 2)));
        CatalogFluxText->SetValidator(GetUnsignedFloatValidator());
        const auto* document = dynamic_cast<const LDTFile*>(far);
        LuminaireFluxText->ChangeValue(FromAscii(LdtFixedText(document ? document->measuredFlux : 0.0f, 2)));
        for (wxWindow* row : std::initializer_list<wxWindow*>{OneLampFluxLabel, OneLampFluxText, CatalogFluxLabel,
                                                              CatalogFluxText, LuminaireFluxLabel, LuminaireFluxText})
            row->Show();
        // Relays out the lamp page, because rows that were hidden at construction now take space.
        LampGroup->GetStaticBox()->GetParent()->Layout();
    }
}

void CLdtEditDlg::ShowLampSet(int index) {
    IFernInterface* far = host_.CurrentFarField();
    const TLdtInfo* info = far ? far->GetInfo() : nullptr;
    // An index of -1 (no selection) or past the last set shows nothing, and the fields keep their
    // previous content.
    if (!info || index < 0 || size_t(index) >= info->lampSets.size()) return;
    const LampSetFields texts = LampSetTexts(info->lampSets[size_t(index)]);
    LampCountText->ChangeValue(FromAscii(texts.lampCount));
    // Of the lamp-set values, only the lamp type is free text stored as Latin-1.
    LampTypeText->ChangeValue(FromLatin1(texts.lampType));
    SetFluxText->ChangeValue(FromAscii(texts.flux));
    ColourTemperatureText->ChangeValue(FromAscii(texts.colourTemperature));
    ColourRenderingText->ChangeValue(FromAscii(texts.colourRendering));
    WattageText->ChangeValue(FromAscii(texts.wattage));
}

void CLdtEditDlg::MarkRequiredFields() {
    RequiredFieldsMarked = true;
    // The first five dimension rows are marked: length, width, height, area length and area width.
    for (size_t i = 0; i < 5; ++i) DimensionTexts[i]->SetBackgroundColour(*wxRED);
}

// Lets the user type a LORL value only while the toggle is down.
void CLdtEditDlg::OnToggleLorl(wxCommandEvent&) { LorlText->Enable(LorlToggle->GetValue()); }

void CLdtEditDlg::OnLampSetSelected(wxCommandEvent&) {
    ShowLampSet(LampSetChoice->GetSelection());
    // Relays out after new values may have changed the widths of the rows.
    Layout();
}

void CLdtEditDlg::OnApplyChanges(wxCommandEvent&) {
    IFernInterface* far = host_.CurrentFarField();
    TLdtInfo* info = far ? far->GetInfo() : nullptr;
    if (!info) return;
    LampSetFields fields;
    fields.lampCount = Typed(LampCountText);
    fields.lampType = Typed(LampTypeText);
    fields.flux = Typed(SetFluxText);
    // Per-lamp flux is sent only for TTL documents, where its row is visible; otherwise an empty
    // text is sent.
    fields.oneLampFlux = OneLampFluxText->IsShown() ? Typed(OneLampFluxText) : std::string();
    fields.colourTemperature = Typed(ColourTemperatureText);
    fields.colourRendering = Typed(ColourRenderingText);
    fields.wattage = Typed(WattageText);
    // The set and the table change: not while another far-field edit runs.
    FarFieldEditGuard edit;
    // The guard is false while another far-field edit runs; the typed values are then dropped and
    // nothing changes.
    if (!edit) return;
    // For ray-computed or TTL far fields, ApplyLampSetFields also returns a scale factor and new
    // LORL and catalog texts.
    const bool rescale = host_.CurrentFarFieldFromRays() || IsTtlPath(far->path);
    const int selected = LampSetChoice->GetSelection();
    // With no selection, the index passed is one past the last set; for example, 3 when there are
    // three sets.
    const LampSetChange change = ApplyLampSetFields(*info, selected < 0 ? info->lampSets.size() : size_t(selected),
                                                    fields, rescale);
    // On failure the translated error is logged, and Modified keeps its previous value.
    if (!change.applied) {
        wxLogError("%s", wxGetTranslation(FromAscii(change.error)));
        return;
    }
    if (rescale) {
        // Intensities are rescaled only when the factor differs from 1.
        if (change.scale != 1) far->ScaleIntensities(float(change.scale));
        LorlText->ChangeValue(FromAscii(change.lorl));
        CatalogFluxText->ChangeValue(FromAscii(change.catalog));
    }
    // Marks unsaved lamp-set edits; OnClose asks about them.
    Modified = true;
}

bool CLdtEditDlg::SaveAndCloseDocument() {
    IFernInterface* far = host_.CurrentFarField();
    TLdtInfo* info = far ? far->GetInfo() : nullptr;
    // Each step below returns false and leaves the document open. Header values reach info only
    // after a path has been chosen and confirmed, so cancelling a dialog changes nothing.
    if (!info) return false;
    LdtHeaderFields fields;
    fields.company = Typed(CompanyText);
    fields.reportNumber = Typed(ReportNumberText);
    fields.luminaireName = Typed(LuminaireNameText);
    for (size_t i = 0; i < 9; ++i) fields.dimensions[i] = Typed(DimensionTexts[i]);
    fields.lorl = Typed(LorlText);
    fields.catalog = Typed(CatalogFluxText);
    // Tells the catalog check whether the catalog value was on screen, which is the case only for
    // TTL documents.
    fields.catalogShown = CatalogFluxText->IsShown();
    if (LdtCatalogValueMissing(fields)) {
        wxLogError("%s", _(LdtCatalogMissingText));
        return false;
    }
    // The dialog starts in the configured output directory, with a name proposed from the
    // document's path.
    const wxString directory(GetOutputDirectory().c_str(), *wxConvFileName);
    const std::string proposed = LdtProposedSaveName(far->path);
    wxFileDialog dialog(host_.DialogParent(), _("Save file"), directory, wxString(proposed.c_str(), *wxConvFileName),
                        FromAscii(host_.CurrentSaveFilter()), wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
    dialog.Centre();
    if (dialog.ShowModal() != wxID_OK) return false;
    const std::string chosen(ChosenPath(dialog).fn_str());
    // LdtSavePath may adjust the chosen name, or return an empty path to refuse it.
    const std::string path = LdtSavePath(chosen);
    if (path.empty()) return false;
    if (path != chosen && wxFileName::FileExists(wxString(path.c_str(), *wxConvFileName))) {
        // The name the save dialog confirmed was the one without ".ldt".
        wxMessageDialog replace(this,
                                wxString::Format(_("%s already exists.\nDo you want to replace it?"),
                                                 wxString(path.c_str(), *wxConvFileName)),
                                _("Save file"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        if (replace.ShowModal() != wxID_YES) return false;
    }
    // The edit guard is taken only after the modal dialogs have closed, so no edit is held while
    // they wait for the user.
    FarFieldEditGuard edit;
    if (!edit) return false;
    const LdtHeaderChange change = ApplyLdtHeaderFields(*info, fields);
    if (!change.applied) {
        wxLogError("%s", wxGetTranslation(FromAscii(change.error)));
        return false;
    }
    if (change.scale != 1) far->ScaleIntensities(float(change.scale));
    // Refreshes the LORL field from the values just applied, with one decimal.
    LorlText->ChangeValue(FromAscii(LdtFixedText(info->LORL, 1)));
    // A file that could not be written keeps the document open (Save has
    // said why); only a written one may close it.
    if (!far->Save(path)) return false;
    // Closing waits for the end of an edit: this one ends here.
    edit.Release();
    // Set before the host closes the document, so it is already true while the document is being
    // closed.
    DocumentClosed = true;
    host_.CloseCurrentDocument();
    return true;
}

void CLdtEditDlg::OnSaveAndClose(wxCommandEvent&) {
    // Does nothing without a current far field. After a successful save, Modified is cleared so
    // that Close does not ask about unsaved changes again.
    if (!host_.CurrentFarField()) return;
    if (!SaveAndCloseDocument()) return;
    Modified = false;
    Close();
}

// Answering No discards the lamp-set edits and goes straight to Finish. Answering Yes saves and
// closes the document. A failed or cancelled save vetoes the close when the event allows it and
// keeps the dialog open.
void CLdtEditDlg::OnClose(wxCloseEvent& event) {
    if (Modified) {
        wxMessageDialog question(this, _(LdtUnsavedQuestion), _(LdtUnsavedCaption),
                                 wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        if (question.ShowModal() == wxID_YES) {
            if (!SaveAndCloseDocument()) {
                if (event.CanVeto()) event.Veto();
                return;
            }
            Modified = false;
        }
    }
    Finish();
}

// A modal dialog returns wxID_CANCEL to its caller; a modeless one is only hidden, not destroyed.
void CLdtEditDlg::Finish() {
    if (IsModal()) EndModal(wxID_CANCEL);
    else Hide();
}
