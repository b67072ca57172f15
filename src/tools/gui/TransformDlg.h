#pragma once
// "Transform rays": moves, turns and mirrors the rays of the current ray
// file, previewed in the view and exported as a new file, alone or with
// its mirror image through a coordinate plane.
#include <array>
#include <optional>
#include <vector>

#include "tools/TransformRays.h"
#include "ui/gui/ToolWindow.h"

class IWindowHost;

class wxButton;
class wxCheckBox;
class wxListBox;
class wxTextCtrl;

// The layout: six fields, three mirror boxes, the buttons and the log. Each
// handler passes its event on.
class CTransformDialog : public CHidingToolWindow<wxDialog> {
public:
    CTransformDialog(wxWindow* parent, const wxString& title, const wxSize& size);
    ~CTransformDialog() override;

    // Translation x, y, z, then rotation about x, y, z (degrees).
    std::array<wxTextCtrl*, 6> Fields{};
    wxCheckBox* MirrorXY = nullptr;
    wxCheckBox* MirrorXZ = nullptr;
    wxCheckBox* MirrorYZ = nullptr;
    wxButton* PreviewButton = nullptr;
    wxButton* TransformButton = nullptr;
    wxButton* SymmetryXYButton = nullptr;
    wxButton* SymmetryXZButton = nullptr;
    wxButton* SymmetryYZButton = nullptr;
    wxListBox* Log = nullptr;

protected:
    virtual void OnMirrorXY(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMirrorXZ(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMirrorYZ(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPreview(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTransformAndReload(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSymmetryXY(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSymmetryXZ(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSymmetryYZ(wxCommandEvent& event) { event.Skip(); }

private:
    struct Binding {
        wxWindow* control;
        wxEventTypeTag<wxCommandEvent> type;
        void (CTransformDialog::*handler)(wxCommandEvent&);
    };
    std::vector<Binding> Bindings();
};

class CTransformDlg : public CTransformDialog {
public:
    CTransformDlg(wxWindow* parent, IWindowHost& host);

    // Every field back to "0.0", no mirror, the totals 0 and a log of its
    // header alone.
    void Reset();

    // The previews since the last reset, as the log shows them.
    TransformLog Previews;

    void OnMirrorXY(wxCommandEvent& event) override;
    void OnMirrorXZ(wxCommandEvent& event) override;
    void OnMirrorYZ(wxCommandEvent& event) override;
    void OnPreview(wxCommandEvent& event) override;
    void OnTransformAndReload(wxCommandEvent& event) override;
    void OnSymmetryXY(wxCommandEvent& event) override;
    void OnSymmetryXZ(wxCommandEvent& event) override;
    void OnSymmetryYZ(wxCommandEvent& event) override;

protected:
    // Closing drops the preview: the rays are shown untransformed again.
    void OnCloseWindow(wxCloseEvent& event) override;

private:
    // Reads the fields and boxes (the fields go back to "0.0") and extends
    // the current ray file's transform by the step. Angles beyond a full
    // turn are refused with a message: nothing then, the fields as typed.
    std::optional<TransformStep> ApplyStep();
    // Starts the transformed export with the symmetry vector and hides;
    // while an export of the file runs it says so and stays.
    void Export(const double (&vector)[4]);
    void KeepOneMirror(wxCheckBox* ticked);
    void ShowLog();

    IWindowHost& host_;
};
