#pragma once
// The ray-subset export dialog: writes the first rays of the current ray
// file, their flux scaled to a chosen total, beside it in its own format,
// and can open the new file.
#include <wx/dialog.h>

class IWindowHost;
class wxButton;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

// The layout; each handler passes its event on.
class CLichtstromDlgBase : public wxDialog {
public:
    CLichtstromDlgBase(wxWindow* parent, const wxString& title, const wxSize& size);
    ~CLichtstromDlgBase() override;

    wxStaticText* Warning = nullptr;
    wxGauge* Gauge = nullptr;
    wxFilePickerCtrl* OutputPicker = nullptr;
    wxStaticText* FluxLabel = nullptr;
    wxStaticText* FluxValue = nullptr;
    wxStaticText* RayCountLabel = nullptr;
    wxStaticText* RayCountValue = nullptr;
    wxStaticText* TargetFluxLabel = nullptr;
    wxTextCtrl* TargetFlux = nullptr;
    wxStaticText* TargetCountLabel = nullptr;
    wxTextCtrl* TargetCount = nullptr;
    wxButton* ExportButton = nullptr;
    wxButton* ExportAndReloadButton = nullptr;

protected:
    virtual void OnOutputFileChanged(wxFileDirPickerEvent& event);
    virtual void OnExport(wxCommandEvent& event) { event.Skip(); }
    virtual void OnExportAndReload(wxCommandEvent& event) { event.Skip(); }
};

class CRaysetDlg : public CLichtstromDlgBase {
public:
    CRaysetDlg(wxWindow* parent, IWindowHost& host);

    // Buttons and picker off, the gauge shown, while an export runs.
    void SetBusy(bool busy);

    void OnOutputFileChanged(wxFileDirPickerEvent& event) override;
    void OnExport(wxCommandEvent& event) override;
    void OnExportAndReload(wxCommandEvent& event) override;

private:
    // The picker's path with the extension of the source's format.
    void NameOutputForSource();
    void Run(bool reload);

    IWindowHost& host_;
    bool running_ = false;
};
