#pragma once
// The unit converter: a copy of a Zemax or Speos ray file chosen in the
// dialog, its ray fluxes converted between lumen and watt (or kept) and its
// header totals computed afresh. It needs no current data set.
#include <wx/dialog.h>

#include <string>

class wxButton;
class wxCheckBox;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxGrid;
class wxRadioBox;
struct UnitInfo;
enum class FluxRule;
enum class FluxUnit;

class CUnitConverterDlg : public wxDialog {
public:
    CUnitConverterDlg(wxWindow* parent, const wxString& title, const wxSize& size);

    void GetSourceAndDestination(std::string& source, std::string& destination) const;
    void OnSourceFileChanged(wxFileDirPickerEvent& event);
    void OnDestFileChanged(wxFileDirPickerEvent& event);
    void OnLumenToWatt(wxCommandEvent& event);
    void OnWattToLumen(wxCommandEvent& event);
    void OnRecalculate(wxCommandEvent& event);
    // Runs one rewrite with the checks passed; shows its figures when the
    // source was handled. Buttons rest meanwhile.
    void Rewrite(FluxRule rule, FluxUnit unit);
    void ShowInfo(const UnitInfo& info);

    wxFilePickerCtrl* SourcePicker = nullptr;
    wxGrid* Grid = nullptr;
    wxFilePickerCtrl* OutputPicker = nullptr;
    wxButton* LumenToWattButton = nullptr;
    wxButton* WattToLumenButton = nullptr;
    wxButton* RecalculateButton = nullptr;
    wxCheckBox* NormalizeCheck = nullptr;

private:
    bool Checked();
    // The header figures of the chosen source, or why it is no ray file of
    // the converter.
    void ShowSourceInfo();
    // Refuses an output that is the source itself.
    void CheckDestination();
};

// The question for the unit of a file's rays, asked by "Recalculate".
class CUnitDlgImp : public wxDialog {
public:
    explicit CUnitDlgImp(CUnitConverterDlg* parent);
    void OnOk(wxCommandEvent& event);

    wxRadioBox* UnitBox = nullptr;
    wxButton* OkButton = nullptr;

private:
    CUnitConverterDlg* converter_;
};
