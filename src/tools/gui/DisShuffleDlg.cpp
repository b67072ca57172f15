/*
 * Randomizes the current data set's ray file from a small dialog with a phase label and a gauge,
 * and can reload the produced file into the view. Run disables both buttons and hands the dialog's
 * Shuffler to RandomizeRayFile with a progress object that repaints through Update and yields to
 * the event loop. It then resets the gauge and buttons, re-titles, and closes the dialog. Because
 * events run during the yields, a close request while Shuffler is running is vetoed and a second
 * Run returns at once.
 */
#include "tools/gui/DisShuffleDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <chrono>

#include "core/Settings.h"
#include "tools/RandomizeFile.h"
#include "ui/gui/ProgressDialogs.h"
#include "view/DataSet.h"
#include "view/WindowHost.h"
#include "view/gui/ViewFrame.h"

namespace {
// The engine's refresh points repaint the dialog; its yields let the
// event loop run.
class CShuffleProgress final : public IProgress {
public:
    // Made on Run's stack, so it never outlives the dialog it refers to.
    explicit CShuffleProgress(CDisShuffleDlg& dialog) : dialog_(dialog) {}
    // The fraction is ignored: Update reads the counts from Shuffler itself.
    void SetProgress(double) override { dialog_.Update(); }
    void Yield() override { YieldFromDialogOperation(); }

private:
    CDisShuffleDlg& dialog_;
};
}  // namespace

CDisShuffleDlg::CDisShuffleDlg(wxWindow* parent, IWindowHost& host)
    : wxDialog(parent, wxID_ANY, _(ShuffleDialogTitle), wxDefaultPosition, wxSize(392, 135), wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      host_(host) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    PhaseLabel = new wxStaticText(this, wxID_ANY, _("Progress"), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    PhaseLabel->Wrap(-1);
    sizer->Add(PhaseLabel, 0, wxEXPAND | wxALL, 10);
    Gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH,
                        wxDefaultValidator, "gauge");
    Gauge->SetValue(0);
    sizer->Add(Gauge, 0, wxEXPAND | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    RandomizeButton = new wxButton(this, wxID_ANY, _("Randomize"), wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "button");
    row->Add(RandomizeButton, 0, wxALL, 5);
    ReloadButton = new wxButton(this, wxID_ANY, _("Randomize and reload"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    row->Add(ReloadButton, 0, wxALL, 5);
    sizer->Add(row, 0, wxALIGN_CENTER_HORIZONTAL, 5);
    SetSizer(sizer);
    Layout();

    RandomizeButton->Bind(wxEVT_BUTTON, &CDisShuffleDlg::OnRandomize, this);
    ReloadButton->Bind(wxEVT_BUTTON, &CDisShuffleDlg::OnRandomizeAndReload, this);
    // A run holds the file open and the stack of its handler: the close box
    // waits for its end.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be vetoed passes on even during a run.
        if (Shuffler.Running() && event.CanVeto()) {
            event.Veto();
            return;
        }
        event.Skip();
    });
}

void CDisShuffleDlg::Update() {
    // A phase without a label leaves the previous label in place.
    if (const char* label = ShufflePhaseLabel(Shuffler.GetPhase())) PhaseLabel->SetLabel(_(label));
    Layout();
    // The gauge counts in int: a count beyond it is shown in proportion.
    const int64_t count = Shuffler.RayCount(), written = Shuffler.RaysWritten();
    // For 4e9 rays the scale is 0.25, giving a range of 1e9, and 2e9 written shows as 5e8; with 0
    // rays the range is 1 and the value 0.
    const double scale = count > 1000000000 ? 1000000000.0 / double(count) : 1.0;
    Gauge->SetRange(std::max(1, int(double(count) * scale)));
    // The min keeps the value within the range if more rays are reported written than counted.
    Gauge->SetValue(std::min(Gauge->GetRange(), int(double(written) * scale)));
    Gauge->Refresh(false);
}

void CDisShuffleDlg::OnRandomize(wxCommandEvent&) { Run(false); }

void CDisShuffleDlg::OnRandomizeAndReload(wxCommandEvent&) { Run(true); }

void CDisShuffleDlg::Run(bool reload) {
    DataSet* dataSet = host_.GetCurrentDataSet();
    // A click that arrives through a yield during a run returns here without starting a second
    // one.
    if (!dataSet || Shuffler.Running()) return;
    // A data set without a ray file gets the error and the dialog stays as it was.
    if (!dataSet->RayFile) {
        ShowError(NoRayFileToShuffleText);
        return;
    }
    const std::string path = dataSet->GetFilePath();
    SetTitle(wxString::FromUTF8(ShufflingTitle(path)));
    RandomizeButton->Disable();
    ReloadButton->Disable();
    CShuffleProgress progress(*this);
    std::string produced;
    // Clock ticks truncated to 32 bits, so successive runs get different seeds.
    const auto seed = uint32_t(std::chrono::system_clock::now().time_since_epoch().count());
    const bool ok = RandomizeRayFile(Shuffler, path, seed, &progress, produced);
    // The gauge, title and buttons are reset after every run, whether it succeeded or not.
    Gauge->SetValue(0);
    SetTitle(_(ShuffleDoneTitle));
    RandomizeButton->Enable();
    ReloadButton->Enable();
    // Only a plain randomize is reported by a message; with reload the file is loaded instead.
    if (ok && !reload) UserMessages().ShowMessage(FileShuffledText, "LumaScope", MessageIcon::Information);
    // The dialog closes after failed runs too, ending with wxID_CANCEL when modal.
    if (IsModal()) EndModal(ok ? wxID_OK : wxID_CANCEL);
    else Hide();
    // As in the repair dialog, the produced file is loaded only after the dialog has closed and
    // only when a view exists.
    if (ok && reload && host_.GetView()) host_.GetView()->LoadFile(produced, RenderedRayBudget.load());
}
