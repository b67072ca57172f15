#pragma once
// The result of a raytrace: how long it took and how many rays (and how
// much flux) hit the geometry or were dumped.
#include <wx/dialog.h>

#include "rayfile/Raytrace.h"

class wxStaticText;

// The layout: three text lines above an OK button. The OK handler only
// passes the event on; CRaytraceInfoDlg gives it its meaning.
class CRaytracingInfoDlg : public wxDialog {
public:
    CRaytracingInfoDlg(wxWindow* parent, const wxString& title, const wxSize& size);

    wxStaticText* FirstLine = nullptr;
    wxStaticText* SecondLine = nullptr;
    wxStaticText* ThirdLine = nullptr;

protected:
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
};

class CRaytraceInfoDlg final : public CRaytracingInfoDlg {
public:
    // "Raytracing result", 311 x 131, over `parent` (the main window).
    explicit CRaytraceInfoDlg(wxWindow* parent);
    // Writes the three lines, fits the dialog to them and centres it.
    void SetResult(const RaytraceResult& result);

protected:
    // Closes the dialog, modal or not.
    void OnOk(wxCommandEvent& event) override;
};

// Shows every raytrace result in a modal CRaytraceInfoDlg over `parent`,
// installed as the engine's result view for as long as it lives.
class CRaytraceResultDialogView final : public IRaytraceResultView {
public:
    explicit CRaytraceResultDialogView(wxWindow* parent);
    ~CRaytraceResultDialogView() override;
    CRaytraceResultDialogView(const CRaytraceResultDialogView&) = delete;
    CRaytraceResultDialogView& operator=(const CRaytraceResultDialogView&) = delete;

    void ShowRaytraceResult(const RaytraceResult& result) override;

private:
    wxWindow* parent_;
    IRaytraceResultView* previous_;
};
