/*
 * Builds the converter dialog and runs one conversion of the current data set's ray file per
 * click. The base class lays out an information label over a row of buttons and binds each button
 * to a handler through one table. The derived class routes every handler into Convert. Convert
 * builds a request from the data set, turns every button off and runs the conversion under a
 * progress window whose gauge and Cancel button the conversion reads at its yields. It then puts
 * the buttons back as they were. The converting_ flag, shared by Convert and OnClose, keeps a
 * second click or a close from acting while the conversion yields to the event loop.
 */
#include "tools/gui/FileConverter.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

#include "core/Settings.h"
#include "rayfile/Conversion.h"
#include "rayfile/RayDetection.h"
#include "rayfile/gui/RaytraceInfoDlg.h"
#include "ui/gui/ProgressDialogs.h"
#include "view/DataSet.h"
#include "view/WindowHost.h"

namespace {
// The progress window of a conversion: "Converting : <name>", a gauge and
// "Cancel". The event loop turns at the conversion's yields, paced.
class CConversionProgress final : public CProgressDialog, public IProgress {
public:
    // The gauge range of 1000 gives steps of a tenth of a percent, so a fraction of 0.4567 shows
    // as 456.
    CConversionProgress(wxWindow* parent, const wxString& label) : CProgressDialog(parent) {
        StaticText->SetLabel(label);
        Gauge->SetRange(1000);
        auto* cancel = new wxButton(this, wxID_CANCEL, _("Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button");
        GetSizer()->Add(cancel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
        // Cancel only sets a flag, which the conversion sees through Cancelled() at its next
        // check; the button is then disabled so it cannot be pressed again.
        cancel->Bind(wxEVT_BUTTON, [this, cancel](wxCommandEvent&) {
            cancelled_ = true;
            cancel->Disable();
        });
        Fit();
        // Fit sizes the window to its label, and the max keeps even a short label at least 365
        // pixels wide.
        SetSize(wxSize(std::max(GetSize().x, 365), GetSize().y));
        CentreOnParent();
    }

    // NaN or infinite fractions leave the gauge unchanged; others are clamped to [0, 1] and
    // truncated to 0..1000, so 1.2 gives 1000 and 0.25 gives 250.
    void SetProgress(double fraction) override {
        if (std::isfinite(fraction)) Gauge->SetValue(int(std::clamp(fraction, 0.0, 1.0) * 1000));
    }
    void Yield() override { yield_.Yield(); }
    // Either the button or the base class's own test counts as a cancel.
    bool Cancelled() const override { return cancelled_ || IProgress::Cancelled(); }

private:
    bool cancelled_ = false;
    CPacedDialogYield yield_;
};
}  // namespace

// Entry i is bound to button i in the constructor and unbound in the destructor, so this order
// must match Buttons and ConverterButtonLabel(i).
const std::array<CRayConverterBase::Handler, kConverterButtons> CRayConverterBase::kHandlers = {
    &CRayConverterBase::OnConvertToAsap,       &CRayConverterBase::OnConvertToZemax,
    &CRayConverterBase::OnConvertToTracePro,   &CRayConverterBase::OnConvertToSpeos,
    &CRayConverterBase::OnConvertToLightTools, &CRayConverterBase::OnConvertToLucidShape,
    &CRayConverterBase::OnConvertToAll,
};

CRayConverterBase::CRayConverterBase(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    InformationText = new wxStaticText(this, wxID_ANY, _(ConverterInformationText), wxDefaultPosition, wxDefaultSize, 0,
                                       "staticText");
    InformationText->Wrap(-1);
    InformationText->SetFont(wxNORMAL_FONT->Bold());
    sizer->Add(InformationText, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < kConverterButtons; ++i) {
        Buttons[size_t(i)] = new wxButton(this, wxID_ANY, _(ConverterButtonLabel(i)), wxDefaultPosition, wxDefaultSize,
                                          0, wxDefaultValidator, "button");
        row->Add(Buttons[size_t(i)], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        // Each entry is a pointer to a virtual member, so a click reaches the derived class's
        // override.
        Buttons[size_t(i)]->Bind(wxEVT_BUTTON, kHandlers[size_t(i)], this);
    }
    sizer->Add(row, 1, wxALIGN_CENTER_HORIZONTAL, 5);
    SetSizer(sizer);
    Layout();
    Centre(wxBOTH);
}

CRayConverterBase::~CRayConverterBase() {
    // Unbind only finds a binding with the same event, handler and object, which is why it uses
    // the same table and this.
    for (int i = 0; i < kConverterButtons; ++i) Buttons[size_t(i)]->Unbind(wxEVT_BUTTON, kHandlers[size_t(i)], this);
}

FileConverter::FileConverter(wxWindow* parent, IWindowHost& host)
    : CRayConverterBase(parent, _(ConverterTitle), wxSize(610, 90)), host_(host) {
    GrowToFit(this);
    Bind(wxEVT_CLOSE_WINDOW, &FileConverter::OnClose, this);
}

// Null falls back to the dialog's own system platform, so platform_ is never null when Convert
// dereferences it.
void FileConverter::SetPlatform(IConverterPlatform* platform) { platform_ = platform ? platform : &systemPlatform_; }

void FileConverter::UpdateButtons() {
    const DataSet* dataSet = host_.GetCurrentDataSet();
    // With no data set or no ray file, the type is RayFileUnknown, and ConverterButtonStates gives
    // one enable flag per button for it.
    const RayFileType type = dataSet && dataSet->RayFile ? DetectRayFileType(dataSet->GetFilePath()) : RayFileUnknown;
    const auto states = ConverterButtonStates(type);
    for (int i = 0; i < kConverterButtons; ++i) Buttons[size_t(i)]->Enable(states[size_t(i)]);
}

void FileConverter::Convert(int button) {
    // The conversion yields: a second click must not start another one inside it.
    if (converting_) return;
    const DataSet* dataSet = host_.GetCurrentDataSet();
    if (!dataSet || !dataSet->RayFile) return;
    TConversionRequest request;
    request.sourcePath = dataSet->GetFilePath();
    request.documentType = RayFileType(dataSet->GetRayFileType());
    request.documentRayCount = dataSet->GetFileRayCount();
    request.button = button;
    request.outputDirectory = GetOutputDirectory();
    // Appends a separator so that "out" becomes "out/"; an empty directory stays empty.
    if (!request.outputDirectory.empty() && request.outputDirectory.back() != '/') request.outputDirectory += '/';

    // Each button's state is saved before it is disabled, so the end of the run restores the
    // states UpdateButtons chose instead of enabling them all.
    std::array<bool, kConverterButtons> enabled{};
    for (int i = 0; i < kConverterButtons; ++i) {
        enabled[size_t(i)] = Buttons[size_t(i)]->IsEnabled();
        Buttons[size_t(i)]->Disable();
    }
    converting_ = true;
    {
        CConversionProgress progress(this, wxString::FromUTF8(ConvertingLabel(request.sourcePath)));
        progress.Show();
        progress.Update();
        lastRun_ = RunConversion(request, *platform_, &progress);
    }
    converting_ = false;
    for (int i = 0; i < kConverterButtons; ++i) Buttons[size_t(i)]->Enable(enabled[size_t(i)]);
    // A refusal before anything was written leaves the dialog open for
    // another try; after a conversion it closes.
    if (lastRun_.attempted) Close(false);
}

void FileConverter::OnClose(wxCloseEvent& event) {
    // Only a close that can be vetoed is held back during a conversion; one that cannot be vetoed
    // goes on to default handling through Skip.
    if (converting_ && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}
