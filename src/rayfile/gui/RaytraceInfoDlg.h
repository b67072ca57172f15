#pragma once
// The windows of a raytrace: the notice while it runs and the result when it
// is done (how long it took and how many rays, and how much flux, hit the
// geometry or were dumped).
#include <wx/dialog.h>

#include "rayfile/Raytrace.h"
#include "ui/gui/ProgressDialogs.h"
#include "ui/gui/ToolWindow.h"

class wxButton;
class wxGauge;
class wxStaticText;

// Bold red text of the normal point size: the look of every line of these
// dialogs.
void MakeRedBold(wxStaticText* label);

// The notice: "Tracing rays ..." and "Note : This may take some time.", no
// title bar. A whole-file trace's notice adds a gauge and "Cancel": it is
// the progress of that trace, and the trace asks it whether to stop.
class CRaytracingDlg : public wxDialog, public IProgress {
public:
    CRaytracingDlg(wxWindow* parent, const wxString& title, const wxSize& size, bool withGauge = false,
                   IProgress* inner = nullptr);

    void SetProgress(double fraction) override;
    // Passes the yield on to `inner` (the view's, which redraws), or lets
    // the event loop run itself.
    void Yield() override;
    bool Cancelled() const override { return cancelled_ || IProgress::Cancelled(); }

    wxStaticText* FirstLine = nullptr;
    wxStaticText* SecondLine = nullptr;
    wxGauge* Gauge = nullptr;          // only with the gauge
    wxButton* CancelButton = nullptr;  // only with the gauge

private:
    IProgress* inner_;
    bool cancelled_ = false;
    CPacedDialogYield yield_;
};

// The layout of the result: three text lines above "Ok", caption only. The
// "Ok" handler only passes the event on; CRaytraceInfoDlg gives it its meaning.
class CRaytracingInfoDlg : public wxDialog {
public:
    CRaytracingInfoDlg(wxWindow* parent, const wxString& title, const wxSize& size);
    ~CRaytracingInfoDlg() override;

    wxStaticText* FirstLine = nullptr;
    wxStaticText* SecondLine = nullptr;
    wxStaticText* ThirdLine = nullptr;
    wxButton* OkButton = nullptr;

protected:
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
};

class CRaytraceInfoDlg final : public CRaytracingInfoDlg {
public:
    // "Raytracing result", 311 x 131, over `parent` (the main window).
    explicit CRaytraceInfoDlg(wxWindow* parent);
    // Writes the three lines, fits the dialog to them and centres it on its parent.
    void SetResult(const RaytraceResult& result);

protected:
    // Closes the dialog, modal or not.
    void OnOk(wxCommandEvent& event) override;
};

// Shows the notice of every raytrace and its result in a modal
// CRaytraceInfoDlg, both over `parent` (the main window), whichever window
// started the trace; installed as the engine's view for as long as it lives.
class CRaytraceResultDialogView final : public IRaytraceResultView {
public:
    explicit CRaytraceResultDialogView(wxWindow* parent);
    ~CRaytraceResultDialogView() override;
    CRaytraceResultDialogView(const CRaytraceResultDialogView&) = delete;
    CRaytraceResultDialogView& operator=(const CRaytraceResultDialogView&) = delete;

    void ShowRaytraceResult(const RaytraceResult& result) override;
    IProgress* ShowRaytraceNotice(bool wholeFile, IProgress* inner) override;
    void HideRaytraceNotice() override;

    // The notice on show, or null (for tests).
    CRaytracingDlg* Notice() const { return notice_; }

private:
    wxWindow* parent_;
    IRaytraceResultView* previous_;
    CRaytracingDlg* notice_ = nullptr;
};
